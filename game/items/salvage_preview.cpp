/*
 * Works out the level and leftover experience an item would reach from a gain, paying for one
 * level at a time without changing the item.
 */
#include "game/items/salvage_preview.h"

#include <algorithm>
#include <limits>

namespace orv::items {

SalvagePreview SalvagePreview::Of(const ItemLevelTable& table, ItemRarity rarity, std::int32_t level, std::int32_t xp,
                                  std::int64_t gained) {
  SalvagePreview p{level, 0};
  if (level >= table.MaxLevel) return p;
  // Added in 64 bits, so a large gain cannot overflow before the clamp.
  std::int64_t total = std::clamp<std::int64_t>(std::int64_t{xp} + gained, 0, std::numeric_limits<std::int32_t>::max());
  // Rarity 0 at level 1 with 3 experience and 10 gained holds 13: it pays 5 and 5, then stops at
  // level 3 with 3 left.
  while (true) {
    const std::int32_t req = table.GetRequiredXP(static_cast<std::int32_t>(rarity), p.Level);
    if (total < req) break;
    // Reaching the top level discards the surplus, leaving XP at 0.
    if (p.Level + 1 >= table.MaxLevel) {
      p.Level = table.MaxLevel;
      return p;
    }
    ++p.Level;
    total -= req;
  }
  p.XP = static_cast<std::int32_t>(total);
  return p;
}

}  // namespace orv::items
