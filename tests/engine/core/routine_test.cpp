// Routines and frame time under the fixed-step driver.
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/platform/main_thread.h"
#include "tests/engine/core/core_fixture.h"

namespace orv::testing {
namespace {

using Lines = std::vector<std::string>;

// Counts live instances, so a test can see that a stopped routine's frame was destroyed.
struct Alive {
  // Shared by every instance, so a test must begin at zero: SetUp resets it, and TearDown expects
  // it back at zero.
  static inline int count = 0;
  Alive() { ++count; }
  // Copies count too, because each copy also runs the destructor; without this the count would
  // drop below the true number.
  Alive(const Alive&) { ++count; }
  ~Alive() { --count; }
};

// Gives each test a component that can own routines, and checks after the test that no routine or
// coroutine frame is left.
class RoutineTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Reset here so that a frame leaked by one test does not also fail the tests after it.
    Alive::count = 0;
    owner_object = GameObject::Create("owner");
    owner = owner_object->AddComponent<Component>();
  }
  void TearDown() override {
    // The base teardown runs first, so the two checks count only what is still alive once it is
    // done.
    CoreTest::TearDown();
    EXPECT_EQ(Alive::count, 0) << "a routine frame was not destroyed";
    EXPECT_EQ(routines::Count(), 0u);
  }
  GameObject* owner_object = nullptr;
  Component* owner = nullptr;
};

// ---------------------------------------------------------------- time

TEST_F(CoreTest, TimeAdvancesPerFrame) {
  // The two deltas are those of the last frame; the three times are totals after all the frames
  // have run.
  struct Case {
    double dt;
    float scale;
    int frames;
    float delta, unscaled_delta;
    double time, unscaled_time, realtime;
  };
  const float third = Time::kDefaultMaximumDeltaTime;
  const Case cases[] = {
      {0.1, 1, 10, 0.1f, 0.1f, 1.0, 1.0, 1.0},
      {0.1, 2, 10, 0.2f, 0.1f, 2.0, 1.0, 1.0},
      {0.1, 0, 10, 0.0f, 0.1f, 0.0, 1.0, 1.0},
      // A long step is clamped for game time, not for real time.
      {2.0, 1, 3, third, third, 3 * third, 3 * third, 6.0},
  };
  for (const Case& c : cases) {
    // Starts the case from frame 0 and time 0; otherwise the totals and the frame count would
    // carry over from the case before.
    Engine::Reset();
    Time::setTimeScale(c.scale);
    driver.RunFrames(c.frames, c.dt);
    SCOPED_TRACE("dt " + std::to_string(c.dt) + " scale " + std::to_string(c.scale));
    EXPECT_NEAR(Time::deltaTime(), c.delta, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), c.unscaled_delta, 1e-6);
    EXPECT_NEAR(Time::timeAsDouble(), c.time, 1e-5);
    // In the clamped case three steps of 2.0 s add only 3 * third here, while real time below
    // still reaches 6.0.
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), c.unscaled_time, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), c.realtime, 1e-9);
    EXPECT_EQ(Time::frameCount(), c.frames);
  }
}

TEST_F(CoreTest, InvalidTimeSettingsAreRefused) {
  Time::setTimeScale(0.5f);
  Time::setTimeScale(-1);
  // NaN compares false with everything, so a plain "less than zero" test would not catch it. The
  // earlier 0.5 must survive both bad values.
  Time::setTimeScale(std::nanf(""));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  Time::setMaximumDeltaTime(0);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), Time::kDefaultMaximumDeltaTime);
  Time::setMaximumDeltaTime(0.05f);
  // The 1.0 s step is cut to the 0.05 maximum. The time scale of 0.5 plays no part, as the
  // unscaled delta is read.
  driver.RunFrames(1, 1.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.05f);
  driver.RunFrames(1, -3.0);  // a negative or broken step counts as none
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0);
  EXPECT_TRUE(Logged("time scale"));
}

TEST_F(CoreTest, DriverRunsWholeFramesForSeconds) {
  driver.RunSeconds(1.0);  // dt 0.1
  EXPECT_EQ(Time::frameCount(), 10);
  driver.RunSeconds(0.01);  // at least one
  EXPECT_EQ(Time::frameCount(), 11);
  int n = 0;
  // The predicate turns true on its fourth call, well within the limit of 10; the one below never
  // does, so the limit ends that run.
  EXPECT_TRUE(driver.RunUntil([&] { return ++n > 3; }, 10));
  EXPECT_FALSE(driver.RunUntil([] { return false; }, 5));
}

