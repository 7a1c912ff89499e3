// Scenes: registration, single and additive loads, persistent objects, asynchronous loads with
// held activation, active-scene changes, unloading.
#include "tests/engine/core/core_fixture.h"

namespace orv::testing {
namespace {

using Lines = std::vector<std::string>;

// Registers a scene whose builder makes one root object carrying a Recorder tagged with the
// scene's name.
void RegisterRecorded(const std::string& name) {
  // The lambda copies the name because the builder runs on later loads, when the parameter's
  // reference may be gone. For "A" it makes an object called "ARoot", whose journal lines begin
  // with "A:".
  SceneManager::Register(name, [name](Scene&) {
    GameObject::Create(name + "Root")->AddComponent<Recorder>(name);
  });
}

// Registers scenes A, B and C and turns the manager's three signals into text lines in `events`.
// Component callbacks go to the separate journal, so a test can check the order within either list
// but not between the two. Drain both before the step under test, or lines from the setup loads
// will spoil the comparison.
class SceneTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    for (const char* n : {"A", "B", "C"}) RegisterRecorded(n);
    // The first load of a test has no previous scene, so "-" stands in for its name. `next` is
    // read unchecked: this handler relies on a change always naming a new active scene.
    active_link = SceneManager::activeSceneChanged.Connect([this](Scene* prev, Scene* next) {
      events.push_back("active " + (prev ? prev->name() : std::string("-")) + "->" + next->name());
    });
    loaded_link = SceneManager::sceneLoaded.Connect([this](Scene* s, LoadSceneMode m) {
      events.push_back("loaded " + s->name() + (m == LoadSceneMode::Single ? " single" : " additive"));
    });
    SceneManager::sceneUnloaded.Connect([this](Scene* s) { events.push_back("unloaded " + s->name()); });
  }
  // Swapping leaves the member empty, so a call returns just what was recorded since the call
  // before it.
  Lines TakeEvents() {
    Lines out;
    out.swap(events);
    return out;
  }
  // Joins the names in index order without separators. With one-letter names, "AB" therefore
  // checks membership and order at once.
  static std::string LoadedNames() {
    std::string s;
    for (int i = 0; i < SceneManager::sceneCount(); ++i) s += SceneManager::GetSceneAt(i)->name();
    return s;
  }
  Lines events;
  // Declared after `events`, so these are destroyed first and their handlers are disconnected
  // while the list they write to still exists.
  ScopedConnection active_link, loaded_link;
};

TEST_F(SceneTest, SingleLoadReplacesScenesInOrder) {
  Scene* a = SceneManager::LoadScene("A");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isLoaded());
  EXPECT_EQ(SceneManager::GetActiveScene(), a);
  EXPECT_EQ(a->rootCount(), 1);
  EXPECT_EQ(a->GetRootGameObjects()[0]->scene(), a);
  TakeJournal();
  TakeEvents();

  Scene* b = SceneManager::LoadScene("B");
  // Old objects go first, then the new ones wake, then the notifications.
  EXPECT_EQ(TakeJournal(), (Lines{"A:OnDisable", "A:OnDestroy", "B:Awake", "B:OnEnable"}));
  // The unload is reported before the active change, so a handler of the latter receives a `prev`
  // that is already unloaded but whose name must still be readable.
  EXPECT_EQ(TakeEvents(), (Lines{"unloaded A", "active A->B", "loaded B single"}));
  // Only A's objects are gone here; the Scene itself is still read through the old pointer.
  EXPECT_FALSE(a->isLoaded());
  EXPECT_EQ(LoadedNames(), "B");
  EXPECT_EQ(GameObject::Find("ARoot"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene(), b);
}

TEST_F(SceneTest, AdditiveLoadKeepsScenesAndActiveScene) {
  Scene* a = SceneManager::LoadScene("A");
  TakeEvents();
  Scene* b = SceneManager::LoadScene("B", LoadSceneMode::Additive);
  // Comparing the whole list also proves that no "unloaded" or "active" line was written.
  EXPECT_EQ(TakeEvents(), Lines{"loaded B additive"});
  EXPECT_EQ(SceneManager::GetActiveScene(), a);
  EXPECT_EQ(LoadedNames(), "AB");
  EXPECT_EQ(SceneManager::GetSceneByName("B"), b);
  // New root objects go to the active scene.
  EXPECT_EQ(GameObject::Create("x")->scene(), a);
}

