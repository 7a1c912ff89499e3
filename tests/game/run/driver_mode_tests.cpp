// The run driver's side of the event modes: the solar run plays on a rebuilt run and leaves the
// main planet as it was at entry; a session replaces the run and gives it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/seams/event_mode_hooks.h"

namespace orv::test {
namespace {

using events::EventModeId;
using events::EventModeHooks;

class DriverModeTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    EventModeHooks::Reset();
    EventModeHooks::HasConfig = [](EventModeId) { return true; };
    EventModeHooks::SaveEventSnapshot = [this] { ++solar_snapshots; };
    EventModeHooks::EnterRunEconomy = [this](double cap, double) { solar_cap = cap; };
    EventModeHooks::CreateSession = [this](EventModeId m) { sessions.push_back(m); };
    EventModeHooks::DestroySession = [this](EventModeId) { sessions.pop_back(); };
    EventModeHooks::SessionName.Assign(EventModeId::Gates, [] { return std::string("the Gates event"); });
    built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([this](run::PlanetRenderer*) { ++built; });
  }
  void TearDown() override {
    DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  static int Break(run::PlanetMiningSetup* d, int n) {
    run::MiningGrid* g = d->Planet()->Grid();
    int broken = 0;
    for (int i = 0; i < g->Size() * g->Size() && broken < n; ++i)
      if (g->IsSolid(i % g->Size(), i / g->Size()) && g->ForceDestroy(i % g->Size(), i / g->Size())) ++broken;
    return broken;
  }

  int built = 0;
  ScopedConnection built_link;
  int solar_snapshots = 0;
  double solar_cap = 0;
  std::vector<EventModeId> sessions;
};

TEST_F(DriverModeTest, LeavingTheSolarEventRestoresTheMainPlanetAsItWasAtEntry) {
  run::PlanetMiningSetup* d = StartDriver();
  Break(d, 30);
  const int at_entry = d->Planet()->Grid()->SolidCount();
  PlayerData::MaxEnergy = 140;
  ASSERT_TRUE(d->EnterSolarEvent());
  EXPECT_TRUE(d->InSolarEvent());
  EXPECT_EQ(solar_cap, 140.0);
  EXPECT_EQ(built, 2);
  // Mining and saving inside the solar run touch only the solar snapshot: one in the first
  // frame, one on pause, then one every 30 s.
  Break(d, 200);
  Frames(1);
  EXPECT_EQ(solar_snapshots, 1);
  d->OnApplicationPause(true);
  EXPECT_EQ(solar_snapshots, 2);
  Frames(29 * 60);
  EXPECT_EQ(solar_snapshots, 2);
  Frames(2 * 60);
  EXPECT_EQ(solar_snapshots, 3);
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Gates));  // one mode at a time

  d->ExitSolarEvent(false);
  EXPECT_FALSE(d->InSolarEvent());
  EXPECT_EQ(built, 3);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), at_entry);
}

// A mode played on the run brings its own planet: asked once per build, laid into the grid with
// the mode's snapshot over it, drawn in its own colours and with the ship outside its radius;
// leaving builds the main planet again.
TEST_F(DriverModeTest, AModePlayedOnTheRunBuildsItsOwnPlanet) {
  run::PlanetMiningSetup* d = StartDriver();
  const int size = d->Planet()->Grid()->Size();
  const int main_solid = d->Planet()->Grid()->SolidCount();
  int asked = 0, laid = 0;
  EventModeHooks::RunPlanet = [&](std::int32_t grid_size) {
    ++asked;
    events::EventRunPlanet p;
    const auto cells = static_cast<std::size_t>(grid_size) * static_cast<std::size_t>(grid_size);
    p.Hp.assign(cells, 0);
    p.Kinds.assign(cells, 0);
    p.Base.assign(cells, Color::clear());
    p.Flash.assign(cells, Color::clear());
    const int w = grid_size / 2;
    for (int y = w - 3; y <= w + 3; ++y)
      for (int x = w - 3; x <= w + 3; ++x) {
        const auto i = static_cast<std::size_t>(x + y * grid_size);
        p.Hp[i] = 50;
        p.Base[i] = {0.2f, 0.4f, 0.9f, 1};
        p.Flash[i] = {1, 1, 1, 1};
      }
    p.OuterRadiusCells = 12;
    return std::optional<events::EventRunPlanet>(std::move(p));
  };
  EventModeHooks::LayRunSnapshot = [&](run::MiningGrid& g) {
    ++laid;
    g.ForceDestroy(size / 2, size / 2);
  };
  ASSERT_TRUE(d->EnterSolarEvent());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(laid, 1);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), 48) << "the mode's 49 cells less the one its snapshot broke";
  EXPECT_TRUE(d->Planet()->HasRegionColors());
  const float cell = d->Planet()->Frame().CellSize();
  EXPECT_GT(d->Ship()->Logic().Position().magnitude(), cell * 12) << "spawned outside the mode's planet";

  d->ExitSolarEvent(false);
  EXPECT_EQ(asked, 1) << "the main run is not the mode's";
  EXPECT_FALSE(d->Planet()->HasRegionColors());
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), main_solid);
}

