#pragma once
// What the player state and the economy use of the skills, items and chests subsystem: the skill
// rarity rules, the active skills' credit factor, the gear's mining-profit bonus, and the item
// catalogue and item configuration used by salvage and equip reports. The loadout subsystem
// provides the real catalogue and configuration; the slots read neutral until it installs them.
#include <cstdint>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/state/records.h"

namespace orv {

struct RarityRules {
  // Copies needed to leave each rarity, by rarity value, from the skill rarity configuration;
  // absent entries fall back to the built-in counts.
  static inline std::optional<std::vector<std::int32_t>> ConfiguredCounts;

  static std::int32_t RequiredCount(std::int32_t rarity) {
    if (ConfiguredCounts && rarity >= 0 && rarity < static_cast<std::int32_t>(ConfiguredCounts->size()))
      return std::max<std::int32_t>(0, (*ConfiguredCounts)[static_cast<std::size_t>(rarity)]);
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
  static void Reset() {
    DamageMultiplier = 1.0f;
    MoveSpeedMultiplier = 1.0f;
  }
};

// An equipped ship skill, as the run ticks, saves and restores it. The skills subsystem derives
// the real skills; their activation is its own.
class Skill {
 public:
  virtual ~Skill() = default;
  virtual SkillKind Kind() const = 0;
  virtual float Cooldown() const = 0;  // the full cooldown, seconds
  virtual float Duration() const = 0;  // the full active time, seconds; 0 for instant skills
  virtual std::int64_t EnergyCost() const { return 0; }
  float CooldownRemaining = 0;
  float ActiveTimeRemaining = 0;
  float ActiveFillWindow = 0;
  std::int32_t ActivationProgress = 0;
  bool IsActive() const { return ActiveTimeRemaining > 0; }
  bool IsOnCooldown() const { return CooldownRemaining > 0; }
  // Starts the skill: refused without a ship or planet, while active or cooling down, or when an
  // energy cost of 1 or more cannot be spent. Timed skills run for their duration before their
  // cooldown counts; the skills subsystem replaces this with each skill's own activation.
  virtual bool TryActivate(bool has_ship_and_planet, const std::function<bool(std::int64_t)>& try_spend) {
    if (!has_ship_and_planet || IsActive() || IsOnCooldown()) return false;
    const std::int64_t cost = EnergyCost();
    if (cost >= 1 && !(try_spend && try_spend(cost))) return false;
    if (Duration() > 0) {
      ActiveTimeRemaining = Duration();
      ActiveFillWindow = Duration();
    }
    CooldownRemaining = Cooldown();  // runs once the active time is over
    return true;
  }
  // Counts down the active time, then the cooldown.
  virtual void Tick(float dt) {
    if (ActiveTimeRemaining > 0) {
      ActiveTimeRemaining = std::max(0.0f, ActiveTimeRemaining - dt);
    } else if (CooldownRemaining > 0) {
      CooldownRemaining = std::max(0.0f, CooldownRemaining - dt);
    }
  }
  // Saved timers travel in cloud saves: each is clamped to the skill's own length and a value
  // that is not a number reads as 0.
  virtual void RestoreState(float cooldown, float active, float fill_window, std::int32_t progress) {
    CooldownRemaining = ClampTime(cooldown, Cooldown());
    const float a = Duration() > 0 ? ClampTime(active, Duration()) : 0.0f;
    ActiveTimeRemaining = a;
    if (a > 0) {
      const float w = ClampTime(fill_window, Duration());
      ActiveFillWindow = std::max(a, w > 0 ? w : Duration());
      ActivationProgress = std::max<std::int32_t>(0, progress);
    }
  }

 private:
  static float ClampTime(float t, float limit) { return t > 0 ? std::min(t, std::max(0.0f, limit)) : 0.0f; }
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