// ---------------------------------------------------------------- waits

// Frame in which the routine got past its wait, when started before the first frame.
Routine WaitThenMark(int* resumed_at, int kind, float seconds) {
  // A local of the coroutine lives in its frame, so it is destroyed with the frame, whether the
  // body finishes or is stopped at a wait.
  Alive alive;
  switch (kind) {
    case 0: co_await NextFrame{}; break;
    case 1: co_await WaitSeconds{seconds}; break;
    case 2: co_await WaitSecondsRealtime{seconds}; break;
    case 3: co_await EndOfFrame{}; break;
  }
  *resumed_at = static_cast<int>(Time::frameCount());
}

TEST_F(RoutineTest, WaitsEndInTheExpectedFrame) {
  struct Case {
    const char* name;
    int kind;
    float seconds;
    float scale;
    double dt;
    int expected_frame;  // -1: never within 100 frames
  };
  // Frames follow from the game time each one adds: at double speed 0.1 s counts as 0.2, so 1 s
  // takes 5 frames; steps of 2.0 s are clamped, so it takes 3.
  const Case cases[] = {
      {"next frame", 0, 0, 1, 0.1, 1},
      {"scaled 1s", 1, 1.0f, 1, 0.1, 10},
      {"scaled 1s at double speed", 1, 1.0f, 2, 0.1, 5},
      {"scaled 0s still waits a frame", 1, 0.0f, 1, 0.1, 1},
      {"scaled at time scale 0 never ends", 1, 1.0f, 0, 0.1, -1},
      {"real 1s ignores time scale 0", 2, 1.0f, 0, 0.1, 10},
      {"real 1s counts unclamped steps", 2, 1.0f, 1, 2.0, 1},
      {"scaled 1s counts clamped steps", 1, 1.0f, 1, 2.0, 3},
      {"end of frame of the current frame", 3, 0, 1, 0.1, 1},
  };
  for (const Case& c : cases) {
    // Also ends the routine of the case that never resumes, which would otherwise stay waiting
    // into the next case.
    Engine::Reset();
    owner = GameObject::Create("o")->AddComponent<Component>();
    Time::setTimeScale(c.scale);
    int resumed_at = -1;
    // Starting runs the body up to its first wait at once, in frame 0, so the waits are measured
    // from there.
    owner->StartRoutine(WaitThenMark(&resumed_at, c.kind, c.seconds));
    driver.RunFrames(100, c.dt);
    EXPECT_EQ(resumed_at, c.expected_frame) << c.name;
  }
}

TEST_F(RoutineTest, PredicateWaits) {
  int value = 0;
  int until_at = -1, while_at = -1, at_once = -1;
  // The captures live in the lambda object, not in the coroutine frame. The lambda therefore needs
  // a name and must outlive the routine; calling a temporary one would leave dangling captures
  // after the first wait.
  auto until = [&]() -> Routine {
    co_await WaitUntil{[&] { return value >= 5; }};
    until_at = static_cast<int>(Time::frameCount());
  };
  auto whiles = [&]() -> Routine {
    co_await WaitWhile{[&] { return value < 3; }};
    while_at = static_cast<int>(Time::frameCount());
  };
  auto immediate = [&]() -> Routine {
    co_await WaitUntil{[] { return true; }};
    at_once = static_cast<int>(Time::frameCount());
  };
  owner->StartRoutine(until());
  owner->StartRoutine(whiles());
  owner->StartRoutine(immediate());
  EXPECT_EQ(at_once, 0);  // already true: no frame passes
  struct Bump : Component {
    int* v;
    void Update() override { ++*v; }
  };
  // The pointer has no initial value, so it must be set before the first frame calls Update.
  owner_object->AddComponent<Bump>()->v = &value;
  driver.RunFrames(10);
  // Update of frame n makes value n; waits are tested after Update.
  EXPECT_EQ(until_at, 5);
  // The value reaches 3 in frame 3, which makes "value < 3" false and ends the wait in that same
  // frame.
  EXPECT_EQ(while_at, 3);
}

// ---------------------------------------------------------------- frame order

class PhaseLogger : public Component {
 public:
  // Components, routines, the render handler and the posted task write to one journal, so their
  // order across the whole frame can be compared.
  void Update() override { Journal().push_back("Update"); }
  void LateUpdate() override { Journal().push_back("LateUpdate"); }
};

