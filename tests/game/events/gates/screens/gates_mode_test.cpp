// The gates mode on the run's switch: entering through the event system replaces the main run by
// the run scene, whose port the system drives (the next level waits, a start spends a token), the
// lobby tells why a run does not start, the game's HUD is hidden while a level plays, and leaving
// gives back the same planet, credits and weapons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "tests/game/events/gates/screens/gates_mode_rig.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

constexpr int kBusy = 3, kNotInside = 2;  // GatesStartRefusal's

class GatesModeTest : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    EventModeHooks::Reset();
    rig = std::make_unique<GatesModeRig>();
  }
  void TearDown() override {
    held.Clear();
    rig.reset();
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  void JoinAndEnter() {
    ASSERT_TRUE(rig->Join());
    ASSERT_TRUE(rig->TryEnter());
  }
  std::unique_ptr<GatesModeRig> rig;
  HookHandles held;
};

TEST_F(GatesModeTest, EnteringPlaysOnTheRunSceneAndLeavingLeavesTheMainRunAsItWas) {
  run::PlanetMiningSetup* d = StartDriver();
  held = rig->Install();
  Frames(2);
  const int solid = d->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::size_t weapons = d->Ship()->Logic().Attacks().size();

  EXPECT_FALSE(rig->TryEnter()) << "not joined";
  JoinAndEnter();
  EXPECT_TRUE(d->InEventMode(EventModeId::Gates));
  EXPECT_TRUE(rig->Active());
  ASSERT_TRUE(rig->SceneExists());
  EXPECT_EQ(d->Planet(), nullptr);
  // The system prepared the next level on the scene through its port.
  EXPECT_TRUE(rig->SceneWaiting());
  EXPECT_EQ(rig->SceneLevel(), rig->NextLevel());

  const std::int32_t tokens = rig->Tokens();
  rig->TapStart();
  EXPECT_EQ(rig->RefusalShown(), "");
  EXPECT_EQ(rig->Tokens(), tokens - 1);
  EXPECT_TRUE(rig->ScenePlaying());
  // A second start while the first plays is refused and spends nothing.
  EXPECT_EQ(rig->TryStartRun(), kBusy);
  EXPECT_EQ(rig->Tokens(), tokens - 1);
  rig->Tick(0.5f);

  rig->Leave();
  Frames(2);
  EXPECT_FALSE(d->InEventMode(EventModeId::Gates));
  EXPECT_FALSE(rig->Active());
  EXPECT_FALSE(rig->SceneExists());
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(d->Ship()->Logic().Attacks().size(), weapons);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  // Outside, a start has no runner and spends nothing.
  EXPECT_EQ(rig->TryStartRun(), kNotInside);
  EXPECT_EQ(rig->Tokens(), tokens - 1);
}

TEST_F(GatesModeTest, TheGamesHudIsHiddenWhileALevelPlaysAndBackWhenTheSceneGoes) {
  StartDriver();
  held = rig->Install();
  Frames(2);
  JoinAndEnter();
  Frames(2);
  EXPECT_TRUE(rig->HudHides().empty()) << "the lobby keeps the HUD";
  rig->TapStart();
  ASSERT_TRUE(rig->ScenePlaying());
  Frames(2);
  EXPECT_EQ(rig->HudHides(), std::vector<bool>{true});
  rig->Leave();
  Frames(2);
  EXPECT_EQ(rig->HudHides(), (std::vector<bool>{true, false})) << "leaving mid-run gives the HUD back";
}

TEST_F(GatesModeTest, TheLobbyTellsWhyARunDoesNotStart) {
  StartDriver();
  held = rig->Install();
  Frames(2);
  JoinAndEnter();
  // Too close to the window's end for a whole run: refused with the time left, nothing spent.
  const std::int32_t tokens = rig->Tokens();
  rig->ToJustBeforeTheEnd();
  rig->TapStart();
  EXPECT_NE(rig->RefusalShown(), "");
  EXPECT_EQ(rig->Tokens(), tokens);
  EXPECT_FALSE(rig->ScenePlaying());
}

}  // namespace
}  // namespace orv::events
