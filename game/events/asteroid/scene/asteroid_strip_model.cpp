/*
 * Turns the economy's state into plain values that the weapon strip draws, without keeping any
 * state of its own. WeaponsOf picks which weapons get a row, Row fills one such row with localized
 * text and numbers, and Unlock decides what the last row offers. Each call reads the economy
 * afresh, so a result is a snapshot and goes stale once a level, the wallet or a slot changes.
 */
#include "game/events/asteroid/scene/asteroid_strip_model.h"

#include "game/events/asteroid/asteroid_config.h"
#include "game/events/asteroid/asteroid_economy.h"
#include "game/localization/localization.h"
#include "game/state/balance.h"
#include "game/state/notation.h"

namespace orv::events {

std::vector<std::int32_t> AsteroidStripModel::WeaponsOf(const AsteroidEconomy& e, std::int32_t ship) {
  std::vector<std::int32_t> out;
  for (std::int32_t w = 0; w < e.WeaponCount(); ++w)
    if (e.IsWeaponOwned(w) && (e.IsOnEveryShip(w) || e.WeaponShip(w) == ship)) out.push_back(w);
  return out;
}

AsteroidStripRow AsteroidStripModel::Row(const AsteroidEconomy& e, const AsteroidEventConfig& config,
                                         std::int32_t weapon) {
  AsteroidStripRow r;
  r.weapon = weapon;
  const auto& defs = config->Weapons;
  // An index outside the configured weapons only leaves the name empty; the economy is still asked
  // for the level, damage and cost below.
  if (weapon >= 0 && static_cast<std::size_t>(weapon) < defs.size())
    r.name = AsteroidEventConfig::WeaponName(defs[static_cast<std::size_t>(weapon)].Kind);
  const std::int32_t level = e.WeaponLevel(weapon);
  r.level = Loc::Get("Common.LevelDot", level);
  r.stars = Balance::MilestonesReached(level);
  r.star_progress01 = Balance::MilestoneProgress01(level);
  r.dps = Loc::Get("UI.Main.WeaponDps", Methods::NotateInt(BigDouble(e.WeaponLiveDps(weapon)), 2));
  const BigDouble cost = e.LevelCost(weapon);
  r.cost = Loc::Get("Events.Asteroid.AcrAmount", Methods::NotateInt(cost, 2));
  r.affordable = e.Wallet() >= cost;
  return r;
}

AsteroidUnlockRow AsteroidStripModel::Unlock(const AsteroidEconomy& e, const AsteroidEventConfig& config,
                                             std::int32_t ship) {
  AsteroidUnlockRow u;
  const bool owned = e.IsShipOwned(ship);
  // A ship that isn't owned counts as having no free slot, so it falls through to the UnlockShip
  // case.
  const bool free_slot = owned && e.HasFreeSlot(ship);
  // The default row is Hidden. An owned ship gets it when no weapon is left to unlock, or when its
  // slots are full and it is maxed. With full slots on a ship that isn't maxed, the row says
  // SlotsFull instead.
  if (owned && (e.AllWeaponsOwned() || (!free_slot && e.IsShipMaxed(ship)))) return u;
  if (free_slot) {
    u.kind = AsteroidUnlockRow::Kind::Unlock;
    u.text = Loc::Get("UI.Main.UnlockWeapon",
                      Loc::Get("Events.Asteroid.AcrAmount", Methods::NotateInt(e.NextUnlockCost(), 2)));
    // Only this case can turn the button off; the other kinds keep the default of true, as their
    // tap just opens the upgrades.
    u.interactable = e.CanAffordUnlock();
  } else if (owned) {
    u.kind = AsteroidUnlockRow::Kind::SlotsFull;
    u.text = Loc::Get("Events.Asteroid.Weapons.SlotsFull");
  } else {
    u.kind = AsteroidUnlockRow::Kind::UnlockShip;
    u.text = Loc::Get("Events.Asteroid.Weapons.UnlockShip", config.ShipName(ship));
  }
  return u;
}

}  // namespace orv::events
