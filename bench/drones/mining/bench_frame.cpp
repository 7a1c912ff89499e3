// The drone-mining mini-game's hot paths. `MiningFrame`: one 16 ms frame of the shaft on the shipped
// settings with auto-mine shooting (ship flight, tool steps, breaks, plans); budget 0.5 ms (release).
// `AutoMinePlan`: one auto-mine plan on the largest window the settings allow (32 x 32 cells, the
// upper half dug open); budget 2 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/mining/drone_mining_controller.h"
#include "game/localization/localization.h"

namespace orv {
namespace {

void MiningFrame(benchmark::State& state) {
  log::SetEnabled(false);
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  drones::DroneMiningSave::DropCache();
  auto config = std::make_shared<drones::DroneMiningConfig>(drones::LoadDroneMiningConfig(Loc::AssetDir()));
  drones::DroneOmnium::SetConfig(config);
  drones::DroneMiningSave::Get().Seed = 4242;
  drones::DroneMiningSave::Get().Laser = 1 << 30;
  drones::DroneMiningController controller;
  drones::DroneMiningServices services;
  services.now_seconds = [] { return std::int64_t{1'800'000'000}; };
  controller.Init(*config, services);
  controller.StartAutoMine(0);
  for (auto _ : state) {
    controller.Tick(1.0f / 60.0f);
    if (!controller.IsAutoMining()) controller.StartAutoMine(0);
  }
  state.counters["depth"] = controller.GetCurrentDepth();
  controller.Cleanup();
  drones::DroneOmnium::SetConfig(nullptr);
}
BENCHMARK(MiningFrame);

void AutoMinePlan(benchmark::State& state) {
  drones::DroneMiningConfig config = drones::LoadDroneMiningConfig(Loc::AssetDir());
  config.GridWidth = 32;
  config.VisibleRows = 32;
  config.BaselineRow = 31;
  drones::DroneMiningGrid grid;
  grid.Init(config, {}, 777, {});
  grid.GenerateVisibleRange(0, 1);
  std::vector<std::string> open(16, std::string(32, '.'));
  grid.LoadLayout(0, open);
  drones::DroneMiningPathfinder paths;
  drones::DroneAutoMinePlanner planner;
  const drones::MiningCellSet skip;
  auto walkable = [&](drones::MiningCell c) { return grid.IsWalkable(c) && c.y < 31; };
  for (auto _ : state) {
    drones::MiningCell shot{};
    benchmark::DoNotOptimize(planner.TryPlan(grid, paths, {16, 0}, walkable, 0, 30, 30, 32, 0, skip, shot));
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(AutoMinePlan);

}  // namespace
}  // namespace orv

