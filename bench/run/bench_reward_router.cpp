// One destroyed cell through the reward router: the block-value factors, the credit multiplier
// stack and the wallet, with a popup-free listener count as in play (the saves go through the
// scheduler). Fractional block values, as the planet's cells are.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/mining/reward_router.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"

namespace orv {
namespace {

void BreakThroughRouter(benchmark::State& state, BlockKind kind) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  log::SetEnabled(false);
  SaveScheduler::EnsureRunner = [] {};
  double now = 0;
  SaveScheduler::Attach([&now] { return now; });
  CreditEconomy credit;
  EnergyEconomy energy;
  run::RewardRouter router(nullptr, &credit, &energy, 10, 1);
  std::int64_t paid = 0;
  router.CreditAwarded.Connect([&paid](int, int, BigDouble, BlockKind) { ++paid; });
  // Rim to core values of a mid planet.
  constexpr std::array<double, 8> kValues = {3.1875, 7.25, 19.5, 41.03125, 88.5, 130.75, 211.125, 317.0625};
  std::size_t i = 0;
  for (auto _ : state) {
    router.OnCellDestroyed(static_cast<int>(i & 63), static_cast<int>(i >> 6 & 63), kValues[i & 7], kind);
    ++i;
  }
  benchmark::DoNotOptimize(paid);
  SaveScheduler::Tick();
}

void BM_RewardRouter_NormalBreak(benchmark::State& state) { BreakThroughRouter(state, BlockKind::Normal); }
void BM_RewardRouter_GoldBreak(benchmark::State& state) { BreakThroughRouter(state, BlockKind::Gold); }

BENCHMARK(BM_RewardRouter_NormalBreak)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RewardRouter_GoldBreak)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace orv
