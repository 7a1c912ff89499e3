/*
 * Keeps one shared table of parameter values per weapon kind, worked out from what the player has
 * bought, and answers the weapons' questions from it. Change events only mark the table as stale;
 * the next read through Raw rebuilds it. DamageMult, AttackSpeed and Count then turn a missing
 * value into a neutral factor or the caller's base. Install hands these three to the
 * PrestigeWeaponEffects hooks. The upgrade texts take their numbers from the configuration and the
 * loadout, not from the table.
 */
#include "game/progression/weapon_meta/weapon_meta_effects.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_system.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/live_planet_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/attack_config.h"

namespace orv {
namespace {

// Marks a parameter without an override. Zero could be a real value, so NaN is used; it is unequal
// even to itself and must be tested with std::isnan.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Damage and attack speed are multipliers around 1; the other parameters are handled as whole
// numbers.
bool IsFactor(std::int32_t param) {
  return param == static_cast<std::int32_t>(WeaponParamId::Damage) ||
         param == static_cast<std::int32_t>(WeaponParamId::AttackSpeed);
}

bool InRange(std::int32_t param) { return param >= 0 && param < kWeaponParamCount; }

const weapons::AttackLoadoutConfig* CurrentLoadout() {
  // An installed provider has the last word: if it answers null, the live loadout is not tried.
  if (WeaponMetaEffects::LoadoutProvider) return WeaponMetaEffects::LoadoutProvider();
  return LivePlanetHooks::AttackLoadout();
}

// "0.##" in the invariant culture: up to two decimals (halves away from zero), no trailing zeros.
std::string Factor(float v) {
  char buf[64];
  // 1.5 becomes "1.50" and then "1.5", and 2 becomes "2.00" and then "2". Zeros are stripped only
  // behind a decimal point, as "100" would otherwise end up as "1".
  std::snprintf(buf, sizeof buf, "%.2f", std::round(static_cast<double>(v) * 100.0) / 100.0);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -0.001 rounds to "-0.00" and is stripped to "-0", hence the special
  // case.
  return s == "-0" ? "0" : s;
}

}  // namespace

void WeaponMetaEffects::Subscribe() {
  // Both Install and Fresh come through here, and the flag keeps the handlers from being connected
  // twice.
  if (subscribed_) return;
  subscribed_ = true;
  PlayerData::WeaponUpgradesChanged.Connect([] { MarkDirty(); });
  PlayerData::SupernovaWeaponsChanged.Connect([] { MarkDirty(); });
  PlayerData::ExoticWeaponsChanged.Connect([] { MarkDirty(); });
  events::EventModeHooks::SuspendRunEffects.Connect([](bool suspended) { SetSuspended(suspended); });
}

void WeaponMetaEffects::Fresh() {
  Subscribe();
  if (!dirty_) return;
  Recompute();
  dirty_ = false;
}

void WeaponMetaEffects::Recompute() {
  // Clearing these flags is enough: old numbers may stay in cache_, but Raw does not read a row
  // whose flag is off. While suspended, all weapons therefore fall back to their base values.
  has_.fill(false);
  if (suspended_) return;
  // Claims the row of a kind and wipes it. A later source for the same kind thus replaces the
  // earlier row as a whole: supernova over bought upgrades, and exotic over both.
  auto slot = [](AttackKind kind) -> Overrides* {
    const auto k = static_cast<std::int32_t>(kind);
    if (k < 0 || static_cast<std::size_t>(k) >= kKindSlots) return nullptr;
    has_[static_cast<std::size_t>(k)] = true;
    Overrides& a = cache_[static_cast<std::size_t>(k)];
    a.fill(kNone);
    return &a;
  };
  if (const PrestigeConfig* cfg = PrestigeSystem::Config) {
    // A later set of the same kind replaces an earlier one, as the slot is refilled.
    for (const auto& set : cfg->WeaponUpgrades) {
      const auto kind = static_cast<AttackKind>(set.Weapon);
      Overrides* a = slot(kind);
      if (!a) continue;
      const std::int32_t bought = std::max(0, PlayerData::GetWeaponBoughtCount(kind));
      // A negative count is treated as 0, and a count beyond the list stops at its end: 5 bought
      // out of 3 applies 3.
      const auto n = std::min<std::size_t>(static_cast<std::size_t>(bought), set.Upgrades.size());
      for (std::size_t i = 0; i < n; ++i) {
        const auto& u = set.Upgrades[i];
        // Values are absolute, not added up: PelletCount 5 followed by PelletCount 7 leaves 7. Ids
        // outside the enumeration are skipped.
        if (InRange(u.Param)) (*a)[static_cast<std::size_t>(u.Param)] = u.Value;
      }
    }
  }
  const Sources& src = Installed;
  if (src.supernova_weapons) {
    for (const auto& [kind, bought_raw] : src.supernova_weapons()) {
      Overrides* a = slot(kind);
      if (!a) continue;
      const std::int32_t bought = std::max(0, bought_raw);
      // Rows 0 and 1 are damage and attack speed. They are set before the steps, so a step for the
      // same parameter overrides them.
      if (src.supernova_damage_at) (*a)[0] = src.supernova_damage_at(bought);
      if (src.supernova_attack_speed_at) (*a)[1] = src.supernova_attack_speed_at(bought);
      if (!src.supernova_step) continue;
      for (std::int32_t i = 0; i < bought; ++i) {
        const auto step = src.supernova_step(kind, i);
        // The first missing step ends the list, even if the bought count is higher.
        if (!step) break;
        if (InRange(step->first)) (*a)[static_cast<std::size_t>(step->first)] = step->second;
      }
    }
  }
  if (src.exotic_weapons) {
    for (const auto& [kind, damage] : src.exotic_weapons()) {
      // Only damage is set; the wiped row leaves the other parameters at their base.
      if (Overrides* a = slot(kind)) (*a)[0] = damage;
    }
  }
}

float WeaponMetaEffects::Raw(std::int32_t kind, std::int32_t param) {
  Fresh();
  // The sign is tested before the cast, since a negative kind would turn into a huge index.
  if (kind < 0 || static_cast<std::size_t>(kind) >= kKindSlots || !InRange(param)) return kNone;
  if (!has_[static_cast<std::size_t>(kind)]) return kNone;
  return cache_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(param)];
}

