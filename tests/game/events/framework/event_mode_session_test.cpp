// A mode with a scene of its own on the run's switch: the session answers the switch for its one
// mode, makes the scene on entering, runs the closing step before the scene goes, hands the main
// run back, and gives the mode's system the run driver's side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/framework/event_mode_session.h"
#include "game/mining/player_ship.h"
#include "game/seams/event_mode_hooks.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

constexpr EventModeId kMode = EventModeId::Exoplanet;

class EventModeSessionTest : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    EventModeHooks::Reset();
  }
  void TearDown() override {
    held.Clear();
    run::PlayerShip::GamePaused = nullptr;
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  // Parts that log each call; `made` is what the scene's making answers.
  EventModeSessionParts Logged() {
    return {.has_event = [this] { return has_event; },
            .create =
                [this] {
                  calls.push_back("create");
                  return made;
                },
            .close = [this](bool time_up) { calls.push_back(time_up ? "close time up" : "close"); },
            .destroy = [this] { calls.push_back("destroy"); }};
  }

  bool has_event = true, made = true;
  std::vector<std::string> calls;
  HookHandles held;
};

TEST_F(EventModeSessionTest, EnteringMakesTheSceneAndLeavingClosesItBeforeTheRunComesBack) {
  run::PlanetMiningSetup* d = StartDriver();
  EventModeSession session(kMode, Logged());
  held = session.Install();
  for (const bool time_up : {false, true}) {
    SCOPED_TRACE(time_up ? "by the window's end" : "by the player");
    calls.clear();
    ASSERT_TRUE(session.EnterScene());
    EXPECT_TRUE(session.Active());
    EXPECT_TRUE(session.InScene());
    EXPECT_EQ(d->Planet(), nullptr) << "the main run is torn down";
    EXPECT_FALSE(session.EnterScene()) << "one session at a time";
    session.ExitScene(time_up);
    Frames(2);
    EXPECT_FALSE(session.Active());
    EXPECT_FALSE(session.InScene());
    EXPECT_NE(d->Planet(), nullptr) << "the main run is back";
    EXPECT_EQ(calls, (std::vector<std::string>{"create", time_up ? "close time up" : "close", "destroy"}));
  }
}

TEST_F(EventModeSessionTest, NoSceneWithoutTheEventAndNoneForAnotherMode) {
  run::PlanetMiningSetup* d = StartDriver();
  EventModeSession session(kMode, Logged());
  held = session.Install();
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Terraform)) << "the session answers only for its mode";
  has_event = false;
  EXPECT_FALSE(session.EnterScene());
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(d->Planet(), nullptr);

  // The scene could not be made: the switch is in the mode, the session is not on.
  has_event = true;
  made = false;
  ASSERT_TRUE(session.EnterScene());
  EXPECT_FALSE(session.Active());
  session.ExitScene(false);
  Frames(2);
  EXPECT_NE(d->Planet(), nullptr);
}

TEST_F(EventModeSessionTest, TheScreensEntryGivesTheSystemItsLeaveWhenTheSwitchRefuses) {
  struct Case {
    const char* what;
    bool system_enters, other_mode_holds_run;
    bool entered;
    int system_enters_called, system_leaves;
  };
  const Case cases[] = {
      {"both enter", true, false, true, 1, 0},
      {"the system refuses: the switch is not asked", false, false, false, 1, 0},
      {"the switch refuses: the system is told the player is out", true, true, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run::PlanetMiningSetup* d = StartDriver();
    EventModeSession session(kMode, Logged());
    held = session.Install();
    if (c.other_mode_holds_run) {
      EventModeHooks::HasConfig.Assign(EventModeId::Terraform, [] { return true; });
      ASSERT_TRUE(d->EnterEventMode(EventModeId::Terraform));
    }
    int enters = 0, leaves = 0;
    EXPECT_EQ(session.Enter([&] { return ++enters, c.system_enters; }, [&] { ++leaves; }), c.entered);
    EXPECT_EQ(enters, c.system_enters_called);
    EXPECT_EQ(leaves, c.system_leaves);
    EXPECT_EQ(session.Active(), c.entered);
    held.Clear();
    Engine::Reset();
    EventModeHooks::Reset();
    MakeCamera();
  }
}

TEST_F(EventModeSessionTest, TheHostReadsTheDriverAndLeavesWithTheModesTimeUp) {
  EventModeSession session(kMode, Logged());
  held = session.Install();
  bool time_up = true;
  const EventSceneHost host = session.Host([&] { return time_up; });
  // Without a driver: not in the scene, not free to enter, entering does nothing.
  EXPECT_FALSE(host.in_scene());
  EXPECT_FALSE(host.can_enter());
  host.enter_scene();
  EXPECT_TRUE(calls.empty());

  run::PlanetMiningSetup* d = StartDriver();
  EXPECT_TRUE(host.can_enter());
  host.enter_scene();
  EXPECT_TRUE(host.in_scene());
  EXPECT_FALSE(host.can_enter()) << "the mode holds the run";
  host.exit_scene();
  Frames(2);
  EXPECT_FALSE(host.in_scene());
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "close time up", "destroy"}));
  EXPECT_NE(d->Planet(), nullptr);

  EXPECT_FALSE(host.paused());
  bool paused = true;
  run::PlayerShip::GamePaused = [&] { return paused; };
  EXPECT_TRUE(host.paused());
  paused = false;
  EXPECT_FALSE(host.paused());
}

}  // namespace
}  // namespace orv::events
