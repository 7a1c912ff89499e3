// Application notifications, quitting, shutdown and reset of the engine.
#include "tests/engine/core/core_fixture.h"

namespace orv::testing {
namespace {

using Lines = std::vector<std::string>;

// Of the three recorders, only A is both enabled and on an active object. The steps compare the
// whole journal, so a line from Off or D would fail them.
TEST_F(CoreTest, PauseAndFocusReachComponentsThenSignals) {
  GameObject::Create("a")->AddComponent<Recorder>("A");
  GameObject* off = GameObject::Create("off");
  off->AddComponent<Recorder>("Off");
  off->SetActive(false);
  auto* disabled = GameObject::Create("d")->AddComponent<Recorder>("D");
  disabled->setEnabled(false);
  // The slots write to the same journal as the components, so the expected lists also fix the
  // order: component first, then signal.
  Application::paused.Connect([](bool p) { Journal().push_back(p ? "signal:paused" : "signal:resumed"); });
  Application::focusChanged.Connect([](bool f) { Journal().push_back(f ? "signal:focus" : "signal:unfocus"); });
  TakeJournal();

  struct Step {
    std::function<void()> act;
    Lines expected;
    bool paused, focused;
  };
  // The steps run in order on one engine, each starting from the state the last one left. Pause
  // and focus are kept apart: losing focus in the third step leaves paused true, and resuming in
  // the fourth leaves focused false.
  const Step steps[] = {
      {[] { Engine::NotifyPause(true); }, {"A:Pause", "signal:paused"}, true, true},
      {[] { Engine::NotifyPause(true); }, {}, true, true},  // repeated: ignored
      {[] { Engine::NotifyFocus(false); }, {"A:Unfocus", "signal:unfocus"}, true, false},
      {[] { Engine::NotifyPause(false); }, {"A:Resume", "signal:resumed"}, false, false},
      {[] { Engine::NotifyFocus(true); }, {"A:Focus", "signal:focus"}, false, true},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(TakeJournal(), s.expected);
    EXPECT_EQ(Application::isPaused(), s.paused);
    EXPECT_EQ(Application::isFocused(), s.focused);
  }
}

TEST_F(CoreTest, QuitIsARequestAndShutdownTearsDownOnce) {
  GameObject* service = GameObject::Create("service");
  service->AddComponent<Recorder>("S");
  DontDestroyOnLoad(service);
  GameObject::Create("scene object")->AddComponent<Recorder>("O");
  int quitting = 0;
  ScopedConnection quit_link = Application::quitting.Connect([&] { ++quitting; });
  driver.RunFrames(1);
  // Drops the lines of the set-up and the first frame, so that the journal read after Shutdown
  // begins with its first call.
  TakeJournal();

  Application::Quit();
  EXPECT_TRUE(Engine::quit_requested());
  EXPECT_TRUE(TakeJournal().empty());  // nothing happens until the host shuts down

  Engine::Shutdown();
  Lines j = TakeJournal();
  // The object kept by DontDestroyOnLoad gets its quit notice like the one in the scene.
  EXPECT_EQ(Only(j, ":Quit"), (Lines{"S:Quit", "O:Quit"}));
  EXPECT_EQ(Only(j, ":OnDestroy").size(), 2u);
  EXPECT_EQ(j.front(), "S:Quit");  // every quit notice before any teardown
  EXPECT_EQ(quitting, 1);
  EXPECT_FALSE(Application::isPlaying);

  // A second Shutdown finds nothing left to do: no quitting signal and no lifecycle call.
  Engine::Shutdown();
  EXPECT_EQ(quitting, 1);
  EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(CoreTest, ResetRestoresAFreshEngine) {
  SceneManager::Register("S", [](Scene&) { GameObject::Create("x")->AddComponent<Recorder>("X"); });
  SceneManager::LoadScene("S");
  // Every setting gets a value unlike the one expected after Reset, so a setting that Reset
  // skipped would show.
  Application::targetFrameRate = 60;
  Application::runInBackground = true;
  Application::sleepTimeout = SleepTimeout::NeverSleep;
  Application::multiTouchEnabled = false;
  Time::setTimeScale(3);
  int renders = 0, before = 0;
  ScopedConnection render_link = Engine::render.Connect([&] { ++renders; });
  ScopedConnection before_link = Engine::beforeRender.Connect([&] { ++before; });
  driver.RunFrames(2);
  TakeJournal();

  Engine::Reset();
  // The list has no X:Quit: unlike Shutdown, Reset disables and destroys components without a quit
  // notice.
  EXPECT_EQ(Only(TakeJournal(), "X:"), (Lines{"X:OnDisable", "X:OnDestroy"}));
  EXPECT_FALSE(SceneManager::IsRegistered("S"));
  EXPECT_EQ(Application::targetFrameRate, -1);
  EXPECT_FALSE(Application::runInBackground);
  EXPECT_EQ(Application::sleepTimeout, SleepTimeout::SystemSetting);
  EXPECT_TRUE(Application::multiTouchEnabled);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::timeAsDouble(), 0);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled");
  EXPECT_EQ(FindObjectOfType<Recorder>(true), nullptr);
  // Both connection objects are still alive here, so counts that stay at 2 show that Reset itself
  // dropped the hooks.
  driver.RunFrames(1);
  EXPECT_EQ(renders, 2);  // the render hooks were cleared
  EXPECT_EQ(before, 2);
}

// An OnDestroy run by the engine's teardown may make an object, which lands in the first loaded
// scene whether or not that scene's turn is over; it goes with the rest, wherever its maker was.
TEST_F(CoreTest, AnObjectMadeDuringTheTeardownGoesWithIt) {
  // Makes a recorded object from inside its own OnDestroy and passes it out through made, which
  // must point to a Ref that outlives the teardown.
  struct Maker : Component {
    Ref<GameObject>* made = nullptr;
    void OnDestroy() override {
      GameObject* go = GameObject::Create("made");
      go->AddComponent<Recorder>("M");
      *made = go;
    }
  };
  enum class Where { ActiveScene, LaterScene, Persistent };
  struct Case {
    const char* name;
    Where where;
    bool shutdown;  // Engine::Shutdown, else Engine::Reset
  };
  for (const Case& c : {Case{"active scene, reset", Where::ActiveScene, false},
                        Case{"later scene, reset", Where::LaterScene, false},
                        Case{"persistent, reset", Where::Persistent, false},
                        Case{"later scene, shutdown", Where::LaterScene, true},
                        Case{"persistent, shutdown", Where::Persistent, true}}) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh engine, as the one before may have ended in Shutdown.
    Engine::Reset();
    GameObject::Create("first")->AddComponent<Recorder>("F");
    GameObject* maker = GameObject::Create("maker");
    Ref<GameObject> made;
    maker->AddComponent<Maker>()->made = &made;
    if (c.where == Where::LaterScene) SceneManager::MoveGameObjectToScene(maker, SceneManager::CreateScene("Later"));
    if (c.where == Where::Persistent) DontDestroyOnLoad(maker);
    TakeJournal();

    if (c.shutdown) {
      Engine::Shutdown();
    } else {
      Engine::Reset();
    }
    // An empty Ref would also fit an object that was never made, so the journal check below has to
    // show that M came to life. It has no M:Start because no frame runs between its creation and
    // its destruction.
    EXPECT_FALSE(made) << "the object outlived the teardown";
    EXPECT_EQ(Only(TakeJournal(), "M:"), (Lines{"M:Awake", "M:OnEnable", "M:OnDisable", "M:OnDestroy"}));
  }
}

// The passes are recorded after the frame's last LateUpdate and destroys and before the render
// phase; uploads queued by the frame go out once, after the recording and before the render
// system's first draw.
TEST_F(CoreTest, TheRenderPhaseOpensWithBeforeRenderOnceAFrameAfterTheRecording) {
  struct Late : Component {
    void LateUpdate() override { Journal().push_back("late"); }
  };
  GameObject::Create("l")->AddComponent<Late>();
  // Copies of the installed systems, put back after the two frames so that the replacements below
  // don't stay in place.
  const std::function<void()> kept_record = Engine::System(Engine::Phase::Record);
  const std::function<void()> kept = Engine::System(Engine::Phase::Render);
  // The phase is checked inside the callback and turned into the journal text, so one comparison
  // at the end covers both order and phase.
  Engine::InstallSystem(Engine::Phase::Record, [] {
    Journal().push_back(Engine::phase() == Engine::Phase::Record ? "record" : "record outside its phase");
  });
  Engine::InstallSystem(Engine::Phase::Render, [] { Journal().push_back("draw"); });
  ScopedConnection before_link = Engine::beforeRender.Connect([] {
    Journal().push_back(Engine::phase() == Engine::Phase::Render ? "before" : "before outside the render phase");
  });
  ScopedConnection render_link = Engine::render.Connect([] { Journal().push_back("render"); });
  driver.RunFrames(2);
  Engine::InstallSystem(Engine::Phase::Record, kept_record);
  Engine::InstallSystem(Engine::Phase::Render, kept);
  // Two frames give the same five lines twice, which shows that each step comes once per frame and
  // not just in the first.
  EXPECT_EQ(TakeJournal(), (Lines{"late", "record", "before", "draw", "render", "late", "record", "before", "draw",
                                  "render"}));
}

// A rate of 60 gives 1/60 s per frame. Zero and the default of -1 set no target and give 0 instead
// of a division by zero or a negative interval.
TEST_F(CoreTest, TargetFrameIntervalForPacing) {
  for (auto [rate, interval] : std::vector<std::pair<int, double>>{{60, 1.0 / 60}, {30, 1.0 / 30}, {-1, 0}, {0, 0}}) {
    Application::targetFrameRate = rate;
    EXPECT_DOUBLE_EQ(Application::TargetFrameInterval(), interval) << rate;
  }
}

TEST_F(CoreTest, PhasesAreVisibleToCode) {
  // The fields start as Idle, so a callback that didn't run would fail the checks too.
  struct PhaseProbe : Component {
    Engine::Phase in_update = Engine::Phase::Idle, in_late = Engine::Phase::Idle;
    void Update() override { in_update = Engine::phase(); }
    void LateUpdate() override { in_late = Engine::phase(); }
  };
  auto* p = GameObject::Create("p")->AddComponent<PhaseProbe>();
  Engine::Phase in_render = Engine::Phase::Idle;
  ScopedConnection render_link = Engine::render.Connect([&] { in_render = Engine::phase(); });
  EXPECT_FALSE(Engine::inFrame());
  driver.RunFrames(1);
  EXPECT_EQ(p->in_update, Engine::Phase::Update);
  EXPECT_EQ(p->in_late, Engine::Phase::LateUpdate);
  EXPECT_EQ(in_render, Engine::Phase::Render);
  EXPECT_FALSE(Engine::inFrame());
}

TEST_F(CoreTest, TickFromInsideAFrameIsIgnored) {
  struct Nested : Component {
    // If this weren't ignored, the inner tick would run Update again and recurse without end. The
    // frame count of 2 shows that the inner calls didn't count as frames.
    void Update() override { Engine::Tick(1.0); }
  };
  GameObject::Create("n")->AddComponent<Nested>();
  driver.RunFrames(2);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_TRUE(Logged("Tick called from inside a frame"));
}

}  // namespace
}  // namespace orv::testing
