#pragma once
// Item stats: the main stat (a credit-profit percentage by rarity and level), the fixed
// sub-stats, their texts, and the totals of the equipped gear that the run reads.
#include <array>
#include <cstdint>
#include <string>

#include "game/items/item_catalog.h"

namespace orv::items {

class ItemStatCalculator {
 public:
  // Row = rarity, column = level - 1: the credit profit in percent.
  static const std::array<std::array<std::int32_t, 50>, kRarityCount> MiningProfitByRarity;

  static float GetMiningProfit(std::int32_t rarity, std::int32_t level);
  static float GetMainStat(const InventoryItemData* def, std::int32_t level);
  // Sub-stats do not grow with level; entries past the counted ones read 0.
  static float GetSubStatValue(const InventoryItemData* def, std::int32_t index);
  static std::string FormatSubStat(ItemSubStatType type, float value);
  static std::string BuildSubStatText(const InventoryItemData* def);
  static std::string FormatMainStat(float value);
  // "+{0:F2}" in the invariant culture.
  static std::string Signed2(float value);

  // Totals over the equipped item of every slot, by the catalogue (0 without one).
  static float GetTotalMiningProfitBonus(const ItemCatalog* catalog);
  static float GetTotalSubStat(const ItemCatalog* catalog, ItemSubStatType type);
};

// Writes the equipped gear's bonuses into `InventoryStats` (neutral without a catalogue). The
// energy bonuses are never negative: gear only adds.
void RecomputeInventoryStats(const ItemCatalog* catalog);

// Recomputes mid-run and moves the run's energy maximum (when it has one) and regeneration by the
// change of the gear's energy bonuses, so an equip takes effect before the next build.
void RecomputeInventoryStatsInRun(const ItemCatalog* catalog);

}  // namespace orv::items
