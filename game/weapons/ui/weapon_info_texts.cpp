/*
 * Builds the info popup's strings for one weapon kind from three sources: PlayerData for level and
 * stars, the Attack object on the ship for live values, and WeaponDamageAttribution for the
 * statistics. WeaponInfoTexts::For looks the weapon up once with FindShipAttack and hands it to
 * FormatDpsShare. Ship and weapon may both be null; level, stars and statistics are filled in all
 * the same.
 */
#include "game/weapons/ui/weapon_info_texts.h"

#include <cmath>

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/mining/player_ship.h"
#include "game/state/balance.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
constexpr const char* kDash = "\xE2\x80\x94";  // —
}

Attack* FindShipAttack(const run::PlayerShip* ship, AttackKind kind) {
  if (!ship) return nullptr;
  for (const auto& w : ship->Attacks()) {
    // An entry that is not an Attack casts to null and is passed over.
    auto* a = dynamic_cast<Attack*>(w.get());
    if (a && a->Kind == kind) return a;
  }
  return nullptr;
}

std::string WeaponInfoTexts::FormatDpsShare(const Attack* attack, const run::PlayerShip* ship) {
  if (!attack || !ship) return kDash;
  double sum = 0;
  for (const auto& w : ship->Attacks())
    if (const auto* a = dynamic_cast<const Attack*>(w.get())) sum += a->EffectiveDps(ship);
  // A non-finite total says nothing about shares either.
  if (!(sum > 0) || !std::isfinite(sum)) return kDash;
  // A weapon with 21 effective DPS on a ship totalling 50 gives 21 / 50 * 100, shown as "42.0%".
  return fmt::Format(attack->EffectiveDps(ship) / sum * 100.0, "0.0") + "%";
}

// An unset hook and an empty answer both fall through to the main game's name.
std::string ShownWeaponName(AttackKind kind) {
  if (EventWeaponHooks::WeaponName)
    if (std::string name = EventWeaponHooks::WeaponName(kind); !name.empty()) return name;
  return Loc::WeaponName(kind);
}

std::string ShownWeaponDescription(AttackKind kind) {
  if (EventWeaponHooks::WeaponDescription)
    if (std::string text = EventWeaponHooks::WeaponDescription(kind); !text.empty()) return text;
  return Loc::WeaponDescription(kind);
}

WeaponInfoTexts WeaponInfoTexts::For(AttackKind kind, const run::PlayerShip* ship) {
  WeaponInfoTexts t;
  const Attack* attack = FindShipAttack(ship, kind);
  const std::int32_t level = PlayerData::GetAttackState(kind).Level;
  const std::int32_t stars = PlayerData::StarsFor(level);
  // A name set on the weapon object itself goes before the one looked up by kind.
  t.Title = attack && !attack->Name.empty() ? attack->Name : ShownWeaponName(kind);
  t.Description = attack ? ShownWeaponDescription(kind) : std::string();
  t.Level = fmt::Format(level, "0");
  t.Stars = fmt::Format(stars, "0");
  // Below the first star the row reads as disabled instead of showing a multiplier.
  t.MilestoneMult = stars < 1 ? Loc::Get("Common.Disabled") : "x" + Methods::NotateInt(BigDouble(Balance::MilestoneMult(level)), 2);
  const std::int32_t next = Balance::NextMilestoneLevel(level);
  // A next level below 1 stands for no further milestone.
  t.NextMilestone = next < 1 ? Loc::Get("Common.Max") : fmt::Format(next, "0");
  t.Damage = attack ? Methods::NotateInt(BigDouble(attack->Damage()), 2) : kDash;
  // Has to come after t.Damage is set, since it wraps that finished text in the per-second
  // pattern.
  if (attack && attack->DamagesPerSecond()) {
    t.DamageHeaderKey = "Popups.WeaponInfo.DamagePerSecondPerCell";
    t.Damage = Loc::Get("UI.Prestige.EffectPerSecond", t.Damage);
  }
  t.AttackSpeed = attack && ship ? Loc::Get("UI.Prestige.EffectPerSecond", fmt::Format(attack->LiveFireRate(ship), "0.00")) : kDash;
  t.DpsShare = FormatDpsShare(attack, ship);
  t.LifetimeDamage = Methods::NotateInt(WeaponDamageAttribution::Damage(kind), 2);
  t.BestHit = Methods::NotateInt(WeaponDamageAttribution::BestHit(kind), 2);
  t.BlocksDestroyed = Methods::NotateInt(BigDouble(WeaponDamageAttribution::BlocksDestroyed(kind)), 2);
  t.FleetDamage = Methods::NotateInt(WeaponDamageAttribution::FleetDamage(FleetSource::Drones), 2) + " / " +
                  Methods::NotateInt(WeaponDamageAttribution::FleetDamage(FleetSource::Satellites), 2);
  if (PlayerData::InEventEconomy()) t.LifetimeHeaderKey = "Popups.WeaponInfo.EventDamage";
  return t;
}

}  // namespace orv::weapons
