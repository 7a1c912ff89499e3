/*
 * Works out a run's awards, prices and purchases: Acr earned from block HP, ships and slots bought
 * with gems, weapons unlocked and levelled with Acr, and the weapon offer behind an unlock.
 * Progress is read and written through run_, so prices follow the current state and field. The
 * purchase methods share one order: check, spend, write the new state, save, then notify the run.
 * A refusal therefore returns before anything is written.
 */
#include "game/events/asteroid/asteroid_economy.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/state/balance.h"

namespace orv::events {

using K = AsteroidUpgradeKind;

std::int32_t AsteroidEconomy::WeaponCount() const {
  return run_.config() ? static_cast<std::int32_t>((*run_.config())->Weapons.size()) : 0;
}

// Null without a configuration; ShipCount then gives 0, so a range check against it also guards
// later dereferences of this pointer.
const std::vector<AsteroidShipDef>* AsteroidEconomy::Ships() const {
  return run_.config() ? &run_.config()->FleetFor(run_.state().Solo()) : nullptr;
}

std::int32_t AsteroidEconomy::ShipCount() const {
  const auto* s = Ships();
  return s ? static_cast<std::int32_t>(s->size()) : 0;
}

std::int32_t AsteroidEconomy::Field() const { return run_.state().Field(); }
BigDouble AsteroidEconomy::Wallet() const { return run_.state().Run().Wallet; }

double AsteroidEconomy::DamageMult() const { return run_.upgrades.Value(K::DamageMultiplier); }
float AsteroidEconomy::AttackSpeedMult() const {
  return static_cast<float>(run_.upgrades.Value(K::AttackSpeed)) * run_.ad_boost.SpeedMultiplier();
}
float AsteroidEconomy::FlightSpeedMult() const {
  return static_cast<float>(run_.upgrades.Value(K::FlightSpeed)) * run_.ad_boost.SpeedMultiplier();
}
// The four sources multiply rather than add: 1.25, 2, 5 and 1 give 12.5.
double AsteroidEconomy::AcrMultiplier() const {
  return run_.upgrades.Value(K::AcrMultiplier) * run_.shop.AcrMultiplier() * run_.boosts.AcrMultiplier() *
         run_.ad_boost.AcrMultiplier();
}
double AsteroidEconomy::GoldValueMult() const { return run_.upgrades.Value(K::GoldBlockValue); }
float AsteroidEconomy::SpecialBlockFreqMult() const {
  return static_cast<float>(run_.upgrades.Value(K::SpecialBlockFrequency));
}

BigDouble AsteroidEconomy::Award(double hp, BlockKind kind) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative HP.
  if (!(hp > 0)) return {};
  BigDouble amount = BigDouble(hp) * AcrMultiplier();
  if (kind == BlockKind::Gold) {
    const double gold = run_.config() ? (*run_.config())->GoldMultiplier : 10;
    // Gold stacks on the general multiplier: 100 HP at an Acr multiplier of 2, with gold 10 and a
    // gold value of 1.5, pays 3000.
    amount *= gold * GoldValueMult();
  }
  if (amount.Sign() <= 0) return {};
  run_.state().AddAcr(amount);
  run_.AcrAwarded(amount);
  return amount;
}

// Pays the amount as given, with no multipliers, and unlike Award also calls Changed.
void AsteroidEconomy::AwardAcr(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  run_.state().AddAcr(amount);
  run_.AcrAwarded(amount);
  run_.Changed();
}

std::int32_t AsteroidEconomy::ShipSlots(std::int32_t ship) const {
  return ship >= 0 && ship < ShipCount() ? run_.state().ShipSlots(ship) : 0;
}

std::int32_t AsteroidEconomy::OwnedShipCount() const {
  std::int32_t n = 0;
  for (std::int32_t s = 0; s < ShipCount(); ++s) n += IsShipOwned(s) ? 1 : 0;
  return n;
}

bool AsteroidEconomy::HasFreeSlot(std::int32_t ship) const {
  return IsShipOwned(ship) && WeaponsOn(ship) < ShipSlots(ship);
}

// The price of the ship's next purchase: the unlock while it is not owned, then one slot at a
// time. Unpayable stands for a bad index, a full ship or a price list that has run out.
std::int64_t AsteroidEconomy::ShipNextCost(std::int32_t ship) const {
  if (ship < 0 || ship >= ShipCount()) return kAsteroidUnpayable;
  const AsteroidShipDef& def = (*Ships())[ship];
  if (!IsShipOwned(ship)) return def.UnlockCost;
  const std::int32_t slots = ShipSlots(ship);
  if (slots >= def.MaxSlots) return kAsteroidUnpayable;
  // SlotCosts starts at the first slot beyond the starting ones: with 1 starting slot and 2 held,
  // the next price is SlotCosts[1].
  const std::int32_t i = slots - def.EffectiveStartSlots();
  if (i < 0 || i >= static_cast<std::int32_t>(def.SlotCosts.size())) return kAsteroidUnpayable;
  return def.SlotCosts[i];
}

