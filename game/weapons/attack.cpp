/*
 * Turns a weapon's level, its unlock step and the player's bonuses into damage per second, and
 * runs the cooldown that decides when the weapon fires. PlayerDps multiplies the bonuses together,
 * EffectiveTargetsPerSecond estimates how many cells are hit per second, and Damage divides the
 * one by the other to get a single hit. Tick works out the live rate, counts the cooldown down and
 * calls the kind's own Fire, which reports its hits through the spawn point list. Level changes
 * run ApplyStarSpec, so the kind's parameters follow the stars.
 */
#include "game/weapons/attack.h"

#include <algorithm>
#include <cmath>

#include "game/seams/drone_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/balance.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
std::int32_t KindValue(AttackKind k) { return static_cast<std::int32_t>(k); }
}  // namespace

std::string Attack::NameOf(AttackKind kind) { return WeaponName ? WeaponName(kind) : std::string(AttackKindName(kind)); }

float Attack::CooldownProgress01() const {
  // The period stays 0 until the first shot, and this counts as fully ready. Later, 0.5 s left of
  // a 2 s period gives 0.75.
  if (cooldown_period_ <= 0) return 1;
  return std::clamp(1 - cooldown_ / cooldown_period_, 0.0f, 1.0f);
}

std::int32_t Attack::Stars() const { return PlayerData::StarsFor(Level); }

double Attack::PlayerDps(AttackKind kind, std::int32_t unlock_step, std::int32_t level, double player_damage_mult) {
  double d = Balance::WeaponDamage(unlock_step, level, player_damage_mult);
  d *= static_cast<double>(InventoryStats::DamageMultiplier);
  d *= static_cast<double>(DroneStats::DamageMultiplier);
  d *= static_cast<double>(SatelliteStats::DamageMultiplier);
  d *= static_cast<double>(PrestigeEffects::DamageMult());
  d *= static_cast<double>(SupernovaEffectHooks::AllWeaponDamageMult());
  d *= static_cast<double>(EventRunHooks::DamageMult());
  d *= static_cast<double>(PrestigeWeaponEffects::DamageMult(KindValue(kind)));
  d *= static_cast<double>(SupernovaEffectHooks::WeaponDamageMult(KindValue(kind)));
  // The flat bonus is added after the product, so none of the multipliers above scale it.
  return d + PrestigeEffects::DamageFlat();
}

double Attack::Dps() const {
  return PlayerDps(Kind, UnlockStep, Level, static_cast<double>(SkillBuffs::DamageMultiplier()));
}

float Attack::EffectiveTargetsPerSecond() const {
  if (EffectiveTargetsPerSecondOverride > 0) return EffectiveTargetsPerSecondOverride;
  float t = ComputeEffectiveTargetsPerSecond();
  // A kind that expects no cell at all (a zero radius, duty cycle or coverage) still damages one
  // cell per shot; treating it as 0.0001 targets would multiply each hit by ten thousand.
  if (!(t > 0)) t = RefShotsPerSecond();
  // The floor keeps the division in Damage finite even when the reference rate is zero.
  return std::max(t, 0.0001f);
}

// 120 damage per second over 4 targets per second gives 30 per hit; a hit never drops below 1.
double Attack::Damage() const { return std::max(1.0, Dps() / static_cast<double>(EffectiveTargetsPerSecond())); }

float Attack::RateMultiplier() const { return Balance::TierRateMultiplier(UnlockStep); }

float Attack::RefShotsPerSecond() const { return RateMultiplier() * static_cast<float>(Balance::ReferenceAttackSpeed); }

float Attack::LiveFireRate(const PlayerShip* ship) const {
  const float speed = ship ? ship->EffectiveAttackSpeed() : 0.0f;
  return speed * RateMultiplier() * PrestigeWeaponEffects::AttackSpeed(KindValue(Kind));
}

double Attack::EffectiveDps(const PlayerShip* ship) const {
  const double weapon_speed = static_cast<double>(PrestigeWeaponEffects::AttackSpeed(KindValue(Kind)));
  if (ship) {
    // Dps holds at the reference attack speed, so a ship at 3 against a reference of 2 yields 1.5
    // times as much. Without a ship, the prestige and event speed bonuses below take the place of
    // its speed.
    return Dps() * (static_cast<double>(ship->EffectiveAttackSpeed()) / std::max(Balance::ReferenceAttackSpeed, 0.0001)) *
           weapon_speed;
  }
  return Dps() * static_cast<double>(PrestigeEffects::AttackSpeedMult()) *
         static_cast<double>(EventRunHooks::AttackSpeedMult()) * weapon_speed;
}

double Attack::PermanentEffectiveDps(AttackKind kind, std::int32_t unlock_step, std::int32_t level) {
  // The 1.0 stands where Dps passes the skill buff multiplier, so this figure leaves skill buffs
  // out.
  return PlayerDps(kind, unlock_step, level, 1.0) * static_cast<double>(PrestigeEffects::AttackSpeedMult()) *
         static_cast<double>(EventRunHooks::AttackSpeedMult()) *
         static_cast<double>(PrestigeWeaponEffects::AttackSpeed(KindValue(kind)));
}

float Attack::FalloffWeightedCount(float falloff, std::int32_t hops) {
  if (hops < 1) return 1;
  const float f = falloff < 0 ? 0.0f : std::min(falloff, 1.0f);
  // hops + 1 in double: the largest upgraded count must not overflow the int.
  const double n = static_cast<double>(hops) + 1;
  if (f >= 0.9999f) return static_cast<float>(n);
  // Closed form of 1 + f + f^2 + ... + f^hops. With falloff 0.5 and 2 hops, n is 3 and (1 - 0.125)
  // / 0.5 gives 1.75 full hits. A falloff near 1 returns above, because the divisor would approach
  // zero.
  const float p = static_cast<float>(std::pow(static_cast<double>(f), n));
  return (1 - p) / (1 - f);
}

void Attack::LevelUp() {
  if (Level > kMaxLevel - 1) return;
  ++Level;
  ApplyStarSpec();
}

void Attack::SetLevel(std::int32_t level) {
  Level = std::clamp(level, 1, kMaxLevel);
  ApplyStarSpec();
}

void Attack::SetUnlockStep(std::int32_t step) { UnlockStep = std::max(1, step); }

void Attack::PlayFireSfx() const {
  if (!Muted && FireSound) FireSound(Kind);
}

void Attack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  const float rate = LiveFireRate(&ship);
  // The negated test also stops a NaN rate, and it guards the division below. The cooldown stands
  // still meanwhile.
  if (!(rate > 0) || !planet.Grid()) return;
  cooldown_ -= dt;
  if (cooldown_ > 0) return;
  const float period = 1 / rate;
  // The overshoot carries into the next cycle: -0.02 with a 0.5 s period leaves 0.48. A frame
  // longer than the period is cut to 0, so one tick fires at most once.
  cooldown_ = std::max(0.0f, period + cooldown_);
  cooldown_period_ = period;
  // Cleared before Fire, so the list holds the latest shot's hits until the next shot.
  spawn_points_.clear();
  {
    AttributionScope scope(Kind);
    Fire(AttackOrigin::FromShip(ship), 0, ship, planet, credit);
  }
  // A shot that adds no point stays silent and does not notify the ship, yet its cooldown is
  // spent.
  if (!spawn_points_.empty()) {
    ship.NotifyAttackActivity();
    PlayFireSfx();
  }
}

}  // namespace orv::weapons