TEST_F(SceneTest, UnknownNamesAreRefused) {
  EXPECT_EQ(SceneManager::LoadScene("Nowhere"), nullptr);
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  // One check after both calls, so it shows that a refusal was logged but not which of the two
  // logged it.
  EXPECT_TRUE(Logged("\"Nowhere\" is not registered"));
  EXPECT_FALSE(SceneManager::IsRegistered("Nowhere"));
  EXPECT_TRUE(SceneManager::IsRegistered("A"));
}

TEST_F(SceneTest, PersistentObjectsSurviveSingleLoads) {
  SceneManager::LoadScene("A");
  GameObject* service = GameObject::Create("service");
  GameObject* child = GameObject::Create("child", service->transform());
  service->AddComponent<Recorder>("S");
  // The child travels with its root, which is why both report the same scene below although the
  // child's own call is refused.
  DontDestroyOnLoad(service);
  DontDestroyOnLoad(child);  // only roots move
  EXPECT_TRUE(Logged("only works for root objects"));
  EXPECT_TRUE(service->scene()->isPersistent());
  EXPECT_EQ(child->scene(), service->scene());
  // Refs can be asked whether their object still exists, which a raw pointer cannot tell after a
  // load has destroyed it.
  Ref<GameObject> rs(service), rc(child);
  TakeJournal();

  SceneManager::LoadScene("B");
  SceneManager::LoadScene("C");
  EXPECT_TRUE(rs && rc);
  // The journal was drained before the two loads, so an empty result means the service was neither
  // disabled nor destroyed, nor woken again.
  EXPECT_TRUE(Only(TakeJournal(), "S:").empty());
  EXPECT_EQ(LoadedNames(), "C");  // the persistent scene is not counted
  // CRoot carries a Recorder as well, so this also fixes which of the two the search returns.
  EXPECT_EQ(FindObjectOfType<Recorder>()->tag(), "S");  // still found

  // Reparenting it under a scene object makes it an ordinary object again.
  service->transform()->SetParent(GameObject::Find("CRoot")->transform());
  // This load drops scene C, and the service, now below CRoot, goes with it.
  SceneManager::LoadScene("A");
  EXPECT_FALSE(rs.alive());
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  SceneManager::LoadScene("A");
  TakeEvents();
  auto op = SceneManager::LoadSceneAsync("B");
  ASSERT_NE(op, nullptr);
  // Must be set before the next frame runs, since an unheld load completes within a single frame.
  op->allowSceneActivation = false;
  int completed = 0;
  // The handler checks that `isDone` is already true when the notification arrives. It captures
  // locals by reference, so the operation must complete before the test body ends.
  op->completed.Connect([&](AsyncOperation& o) {
    ++completed;
    EXPECT_TRUE(o.isDone());
  });
  EXPECT_FLOAT_EQ(op->progress(), 0);
  EXPECT_FALSE(op->scene()->isLoaded());

  // More frames than the load needs, to show that progress stays at 0.9 and does not creep on
  // while activation is held.
  driver.RunFrames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(LoadedNames(), "A");
  EXPECT_TRUE(TakeEvents().empty());

  op->allowSceneActivation = true;
  // A single frame after permission is enough for the switch, the completion and all three scene
  // notifications.
  driver.RunFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(LoadedNames(), "B");
  EXPECT_EQ(SceneManager::GetActiveScene(), op->scene());
  EXPECT_EQ(TakeEvents(), (Lines{"unloaded A", "active A->B", "loaded B single"}));
}

// Requests form a queue. B is held at its head, so C makes no progress although nothing holds C
// itself. Once B is released, one frame finishes both, B first, which gives "ABC" and not "ACB".
TEST_F(SceneTest, AsyncOperationsRunInRequestOrderBehindAHeldLoad) {
  SceneManager::LoadScene("A");
  auto held = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
  held->allowSceneActivation = false;
  auto next = SceneManager::LoadSceneAsync("C", LoadSceneMode::Additive);
  driver.RunFrames(3);
  EXPECT_FLOAT_EQ(next->progress(), 0);  // waits behind the held one
  held->allowSceneActivation = true;
  driver.RunFrames(1);
  EXPECT_TRUE(held->isDone());
  EXPECT_TRUE(next->isDone());
  EXPECT_EQ(LoadedNames(), "ABC");
}

