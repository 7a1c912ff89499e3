#pragma once
// The asteroid run's economy: ACR for every destroyed cell, the multipliers acting on the fleet,
// ships and weapon slots bought with event gems, weapons unlocked and levelled with ACR (prices and
// strength from the main game's balance: the unlock step is the weapon tier, the field number the
// planet number) and the event gems paid for the milestone stars a level reaches.
#include <cstdint>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/seams/block_kind.h"

namespace orv::events {

class AsteroidRun;

class AsteroidEconomy {
 public:
  explicit AsteroidEconomy(AsteroidRun& run) : run_(run) {}

  std::int32_t WeaponCount() const;
  const std::vector<AsteroidShipDef>* Ships() const;
  std::int32_t ShipCount() const;
  std::int32_t Field() const;
  BigDouble Wallet() const;

  double DamageMult() const;
  float AttackSpeedMult() const;
  float FlightSpeedMult() const;
  double AcrMultiplier() const;
  double GoldValueMult() const;
  float SpecialBlockFreqMult() const;

  // The ACR a destroyed cell pays for the HP it held (deferred save).
  BigDouble Award(double hp, BlockKind kind);
  void AwardAcr(const BigDouble& amount);

  bool IsShipOwned(std::int32_t ship) const { return ShipSlots(ship) > 0; }
  std::int32_t ShipSlots(std::int32_t ship) const;
  std::int32_t OwnedShipCount() const;
  bool HasFreeSlot(std::int32_t ship) const;
  std::int64_t ShipNextCost(std::int32_t ship) const;
  bool IsShipMaxed(std::int32_t ship) const;
  bool TryBuyShip(std::int32_t ship);

  bool IsOnEveryShip(std::int32_t weapon) const;
  std::int32_t WeaponsOn(std::int32_t ship) const;
  bool IsWeaponOwned(std::int32_t weapon) const { return WeaponLevel(weapon) > 0; }
  std::int32_t WeaponShip(std::int32_t weapon) const;
  std::int32_t WeaponLevel(std::int32_t weapon) const;
  std::int32_t WeaponStep(std::int32_t weapon) const;
  std::int32_t OwnedWeaponCount() const;
  bool AllWeaponsOwned() const { return OwnedWeaponCount() >= WeaponCount(); }
  std::int32_t NextStep() const;
  double DpsAtStep(std::int32_t step, std::int32_t level) const;
  // The damage a second the weapon deals; its strikes read it.
  double WeaponDps(std::int32_t weapon) const;
  // The figure the screens show: WeaponDps at the current attack speed.
  double WeaponLiveDps(std::int32_t weapon) const { return WeaponDps(weapon) * AttackSpeedMult(); }
  BigDouble LevelCost(std::int32_t weapon) const;
  BigDouble NextUnlockCost() const;
  bool CanAffordUnlock() const;
  bool TryLevelUp(std::int32_t weapon);
  bool TryUnlock(std::int32_t weapon, std::int32_t ship);

  std::vector<std::int32_t> GetOrRollPicks(std::int32_t count);
  bool CanReroll() const;
  std::vector<std::int32_t> RerollPicks(std::int32_t count);
  // Draws up to count unowned weapons, the excluded ones only to top up (engine's shared generator).
  std::vector<std::int32_t> RollPicks(std::int32_t count, const std::vector<std::int32_t>& exclude) const;

 private:
  bool ValidWeapon(std::int32_t w) const { return w >= 0 && w < WeaponCount(); }
  AsteroidRun& run_;
};

}  // namespace orv::events