TEST_F(RoutineTest, FramePhasesRunInOrder) {
  owner_object->AddComponent<PhaseLogger>();
  auto each_frame = []() -> Routine {
    // Two rounds match the two frames run below, so the routine finishes by itself.
    for (int i = 0; i < 2; ++i) {
      co_await NextFrame{};
      Journal().push_back("routine");
    }
  };
  auto end_of_frame = []() -> Routine {
    for (int i = 0; i < 2; ++i) {
      co_await EndOfFrame{};
      Journal().push_back("end of frame");
    }
  };
  Engine::render.Connect([] { Journal().push_back("render"); });
  // A posted task runs once, ahead of Update in the next frame, so it appears only in the first
  // frame's part of the journal.
  PostToMainThread([] { Journal().push_back("posted"); });
  owner->StartRoutine(each_frame());
  owner->StartRoutine(end_of_frame());
  driver.RunFrames(2);
  EXPECT_EQ(TakeJournal(), (Lines{"posted", "Update", "routine", "LateUpdate", "end of frame", "render",
                                  "Update", "routine", "LateUpdate", "end of frame", "render"}));
}

TEST_F(RoutineTest, EndOfFrameAwaitedAtEndOfFrameWaitsForTheNextOne) {
  std::vector<std::int64_t> frames;
  auto r = [&]() -> Routine {
    co_await EndOfFrame{};
    frames.push_back(Time::frameCount());
    co_await EndOfFrame{};
    frames.push_back(Time::frameCount());
  };
  // Moves to frame 1 before the start, so the first wait ends in frame 2.
  driver.RunFrames(1);
  owner->StartRoutine(r());
  driver.RunFrames(3);
  // If the second wait were served in the same end-of-frame pass, this would be 2, 2.
  EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 3}));
}

// ---------------------------------------------------------------- nesting

Routine Inner(Lines* log, int frames, std::string name) {
  Alive alive;
  // The name is a by-value parameter, so the coroutine frame holds its own copy and the text is
  // still valid after a wait.
  log->push_back(name + " begins " + std::to_string(Time::frameCount()));
  // With zero frames the loop never suspends, and the routine runs from start to end in one go.
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  log->push_back(name + " ends " + std::to_string(Time::frameCount()));
}

Routine Outer(Lines* log) {
  Alive alive;
  co_await Inner(log, 2, "waiting");
  log->push_back("outer after waiting " + std::to_string(Time::frameCount()));
  co_await Inner(log, 0, "instant");
  log->push_back("outer after instant " + std::to_string(Time::frameCount()));
  // Kept in a variable so that it can be awaited a second time after it has ended.
  Routine later = Inner(log, 1, "named");
  co_await later;
  co_await later;  // already done: continues at once
  log->push_back("outer ends " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, NestedRoutinesResumeTheirCallerInTheFrameTheyEnd) {
  Lines log;
  RoutineHandle h = owner->StartRoutine(Outer(&log));
  EXPECT_TRUE(owner->IsRoutineRunning(h));
  driver.RunFrames(5);
  // Returning to the caller costs no frame: two waits end in frame 2, the instant one begins and
  // ends there too, and the single wait of the last one ends in frame 3.
  EXPECT_EQ(log, (Lines{"waiting begins 0", "waiting ends 2", "outer after waiting 2", "instant begins 2",
                        "instant ends 2", "outer after instant 2", "named begins 2", "named ends 3",
                        "outer ends 3"}));
  EXPECT_FALSE(owner->IsRoutineRunning(h));
}

// Each level awaits the next, so the chain holds levels + 1 frames, and the innermost never ends
// by itself.
Routine Deep(int levels) {
  Alive alive;
  if (levels == 0) {
    for (;;) co_await NextFrame{};
  }
  co_await Deep(levels - 1);
}

TEST_F(RoutineTest, StoppingAnOuterRoutineDestroysItsWholeChain) {
  RoutineHandle h = owner->StartRoutine(Deep(3));
  driver.RunFrames(3);
  // Levels 3, 2, 1 and 0 each hold one Alive.
  EXPECT_EQ(Alive::count, 4);
  owner->StopRoutine(h);
  // No frame is run in between: stopping destroys the chain at once, not in a later pass.
  EXPECT_EQ(Alive::count, 0);
  EXPECT_FALSE(routines::IsRunning(h));
}

// ---------------------------------------------------------------- stopping

Routine Forever(int* ticks) {
  Alive alive;
  // Adds one tick per frame, from the first frame after the start, and ends only when stopped. The
  // counter must outlive the routine.
  for (;;) {
    co_await NextFrame{};
    ++*ticks;
  }
}

TEST_F(RoutineTest, StopByHandleAndAll) {
  int a = 0, b = 0, c = 0;
  RoutineHandle ha = owner->StartRoutine(Forever(&a));
  owner->StartRoutine(Forever(&b));
  auto* other = GameObject::Create("other")->AddComponent<Component>();
  RoutineHandle hc = other->StartRoutine(Forever(&c));
  driver.RunFrames(2);
  owner->StopRoutine(ha);
  owner->StopRoutine(hc);             // not its routine: ignored
  owner->StopRoutine(RoutineHandle{});  // empty: ignored
  owner->StopRoutine(ha);             // twice: ignored
  driver.RunFrames(2);
  // Only the first two frames count for a; b and c go on through all four, which shows that the
  // ignored stops had no effect.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 4);
  owner->StopAllRoutines();
  driver.RunFrames(2);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 6);
  EXPECT_TRUE(other->IsRoutineRunning(hc));
  // Stops the last routine while c, the local it writes to, still exists.
  other->StopAllRoutines();
}

