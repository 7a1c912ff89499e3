// Every weapon reads its meta-upgrade damage and speed factors per shot through the installed
// hooks: a fresh read stays a flag test and an array read. A purchase rebuilds the overrides of
// all ten weapons once.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/progression/prestige_system.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

PrestigeConfig& Config() {
  static PrestigeConfig cfg = [] {
    PrestigeConfig c;
    for (AttackKind kind : PrestigeSystem::WeaponOrder) {
      PrestigeConfig::WeaponUpgradeSet s;
      s.Weapon = static_cast<std::int32_t>(kind);
      for (int i = 0; i < 7; ++i) {
        PrestigeConfig::WeaponUpgradeDef d;
        d.Param = i % 3 == 0 ? 0 : (i % 3 == 1 ? 1 : 2 + i % 5);
        d.Value = 1.0f + 0.25f * static_cast<float>(i);
        s.Upgrades.push_back(d);
      }
      c.WeaponUpgrades.push_back(s);
    }
    return c;
  }();
  return cfg;
}

void Setup() {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  PrestigeSystem::Config = &Config();
  WeaponMetaEffects::Install();
  for (AttackKind kind : PrestigeSystem::WeaponOrder) PlayerData::SetWeaponBoughtCount(kind, 5);
}

void BM_FreshShotRead(benchmark::State& state) {
  Setup();
  std::int32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PrestigeWeaponEffects::DamageMult(k));
    benchmark::DoNotOptimize(PrestigeWeaponEffects::AttackSpeed(k));
    k = (k + 1) & 7;
  }
}
BENCHMARK(BM_FreshShotRead);

void BM_RebuildAfterPurchase(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    WeaponMetaEffects::MarkDirty();
    benchmark::DoNotOptimize(PrestigeWeaponEffects::Count(6, WeaponParamId::PelletCount, 5));
  }
}
BENCHMARK(BM_RebuildAfterPurchase);

}  // namespace
}  // namespace orv
