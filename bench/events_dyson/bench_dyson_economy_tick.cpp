// One frame of the Dyson economy with all ten generators built: the boosts count down, the shared
// cycle clock advances and every generator that completed a cycle pays into the saved state (the
// writes deferred to the save scheduler, as in play). Budget: far under 0.3 ms per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_economy.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

struct Run {
  Run() {
    log::SetEnabled(false);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    state = std::make_unique<DysonEventState>();
    state->EnsureRunFor("bench");
    economy = std::make_unique<DysonEconomy>(&config, *state, DysonEconomyHost{.now = [] { return std::int64_t{0}; }});
    state->SetUpgradeLevel(static_cast<std::int32_t>(DysonUpgradeKind::Expand), 60);  // every generator unlocked
    state->SetUpgradeLevel(static_cast<std::int32_t>(DysonUpgradeKind::Speed), 30);   // 4x: cycles complete often
    state->SetUpgradeLevel(static_cast<std::int32_t>(DysonUpgradeKind::Output), 10);
    for (std::int32_t i = 0; i < config.GeneratorCount(); ++i) state->SetGeneratorLevel(i, 150 - 10 * i);
    state->AddBoostSeconds(false, 1e6f);
    state->AddBoostSeconds(true, 1e6f);
  }
  ~Run() {
    economy.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }
  DysonEventConfig config;
  std::unique_ptr<DysonEventState> state;
  std::unique_ptr<DysonEconomy> economy;
};

void BM_DysonEconomyTick(benchmark::State& bench) {
  Run run;
  for (auto _ : bench) {
    run.economy->Tick(1.0f / 60);
    benchmark::DoNotOptimize(run.state->Run().Dcr);
  }
}
BENCHMARK(BM_DysonEconomyTick);

// A frame that also reads what the rows show: each generator's payout, income and bar.
void BM_DysonEconomyTickAndRows(benchmark::State& bench) {
  Run run;
  for (auto _ : bench) {
    run.economy->Tick(1.0f / 60);
    for (std::int32_t i = 0; i < run.economy->GeneratorCount(); ++i) {
      benchmark::DoNotOptimize(run.economy->PerSecond(i));
      benchmark::DoNotOptimize(run.economy->Progress01(i));
    }
    benchmark::DoNotOptimize(run.economy->IncomePerSecond(true));
  }
}
BENCHMARK(BM_DysonEconomyTickAndRows);

}  // namespace
}  // namespace orv::events
