#pragma once
// What the player state and the economy use of the skills, items and chests subsystem: the skill
// rarity rules, the active skills' credit factor, the gear's mining-profit bonus, and the item
// catalogue and item configuration used by salvage and equip reports. The loadout subsystem
// provides the real catalogue and configuration; the slots read neutral until it installs them.
#include <cstdint>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/seams/record_kinds.h"

namespace orv {
class EnergyEconomy;
namespace run {
class PlayerShip;
class PlanetFrame;
class MiningGrid;
}  // namespace run

struct RarityRules {
  // Copies needed to leave each rarity, by rarity value, from the skill rarity configuration;
  // absent entries fall back to the built-in counts.
  static inline std::optional<std::vector<std::int32_t>> ConfiguredCounts;

  static std::int32_t RequiredCount(std::int32_t rarity) {
    if (ConfiguredCounts && rarity >= 0 && rarity < static_cast<std::int32_t>(ConfiguredCounts->size()))
      return std::max<std::int32_t>(0, (*ConfiguredCounts)[static_cast<std::size_t>(rarity)]);
    return DefaultRequired(rarity);
  }
  // The built-in copies needed to leave a rarity (0 at the top and outside the rarities).
  static constexpr std::int32_t DefaultRequired(std::int32_t rarity) {
    switch (rarity) {
      case 0: return 2;
      case 1: return 5;
      case 2: return 8;
      case 3: return 12;
      default: return 0;
    }
  }
  static bool IsMax(std::int32_t rarity) { return rarity > 3; }
  static std::int32_t Next(std::int32_t rarity) { return rarity >= 4 ? 4 : rarity + 1; }
};

struct SkillBuffs {
  // Raised by the skills subsystem when an active skill's buffs start or end.
  static inline Signal<> Changed;
  static inline Hook<float()> CreditMultiplierHandler{"SkillBuffs::CreditMultiplierHandler"};
  static float CreditMultiplier() { return CreditMultiplierHandler ? CreditMultiplierHandler() : 1.0f; }
  // The active skills' damage, move-speed and special-block factors (1 while none is active).
  static inline Hook<float()> DamageMultiplierHandler{"SkillBuffs::DamageMultiplierHandler"};
  static inline Hook<float()> MoveSpeedMultiplierHandler{"SkillBuffs::MoveSpeedMultiplierHandler"};
  static inline Hook<float()> SpecialBlockEffectMultiplierHandler{"SkillBuffs::SpecialBlockEffectMultiplierHandler"};
  static float DamageMultiplier() { return DamageMultiplierHandler ? DamageMultiplierHandler() : 1.0f; }
  static float MoveSpeedMultiplier() { return MoveSpeedMultiplierHandler ? MoveSpeedMultiplierHandler() : 1.0f; }
  static float SpecialBlockEffectMultiplier() {
    return SpecialBlockEffectMultiplierHandler ? SpecialBlockEffectMultiplierHandler() : 1.0f;
  }
};

// The revenue-proc skill's pending multiplier of the block being paid (1 when none is pending).
struct RevenueProcSkill {
  static inline Hook<float()> ConsumePendingHandler{"RevenueProcSkill::ConsumePendingHandler"};
  static float ConsumePendingProcMultiplier() { return ConsumePendingHandler ? ConsumePendingHandler() : 1.0f; }
};

// The capital-yield skill's bonus on a block's credits while it is active (nothing otherwise).
struct CapitalYieldSkill {
  static inline Hook<BigDouble(const BigDouble& base)> ComputeBonusHandler{"CapitalYieldSkill::ComputeBonusHandler"};
};

// The equipped gear's stat bonuses, recomputed by the loadout subsystem (neutral until then).
struct InventoryStats {
  static inline float DamageMultiplier = 1.0f;
  static inline float MoveSpeedMultiplier = 1.0f;
  // Added by the run to its energy maximum (when it has one) and its regeneration per second.
  static inline std::int64_t MaxEnergyBonus = 0;
  static inline float EnergyRegenBonus = 0.0f;
  static void Reset() {
    DamageMultiplier = 1.0f;
    MoveSpeedMultiplier = 1.0f;
    MaxEnergyBonus = 0;
    EnergyRegenBonus = 0.0f;
  }
};

// An equipped ship skill as the run holds, fires, ticks, saves and restores it. The skills
// subsystem (game/skills) derives the real skills; the run sees only this.
class ShipSkill {
 public:
  virtual ~ShipSkill() = default;
  virtual SkillKind Kind() const = 0;
  virtual float CooldownRemaining() const = 0;
  virtual float ActiveTimeRemaining() const = 0;
  virtual float ActiveFillWindow() const = 0;
  virtual std::int32_t ActivationProgress() const = 0;
  bool IsActive() const { return ActiveTimeRemaining() > 0; }
  bool IsOnCooldown() const { return CooldownRemaining() > 0; }
  // Fires the skill; false (nothing spent, nothing changed) when it is refused.
  virtual bool TryActivate(run::PlayerShip* ship, const run::PlanetFrame* planet, EnergyEconomy* energy) = 0;
  virtual void Tick(float dt) = 0;
  // Ends an active skill at once without starting a cooldown.
  virtual void CancelActive() = 0;
  // Puts back the timers the run save recorded (saved values are outside input).
  virtual void RestoreState(float cooldown, float active, float fill_window, std::int32_t progress,
                            run::PlayerShip* ship, const run::PlanetFrame* planet, EnergyEconomy* energy) = 0;
};

// What the run driver asks of the skills subsystem; unset, the ship has no skills.
struct SkillRunHooks {
  // Builds the ship's skills for the equipped set in equip order (every run build).
  static inline Hook<void(run::PlayerShip& ship)> BuildShipSkills{"SkillRunHooks::BuildShipSkills"};
  // Hands the new planet's broken blocks to the active skills; called before the reward router
  // listens, so a block's roll is paid with that block.
  static inline Hook<void(run::MiningGrid* grid)> BindGrid{"SkillRunHooks::BindGrid"};
  // Ends every active skill without a cooldown (planet teardown, a mode played on the main run).
  static inline Hook<void()> ClearActive{"SkillRunHooks::ClearActive"};
  // The driver goes: active skills end and the grid is let go.
  static inline Hook<void()> Reset{"SkillRunHooks::Reset"};
};

struct InventoryItemStatCalculator {
  // Summed mining-profit percentage of the equipped items.
  static inline Hook<float()> MiningProfitBonusHandler{"InventoryItemStatCalculator::MiningProfitBonusHandler"};
  static float GetTotalMiningProfitBonus() { return MiningProfitBonusHandler ? MiningProfitBonusHandler() : 0.0f; }
};

struct InventoryItemDefinition {
  std::string Id;
  ItemRarity Rarity = ItemRarity::Common;
};

// The item catalogue of the gameplay scene.
class InventoryItemRegistry {
 public:
  virtual ~InventoryItemRegistry() = default;
  // The definition of an item id, or nullptr when the id is not in the catalogue.
  virtual const InventoryItemDefinition* Get(std::string_view item_id) const = 0;

  // The registry of the current scene, or nullptr.
  static inline const InventoryItemRegistry* Instance = nullptr;
};

// The item levelling and salvage tables.
class InventoryItemConfig {
 public:
  virtual ~InventoryItemConfig() = default;
  std::int32_t MaxLevel = 1;
  virtual std::int32_t GetRequiredXP(std::int32_t rarity, std::int32_t level) const = 0;
  virtual std::int32_t GetSalvageXP(std::int32_t rarity, std::int32_t level) const = 0;
  virtual std::int32_t GetBlueprintSalvageXP(std::int32_t rarity) const = 0;
};

}  // namespace orv
