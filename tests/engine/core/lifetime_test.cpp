// Subscriptions bound to their listener's lifetime, engine systems, and the object tree after
// destroys that leave holes in sibling and root lists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace orv::testing {
namespace {

using Lines = std::vector<std::string>;

// One signal for all the tests here, held in a function-local static, so it outlives the objects
// of any test. Connections left on it would be heard and counted by the next case, which is why
// the fixture and the loops below clear it.
Signal<int>& Hub() {
  static Signal<int> s;
  return s;
}

// Connects in OnEnable and never disconnects: the handler reads a member, so a call after the
// component is deleted reads freed memory.
class Forgetful : public Component {
 public:
  explicit Forgetful(std::string tag) : tag_(std::move(tag)) {}
  void OnEnable() override {
    // Passing this as the owner is what ties the connection to the component. The Connection that
    // Connect returns is dropped, so nothing here could end it by hand.
    Hub().Connect(this, [this](int v) { Journal().push_back(tag_ + ":" + std::to_string(v)); });
  }

 private:
  std::string tag_;
};

class LifetimeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Hub().Clear();
  }
  void TearDown() override {
    // Emptied before the base teardown, the reverse of SetUp, so that no handler that captured a
    // test's locals by reference stays connected once the test has returned.
    Hub().Clear();
    CoreTest::TearDown();
  }
};

TEST_F(LifetimeTest, AConnectionEndsWithItsOwner) {
  struct Case {
    const char* name;
    // Each case ends the listener in its own way and uses whichever of the three arguments it
    // needs. The loop that follows is the same for all, so every ending must leave the same
    // result.
    std::function<void(GameObject* parent, GameObject* go, Component* c)> end;
  };
  const Case cases[] = {
      {"object destroyed", [](GameObject*, GameObject* go, Component*) { Destroy(go); }},
      {"component destroyed", [](GameObject*, GameObject*, Component* c) { Destroy(c); }},
      {"object destroyed at once", [](GameObject*, GameObject* go, Component*) { DestroyImmediate(go); }},
      {"parent destroyed", [](GameObject* parent, GameObject*, Component*) { Destroy(parent); }},
      {"scene unloaded", [](GameObject*, GameObject*, Component*) { SceneManager::CreateScene("Next");
                                                                     SceneManager::LoadScene("Empty"); }},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    Hub().Clear();
    // The scene-unloaded case loads this scene by name. Its builder makes nothing, so no new
    // object can add lines to the journal or connections to the hub.
    SceneManager::Register("Empty", [](Scene&) {});
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("o", parent->transform());
    auto* listener = go->AddComponent<Forgetful>("L");
    // A null owner binds the connection to nobody's lifetime. It is the control: it must go on
    // hearing after every ending, which shows that only the listener's own connections were
    // removed.
    Connection kept = Hub().Connect(nullptr, [](int v) { Journal().push_back("other:" + std::to_string(v)); });
    // A second connection of the same owner, besides the one made in OnEnable. It writes nothing;
    // its handle lets the test ask directly whether the connection ended.
    Connection owned = Hub().Connect(listener, [] (int) {});
    Hub().Emit(1);
    c.end(parent, go, listener);
    // Destroy waits for the end of a frame, so one frame must pass before the second Emit. The
    // case that destroys at once does not need it, but goes through it all the same.
    driver.RunFrames(1);
    Hub().Emit(2);
    // The listener connected during AddComponent, ahead of the control, so Emit(1) gives L:1 and
    // then other:1. Emit(2) must reach the control alone.
    EXPECT_EQ(TakeJournal(), (Lines{"L:1", "other:1", "other:2"})) << c.name;
    EXPECT_FALSE(owned.connected()) << c.name;
    EXPECT_TRUE(kept.connected()) << c.name;
    // Three connections were made: the listener's two and the control. A count of 1 shows that the
    // ended ones were taken out, not just passed over while emitting.
    EXPECT_EQ(Hub().size(), 1u) << c.name;
  }
}

