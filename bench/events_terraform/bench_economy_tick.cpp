// One frame of the terraform run's economy inside the event: the cycle clock's tick over the ten
// stations of the largest authored planet, all open, with the lucky and instant chances at their
// highest (the rolled path), the boosts' countdown and the wallet's notice. Budget: well under
// 0.05 ms a frame in a release build.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/terraform/terraform_economy.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

void BM_TerraformEconomyFrame(benchmark::State& st) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  SaveScheduler::EnsureRunner = [] {};
  SaveScheduler::Attach([] { return 0.0; });
  {
    TerraformEventConfig config;
    TerraformEventState state;
    state.StartRunFor("bench", config);
    double t = 0;
    TerraformEconomy economy(config, state, {.unscaled_time = [&t] { return t; }});
    economy.StartPlanet(10);
    for (std::int32_t i = 0; i < economy.StationCount(); ++i) economy.SetLevel(i, 50, false);
    state.SetUpgradeLevel(TerraformUpgradeKind::LuckyCycle, 5);
    state.SetUpgradeLevel(TerraformUpgradeKind::InstantCycle, 5);
    state.SetUpgradeLevel(TerraformUpgradeKind::CycleSpeed, 10);
    for (auto _ : st) {
      t += 1.0 / 60;
      economy.Tick(1.0 / 60);
      economy.TickBoosts(1.0 / 60);
      economy.FlushWalletChanged();
    }
  }
  SaveScheduler::Discard();
  SaveScheduler::Detach();
  SaveScheduler::EnsureRunner = nullptr;
}
BENCHMARK(BM_TerraformEconomyFrame);

}  // namespace
}  // namespace orv::events
