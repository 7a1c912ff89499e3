// The asteroid mode on the run's switch: entering replaces the main run by the asteroid scene on
// the main camera and its HUD, leaving snapshots the field and gives back the same planet, credits
// and weapons.
#include <gtest/gtest.h>

#include "engine/platform/random.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

class AsteroidModeTest : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    EventModeHooks::Reset();
    EngineRandom::InitState(9);
    event = AsteroidRunDemo::Make({});
    event_hook = AsteroidSceneHooks::Event.Install([this] { return event.get(); });
  }
  void TearDown() override {
    held.Clear();
    event_hook = HookHandle{};
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  std::unique_ptr<AsteroidEvent> event;
  HookHandle event_hook;
  HookHandles held;
};

TEST_F(AsteroidModeTest, EnteringAndLeavingLeavesTheMainRunAsItWas) {
  run::PlanetMiningSetup* d = StartDriver();
  // The object the HUD's asteroid layout shows: the session's HUD is built under it.
  GameObject* hud_root = GameObject::Create("AsteroidHudRoot");
  held = AsteroidModeSession::Install(hud_root);
  run::MiningGrid* g = d->Planet()->Grid();
  for (int i = 0, broken = 0; i < g->Size() * g->Size() && broken < 20; ++i)
    if (g->IsSolid(i % g->Size(), i / g->Size()) && g->ForceDestroy(i % g->Size(), i / g->Size())) ++broken;
  Frames(2);
  const int solid = d->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::size_t weapons = d->Ship()->Logic().Attacks().size();

  ASSERT_TRUE(d->EnterEventMode(EventModeId::Asteroid));
  AsteroidSceneView* scene = AsteroidModeSession::Active();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->ViewCamera(), Camera::Main());
  EXPECT_EQ(d->Planet(), nullptr);
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Asteroid));  // one session at a time
  EXPECT_NE(hud_root->GetComponentInChildren<AsteroidHudUI>(), nullptr);
  // The fleet mined (a landscape HUD frames a wider view, where the first cells take longer): the
  // field's damage lives only in the event's run.
  AsteroidField* field = scene->Session()->Field();
  ASSERT_NE(field, nullptr);
  std::int32_t broken = 0;
  for (int second = 0; second < 20 && broken == 0; ++second) {
    Frames(60);
    broken = field->TotalCells() - field->SolidCount();
  }
  EXPECT_GT(broken, 0);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());

  d->ExitEventMode(EventModeId::Asteroid, false);
  Frames(2);
  EXPECT_EQ(AsteroidModeSession::Active(), nullptr);
  EXPECT_EQ(GameObject::Find("AsteroidEvent"), nullptr);
  EXPECT_EQ(hud_root->GetComponentInChildren<AsteroidHudUI>(true), nullptr);
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(d->Ship()->Logic().Attacks().size(), weapons);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_TRUE(d->Follow()->enabled());
  // The snapshot at leaving keeps the damaged field for the next entry.
  EXPECT_FALSE(event->state().FieldSnapshot().CellIdx.empty());
}

TEST_F(AsteroidModeTest, TheSwitchAnswersOnlyForTheAsteroidModeAndNeedsTheEvent) {
  run::PlanetMiningSetup* d = StartDriver();
  held = AsteroidModeSession::Install();
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Gates));
  event_hook = HookHandle{};
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Asteroid));
  EXPECT_NE(d->Planet(), nullptr);
  EXPECT_EQ(AsteroidModeSession::Active(), nullptr);
}

}  // namespace
}  // namespace orv::events
