#pragma once
// The gear's level and salvage tables: the experience each rarity needs per level, and what an
// item or a blueprint gives when it is salvaged into another item.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::items {

inline constexpr std::int32_t kRarityCount = 5;
inline constexpr std::int32_t kItemMaxLevel = 50;

struct InventoryRarityXPConfig {
  ItemRarity Rarity = ItemRarity::Common;
  float SalvageBaseXP = 0;
  float BlueprintSalvageXP = 0;
};
ORV_RECORD(InventoryRarityXPConfig, Rarity, SalvageBaseXP, BlueprintSalvageXP)

class ItemLevelTable final : public InventoryItemConfig {
 public:
  ItemLevelTable() { MaxLevel = kItemMaxLevel; }

  std::vector<InventoryRarityXPConfig> RarityConfigs;

  // Row = rarity, column = level - 1: the experience from that level to the next.
  static const std::array<std::array<std::int32_t, 49>, kRarityCount> RequiredXpByRarity;

  // Out-of-range rarities and levels read the nearest row and column.
  std::int32_t GetRequiredXP(std::int32_t rarity, std::int32_t level) const override;
  InventoryRarityXPConfig GetRarityConfig(std::int32_t rarity) const;
  // The rarity's base plus the experience of every level the item already climbed.
  std::int32_t GetSalvageXP(std::int32_t rarity, std::int32_t level) const override;
  std::int32_t GetBlueprintSalvageXP(std::int32_t rarity) const override;
};

}  // namespace orv::items
