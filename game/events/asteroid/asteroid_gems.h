#pragma once
// Event gems, the run's second currency, and the six fleet upgrades they buy. Income (cleared
// fields, milestone stars, the collector, gem rank rewards) is multiplied by the owned bundles and
// keeps its fraction; direct grants (store packs, ads) are not multiplied.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "game/events/asteroid/asteroid_config.h"

namespace orv::events {

class AsteroidRun;

class AsteroidGems {
 public:
  explicit AsteroidGems(AsteroidRun& run) : run_(run) {}

  std::int64_t Balance() const;
  double IncomeMultiplier() const;
  double IncomeTotal(double base) const;
  std::int64_t PreviewIncome(double base) const;
  // Whole gems added; the fraction is kept for the next income.
  std::int64_t AwardIncome(double base, const std::string& source);
  void AwardDirect(std::int64_t amount, const std::string& source);
  bool CanAfford(std::int64_t cost) const { return cost < 1 || Balance() >= cost; }
  bool TrySpend(std::int64_t cost, const std::string& label);
  std::int64_t OnWeaponStars(std::int32_t stars);
  // The event-gem glyph followed by the amount.
  std::string Format(std::int64_t amount) const;

  Signal<> Changed;

 private:
  AsteroidRun& run_;
};

class AsteroidFleetUpgrades {
 public:
  explicit AsteroidFleetUpgrades(AsteroidRun& run) : run_(run) {}

  const AsteroidUpgradeDef* Def(AsteroidUpgradeKind kind) const;
  std::int32_t Level(AsteroidUpgradeKind kind) const;
  bool IsMaxed(AsteroidUpgradeKind kind) const;
  std::int64_t NextCost(AsteroidUpgradeKind kind) const;
  bool CanAfford(AsteroidUpgradeKind kind) const;
  bool TryBuy(AsteroidUpgradeKind kind);
  // The current value (1 at level 0), cached per run key.
  double Value(AsteroidUpgradeKind kind) const;
  double ValueAt(AsteroidUpgradeKind kind, std::int32_t level) const;
  void Invalidate() { dirty_ = true; }

  Signal<> Changed;

 private:
  AsteroidRun& run_;
  mutable std::array<double, kAsteroidUpgradeKindCount> cache_{};
  mutable std::string cache_key_;
  mutable bool dirty_ = true;
};

}  // namespace orv::events
