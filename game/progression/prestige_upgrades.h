#pragma once
// The general prestige upgrades: reveals, level purchases and the effect totals the rest of the
// game reads through PrestigeEffects. The totals are a lazy cache over the player's levels and the
// configuration; while suspended (the solar event economy) every total reads neutral.
#include <array>
#include <cstdint>
#include <string>

#include "game/progression/prestige_config.h"

namespace orv {

class PrestigeUpgrades {
 public:
  static std::int32_t DefCount();
  static const PrestigeConfig::UpgradeDef* Def(std::int32_t index);
  static std::int32_t FindIndex(PrestigeEffectId effect);
  static std::int32_t VisibleCount();
  static std::int32_t MaxLevel(std::int32_t index);
  static bool IsMaxed(std::int32_t index);
  static std::int64_t LevelCost(std::int32_t index, std::int32_t current_level);
  static std::int64_t SummonCost();
  static bool CanSummon();
  static bool TrySummon(bool free);
  static bool TryUpgrade(std::int32_t index);
  static std::string AnalyticsId(std::int32_t index);

  // Effect totals.
  static double Get(PrestigeEffectId id);
  static void MarkDirty();
  static void SetSuspended(bool suspended);
  static bool Suspended() { return suspended_; }
  // Installs the totals behind PrestigeEffects (and the starting income of a reset).
  static void Install();

 private:
  static void Subscribe();
  static void Recompute();
  static inline std::array<double, kPrestigeEffectCount> totals_{};
  static inline bool dirty_ = true;
  static inline bool suspended_ = false;
  static inline bool subscribed_ = false;
};

}  // namespace orv