TEST_F(LifetimeTest, AListenerDestroyedByAnEarlierHandlerOfTheSameEmitIsSkipped) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->AddComponent<Forgetful>("A");
  Ref<GameObject> victim = b;
  // Connected between A's handler and B's, so it runs while the emit still has B and C ahead. The
  // Ref turns false once the object is deleted, so the second Emit does not destroy it again.
  Hub().Connect([&](int) {
    if (victim) DestroyImmediate(victim.get());
  });
  b->AddComponent<Forgetful>("B");
  GameObject::Create("c")->AddComponent<Forgetful>("C");
  Hub().Emit(5);
  // A is called, then b dies together with its component, B's handler is skipped, and the walk
  // must still go on to C. Losing C:5 would mean that the removal disturbed the emit in progress.
  EXPECT_EQ(TakeJournal(), (Lines{"A:5", "C:5"}));
  Hub().Emit(6);
  EXPECT_EQ(TakeJournal(), (Lines{"A:6", "C:6"}));
}

// Destroys its own object from inside its handler.
class SelfDestructing : public Component {
 public:
  explicit SelfDestructing(bool at_once) : at_once_(at_once) {}
  // Connecting in Awake is enough to own the connection; the component has no OnDestroy of its own
  // that would disconnect it.
  void Awake() override {
    Hub().Connect(this, [this](int v) {
      Journal().push_back("self:" + std::to_string(v));
      if (at_once_) {
        // This deletes the component while its own handler is still running, so the tag line is
        // written first and no member may be read after the call.
        DestroyImmediate(gameObject());
      } else {
        Destroy(gameObject());
      }
    });
  }

 private:
  bool at_once_;
};

TEST_F(LifetimeTest, AnOwnerDestroyedInsideItsOwnCallbackIsNotCalledAgain) {
  for (bool at_once : {true, false}) {
    Engine::Reset();
    Hub().Clear();
    GameObject::Create("s")->AddComponent<SelfDestructing>(at_once);
    GameObject::Create("after")->AddComponent<Forgetful>("after");
    Hub().Emit(1);
    // Needed by the deferred variant, whose object is still there when Emit(1) returns. In the
    // immediate variant the object is already gone, and the frame changes nothing that is checked.
    driver.RunFrames(1);
    Hub().Emit(2);
    // Both variants must give the same lines. The handler that destroyed its owner runs once, the
    // next one is still reached in the same emit, and only that one hears Emit(2).
    EXPECT_EQ(TakeJournal(), (Lines{"self:1", "after:1", "after:2"})) << at_once;
    EXPECT_EQ(Hub().size(), 1u);
  }
}

// Listens where the lifecycle says: in Awake (until OnDestroy) or in OnEnable (until OnDisable).
class Listener : public Component {
 public:
  Listener(std::string tag, bool in_awake) : tag_(std::move(tag)), in_awake_(in_awake) {}
  void Awake() override {
    if (in_awake_) Listen(Hub(), [this](int v) { Note(v); });
  }
  void OnEnable() override {
    // Runs again at each enable, so the earlier connection has to have ended at the disable in
    // between; otherwise the listener would hear each value several times over.
    if (!in_awake_) Listen(Hub(), [this](int v) { Note(v); });
  }

 private:
  void Note(int v) { Journal().push_back(tag_ + ":" + std::to_string(v)); }
  std::string tag_;
  bool in_awake_;
};

