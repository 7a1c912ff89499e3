#pragma once
// A fresh player state with the exotic rules' statics back at their start, their answers installed
// and the clock held at a chosen server time; `Open` reaches the unlock galaxy.
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/supernova/exotic/exotic_system.h"
#include "tests/game/run/run_fixture.h"
#include "wire/rules/event_calendar.h"

namespace orv::test {

class ExoticTest : public RunTest {
 protected:
  // A Tuesday in the week the feature starts.
  static constexpr std::int64_t kStarted = 1795392000 + 86400;

  void SetUp() override {
    RunTest::SetUp();
    Clear();
    ExoticSystem::Install();
    ExoticSystem::NowHandler = [this] { return now; };
  }
  void TearDown() override {
    Clear();
    RunTest::TearDown();
  }
  static void Clear() {
    ExoticSystem::ResetForTests();
    ExoticHooks::SeedBlocksHandler = nullptr;
    ExoticHooks::OnBlockDestroyedHandler = nullptr;
    ExoticHooks::FlushMinedShardsAnalyticsHandler = nullptr;
    ExoticHooks::IsWeaponUnlockedHandler = nullptr;
    ExoticHooks::OnNotifyChanged = nullptr;
    ExoticHooks::StarsHandler = nullptr;
    ExoticHooks::EvolutionHandler = nullptr;
    ExoticHooks::EvolutionStarHandler = nullptr;
  }
  static void Open() {
    for (std::int32_t g = 2; g <= 10; ++g) run::SectorProgress::UnlockGalaxy(g);
  }
  // The server time at the start of a calendar week, plus an offset.
  void AtWeek(std::int32_t week, std::int64_t offset = 0) { now = online::EventCalendar::WeekStart(week) + offset; }

  std::int64_t now = kStarted;
};

}  // namespace orv::test