TEST_F(RoutineTest, RoutinesFollowTheirOwner) {
  struct Case {
    const char* name;
    std::function<void(GameObject*, Component*)> act;
    bool keeps_running;
  };
  const Case cases[] = {
      {"component disabled", [](GameObject*, Component* c) { c->setEnabled(false); }, true},
      {"object deactivated", [](GameObject* go, Component*) { go->SetActive(false); }, false},
      {"parent deactivated",
       [](GameObject* go, Component*) { go->transform()->parent()->gameObject()->SetActive(false); }, false},
      {"component destroyed", [](GameObject*, Component* c) { Destroy(c); }, false},
      {"object destroyed", [](GameObject* go, Component*) { Destroy(go); }, false},
  };
  for (const Case& c : cases) {
    // Must come before another frame runs: a routine kept running by the previous case still
    // points to that pass's tick counter, which is gone.
    Engine::Reset();
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("o", parent->transform());
    auto* comp = go->AddComponent<Component>();
    int ticks = 0;
    comp->StartRoutine(Forever(&ticks));
    driver.RunFrames(1);
    c.act(go, comp);
    int before = ticks;
    driver.RunFrames(3);
    // A deferred destroy lets the routine run once more, in the frame it was asked for.
    EXPECT_EQ(ticks - before >= 2, c.keeps_running) << c.name;
    EXPECT_EQ(Alive::count, c.keeps_running ? 1 : 0) << c.name;
  }
}

// Starts a routine from OnDisable, which also runs while the component is being destroyed.
class StartsOnDisable : public Component {
 public:
  explicit StartsOnDisable(int* ticks) : ticks_(ticks) {}
  // A disabled component on an active object may still start routines, so the start is accepted
  // when only the component is disabled.
  void OnDisable() override { StartRoutine(Forever(ticks_)); }

 private:
  int* ticks_;
};

TEST_F(RoutineTest, RoutineStartedWhileBeingDestroyedDoesNotOutliveItsOwner) {
  struct Case {
    const char* name;
    std::function<void(GameObject*, Component*)> act;
    bool keeps_running;
  };
  const Case cases[] = {
      {"component disabled", [](GameObject*, Component* c) { c->setEnabled(false); }, true},
      {"component destroyed", [](GameObject*, Component* c) { Destroy(c); }, false},
      {"component destroyed at once", [](GameObject*, Component* c) { DestroyImmediate(c); }, false},
      {"object destroyed", [](GameObject* go, Component*) { Destroy(go); }, false},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    GameObject* go = GameObject::Create("o");
    int ticks = 0;
    auto* comp = go->AddComponent<StartsOnDisable>(&ticks);
    driver.RunFrames(1);
    c.act(go, comp);
    driver.RunFrames(3);
    // Checks both the list of routines and, below, the coroutine frame: a routine started during
    // destruction must leave neither behind.
    EXPECT_EQ(routines::Count(), c.keeps_running ? 1u : 0u) << c.name;
    EXPECT_EQ(Alive::count, c.keeps_running ? 1 : 0) << c.name;
  }
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
  owner_object->SetActive(false);
  int ticks = 0;
  RoutineHandle h = owner->StartRoutine(Forever(&ticks));
  EXPECT_FALSE(h);
  EXPECT_EQ(Alive::count, 0);  // never started, never leaked
  EXPECT_TRUE(Logged("StartRoutine refused"));
}

