// One simulation frame of the main run on the largest planet (radius 60): the ship steering, its
// weapons firing into the grid (the laser and the drill lance, or all ten main-game kinds), the
// rewards paid through the economies and the attribution flush. Budget: 1 ms per frame (release).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/run/planet_generator.h"
#include "game/run/player_ship.h"
#include "game/run/reward_router.h"
#include "game/state/economy.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {
namespace {

struct Run {
  run::PlanetConfig cfg;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  run::PlayerShip ship;
  double now = 0;

  std::int64_t breaks = 0;

  // level: every weapon's level; attack_speed: the ship's base attack speed; island: the island
  // clearing size of every kind that clears islands.
  Run(std::int32_t level, float attack_speed, int island, bool all_kinds = false) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    // Frequent saves go through the scheduler as in play, not through a write per award.
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([this] { return now; });
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    Build();
    ship.AttackSpeed = attack_speed;
    // The shipped ship content's avoidance weight (assets/run/ship.json): with the built-in one
    // the ship hovers beyond its weapons' reach on a dense planet.
    ship.RepelStrength = 0.02f;
    weapons::AttackLoadoutConfig loadout;
    loadout.DrillLance->Parameters.MinIslandSize = island;
    loadout.RotatingStar->Parameters.MinIslandSize = island;
    loadout.Mortar->Parameters.MinIslandSize = island;
    loadout.ChainArc->Parameters.MinIslandSize = island;
    loadout.ShockwaveNova->Parameters.MinIslandSize = island;
    loadout.TreeLightning->Parameters.MinIslandSize = island;
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Basic, true, 1, level});
    weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 2, level});
    if (!all_kinds) return;
    std::int32_t step = 3;
    for (AttackKind k : {AttackKind::RotatingStar, AttackKind::Mortar, AttackKind::OrbitingSaw, AttackKind::ChainArc,
                         AttackKind::ScatterBurst, AttackKind::ShockwaveNova, AttackKind::TreeLightning,
                         AttackKind::Shuriken})
      weapons::BuildAndAddAttack(loadout, ship, AttackState{k, true, step++, level});
  }
  void Build() {
    router.reset();
    grid = std::make_unique<run::MiningGrid>(cfg.GridSize);
    const auto built = run::BuildMainPlanet(*grid, cfg, 1, 9, false);
    frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    grid->CellDestroyed.Connect([this](int, int, double, BlockKind) { ++breaks; });
    ship.Init(&frame, credit.get(), energy.get());
    const float cell = frame.CellSize();
    ship.SetState({0, 0.5f + cell * static_cast<float>(built.DiskRadius + 1)}, {0, -1});
  }
  void Frame() {
    constexpr float dt = 1.0f / 60;
    now += dt;
    ship.Tick(dt);
    weapons::WeaponDamageAttribution::Flush();
    SaveScheduler::Tick();
  }
};

void RunFrame(benchmark::State& state, std::int32_t level, float attack_speed, int island, bool all_kinds = false) {
  Run r(level, attack_speed, island, all_kinds);
  // Start with the ship in the thick of the planet rather than on its approach.
  for (int i = 0; i < 600; ++i) r.Frame();
  const std::int64_t breaks0 = r.breaks;
  for (auto _ : state) {
    if (r.grid->SolidCount() < 50) {
      state.PauseTiming();
      r.Build();
      for (int i = 0; i < 600; ++i) r.Frame();
      state.ResumeTiming();
    }
    r.Frame();
  }
  state.counters["breaks_per_frame"] =
      static_cast<double>(r.breaks - breaks0) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// The default ship (each weapon fires about twice a second) with weapons that break a cell in a
// few hits.
void BM_RunFrame_Default(benchmark::State& state) { RunFrame(state, 2000, 2, 0); }
// Both weapons at the top level firing every frame, every hit a break, the lance clearing the
// islands of the whole grid after each shot.
void BM_RunFrame_FiringEveryFrame(benchmark::State& state) { RunFrame(state, 100000, 120, 3); }

// All ten kinds on the default ship, at a level where cells take a few hits: shells, rings,
// stars, blades, shurikens and trees live side by side.
void BM_RunFrame_AllKinds(benchmark::State& state) { RunFrame(state, 2000, 2, 0, true); }
// All ten at the top level and a fast ship: every kind fires as often as its cycle allows and the
// island sweeps of the area kinds run over the whole grid.
void BM_RunFrame_AllKindsFiringFast(benchmark::State& state) { RunFrame(state, 100000, 30, 3, true); }

BENCHMARK(BM_RunFrame_Default)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_AllKinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_AllKindsFiringFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_FiringEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
