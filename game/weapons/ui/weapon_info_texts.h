#pragma once
// The weapon info popup as logic: every value it shows for one weapon kind, read from the player
// state, the running ship and the damage accounting. Values are plain texts; the popup writes them.
#include <string>

#include "game/state/records.h"

namespace orv::run {
class PlayerShip;
}

namespace orv::weapons {

class Attack;

// The first weapon of the ship whose kind is `kind`, or none.
Attack* FindShipAttack(const run::PlayerShip* ship, AttackKind kind);

// A kind's name and description as the player sees them now: the running mode's own
// (EventWeaponHooks) where it gives one, else the main game's.
std::string ShownWeaponName(AttackKind kind);
std::string ShownWeaponDescription(AttackKind kind);

struct WeaponInfoTexts {
  std::string Title, Description;
  std::string Level, Stars, MilestoneMult, NextMilestone;
  std::string Damage, AttackSpeed, DpsShare;
  std::string LifetimeDamage, BestHit, BlocksDestroyed;
  // The drones' and the satellites' lifetime damage, accounted under their own sources beside the
  // weapons' ("drones / satellites").
  std::string FleetDamage;
  // The statistics header's key: the event's totals inside its economy.
  const char* LifetimeHeaderKey = "Popups.WeaponInfo.LifetimeDamage";
  // The damage row's key: per hit, or per second on each cell for a weapon that grinds (whose best
  // hit, one frame's grinding, is far below its damage figure).
  const char* DamageHeaderKey = "Popups.WeaponInfo.DamagePerHit";

  // Without a ship (outside a run) or a weapon of the kind on it, the live values read "—".
  static WeaponInfoTexts For(AttackKind kind, const run::PlayerShip* ship);
  // This weapon's share of the ship's total effective DPS ("42.0%"), or "—".
  static std::string FormatDpsShare(const Attack* attack, const run::PlayerShip* ship);
};

}  // namespace orv::weapons