// Stops itself (or its owner's object) from inside its body.
Routine StopsItself(Component* self, int* after, bool deactivate) {
  Alive alive;
  co_await NextFrame{};
  // Either way the routine is stopped while its own body is executing, so its frame cannot be
  // freed until the body reaches a wait.
  if (deactivate) {
    self->gameObject()->SetActive(false);
  } else {
    self->StopAllRoutines();
  }
  ++*after;  // the body goes on to its next wait
  co_await NextFrame{};
  ++*after;  // never reached
}

TEST_F(RoutineTest, RoutineStoppedFromInsideEndsAtItsNextWait) {
  for (bool deactivate : {false, true}) {
    Engine::Reset();
    owner = GameObject::Create("o")->AddComponent<Component>();
    int after = 0;
    owner->StartRoutine(StopsItself(owner, &after, deactivate));
    driver.RunFrames(4);
    // Only the first increment counts: 0 would mean the body was cut off at the stop, 2 that it
    // was resumed after it.
    EXPECT_EQ(after, 1) << "deactivate=" << deactivate;
    EXPECT_EQ(routines::Count(), 0u);
  }
}

Routine ThrowsLater() {
  Alive alive;
  // Waiting first makes the exception come up during a frame, not inside the StartRoutine call.
  co_await NextFrame{};
  throw std::runtime_error("routine failed");
}

Routine OuterOfThrower(bool* continued) {
  // The failure of the inner routine ends this one too, so the flag stays false.
  co_await ThrowsLater();
  *continued = true;
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndIsLogged) {
  int ticks = 0;
  bool continued = false;
  owner->StartRoutine(OuterOfThrower(&continued));
  // Started after the failing routine, so its 3 ticks show that the exception did not cut short
  // the pass or stop other routines.
  owner->StartRoutine(Forever(&ticks));
  driver.RunFrames(3);
  EXPECT_FALSE(continued);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(Logged("routine failed"));
  owner->StopAllRoutines();
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
  Lines log;
  RoutineHandle inner = owner->StartRoutine(Inner(&log, 3, "inner"));
  auto waiter = [&]() -> Routine {
    // Waits on a handle, so the inner routine runs by itself and is not nested in this one.
    co_await WaitForRoutine{inner};
    log.push_back("waiter " + std::to_string(Time::frameCount()));
    co_await WaitForRoutine{inner};  // already ended: no wait
    log.push_back("again " + std::to_string(Time::frameCount()));
  };
  // Started after the inner routine on purpose: the order within a pass lets it see the end in
  // frame 3.
  owner->StartRoutine(waiter());
  driver.RunFrames(5);
  // The waiter is tested after the inner routine in the same pass.
  EXPECT_EQ(log, (Lines{"inner begins 0", "inner ends 3", "waiter 3", "again 3"}));
}

TEST_F(RoutineTest, OwnerlessRoutinesRunUntilStoppedOrReset) {
  int ticks = 0;
  RoutineHandle h = routines::Start(Forever(&ticks));
  routines::Start(Forever(&ticks));
  EXPECT_EQ(routines::Count(), 2u);
  driver.RunFrames(2);
  routines::Stop(h);
  EXPECT_FALSE(routines::IsRunning(h));
  driver.RunFrames(1);
  // Two routines over two frames give 4 ticks, and the one left adds 1.
  EXPECT_EQ(ticks, 5);
  Engine::Reset();  // stops the other and frees its frame
  EXPECT_EQ(Alive::count, 0);
}

TEST_F(RoutineTest, StartingFromInsideARoutineWaitsForTheNextPass) {
  std::vector<std::int64_t> frames;
  auto child = [&]() -> Routine {
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
  };
  auto parent = [&]() -> Routine {
    co_await NextFrame{};
    // The child runs to its first wait during frame 1. That wait is not tested in the pass already
    // under way, so it ends in frame 2.
    owner->StartRoutine(child());
  };
  owner->StartRoutine(parent());
  driver.RunFrames(3);
  EXPECT_EQ(frames, std::vector<std::int64_t>{2});
}

}  // namespace
}  // namespace orv::testing