TEST_F(LifetimeTest, ListenEndsWhereTheLifecycleSays) {
  struct Case {
    const char* name;
    bool in_awake;
    std::function<void(Listener*)> act;
    Lines heard;  // what Emit(2) reaches after the act
  };
  const Case cases[] = {
      {"OnEnable, component disabled", false, [](Listener* l) { l->setEnabled(false); }, {}},
      {"OnEnable, object deactivated", false, [](Listener* l) { l->gameObject()->SetActive(false); }, {}},
      {"OnEnable, off and on again: heard once", false,
       [](Listener* l) {
         // Three rounds, so a connection that outlived OnDisable would show clearly: the first one
         // plus three more would note L:2 four times instead of once.
         for (int i = 0; i < 3; ++i) {
           l->gameObject()->SetActive(false);
           l->gameObject()->SetActive(true);
         }
       },
       {"L:2"}},
      {"Awake, object deactivated", true, [](Listener* l) { l->gameObject()->SetActive(false); }, {"L:2"}},
      {"Awake, off and on again: heard once", true,
       [](Listener* l) {
         // Awake does not run a second time, so the connection made there has to last through the
         // disable. If it ended there, nothing would bring it back.
         l->setEnabled(false);
         l->setEnabled(true);
       },
       {"L:2"}},
      {"Awake, component destroyed", true, [](Listener* l) { DestroyImmediate(l); }, {}},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    Hub().Clear();
    auto* l = GameObject::Create("o")->AddComponent<Listener>("L", c.in_awake);
    Hub().Emit(1);
    EXPECT_EQ(TakeJournal(), (Lines{"L:1"})) << c.name;
    c.act(l);
    Hub().Emit(2);
    EXPECT_EQ(TakeJournal(), c.heard) << c.name;
    // A live connection writes one line per emit, so the number of lines heard is also the number
    // of connections that may remain: 0 or 1. This catches one that is kept but no longer called.
    EXPECT_EQ(Hub().size(), c.heard.size()) << c.name;
  }
}

TEST_F(LifetimeTest, ASignalThatDiesBeforeItsListenerLeavesNothingBehind) {
  auto* l = GameObject::Create("o")->AddComponent<Component>();
  {
    // The signal is destroyed at the end of this block while the component that listens to it
    // lives on, the opposite order to the other tests.
    Signal<> local;
    l->Listen(local, [] {});
    EXPECT_EQ(local.size(), 1u);
  }
  l->gameObject()->SetActive(false);  // ends a connection of a signal that is gone
  DestroyImmediate(l->gameObject());
  // There is no value to compare. The check is that the deactivation and the destruction above
  // both return without touching the dead signal, which a crash or a sanitizer report would show.
  SUCCEED();
}

// ---- routines kept per component -------------------------------------------------------------

Routine Count(int* n) {
  // Never finishes by itself, so it leaves the scheduler only by being stopped. It waits before it
  // counts, which gives one increment per resumed frame, and the int must outlive it.
  for (;;) {
    co_await NextFrame{};
    ++*n;
  }
}

// Its first routine, on its second step, ends its own routines (or its own object).
class Worker : public Component {
 public:
  enum class Inside { Nothing, StopAll, DestroyObject };
  Worker(int* ticks, Inside inside) : ticks_(ticks), inside_(inside) {}
  // Each worker has two routines: Act, which ends after its last wait, and Count, which runs on.
  // Stopping a component's routines must take both, including the one that is running at that
  // moment.
  void Start() override {
    StartRoutine(Act());
    StartRoutine(Count(ticks_));
  }

 private:
  Routine Act() {
    co_await NextFrame{};
    ++*ticks_;
    co_await NextFrame{};
    if (inside_ == Inside::StopAll) StopAllRoutines();
    if (inside_ == Inside::DestroyObject) DestroyImmediate(gameObject());  // `this` is gone now
    // This wait keeps Act alive at the end of the third frame, when the test counts routines. In
    // the destroying case the component is already deleted here, so nothing below may use a
    // member.
    co_await NextFrame{};
  }
  int* ticks_;
  Inside inside_;
};

