// One simulation frame of the main run on the largest planet (radius 60): the ship steering, its
// weapons firing into the grid (the laser and the drill lance, or all ten main-game kinds), the
// rewards paid through the economies and the attribution flush. Budget: 1 ms per frame (release).
#include <benchmark/benchmark.h>

#include "bench/run/main_run_fixture.h"

namespace orv {
namespace {

struct Run : bench::MainRunFixture {
  std::int64_t breaks = 0;

  // level: every weapon's level; attack_speed: the ship's base attack speed; island: the island
  // clearing size of every kind that clears islands.
  Run(std::int32_t level, float attack_speed, int island, bool all_kinds = false) {
    Build();
    ship.AttackSpeed = attack_speed;
    weapons::AttackLoadoutConfig loadout;
    loadout.DrillLance->Parameters.MinIslandSize = island;
    loadout.RotatingStar->Parameters.MinIslandSize = island;
    loadout.Mortar->Parameters.MinIslandSize = island;
    loadout.ChainArc->Parameters.MinIslandSize = island;
    loadout.ShockwaveNova->Parameters.MinIslandSize = island;
    loadout.TreeLightning->Parameters.MinIslandSize = island;
    AddLaserAndLance(level, loadout);
    if (!all_kinds) return;
    std::int32_t step = 3;
    for (AttackKind k : {AttackKind::RotatingStar, AttackKind::Mortar, AttackKind::OrbitingSaw, AttackKind::ChainArc,
                         AttackKind::ScatterBurst, AttackKind::ShockwaveNova, AttackKind::TreeLightning,
                         AttackKind::Shuriken})
      weapons::BuildAndAddAttack(loadout, ship, AttackState{k, true, step++, level});
  }
  void Build() {
    BuildPlanet();
    grid->CellDestroyed.Connect([this](int, int, double, BlockKind) { ++breaks; });
  }
  void Frame() {
    BeginFrame();
    EndFrame();
  }
};

void RunFrame(benchmark::State& state, std::int32_t level, float attack_speed, int island, bool all_kinds = false) {
  Run r(level, attack_speed, island, all_kinds);
  std::int64_t breaks0 = 0;
  bench::MeasureFrames(
      state, r, [&] { r.Frame(); }, [&] { r.Build(); }, [&] { breaks0 = r.breaks; });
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
