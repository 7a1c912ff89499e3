#pragma once
// The chest kinds: gem price, items per chest and the rarity weights of their rolls, with the
// built-in list and the authored override in assets/items/chests.json; and the drop-rate texts.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/json_record.h"
#include "game/items/item_level_table.h"
#include "game/state/records.h"

namespace orv::items {

struct ChestRarityWeight {
  ItemRarity Rarity = ItemRarity::Common;
  float Weight = 0;  // 0 or below, or not finite (a file's number past a float's range), counts as 0

  // The weight a roll and the drop chances count.
  double Effective() const { return std::isfinite(Weight) && Weight > 0 ? Weight : 0.0; }
};
ORV_RECORD(ChestRarityWeight, Rarity, Weight)

struct ChestDefinition {
  ChestType Type = ChestType::Small;
  std::string DisplayName = "Small Chest";
  std::string ClosedSprite, OpenedSprite;  // drawn art's names (see ItemArt)
  std::array<float, 4> OpeningColor{1, 1, 1, 1};
  std::int32_t GemPrice = 200;
  std::int32_t ItemCount = 3;
  std::vector<ChestRarityWeight> RarityWeights;
};
ORV_RECORD(ChestDefinition, Type, DisplayName, ClosedSprite, OpenedSprite, OpeningColor, GemPrice, ItemCount, RarityWeights)

struct ChestConfig {
  std::vector<ChestDefinition> Chests = Builtin();

  // The first definition of that type, or nullptr.
  const ChestDefinition* Get(ChestType type) const;
  static std::vector<ChestDefinition> Builtin();

  // The drop chance in percent of each rarity (Common 100 when nothing weighs).
  static std::array<double, kRarityCount> Rates(const ChestDefinition* def);
  // "< 0.01 %" for a small positive value, else at most two decimals and " %".
  static std::string RateText(double percent);
};
ORV_RECORD(ChestConfig, Chests)

// The authored chests; the built-in list when the file is missing or unreadable (logged).
std::shared_ptr<const ChestConfig> LoadChestConfig(const std::string& assets_dir);

}  // namespace orv::items
