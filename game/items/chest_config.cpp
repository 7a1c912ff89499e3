/*
 * Supplies the chest list, finds a chest by type, and turns rarity weights into display
 * percentages. A file that parses is taken whole: its chests are not merged here with the built-in
 * ones, so Get can come back empty for a type the file leaves out.
 */
#include "game/items/chest_config.h"

#include <algorithm>

#include "engine/platform/format.h"
#include "engine/platform/log.h"

namespace orv::items {

namespace {
ChestDefinition Make(ChestType type, std::string name, std::int32_t price, std::int32_t count,
                     std::array<float, kRarityCount> weights) {
  ChestDefinition d;
  d.Type = type;
  d.DisplayName = std::move(name);
  d.GemPrice = price;
  d.ItemCount = count;
  // Weights are positional: index r becomes the rarity whose enum value is r, so reordering
  // ItemRarity would shift every built-in table.
  for (std::int32_t r = 0; r < kRarityCount; ++r)
    d.RarityWeights.push_back({static_cast<ItemRarity>(r), weights[static_cast<std::size_t>(r)]});
  return d;
}
}  // namespace

std::vector<ChestDefinition> ChestConfig::Builtin() {
  // Each row sums to 100, so these weights read directly as percentages. Rates divides by the
  // total, so an authored list need not.
  return {Make(ChestType::Small, "Small Chest", 200, 3, {70, 25, 5, 0, 0}),
          Make(ChestType::Large, "Large Chest", 600, 5, {40, 35, 20, 5, 0}),
          Make(ChestType::Tournament, "Tournament Chest", 250, 3, {49, 30, 15, 5, 1})};
}

const ChestDefinition* ChestConfig::Get(ChestType type) const {
  for (const auto& d : Chests)
    if (d.Type == type) return &d;
  return nullptr;
}

std::array<double, kRarityCount> ChestConfig::Rates(const ChestDefinition* def) {
  std::array<double, kRarityCount> out{};
  double total = 0;
  if (def)
    for (const auto& w : def->RarityWeights) total += w.Effective();
  if (!def || !(total > 0)) {
    out[0] = 100;
    return out;
  }
  for (const auto& w : def->RarityWeights) {
    const auto r = static_cast<std::int32_t>(w.Rarity);
    // Adding instead of assigning lets a rarity listed twice show its combined chance: weights 3
    // and 1 give 75 and 25, or 100 when both name one rarity.
    if (r >= 0 && r < kRarityCount) out[static_cast<std::size_t>(r)] += 100.0 * w.Effective() / total;
  }
  return out;
}

std::string ChestConfig::RateText(double percent) {
  // A rate such as 0.004 would round to 0 and look like an impossible drop; a true zero skips this
  // branch.
  if (percent > 0 && percent < 0.01) return "< 0.01 %";
  return fmt::Format(percent, "0.##") + " %";
}

std::shared_ptr<const ChestConfig> LoadChestConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/items/chests.json";
  auto text = ReadTextFile(path);
  if (text) {
    if (auto cfg = FromJsonText<ChestConfig>(*text)) return std::make_shared<const ChestConfig>(std::move(*cfg));
    log::Warn("Items", "The chest list at " + path + " cannot be read; the built-in chests apply.");
  }
  return std::make_shared<const ChestConfig>();
}

}  // namespace orv::items