TEST_F(SceneTest, AsyncLoadTakesAtLeastOneFrame) {
  SceneManager::LoadScene("A");
  auto op = SceneManager::LoadSceneAsync("B");
  EXPECT_FALSE(op->isDone());
  // This one frame covers the activation and also the new object's first Start, Update and
  // LateUpdate, so an asynchronous load activates before those callbacks. A load called from
  // inside Update switches after them instead.
  driver.RunFrames(1);
  EXPECT_TRUE(op->isDone());
  // The new scene's objects start in the frame after it activated.
  EXPECT_EQ(Only(TakeJournal(), "B:"), (Lines{"B:Awake", "B:OnEnable", "B:Start", "B:Update", "B:LateUpdate"}));
}

// Loads a scene from its own Update: the caller must survive until its frame ends.
class Loader : public Recorder {
 public:
  explicit Loader(std::string next) : Recorder("L"), next_(std::move(next)) {}
  // Asks for a load on every Update, yet it runs once: the load takes the loader's own scene away
  // at the end of its first frame. The base call comes first so that "L:Update" is journaled
  // before the request.
  void Update() override {
    Recorder::Update();
    scene = SceneManager::LoadScene(next_);
    loaded_at_once = scene && scene->isLoaded();
    still_here = GameObject::Find("loader") != nullptr;
  }
  Scene* scene = nullptr;
  bool loaded_at_once = true, still_here = false;

 private:
  std::string next_;
};

TEST_F(SceneTest, LoadFromInsideAFrameHappensAtItsEnd) {
  SceneManager::Register("WithLoader", [](Scene&) {
    GameObject::Create("loader")->AddComponent<Loader>("B");
  });
  // Called outside a frame, so this load takes effect at once and the loader can be looked up on
  // the next line.
  SceneManager::LoadScene("WithLoader");
  Loader* loader = FindObjectOfType<Loader>();
  // The raw pointer must not be used after the frame, because the loader is destroyed in it.
  Ref<Loader> ref(loader);
  TakeJournal();
  driver.RunFrames(1);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(LoadedNames(), "B");
  // The loader ran to the end of its frame before the switch.
  EXPECT_EQ(TakeJournal(), (Lines{"L:Start", "L:Update", "L:LateUpdate", "L:OnDisable", "L:OnDestroy",
                                  "B:Awake", "B:OnEnable"}));
}

TEST_F(SceneTest, CreateSceneAndSetActive) {
  Scene* a = SceneManager::LoadScene("A");
  TakeEvents();
  Scene* bridge = SceneManager::CreateScene("SaveBridge");
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(bridge->isLoaded());
  EXPECT_EQ(bridge->rootCount(), 0);
  EXPECT_EQ(SceneManager::GetActiveScene(), a);  // creating does not activate
  // The name is taken by a loaded scene, so a second creation yields null.
  EXPECT_EQ(SceneManager::CreateScene("SaveBridge"), nullptr);

  EXPECT_TRUE(SceneManager::SetActiveScene(bridge));
  EXPECT_TRUE(SceneManager::SetActiveScene(bridge));  // no second notification
  // Also shows that creating the scene sent no "loaded" line, as the events were last drained
  // before it.
  EXPECT_EQ(TakeEvents(), Lines{"active A->SaveBridge"});
  EXPECT_EQ(GameObject::Create("BridgeCamera")->scene(), bridge);

  EXPECT_FALSE(SceneManager::SetActiveScene(nullptr));
  EXPECT_FALSE(SceneManager::SetActiveScene(SceneManager::persistentScene()));
}