TEST_F(LifetimeTest, StoppingAComponentsRoutinesLeavesEveryOtherRoutine) {
  struct Case {
    const char* name;
    Worker::Inside inside;
    std::function<void(Worker*)> act;  // after two frames
  };
  const Case cases[] = {
      {"StopAllRoutines", Worker::Inside::Nothing, [](Worker* w) { w->StopAllRoutines(); }},
      {"object deactivated", Worker::Inside::Nothing, [](Worker* w) { w->gameObject()->SetActive(false); }},
      {"component destroyed at once", Worker::Inside::Nothing, [](Worker* w) { DestroyImmediate(w); }},
      {"stopped from inside", Worker::Inside::StopAll, [](Worker*) {}},
      {"own object destroyed from inside", Worker::Inside::DestroyObject, [](Worker*) {}},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    // The counters live outside the workers because the victim's ticks are read after the victim
    // may have been deleted.
    int before = 0, victim = 0, after = 0, free = 0;
    GameObject::Create("before")->AddComponent<Worker>(&before, Worker::Inside::Nothing);
    // Created between the other two, so its routines have neighbours on both sides. Removing them
    // must not skip or stop either neighbour.
    auto* w = GameObject::Create("victim")->AddComponent<Worker>(&victim, c.inside);
    GameObject::Create("after")->AddComponent<Worker>(&after, Worker::Inside::Nothing);
    routines::Start(Count(&free));
    driver.RunFrames(3);
    // Started in frame 1, Act takes its first step in frame 2 and acts in frame 3. An idle victim
    // leaves three workers with two routines each plus the free one, 7; a victim that ended its
    // own leaves 5.
    ASSERT_EQ(routines::Count(), c.inside == Worker::Inside::Nothing ? 7u : 5u) << c.name;
    if (c.inside == Worker::Inside::Nothing) c.act(w);
    const int victim_then = victim, before_then = before;
    driver.RunFrames(4);
    EXPECT_EQ(victim, victim_then) << c.name;
    // Act adds its single tick in frame 2, so the four frames after that add exactly four, all
    // from Count.
    EXPECT_EQ(before - before_then, 4) << c.name;
    // Both neighbours must have the same total from the first frame on, which also covers the
    // frame in which the victim stopped itself between them.
    EXPECT_EQ(after - before, 0) << c.name;
    EXPECT_EQ(routines::Count(), 3u) << c.name;  // the others' counters and the ownerless one
  }
}

// ---- engine systems ------------------------------------------------------------------------

class PhaseNotes : public Component {
 public:
  void Update() override { Journal().push_back("Update"); }
  void LateUpdate() override { Journal().push_back("LateUpdate"); }
};

TEST_F(LifetimeTest, SystemsRunAtTheirPhaseAndSurviveReset) {
  ASSERT_TRUE(Engine::InstallSystem(Engine::Phase::Animation, [] {
    // Checked from inside the system, because the phase is only set to Animation while the frame
    // is passing through it.
    EXPECT_EQ(Engine::phase(), Engine::Phase::Animation);
    Journal().push_back("animation");
  }));
  ASSERT_TRUE(Engine::InstallSystem(Engine::Phase::Render, [] { Journal().push_back("render system"); }));
  EXPECT_FALSE(Engine::InstallSystem(Engine::Phase::Update, [] {}));
  EXPECT_TRUE(Logged("only the animation, record and render phases"));
  // Reset clears the engine between cases but must keep installed systems, so the object, routine
  // and render connection below are made after it and the systems are not installed again.
  Engine::Reset();
  EXPECT_TRUE(Engine::SystemInstalled(Engine::Phase::Animation));
  EXPECT_TRUE(Engine::SystemInstalled(Engine::Phase::Render));
  // Made after the systems: a component's place in the frame does not move them.
  GameObject::Create("o")->AddComponent<PhaseNotes>();
  auto* host = GameObject::Create("r")->AddComponent<Component>();
  auto routine = []() -> Routine {
    co_await NextFrame{};
    Journal().push_back("routine");
  };
  host->StartRoutine(routine());
  Engine::render.Connect([] { Journal().push_back("render signal"); });
  driver.RunFrames(1);
  // One frame shows the whole order: routines resume after Update, the animation system runs
  // before LateUpdate, and the render system goes ahead of the handlers of the render signal.
  EXPECT_EQ(TakeJournal(),
            (Lines{"Update", "routine", "animation", "LateUpdate", "render system", "render signal"}));
  // A null function takes the system out. As systems outlast Reset, leaving these two in place
  // would let them write into the journals of later tests.
  Engine::InstallSystem(Engine::Phase::Animation, nullptr);
  Engine::InstallSystem(Engine::Phase::Render, nullptr);
  EXPECT_FALSE(Engine::SystemInstalled(Engine::Phase::Animation));
}

// ---- the tree after destroys -----------------------------------------------------------------

std::string Names(const Transform* parent) {
  std::string out;
  for (int i = 0; i < parent->childCount(); ++i) {
    const Transform* c = parent->GetChild(i);
    // Checked for every child on the way, so an index left stale by a removal fails even when the
    // order of the names is right.
    EXPECT_EQ(c->GetSiblingIndex(), i);
    out += c->gameObject()->name();
  }
  return out;
}

