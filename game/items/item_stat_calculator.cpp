/*
 * Reads item definitions and the equipped gear to produce stat values, display texts and run
 * bonuses. Totals go through ForEachEquipped, which visits each slot's worn item.
 * RecomputeInventoryStats turns the four sub-stat totals into the shared InventoryStats, and the
 * in-run variant also carries the energy changes over to PlayerData. The main-stat total is
 * returned to the caller and is not written to InventoryStats.
 */
#include "game/items/item_stat_calculator.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"

namespace orv::items {

const std::array<std::array<std::int32_t, 50>, kRarityCount> ItemStatCalculator::MiningProfitByRarity{{
    {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
     28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52},
    {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 35,
     36, 38, 40, 42, 44, 47, 49, 51, 54, 57, 59, 62, 65, 69, 72, 76, 80, 84, 88, 92, 97, 102, 107, 112, 118},
    {27, 28, 30, 31, 33, 34, 36, 38, 40, 42, 44, 46, 48, 51, 53, 56, 59, 62, 65, 68, 72, 75, 79, 83, 87,
     91, 96, 101, 106, 111, 117, 123, 129, 135, 142, 149, 156, 164, 172, 181, 190, 200, 210, 220, 231, 243, 255, 267, 281, 295},
    {81, 85, 89, 94, 98, 103, 109, 114, 120, 126, 132, 139, 145, 153, 160, 168, 177, 186, 195, 205, 215, 226, 237, 249, 261,
     274, 288, 302, 318, 333, 350, 368, 386, 405, 426, 447, 469, 493, 517, 543, 570, 599, 629, 660, 693, 728, 764, 802, 843, 885},
    {243, 255, 268, 281, 295, 310, 326, 342, 359, 377, 396, 416, 436, 458, 481, 505, 530, 557, 585, 614, 645, 677, 711, 746,
     784, 823, 864, 907, 953, 1000, 1050, 1103, 1158, 1216, 1277, 1340, 1407, 1478, 1552, 1629, 1711, 1796, 1886, 1980, 2079,
     2183, 2293, 2407, 2528, 2654},
}};

// Out-of-range arguments read the nearest cell. Rarity 1 at level 3 reads row 1, column 2, which
// is 11.
float ItemStatCalculator::GetMiningProfit(std::int32_t rarity, std::int32_t level) {
  const auto r = static_cast<std::size_t>(std::clamp(rarity, 0, kRarityCount - 1));
  const auto c = static_cast<std::size_t>(std::clamp(level - 1, 0, 49));
  return static_cast<float>(MiningProfitByRarity[r][c]);
}

float ItemStatCalculator::GetMainStat(const InventoryItemData* def, std::int32_t level) {
  return def ? GetMiningProfit(static_cast<std::int32_t>(def->Rarity), level) : 0.0f;
}

float ItemStatCalculator::GetSubStatValue(const InventoryItemData* def, std::int32_t index) {
  if (!def) return 0.0f;
  // Takes the smaller of the declared count and the real list size, so a definition whose count
  // was set too high cannot read past its entries.
  const auto counted = std::min<std::int64_t>(def->SubStatCount, static_cast<std::int64_t>(def->SubStats.size()));
  if (index < 0 || index >= counted) return 0.0f;
  return def->SubStats[static_cast<std::size_t>(index)].BaseValue;
}

std::string ItemStatCalculator::Signed2(float value) {
  // The plus is literal text in the pattern, so 5 shows as "+5.00".
  return fmt::Composite("+{0:F2}", {value});
}

std::string ItemStatCalculator::FormatSubStat(ItemSubStatType type, float value) {
  const char* key = nullptr;
  switch (type) {
    case ItemSubStatType::MiningDamage: key = "Content.Stat.MiningDamage"; break;
    case ItemSubStatType::MaxEnergy: key = "Content.Stat.MaxEnergy"; break;
    case ItemSubStatType::EnergyRegen: key = "Content.Stat.EnergyRegen"; break;
    case ItemSubStatType::MovementSpeed: key = "Content.Stat.MovementSpeed"; break;
  }
  if (!key) return Signed2(value);  // a type the catalogue does not know shows its value alone
  return Loc::Get(key, Signed2(value));
}

std::string ItemStatCalculator::BuildSubStatText(const InventoryItemData* def) {
  // Also rejects negative counts, which the cast to an unsigned size below would turn into huge
  // ones.
  if (!def || def->SubStatCount < 1) return {};
  std::string out;
  const auto counted = std::min<std::size_t>(static_cast<std::size_t>(def->SubStatCount), def->SubStats.size());
  for (std::size_t i = 0; i < counted; ++i) {
    // The break goes before every line but the first, so the text has no trailing newline.
    if (i) out += '\n';
    out += FormatSubStat(def->SubStats[i].Type, def->SubStats[i].BaseValue);
  }
  return out;
}

std::string ItemStatCalculator::FormatMainStat(float value) { return Loc::Get("Content.Stat.CrMultiplier", Signed2(value)); }

namespace {
// Calls f with the definition and the owned record of each worn item. Empty slots and items the
// catalogue does not know are skipped, so they add nothing to a total.
template <typename F>
void ForEachEquipped(const ItemCatalog* catalog, F&& f) {
  if (!catalog) return;
  for (std::int32_t t = 0; t < kInventoryItemTypeCount; ++t) {
    const InventoryItemModel* item = PlayerData::GetEquippedItem(static_cast<InventoryItemType>(t));
    if (!item) continue;
    if (const InventoryItemData* def = catalog->Data(item->ItemId)) f(*def, *item);
  }
}
}  // namespace

float ItemStatCalculator::GetTotalMiningProfitBonus(const ItemCatalog* catalog) {
  float total = 0;
  ForEachEquipped(catalog, [&](const InventoryItemData& def, const InventoryItemModel& item) {
    // Percentages add up across slots: a rarity 0 item at level 1 and a rarity 1 item at level 1
    // give 3 + 9 = 12.
    total += GetMainStat(&def, item.Level);
  });
  return total;
}

float ItemStatCalculator::GetTotalSubStat(const ItemCatalog* catalog, ItemSubStatType type) {
  float total = 0;
  ForEachEquipped(catalog, [&](const InventoryItemData& def, const InventoryItemModel&) {
    // A negative count becomes 0 before the unsigned cast; otherwise the minimum would pick the
    // full list.
    const auto counted = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, def.SubStatCount)), def.SubStats.size());
    for (std::size_t i = 0; i < counted; ++i)
      if (def.SubStats[i].Type == type) total += def.SubStats[i].BaseValue;
  });
  return total;
}