TEST_F(SceneTest, UnloadDestroysObjectsAndMovesTheActiveScene) {
  Scene* a = SceneManager::LoadScene("A");
  Scene* b = SceneManager::LoadScene("B", LoadSceneMode::Additive);
  TakeEvents();
  TakeJournal();
  Ref<GameObject> root(a->GetRootGameObjects()[0]);

  // The request only queues the unload: the root object is still alive until the next frame.
  auto op = SceneManager::UnloadSceneAsync(a);
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(root.alive());
  driver.RunFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(root.alive());
  EXPECT_FALSE(a->isLoaded());
  // The active scene moves after the unload is reported, and B is the only scene left to take
  // over.
  EXPECT_EQ(TakeEvents(), (Lines{"unloaded A", "active A->B"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), b);
  EXPECT_EQ(Only(TakeJournal(), "A:"), (Lines{"A:OnDisable", "A:OnDestroy"}));
}

TEST_F(SceneTest, UnloadRefusals) {
  Scene* a = SceneManager::LoadScene("A");
  EXPECT_EQ(SceneManager::UnloadSceneAsync(a), nullptr);  // the last loaded scene
  EXPECT_EQ(SceneManager::UnloadSceneAsync(SceneManager::persistentScene()), nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Nowhere"), nullptr);
  Scene* b = SceneManager::LoadScene("B", LoadSceneMode::Additive);
  // A pending unload already counts against the scenes that remain. With A queued, B is treated as
  // the last one and refused, although both are still loaded at that moment.
  ASSERT_NE(SceneManager::UnloadSceneAsync(a), nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync(b), nullptr);  // would leave none once the first runs
  driver.RunFrames(1);
  EXPECT_EQ(LoadedNames(), "B");
}

// The bridge pattern: an empty scene made active, every other scene unloaded from the last to
// the first, each awaited, then a single load that drops the bridge.
class BridgeLoader : public Component {
 public:
  // Set this before starting the routine, which writes through it unchecked. The list must live as
  // long as the routine runs.
  Lines* steps = nullptr;
  // Must run on a persistent object; otherwise unloading the object's own scene would destroy the
  // component in the middle of the routine.
  Routine Run() {
    // Unloading the last loaded scene is refused with a null operation. The empty bridge keeps the
    // count above one, so that every other scene can go.
    Scene* bridge = SceneManager::CreateScene("SaveBridge");
    SceneManager::SetActiveScene(bridge);
    // Counting down keeps the remaining indices valid while the list shrinks. With A, B, C and the
    // bridge, index 3 is skipped and 2, 1 and 0 unload C, B and A.
    for (int i = SceneManager::sceneCount() - 1; i >= 0; --i) {
      Scene* s = SceneManager::GetSceneAt(i);
      if (s == bridge || !s->isLoaded()) continue;
      auto op = SceneManager::UnloadSceneAsync(s);
      steps->push_back("unload " + s->name());
      co_await op->Done();
    }
    steps->push_back("between " + std::to_string(SceneManager::sceneCount()));
    // Loads in single mode by default, which is what removes the bridge.
    auto load = SceneManager::LoadSceneAsync("B");
    co_await load->Done();
    steps->push_back("done");
  }
};

TEST_F(SceneTest, BridgeUnloadsLastToFirstThenLoads) {
  SceneManager::LoadScene("A");
  SceneManager::LoadScene("B", LoadSceneMode::Additive);
  SceneManager::LoadScene("C", LoadSceneMode::Additive);
  GameObject* runner = GameObject::Create("runner");
  DontDestroyOnLoad(runner);
  auto* bridge = runner->AddComponent<BridgeLoader>();
  Lines steps;
  bridge->steps = &steps;
  bridge->StartRoutine(bridge->Run());
  driver.RunFrames(10);
  EXPECT_EQ(steps, (Lines{"unload C", "unload B", "unload A", "between 1", "done"}));
  EXPECT_EQ(LoadedNames(), "B");
}

TEST_F(SceneTest, MoveObjectBetweenScenes) {
  Scene* a = SceneManager::LoadScene("A");
  Scene* b = SceneManager::LoadScene("B", LoadSceneMode::Additive);
  GameObject* go = GameObject::Create("mover");
  EXPECT_EQ(go->scene(), a);
  SceneManager::MoveGameObjectToScene(go, b);
  EXPECT_EQ(go->scene(), b);
  // A keeps just ARoot, while B now has BRoot and the mover.
  EXPECT_EQ(a->rootCount(), 1);
  EXPECT_EQ(b->rootCount(), 2);
  Ref<GameObject> r(go);
  // The mover was created in A but dies with B: an object's current scene decides its fate.
  SceneManager::UnloadSceneAsync(b);
  driver.RunFrames(1);
  EXPECT_FALSE(r.alive());
}

TEST_F(SceneTest, BuilderObjectsStartAfterTheWholeSceneExists) {
  // Looks up an object that the builder creates after the probe, so a callback that came too early
  // would find nothing.
  struct Probe : Component {
    bool seen_in_awake = false, seen_in_start = false;
    void Awake() override { seen_in_awake = GameObject::Find("late") != nullptr; }
    void Start() override { seen_in_start = GameObject::Find("late") != nullptr; }
  };
  Probe* probe = nullptr;
  // Captures the local by reference, which works because the builder runs inside the load below.
  SceneManager::Register("Probe", [&](Scene&) {
    probe = GameObject::Create("first")->AddComponent<Probe>();
    GameObject::Create("late");
  });
  SceneManager::LoadScene("Probe");
  // Awake has already run during the load; Start needs this frame.
  driver.RunFrames(1);
  // Awake waits for the builder to finish, as for a template.
  EXPECT_TRUE(probe->seen_in_awake);
  EXPECT_TRUE(probe->seen_in_start);
}

}  // namespace
}  // namespace orv::testing
