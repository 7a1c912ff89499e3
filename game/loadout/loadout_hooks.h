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
  static inline std::function<float()> CreditMultiplierHandler;
  static float CreditMultiplier() { return CreditMultiplierHandler ? CreditMultiplierHandler() : 1.0f; }
};

struct InventoryItemStatCalculator {
  // Summed mining-profit percentage of the equipped items.
  static inline std::function<float()> MiningProfitBonusHandler;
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
