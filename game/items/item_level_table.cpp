/*
 * Answers what a level costs and what a salvaged item or blueprint is worth. Level costs come from
 * the fixed table, while salvage bases come from RarityConfigs. Salvage values are summed as
 * floats and rounded to whole experience at the end.
 */
#include "game/items/item_level_table.h"

#include <algorithm>
#include <cmath>

namespace orv::items {

// There are 49 columns for 50 levels because the last level has no next one to pay for.
const std::array<std::array<std::int32_t, 49>, kRarityCount> ItemLevelTable::RequiredXpByRarity{{
    {5, 5, 6, 7, 8, 9, 11, 12, 14, 16, 19, 21, 25, 28, 33, 33, 33, 34, 34, 34, 35, 35, 35, 36, 36,
     36, 37, 37, 37, 38, 38, 39, 39, 39, 40, 40, 41, 41, 41, 42, 42, 43, 43, 43, 44, 44, 45, 45, 46},
    {11, 12, 14, 16, 19, 22, 25, 29, 33, 38, 44, 50, 58, 67, 76, 77, 78, 79, 80, 80, 81, 82, 83, 84, 84,
     85, 86, 87, 88, 89, 90, 91, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107},
    {25, 29, 34, 39, 44, 51, 59, 68, 78, 89, 103, 118, 136, 156, 180, 182, 183, 185, 187, 189, 191, 193, 195, 197, 199,
     201, 203, 205, 207, 209, 211, 213, 215, 217, 219, 222, 224, 226, 228, 231, 233, 235, 237, 240, 242, 245, 247, 250, 252},
    {60, 69, 79, 91, 104, 120, 138, 159, 183, 210, 242, 278, 319, 367, 422, 427, 431, 435, 440, 444, 448, 453, 457, 462, 467,
     471, 476, 481, 486, 490, 495, 500, 505, 510, 515, 521, 526, 531, 536, 542, 547, 553, 558, 564, 569, 575, 581, 587, 592},
    {140, 161, 186, 213, 245, 282, 325, 373, 429, 494, 568, 653, 751, 863, 993, 1003, 1013, 1023, 1033, 1043, 1054, 1064,
     1075, 1086, 1097, 1107, 1119, 1130, 1141, 1152, 1164, 1176, 1187, 1199, 1211, 1223, 1236, 1248, 1260, 1273, 1286,
     1299, 1312, 1325, 1338, 1351, 1365, 1378, 1392},
}};

namespace {
// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The clamp runs in double, which
// holds the largest 32-bit integer exactly where float does not, and keeps the cast in range.
std::int32_t RoundHalfEven(float v) {
  if (!std::isfinite(v)) return 0;
  const double clamped = std::clamp<double>(v, -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(std::nearbyint(clamped));  // the default rounding mode is to even
}
}  // namespace

std::int32_t ItemLevelTable::GetRequiredXP(std::int32_t rarity, std::int32_t level) const {
  const auto r = static_cast<std::size_t>(std::clamp(rarity, 0, kRarityCount - 1));
  const auto c = static_cast<std::size_t>(std::clamp(level - 1, 0, 48));
  return RequiredXpByRarity[r][c];
}

// An unlisted rarity borrows the first configured entry; with no entries at all it gets a base of
// 10 and a blueprint value of 0.
InventoryRarityXPConfig ItemLevelTable::GetRarityConfig(std::int32_t rarity) const {
  for (const auto& c : RarityConfigs)
    if (static_cast<std::int32_t>(c.Rarity) == rarity) return c;
  if (!RarityConfigs.empty()) return RarityConfigs.front();
  return {static_cast<ItemRarity>(rarity), 10.0f, 0.0f};
}

std::int32_t ItemLevelTable::GetSalvageXP(std::int32_t rarity, std::int32_t level) const {
  float sum = GetRarityConfig(rarity).SalvageBaseXP;
  const std::int32_t top = std::min(level, kItemMaxLevel);
  // Stops below the current level, whose cost is not yet paid. With a base of 10, rarity 0 at
  // level 4 gives 10 + 5 + 5 + 6 = 26; level 1 gives the base alone.
  for (std::int32_t i = 1; i < top; ++i) sum += static_cast<float>(GetRequiredXP(rarity, i));
  return RoundHalfEven(sum);
}

std::int32_t ItemLevelTable::GetBlueprintSalvageXP(std::int32_t rarity) const {
  return RoundHalfEven(GetRarityConfig(rarity).BlueprintSalvageXP);
}

}  // namespace orv::items