// Also true when SlotCosts ends before MaxSlots is reached, since no further slot can be bought.
bool AsteroidEconomy::IsShipMaxed(std::int32_t ship) const {
  return IsShipOwned(ship) && ShipNextCost(ship) == kAsteroidUnpayable;
}

bool AsteroidEconomy::TryBuyShip(std::int32_t ship) {
  const std::int64_t price = ShipNextCost(ship);
  if (price == kAsteroidUnpayable) return false;
  // Read once before the slots change, because it picks both the spend label and the new slot
  // count.
  const bool owned = IsShipOwned(ship);
  if (!run_.gems.TrySpend(price, owned ? "ship_slot" : "ship_unlock")) return false;
  run_.state().SetShipSlots(ship, owned ? ShipSlots(ship) + 1 : (*Ships())[ship].EffectiveStartSlots());
  run_.state().Save();
  run_.FleetChanged();
  run_.Changed();
  return true;
}

bool AsteroidEconomy::IsOnEveryShip(std::int32_t weapon) const {
  return ValidWeapon(weapon) && (*run_.config())->Weapons[weapon].OnEveryShip;
}

// Weapons carried by every ship are left out, so they take up no slot.
std::int32_t AsteroidEconomy::WeaponsOn(std::int32_t ship) const {
  std::int32_t n = 0;
  for (std::int32_t w = 0; w < WeaponCount(); ++w)
    if (IsWeaponOwned(w) && !IsOnEveryShip(w) && WeaponShip(w) == ship) ++n;
  return n;
}

std::int32_t AsteroidEconomy::WeaponShip(std::int32_t weapon) const {
  return ValidWeapon(weapon) ? run_.state().WeaponShip(weapon) : -1;
}
std::int32_t AsteroidEconomy::WeaponLevel(std::int32_t weapon) const {
  return ValidWeapon(weapon) ? run_.state().WeaponLevel(weapon) : 0;
}
std::int32_t AsteroidEconomy::WeaponStep(std::int32_t weapon) const {
  return ValidWeapon(weapon) ? run_.state().WeaponStep(weapon) : 0;
}

std::int32_t AsteroidEconomy::OwnedWeaponCount() const {
  std::int32_t n = 0;
  for (std::int32_t w = 0; w < WeaponCount(); ++w) n += IsWeaponOwned(w) ? 1 : 0;
  return n;
}

// The lowest step no owned weapon holds, or one past the weapon count when all are taken. With
// steps 1 and 3 held it returns 2. Unlock prices follow this step, not which weapon is chosen.
std::int32_t AsteroidEconomy::NextStep() const {
  for (std::int32_t step = 1; step <= WeaponCount(); ++step) {
    bool held = false;
    for (std::int32_t w = 0; w < WeaponCount() && !held; ++w) held = IsWeaponOwned(w) && WeaponStep(w) == step;
    if (!held) return step;
  }
  return WeaponCount() + 1;
}

double AsteroidEconomy::DpsAtStep(std::int32_t step, std::int32_t level) const {
  // Level 0, which is also what WeaponLevel reports for an invalid index, deals no damage.
  if (level < 1) return 0;
  return Balance::WeaponDamage(std::max(1, step), level, 1.0) * DamageMult();
}

double AsteroidEconomy::WeaponDps(std::int32_t weapon) const {
  return DpsAtStep(WeaponStep(weapon), WeaponLevel(weapon));
}

BigDouble AsteroidEconomy::LevelCost(std::int32_t weapon) const {
  // Step and level are raised to at least 1, so a weapon without either is still quoted a price.
  return Balance::LevelCost(std::max(1, WeaponStep(weapon)), std::max(1, WeaponLevel(weapon)), Field());
}

BigDouble AsteroidEconomy::NextUnlockCost() const { return Balance::UnlockCost(NextStep(), Field()); }

// Looks at the wallet only; whether a ship has room is checked in TryUnlock.
bool AsteroidEconomy::CanAffordUnlock() const { return !AllWeaponsOwned() && Wallet() >= NextUnlockCost(); }

