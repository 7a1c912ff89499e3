// The boot's save hold: held until the game first plays, and let go for good (once, at once) on
// each way the boot can end early: a pause, a focus loss, a quit, or the time bound.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "game/shell/boot_save_hold.h"
#include "game/shell/game_controller.h"

namespace orv {
namespace {

class BootSaveHoldTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(BootSaveHoldTest, HoldsUntilTheGameFirstPlaysAndEndsEarlyOnEveryWayOut) {
  const struct {
    const char* what;
    std::function<void(BootSaveHold&, double&)> end;
  } cases[] = {
      {"playing", [](BootSaveHold& h, double&) { h.OnGameState(GameState::Playing); }},
      {"paused", [](BootSaveHold&, double&) { Engine::NotifyPause(true); }},
      {"focus lost", [](BootSaveHold&, double&) { Engine::NotifyFocus(false); }},
      {"quit asked", [](BootSaveHold&, double&) { Engine::Quit(); }},
      {"time bound", [](BootSaveHold&, double& now) { now += BootSaveHold::kMaxSeconds; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    double now = 100;
    int ended = 0;
    BootSaveHold hold([&] { return now; }, [&] { ++ended; });
    // The boot's own states and most of its time keep holding.
    hold.OnGameState(GameState::Starter);
    hold.OnGameState(GameState::Loading);
    hold.OnGameState(GameState::Loaded);
    now += BootSaveHold::kMaxSeconds - 0.5;
    EXPECT_TRUE(hold.Holding());
    EXPECT_EQ(ended, 0);
    c.end(hold, now);
    EXPECT_FALSE(hold.Holding());
    EXPECT_EQ(ended, 1);
    // Over for good: a resume, a focus regained or a later pause never holds again.
    Engine::NotifyPause(false);
    Engine::NotifyFocus(true);
    hold.OnGameState(GameState::Paused);
    hold.OnGameState(GameState::Playing);
    EXPECT_FALSE(hold.Holding());
    EXPECT_EQ(ended, 1);
  }
}

}  // namespace
}  // namespace orv
