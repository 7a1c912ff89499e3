#pragma once
// The override cache behind PrestigeWeaponEffects: one array of kWeaponParamCount values per
// weapon kind, NaN where nothing is overridden. The bought meta-upgrades of the ten main weapons
// set their parameters (the last bought upgrade naming a parameter wins); the supernova and
// exotic weapons add their own values through Sources. Lazy: change events mark it stale and the
// next read rebuilds it. While suspended (the solar event) it is empty, so every weapon reads
// its neutral factors and its own counts. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/hook.h"
#include "game/progression/prestige_config.h"
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"
#include "game/seams/progression_hooks.h"
#include "game/state/records.h"

namespace orv {
namespace weapons {
class AttackLoadoutConfig;
}

class WeaponMetaEffects {
 public:
  // The weapons of other subsystems that read through the same cache; each reads nothing until
  // that subsystem is installed.
  struct Sources {
    // Unlocked supernova weapons in their own order, with the bought count of each.
    Hook<std::vector<std::pair<AttackKind, std::int32_t>>()> supernova_weapons;
    Hook<float(std::int32_t bought)> supernova_damage_at;
    Hook<float(std::int32_t bought)> supernova_attack_speed_at;
    // Step `i` of a supernova weapon's upgrade pattern: (parameter, value).
    Hook<std::optional<std::pair<std::int32_t, float>>(AttackKind kind, std::int32_t i)> supernova_step;
    // Unlocked exotic weapons with their damage factor.
    Hook<std::vector<std::pair<AttackKind, float>>()> exotic_weapons;
  };
  static inline Sources Installed;

  // The override, or NaN when the kind has none (makes the cache fresh first).
  static float Raw(std::int32_t kind, std::int32_t param);
  static double DamageMult(std::int32_t kind);
  static float AttackSpeed(std::int32_t kind);
  // The override rounded half to even (clamped to the int range), else base_value.
  static std::int32_t Count(std::int32_t kind, std::int32_t param, std::int32_t base_value);

  // The authored list of a main weapon; none for the supernova kinds and kinds without a set.
  static const std::vector<PrestigeConfig::WeaponUpgradeDef>* UpgradesOf(AttackKind kind);
  // The value a parameter has before any meta-upgrade, from the run's loadout (for display).
  static float WeaponParamBase(AttackKind kind, std::int32_t param);
  // "x1 → x1.5" for the factors, "5 → 7" for counts; empty for a missing upgrade.
  static std::string WeaponUpgradeEffectText(AttackKind kind, std::int32_t index);

  static void MarkDirty() { dirty_ = true; }
  static void SetSuspended(bool suspended);
  static bool Suspended() { return suspended_; }
  // Subscribes the stale-marking handler and installs the cache behind PrestigeWeaponEffects.
  // Called before the run driver is made, so its own handler of the same events reads fresh
  // values.
  static void Install();
  // The loadout WeaponParamBase reads; unset, the one the run installs on the floor
  // (LivePlanetHooks::AttackLoadout; none outside a run).
  static inline Hook<const weapons::AttackLoadoutConfig*()> LoadoutProvider{"WeaponMetaEffects::LoadoutProvider"};

 private:
  using Overrides = std::array<float, kWeaponParamCount>;
  static constexpr std::size_t kKindSlots = 32;
  static void Subscribe();
  static void Fresh();
  static void Recompute();
  static inline std::array<Overrides, kKindSlots> cache_{};
  static inline std::array<bool, kKindSlots> has_{};
  static inline bool dirty_ = true;
  static inline bool subscribed_ = false;
  static inline bool suspended_ = false;
};

// Installs the override cache; without an assigned configuration the shipped one (general
// upgrades and weapon sets) is assigned until the run build hands over its own.
void InstallWeaponMeta(const std::string& assets_dir);

}  // namespace orv