TEST_F(DriverModeTest, ASessionReplacesTheRunAndHandsItBack) {
  run::PlanetMiningSetup* d = StartDriver();
  Break(d, 25);
  const int at_entry = d->Planet()->Grid()->SolidCount();
  // Energy held for motes in flight is paid into the run's economy before the run goes.
  const std::int64_t energy = PlayerData::Energy();
  ASSERT_TRUE(d->BreakFx()->TryDeferEnergy(20, 20, 5));
  d->Rewards()->OnCellDestroyed(20, 20, 1.0, BlockKind::Energy);
  const std::int64_t held = d->Rewards()->HeldEnergy();
  ASSERT_GT(held, 0);
  ASSERT_TRUE(d->EnterEventMode(EventModeId::Gates));
  EXPECT_EQ(PlayerData::Energy(), std::min<std::int64_t>(energy + held, PlayerData::MaxEnergy));
  EXPECT_EQ(d->Planet(), nullptr);
  EXPECT_EQ(d->Ship(), nullptr);
  EXPECT_EQ(sessions, std::vector<EventModeId>{EventModeId::Gates});
  ASSERT_NE(run::CameraFollow::Active, nullptr);
  EXPECT_FALSE(run::CameraFollow::Active->enabled());
  Frames(3);

  log_lines.clear();
  d->Rebuild();
  EXPECT_TRUE(Logged("PlanetMiningSetup.Rebuild: skipped inside the Gates event."));
  EXPECT_EQ(d->Planet(), nullptr);

  d->ExitEventMode(EventModeId::Gates, false);
  EXPECT_TRUE(sessions.empty());
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), at_entry);
  EXPECT_TRUE(d->Follow()->enabled());
}

TEST_F(DriverModeTest, NoModeIsEnteredWhileAPlanetCompletes) {
  run::PlanetMiningSetup* d = StartDriver();
  BreakAllBut(d, 0);
  ASSERT_TRUE(d->IsCompletionRunning());
  EXPECT_FALSE(d->EnterSolarEvent());
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Asteroid));
  EXPECT_TRUE(sessions.empty());
}

TEST_F(DriverModeTest, DestroyingTheDriverInsideTheSolarEventLiftsItsSuspensions) {
  std::vector<std::string> steps;
  EventModeHooks::LeaveRunEconomy = [&] { steps.push_back("economy out"); };
  ScopedConnection effects =
      EventModeHooks::SuspendRunEffects.Connect([&](bool on) { steps.push_back(on ? "effects off" : "effects on"); });
  run::PlanetMiningSetup* d = StartDriver();
  ASSERT_TRUE(d->EnterSolarEvent());
  steps.clear();
  DestroyImmediate(d->gameObject());
  EXPECT_EQ(solar_snapshots, 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"economy out", "effects on"}));
}

// A cleared planet inside the solar event is a stop of the event: the main run's sector, save and
// completion events stay untouched; the popup (or, without one, the gem flight) ends the stop and
// the next stop is built.
TEST_F(DriverModeTest, AClearedSolarPlanetCompletesTheStopNotTheMainPlanet) {
  struct Case {
    const char* what;
    std::int64_t gems;
    bool popup;
    std::int64_t flown;
  };
  const Case cases[] = {
      {"popup", 7, true, 0},
      {"no popup: the gems fly", 4, false, 4},
      {"no popup, no gems: nothing flies", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int stops = 0, completed = 0;
    std::int64_t held = 0, flown = 0, shown = -1;
    EventModeHooks::Action close;
    EventModeHooks::CompleteStop = [&] {
      ++stops;
      return c.gems;
    };
    EventModeHooks::HoldEventGems = [&](std::int64_t g) { held += g; };
    EventModeHooks::PlayEventGemFlight = [&](std::int64_t g) { flown += g; };
    EventModeHooks::ShowStopPopup = [&](std::int64_t g, EventModeHooks::Action closed) {
      if (!c.popup) return false;
      shown = g;
      close = std::move(closed);
      return true;
    };
    run::PlanetMiningSetup* d = StartDriver();
    ScopedConnection completed_link = run::PlanetMiningSetup::PlanetCompleted.Connect([&] { ++completed; });
    Break(d, 10);
    d->SaveRunState();
    const int sector = run::SectorProgress::Current();
    ASSERT_TRUE(d->EnterSolarEvent());
    built = 0;
    BreakAllBut(d, 0);
    EXPECT_TRUE(d->IsCompletionRunning());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(held, c.gems);
    Frames(static_cast<int>(d->Ship()->Logic().FinaleDescentSeconds * 60) + 3);
    if (c.popup) {
      EXPECT_EQ(shown, c.gems);
      EXPECT_EQ(built, 0);
      ASSERT_TRUE(close);
      close();
    }
    Frames(2);
    EXPECT_EQ(flown, c.flown);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(d->IsCompletionRunning());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(run::SectorProgress::Current(), sector);
    EXPECT_TRUE(run::RunState::HasStateFor(run::SectorProgress::Galaxy(), sector));
    EXPECT_TRUE(d->InSolarEvent());
    Engine::Reset();
    run::PlanetMiningSetup::PlanetCompleted.Clear();
    EventModeHooks::CompleteStop = nullptr;
    EventModeHooks::HoldEventGems = nullptr;
    EventModeHooks::PlayEventGemFlight = nullptr;
    EventModeHooks::ShowStopPopup = nullptr;
    MakeCamera();
  }
}

}  // namespace
}  // namespace orv::test