double WeaponMetaEffects::DamageMult(std::int32_t kind) {
  const float v = Raw(kind, static_cast<std::int32_t>(WeaponParamId::Damage));
  return std::isnan(v) ? 1.0 : static_cast<double>(v);
}

float WeaponMetaEffects::AttackSpeed(std::int32_t kind) {
  const float v = Raw(kind, static_cast<std::int32_t>(WeaponParamId::AttackSpeed));
  return std::isnan(v) ? 1.0f : v;
}

std::int32_t WeaponMetaEffects::Count(std::int32_t kind, std::int32_t param, std::int32_t base_value) {
  const float v = Raw(kind, param);
  // The override replaces base_value instead of adding to it. Halves go to the even neighbour: 2.5
  // gives 2 and 3.5 gives 4.
  return std::isnan(v) ? base_value : RoundHalfEvenToInt32(static_cast<double>(v));
}

// Null for supernova weapons and for kinds without a set. The pointer leads into the
// configuration, so do not keep it beyond that object's life.
const std::vector<PrestigeConfig::WeaponUpgradeDef>* WeaponMetaEffects::UpgradesOf(AttackKind kind) {
  if (SupernovaHooks::IsSupernovaWeapon(static_cast<std::int32_t>(kind))) return nullptr;
  const auto* set = PrestigeSystem::WeaponSet(kind);
  return set ? &set->Upgrades : nullptr;
}