bool AsteroidEconomy::TryLevelUp(std::int32_t weapon) {
  if (!IsWeaponOwned(weapon)) return false;
  const BigDouble cost = LevelCost(weapon);
  if (!run_.state().TrySpendAcr(cost, false)) return false;
  const std::int32_t level = WeaponLevel(weapon);
  const std::int32_t paid = run_.state().WeaponStarsPaid(weapon);
  const std::int32_t s1 = Balance::MilestonesReached(level + 1), s0 = Balance::MilestonesReached(level);
  // The paid star count never drops, so milestones already paid for are not paid again.
  run_.state().SetWeaponLevel(weapon, level + 1, std::max(s1, paid));
  run_.state().Save();
  // Only milestones beyond both the old level's and those already paid earn gems: reaching 2 with
  // 1 paid gives 1 star, while 3 paid gives -1 and no reward.
  const std::int32_t stars = s1 - std::max(s0, paid);
  if (stars > 0) {
    const std::int64_t gems = run_.gems.OnWeaponStars(stars);
    run_.StarsEarned(weapon, stars, gems);
  }
  run_.Changed();
  return true;
}

bool AsteroidEconomy::TryUnlock(std::int32_t weapon, std::int32_t ship) {
  if (!ValidWeapon(weapon) || IsWeaponOwned(weapon)) return false;
  // A weapon for every ship is stored under ship 0 and needs no free slot; the others need one on
  // the chosen ship.
  if (IsOnEveryShip(weapon))
    ship = 0;
  else if (!HasFreeSlot(ship))
    return false;
  // Taken before the weapon is owned, so the stored step is the one NextUnlockCost charges for.
  const std::int32_t step = NextStep();
  if (!run_.state().TrySpendAcr(NextUnlockCost(), false)) return false;
  run_.state().OwnWeapon(weapon, step, ship);
  run_.state().Save();
  run_.WeaponUnlocked(weapon);
  run_.FleetChanged();
  run_.Changed();
  return true;
}

std::vector<std::int32_t> AsteroidEconomy::RollPicks(std::int32_t count, const std::vector<std::int32_t>& exclude) const {
  auto excluded = [&](std::int32_t w) { return std::find(exclude.begin(), exclude.end(), w) != exclude.end(); };
  std::vector<std::int32_t> c;
  for (std::int32_t w = 0; w < WeaponCount(); ++w)
    if (!IsWeaponOwned(w) && !excluded(w)) c.push_back(w);
  // Excluded weapons come back only to fill a shortage, in their given order. With 0 to 3 unowned,
  // a count of 3 and 0, 1, 2 excluded, the candidates are 3, 0 and 1.
  for (std::int32_t w : exclude) {
    if (static_cast<std::int32_t>(c.size()) >= count) break;
    if (w < 0 || !ValidWeapon(w) || IsWeaponOwned(w) || std::find(c.begin(), c.end(), w) != c.end()) continue;
    c.push_back(w);
  }
  const std::int32_t n = std::min(count, static_cast<std::int32_t>(c.size()));
  std::vector<std::int32_t> out;
  // A partial shuffle: position i swaps with a random one from i onward, so no weapon is picked
  // twice.
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t j = EngineRandom::Range(i, static_cast<std::int32_t>(c.size()));
    std::swap(c[i], c[j]);
    out.push_back(c[i]);
  }
  return out;
}

std::vector<std::int32_t> AsteroidEconomy::GetOrRollPicks(std::int32_t count) {
  const auto& stored = run_.state().Run().PendingPicks;
  // A stored offer stands while all its weapons are valid and unowned, whatever count is asked
  // for; otherwise a new one is rolled and saved, so asking again does not change the choice.
  bool keep = !stored.empty();
  for (std::int32_t w : stored) keep = keep && ValidWeapon(w) && !IsWeaponOwned(w);
  if (keep) return stored;
  run_.state().SetPendingPicks(RollPicks(count, {}), false);
  run_.state().Save();
  return run_.state().Run().PendingPicks;
}

bool AsteroidEconomy::CanReroll() const {
  const auto& r = run_.state().Run();
  if (r.PendingRerolled) return false;
  // A reroll needs at least one unowned weapon outside the current offer, or it could bring
  // nothing new.
  for (std::int32_t w = 0; w < WeaponCount(); ++w)
    if (!IsWeaponOwned(w) && std::find(r.PendingPicks.begin(), r.PendingPicks.end(), w) == r.PendingPicks.end())
      return true;
  return false;
}

std::vector<std::int32_t> AsteroidEconomy::RerollPicks(std::int32_t count) {
  if (!CanReroll()) return run_.state().Run().PendingPicks;
  // The current offer is passed as the exclusion list, so new weapons are preferred over those
  // just shown.
  run_.state().SetPendingPicks(RollPicks(std::max(1, count), run_.state().Run().PendingPicks), true);
  run_.state().Save();
  run_.Changed();
  return run_.state().Run().PendingPicks;
}

}  // namespace orv::events
