// Weapons read the prestige damage and speed totals per shot: a fresh read must stay a flag test
// and an array read; the recompute after a level change walks the authored list once.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

PrestigeConfig& Config() {
  static PrestigeConfig cfg = [] {
    PrestigeConfig c;
    for (int i = 0; i < 32; ++i) {
      PrestigeConfig::UpgradeDef d;
      d.Effect = static_cast<PrestigeEffectId>(i % kPrestigeEffectCount);
      d.EffectCurve = {CurveShape::Exponential, 1.01, 2.0};
      c.GeneralUpgrades.push_back(d);
    }
    return c;
  }();
  return cfg;
}

void Setup() {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  PrestigeSystem::Config = &Config();
  PrestigeUpgrades::Install();
  for (int i = 0; i < 32; ++i) PlayerData::SetPrestigeUpgradeLevel(i, 5);
}

void BM_FreshRead(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PrestigeEffects::DamageMult());
    benchmark::DoNotOptimize(PrestigeEffects::AttackSpeedMult());
  }
}
BENCHMARK(BM_FreshRead);

void BM_RecomputeAfterChange(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    PrestigeUpgrades::MarkDirty();
    benchmark::DoNotOptimize(PrestigeEffects::DamageMult());
  }
}
BENCHMARK(BM_RecomputeAfterChange);

}  // namespace
}  // namespace orv