void RecomputeInventoryStats(const ItemCatalog* catalog) {
  // Sub-stats are percentages summed before conversion, so worn values of 5 and 10 give 1.15, not
  // 1.05 times 1.10. With no catalogue the total is 0 and the multiplier stays 1.
  InventoryStats::DamageMultiplier = 1.0f + ItemStatCalculator::GetTotalSubStat(catalog, ItemSubStatType::MiningDamage) / 100.0f;
  InventoryStats::MoveSpeedMultiplier =
      1.0f + ItemStatCalculator::GetTotalSubStat(catalog, ItemSubStatType::MovementSpeed) / 100.0f;
  const double max_bonus = fmt::RoundHalfEven(static_cast<double>(ItemStatCalculator::GetTotalSubStat(catalog, ItemSubStatType::MaxEnergy)));
  // Clamped while still a double, so the cast to an integer gets a value between 0 and 1e9.
  InventoryStats::MaxEnergyBonus = static_cast<std::int64_t>(std::clamp(max_bonus, 0.0, 1e9));
  const float regen = ItemStatCalculator::GetTotalSubStat(catalog, ItemSubStatType::EnergyRegen);
  // NaN fails the first test and infinity the second; both give 0, while a large finite value is
  // capped at 1e6.
  InventoryStats::EnergyRegenBonus = regen > 0 && std::isfinite(regen) ? std::min(regen, 1e6f) : 0.0f;
}

void RecomputeInventoryStatsInRun(const ItemCatalog* catalog) {
  // Both old bonuses must be read before the recompute overwrites them, since the run's values
  // move by the difference. A maximum of 100 with the bonus going from 20 to 5 becomes 85.
  const std::int64_t old_max = InventoryStats::MaxEnergyBonus;
  const float old_regen = InventoryStats::EnergyRegenBonus;
  RecomputeInventoryStats(catalog);
  // No cap stays no cap; a maximum never drops below 1 from taking gear off.
  if (PlayerData::MaxEnergy >= 1)
    PlayerData::MaxEnergy = std::max<std::int64_t>(1, PlayerData::MaxEnergy + InventoryStats::MaxEnergyBonus - old_max);
  // Shifting by the difference keeps regeneration gained from other sources; 2.0 with the gear
  // bonus falling from 0.5 to 0 becomes 1.5.
  PlayerData::EnergyRegenPerSecond = std::max(0.0f, PlayerData::EnergyRegenPerSecond + InventoryStats::EnergyRegenBonus - old_regen);
}

}  // namespace orv::items