std::string RootNames(const Scene* s) {
  std::string out;
  for (GameObject* go : s->GetRootGameObjects()) {
    // The length of the string so far serves as the expected index. This holds because every root
    // in these tests has a one-letter name.
    EXPECT_EQ(go->transform()->GetSiblingIndex(), static_cast<int>(out.size()));
    out += go->name();
  }
  return out;
}

TEST_F(LifetimeTest, DestroysKeepTheOrderOfWhatStays) {
  struct Case {
    const char* destroyed;  // names destroyed in one frame, in this order
    const char* kept;
  };
  const Case cases[] = {
      {"c", "abdef"}, {"f", "abcde"}, {"a", "bcdef"}, {"bdf", "ace"}, {"fedcba", ""}, {"abcdef", ""},
      {"ef", "abcd"}, {"be", "acdf"},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    GameObject* parent = GameObject::Create("P");
    Scene* scene = parent->scene();
    std::vector<GameObject*> kids, roots;
    for (char n : std::string("abcdef")) {
      // The same six letters are made twice, as children of P and as roots, so one list of names
      // exercises both the sibling list and the scene's root list.
      kids.push_back(GameObject::Create(std::string(1, n), parent->transform()));
      roots.push_back(GameObject::Create(std::string(1, n)));
    }
    for (const char* d = c.destroyed; *d; ++d) {
      // The letter gives the index, so "c" picks entry 2. All destroys of a case are queued before
      // the frame runs and are carried out as one batch.
      Destroy(kids[static_cast<size_t>(*d - 'a')]);
      Destroy(roots[static_cast<size_t>(*d - 'a')]);
    }
    driver.RunFrames(1);
    EXPECT_EQ(Names(parent->transform()), c.kept) << c.destroyed;
    EXPECT_EQ(RootNames(scene), std::string("P") + c.kept) << c.destroyed;
    EXPECT_EQ(scene->rootCount(), 1 + static_cast<int>(std::string(c.kept).size()));
    // The lists take new members and moves in the right places.
    GameObject::Create("z", parent->transform());
    // With z alone there is nothing to reorder, as in the two cases that destroy all six.
    if (parent->transform()->childCount() > 1) {
      parent->transform()->GetChild(0)->SetAsLastSibling();
      parent->transform()->Find("z")->SetSiblingIndex(0);
    }
    const std::string kept = c.kept;
    // With "ace" kept, adding z gives "acez", moving the first child to the end gives "ceza", and
    // moving z to index 0 gives "zcea", which is "z" + "ce" + "a".
    const std::string want = kept.empty() ? "z" : "z" + kept.substr(1) + kept[0];
    EXPECT_EQ(Names(parent->transform()), want) << c.destroyed;
  }
}

// Reads its parent's children while a sibling has just left a hole in them.
class ReadsSiblings : public Component {
 public:
  void OnDestroy() override {
    // The parent is null for a root object, which the loop condition below allows for; such an
    // object would note an empty line.
    Transform* p = transform()->parent();
    std::string seen;
    for (int i = 0; p && i < p->childCount(); ++i) seen += p->GetChild(i)->gameObject()->name();
    Journal().push_back(seen);
  }
};

TEST_F(LifetimeTest, CallbacksDuringABatchOfDestroysSeeACompactTree) {
  GameObject* parent = GameObject::Create("P");
  std::vector<GameObject*> kids;
  for (char n : std::string("abcd")) {
    kids.push_back(GameObject::Create(std::string(1, n), parent->transform()));
    kids.back()->AddComponent<ReadsSiblings>();
  }
  // Two children go in the same batch, so a has already left its hole when c's callback walks the
  // list. That callback must see "bcd", with no null or stale entry for a.
  Destroy(kids[0]);
  Destroy(kids[2]);
  driver.RunFrames(1);
  // Each OnDestroy runs before its object leaves the list.
  EXPECT_EQ(TakeJournal(), (Lines{"abcd", "bcd"}));
  EXPECT_EQ(Names(parent->transform()), "bd");
  EXPECT_EQ(parent->GetComponentsInChildren<ReadsSiblings>().size(), 2u);
}

}  // namespace
}  // namespace orv::testing