float WeaponMetaEffects::WeaponParamBase(AttackKind kind, std::int32_t param) {
  if (IsFactor(param)) return 1.0f;
  const weapons::AttackLoadoutConfig* loadout = CurrentLoadout();
  const weapons::AttackConfig* cfg = loadout ? loadout->Get(kind) : nullptr;
  if (!cfg) return 0.0f;
  using P = WeaponParamId;
  const auto is = [param](P p) { return param == static_cast<std::int32_t>(p); };
  auto f = [](std::int32_t v) { return static_cast<float>(v); };
  // A weapon with a single upgradable number returns it for any parameter that is not a factor;
  // the types with two numbers test which one is asked for.
  if (const auto* c = dynamic_cast<const weapons::BasicLineAttackConfig*>(cfg)) return f(c->Parameters.PierceCount);
  if (const auto* c = dynamic_cast<const weapons::DrillLanceAttackConfig*>(cfg)) return f(c->Parameters.PierceCount);
  if (const auto* c = dynamic_cast<const weapons::MortarAttackConfig*>(cfg)) return f(c->Parameters.RadiusCells);
  if (const auto* c = dynamic_cast<const weapons::OrbitingSawAttackConfig*>(cfg)) return f(c->Parameters.BladeCount);
  if (const auto* c = dynamic_cast<const weapons::ChainArcAttackConfig*>(cfg)) return f(c->Parameters.BounceCount);
  if (const auto* c = dynamic_cast<const weapons::ShockwaveNovaAttackConfig*>(cfg))
    return f(c->Parameters.MaxRadiusCells);
  if (const auto* c = dynamic_cast<const weapons::TreeLightningAttackConfig*>(cfg)) return f(c->Parameters.BranchDepth);
  if (const auto* c = dynamic_cast<const weapons::ScatterBurstAttackConfig*>(cfg))
    return f(is(P::PelletCount) ? c->Parameters.PelletCount : c->Parameters.PiercePerPellet);
  if (const auto* c = dynamic_cast<const weapons::RotatingStarAttackConfig*>(cfg))
    return f(is(P::ArmCount) ? c->Parameters.ArmCount : c->Parameters.ArmLengthCells);
  if (const auto* c = dynamic_cast<const weapons::ShurikenAttackConfig*>(cfg))
    return f(is(P::ShurikenCount) ? c->Parameters.ShurikenCount : c->Parameters.DistanceCells);
  return 0.0f;
}

std::string WeaponMetaEffects::WeaponUpgradeEffectText(AttackKind kind, std::int32_t index) {
  const auto* list = UpgradesOf(kind);
  if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) return {};
  const auto& u = (*list)[static_cast<std::size_t>(index)];
  float before = kNone;
  // Looks back for the nearest earlier upgrade of the same parameter. With PelletCount 5, Damage
  // 1.2 and PelletCount 7, index 2 reads "5 → 7", while index 1 finds none and starts from the
  // base: "x1 → x1.2".
  for (std::int32_t i = index - 1; i >= 0; --i) {
    if ((*list)[static_cast<std::size_t>(i)].Param == u.Param) {
      before = (*list)[static_cast<std::size_t>(i)].Value;
      break;
    }
  }
  if (std::isnan(before)) before = WeaponParamBase(kind, u.Param);
  if (IsFactor(u.Param)) return "x" + Factor(before) + " \u2192 x" + Factor(u.Value);
  return std::to_string(RoundHalfEvenToInt32(before)) + " \u2192 " + std::to_string(RoundHalfEvenToInt32(u.Value));
}

void WeaponMetaEffects::SetSuspended(bool suspended) {
  // An unchanged state leaves the table valid and saves a rebuild.
  if (suspended_ == suspended) return;
  suspended_ = suspended;
  MarkDirty();
}

void WeaponMetaEffects::Install() {
  Subscribe();
  dirty_ = true;
  // Held for the process (the cache is static); installed again only once the slots were cleared.
  using H = PrestigeWeaponEffects;
  static HookHandles held;
  if (H::DamageMultHandler.Installed()) return;
  // Drops handles left from an earlier install, so the invalidate handler is not held twice.
  held.Clear();
  held += H::OnInvalidate.Install([] { MarkDirty(); });
  held += H::DamageMultHandler.Install([](std::int32_t kind) { return static_cast<float>(DamageMult(kind)); });
  held += H::AttackSpeedHandler.Install([](std::int32_t kind) { return AttackSpeed(kind); });
  held += H::CountHandler.Install([](std::int32_t kind, WeaponParamId param, std::int32_t base) {
    return Count(kind, static_cast<std::int32_t>(param), base);
  });
}

void InstallWeaponMeta(const std::string& assets_dir) {
  // Held here too, so the configuration outlives a later reload of the shipped one.
  static std::shared_ptr<const PrestigeConfig> held;
  WeaponMetaEffects::Install();
  // A configuration that is already set is kept, so a caller can put its own in place first.
  if (!PrestigeSystem::Config) {
    held = ShippedPrestigeConfig(assets_dir);
    PrestigeSystem::Config = held.get();
  }
  // Config is a plain pointer and setting it raises no event, so the table is marked stale by
  // hand.
  WeaponMetaEffects::MarkDirty();
}

}  // namespace orv
