// One fixed step of a gates run at its busiest: a late level's army at the visible cap firing
// into a field of rocks and gates; and the generation of a level, done once before each run.
#include <benchmark/benchmark.h>

#include "game/events/gates/gates_level_generator.h"
#include "game/events/gates/gates_world.h"

namespace orv::gates {
namespace {

void BM_GatesStepFullArmy(benchmark::State& state) {
  const GatesConfig cfg;
  const GatesLevelDef level = GatesLevelGenerator::Generate(cfg, 40);
  const GatesPlayfield field(cfg.FieldWidth, cfg.FieldHeight);
  auto make = [&] {
    auto w = std::make_unique<GatesWorld>(cfg, level, field, GatesUpgradeLevels{10, 10, 10, 10});
    w->Prewarm();
    w->GainDrones(5000, {0, cfg.ShipY});  // enough that no crash ends the run
    // Into the run, where rocks and gate rows fill the field.
    for (int i = 0; i < 240 && w->Outcome == GatesOutcome::Playing; ++i) w->Tick(0);
    return w;
  };
  auto world = make();
  int steps = 0;
  for (auto _ : state) {
    if (world->Outcome != GatesOutcome::Playing || ++steps > 600) {
      state.PauseTiming();
      world = make();
      steps = 0;
      state.ResumeTiming();
    }
    world->Tick(0);
    world->Shots.clear();
    benchmark::DoNotOptimize(world->BulletCount);
  }
  state.counters["bullets"] = world->BulletCount;
  state.counters["rocks"] = static_cast<double>(world->Rocks.size());
  state.counters["units"] = world->DrawnDrones() + 1;
}
BENCHMARK(BM_GatesStepFullArmy);

void BM_GatesGenerateLevel(benchmark::State& state) {
  const GatesConfig cfg;
  int n = 1;
  for (auto _ : state) benchmark::DoNotOptimize(GatesLevelGenerator::Generate(cfg, n++ % 200 + 1));
}
BENCHMARK(BM_GatesGenerateLevel);

}  // namespace
}  // namespace orv::gates
