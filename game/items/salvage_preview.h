#pragma once
// The level and experience a salvage would leave its target at, before it is committed: the
// same climb the player state makes, so what the bar shows is what the upgrade gives.
#include <cstdint>

#include "game/items/item_catalog.h"

namespace orv::items {

struct SalvagePreview {
  std::int32_t Level = 1;
  std::int32_t XP = 0;
  friend bool operator==(const SalvagePreview&, const SalvagePreview&) = default;

  // `gained`: the summed salvage experience of the picked fodder. At the top level XP is 0.
  static SalvagePreview Of(const ItemLevelTable& table, ItemRarity rarity, std::int32_t level, std::int32_t xp,
                           std::int64_t gained);
};

}  // namespace orv::items
