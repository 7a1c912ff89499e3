/*
 * Turns gem income into whole gems plus a carried fraction, and spends those gems on fleet upgrade
 * levels. Balance, fraction and levels all live in the run's state; the only thing kept here is a
 * cache of upgrade values. A purchase goes through TrySpend first, then raises the level, saves,
 * and marks the cache dirty before anyone is notified.
 */
#include "game/events/asteroid/asteroid_gems.h"

#include <algorithm>
#include <cmath>

#include "game/events/asteroid/asteroid_run.h"

namespace orv::events {

std::int64_t AsteroidGems::Balance() const { return run_.state().AsteroidGems(); }

double AsteroidGems::IncomeMultiplier() const { return run_.shop.IncomeMultiplier(); }

// A multiplier below 1 counts as 1. The stored fraction is added after multiplying, so it is not
// multiplied twice: base 2 at 1.25 with 0.5 carried gives 3.
double AsteroidGems::IncomeTotal(double base) const {
  return std::max(1.0, IncomeMultiplier()) * base + run_.state().AsteroidGemFraction();
}

std::int64_t AsteroidGems::PreviewIncome(double base) const {
  // Written as a negated comparison so that NaN is rejected along with zero and negatives.
  if (!(base > 0)) return 0;
  return static_cast<std::int64_t>(std::floor(IncomeTotal(base) + 1e-9));
}

std::int64_t AsteroidGems::AwardIncome(double base, const std::string&) {
  if (!(base > 0) || !std::isfinite(base)) return 0;
  const double total = IncomeTotal(base);
  // The small epsilon keeps rounding error from costing a gem: 2.9999999999 counts as 3. The
  // remainder would then be slightly negative, hence the clamp to 0 below.
  const double whole = std::floor(total + 1e-9);
  if (whole >= 9e18) return 0;  // no income reaches this; a broken multiplier must not wrap
  const double fraction = std::max(0.0, total - whole);
  const auto add = static_cast<std::int64_t>(whole);
  // Stored even when no whole gem was earned, otherwise small incomes would never add up.
  // Listeners hear only of whole gems.
  run_.state().SetAsteroidGems(Balance() + add, fraction);
  if (add > 0) Changed();
  return add;
}

void AsteroidGems::AwardDirect(std::int64_t amount, const std::string&) {
  if (amount < 1) return;
  const std::int64_t balance = Balance();
  const std::int64_t sum = amount > kAsteroidUnpayable - balance ? kAsteroidUnpayable - 1 : balance + amount;
  // Balance and fraction are written together, so the carried fraction is passed back unchanged.
  run_.state().SetAsteroidGems(sum, run_.state().AsteroidGemFraction());
  Changed();
}

bool AsteroidGems::TrySpend(std::int64_t cost, const std::string&) {
  // The unpayable marker is refused whatever the balance. A cost of 0 succeeds without touching
  // the state but still raises Changed.
  if (cost < 0 || cost == kAsteroidUnpayable || Balance() < cost) return false;
  if (cost > 0) run_.state().SetAsteroidGems(Balance() - cost, run_.state().AsteroidGemFraction());
  Changed();
  return true;
}

std::int64_t AsteroidGems::OnWeaponStars(std::int32_t stars) {
  if (stars < 1) return 0;
  const std::int32_t per = run_.config() ? (*run_.config())->GemsPerWeaponStar : 2;
  if (per < 1) return 0;
  // Counts as income, so the multiplier applies: 3 stars at 2 gems each give a base of 6, or 9 at
  // a multiplier of 1.5.
  return AwardIncome(static_cast<double>(stars) * per, "weapon_star");
}

std::string AsteroidGems::Format(std::int64_t amount) const {
  const std::int32_t sprite = run_.config() ? (*run_.config())->GemSpriteIndex : kIconCrystal;
  return "<sprite=" + std::to_string(sprite) + ">" + std::to_string(amount);
}

const AsteroidUpgradeDef* AsteroidFleetUpgrades::Def(AsteroidUpgradeKind kind) const {
  return run_.config() ? run_.config()->Upgrade(kind) : nullptr;
}

std::int32_t AsteroidFleetUpgrades::Level(AsteroidUpgradeKind kind) const { return run_.state().UpgradeLevel(kind); }

bool AsteroidFleetUpgrades::IsMaxed(AsteroidUpgradeKind kind) const {
  const AsteroidUpgradeDef* d = Def(kind);
  // A kind without a definition counts as maxed, which is what lets NextCost dereference Def after
  // this check.
  return !d || d->IsMaxed(Level(kind));
}

std::int64_t AsteroidFleetUpgrades::NextCost(AsteroidUpgradeKind kind) const {
  if (IsMaxed(kind)) return kAsteroidUnpayable;
  return Def(kind)->CostOfLevel(Level(kind) + 1);
}

bool AsteroidFleetUpgrades::CanAfford(AsteroidUpgradeKind kind) const {
  return !IsMaxed(kind) && run_.gems.Balance() >= NextCost(kind);
}

bool AsteroidFleetUpgrades::TryBuy(AsteroidUpgradeKind kind) {
  if (IsMaxed(kind)) return false;
  if (!run_.gems.TrySpend(NextCost(kind), "fleet_upgrade")) return false;
  run_.state().SetUpgradeLevel(kind, Level(kind) + 1);
  run_.state().Save();
  // Must precede both signals, or a listener reading Value would get the old level's number.
  dirty_ = true;
  Changed();
  run_.RaiseMultiplierChanged();
  return true;
}

double AsteroidFleetUpgrades::ValueAt(AsteroidUpgradeKind kind, std::int32_t level) const {
  const AsteroidUpgradeDef* d = Def(kind);
  return d ? d->ValueAt(level) : 1;
}

double AsteroidFleetUpgrades::Value(AsteroidUpgradeKind kind) const {
  const std::string& key = run_.state().RunKey();
  // A different run key also forces a rebuild, since levels belong to the run. All kinds are
  // refilled together, so one flag covers the cache; levels changed elsewhere under the same key
  // need Invalidate.
  if (dirty_ || key != cache_key_) {
    for (std::int32_t k = 0; k < kAsteroidUpgradeKindCount; ++k) {
      const auto kk = static_cast<AsteroidUpgradeKind>(k);
      cache_[k] = ValueAt(kk, Level(kk));
    }
    cache_key_ = key;
    dirty_ = false;
  }
  const auto i = static_cast<std::int32_t>(kind);
  return i >= 0 && i < kAsteroidUpgradeKindCount ? cache_[i] : 1;
}

}  // namespace orv::events
