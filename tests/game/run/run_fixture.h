#pragma once
// A fresh player state plus the run's own caches and hooks: each test starts on a fresh save.
#include "../state/state_fixture.h"
#include "engine/platform/log.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/satellite_hooks.h"

namespace orv::test {

// The run's hooks come back after each test by themselves (the test main); its statistics caches
// do not.
inline void ResetRunHooks() {
  InventoryStats::Reset();
  DroneStats::Reset();
  SatelliteStats::Reset();
}

class RunTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    ResetRunHooks();
    run::RunState::DropCache();
    run::SectorProgress::DropCache();
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
  }
  void TearDown() override {
    log::SetSink(nullptr);
    run::RunState::DropCache();
    run::SectorProgress::DropCache();
    ResetRunHooks();
    StateTest::TearDown();
  }

  // A grid whose cells listed as (x, y, hp) are solid and normal.
  static std::unique_ptr<run::MiningGrid> GridWith(int size, const std::vector<std::tuple<int, int, double>>& cells) {
    auto g = std::make_unique<run::MiningGrid>(size);
    std::vector<double> hp(static_cast<std::size_t>(size * size), 0.0);
    for (auto [x, y, h] : cells) hp[static_cast<std::size_t>(x + y * size)] = h;
    SubtractiveRandom rng(1);
    g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    g->ClearDirty();
    return g;
  }

  std::vector<std::string> log_lines;
};

}  // namespace orv::test
