#pragma once
// The main run on the largest planet (radius 60) as the simulation-frame benchmarks drive it: an
// in-memory store with the save scheduler attached as in play, both economies, the ship over the
// planet's rim heading in, and the frame's ship tick, attribution flush and scheduler tick. A
// benchmark adds its own weapons, fleets or skills around it and measures with `MeasureFrames`.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/mining/planet_generator.h"
#include "game/mining/player_ship.h"
#include "game/mining/reward_router.h"
#include "game/state/economy.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::bench {

struct MainRunFixture {
  run::PlanetConfig cfg;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  run::PlayerShip ship;
  double now = 0;
  // The built planet's disc radius in cells.
  int disk_radius = 0;

  explicit MainRunFixture(std::optional<std::uint32_t> seed = std::nullopt) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    if (seed) EngineRandom::InitState(*seed);
    // Frequent saves go through the scheduler as in play, not through a write per award.
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    // The shipped ship content's avoidance weight (assets/run/ship.json): with the built-in one
    // the ship hovers beyond its weapons' reach on a dense planet.
    ship.RepelStrength = 0.02f;
  }
  MainRunFixture(const MainRunFixture&) = delete;
  MainRunFixture& operator=(const MainRunFixture&) = delete;

  // The laser and the drill lance at `level`.
  void AddLaserAndLance(std::int32_t level, const weapons::AttackLoadoutConfig& loadout = {}) {
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Basic, true, 1, level});
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 2, level});
  }

  // A fresh planet, its router and the ship placed at its rim. `before_router` runs between the
  // grid and the router, for listeners that must hear a break before it is paid.
  void BuildPlanet(const std::function<void(run::MiningGrid&)>& before_router = {}) {
    router.reset();
    grid = std::make_unique<run::MiningGrid>(cfg.GridSize);
    disk_radius = run::BuildMainPlanet(*grid, cfg, 1, 9, false).DiskRadius;
    frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
    if (before_router) before_router(*grid);
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    ship.Init(&frame, credit.get(), energy.get());
    ship.SetState({0, 0.5f + frame.CellSize() * static_cast<float>(disk_radius + 1)}, {0, -1});
  }

  static constexpr float kDt = 1.0f / 60;
  // The frame's clock step and ship tick (skipped with `ship_tick` false); `EndFrame` closes it.
  void BeginFrame(bool ship_tick = true) {
    now += kDt;
    if (ship_tick) ship.Tick(kDt);
  }
  static void EndFrame() {
    weapons::WeaponDamageAttribution::Flush();
    SaveScheduler::Tick();
  }
};

// 600 warm-up frames so the ship is in the thick of the planet, then one frame per iteration; a
// planet worn below 50 solid cells is rebuilt and warmed up again outside the timing. `measuring`
// runs once between the first warm-up and the first timed frame (to take a counter's start).
template <class Frame, class Rebuild, class Measuring = void (*)()>
void MeasureFrames(benchmark::State& state, const MainRunFixture& run, Frame frame, Rebuild rebuild,
                   Measuring measuring = [] {}) {
  for (int i = 0; i < 600; ++i) frame();
  measuring();
  for (auto _ : state) {
    if (run.grid->SolidCount() < 50) {
      state.PauseTiming();
      rebuild();
      for (int i = 0; i < 600; ++i) frame();
      state.ResumeTiming();
    }
    frame();
  }
}

}  // namespace orv::bench
