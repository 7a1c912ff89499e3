/*
 * Looks up rarity colours, card sprites and English names by number, with a fallback for numbers
 * out of range.
 */
#include "game/shell/game_resources.h"

#include <algorithm>

namespace orv {

namespace {
// The list must not be empty, since last would be -1 and std::clamp needs a low bound no greater
// than the high one; callers test for that first. With five entries, index 9 reads entry 4 and
// index -2 reads entry 0.
template <class T>
const T& Clamped(const std::vector<T>& list, int index) {
  const int last = static_cast<int>(list.size()) - 1;
  return list[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

std::string NameOr(int value, std::initializer_list<const char*> names) {
  if (value >= 0 && value < static_cast<int>(names.size())) return *(names.begin() + value);
  return std::to_string(value);
}
}  // namespace

Color GameResources::GetRarityColor(int rarity) const {
  return RarityColors.empty() ? Color{1, 1, 1, 1} : Clamped(RarityColors, rarity);
}

SpritePtr GameResources::GetRarityBackground(int rarity) const {
  return RarityBackgroundSprites.empty() ? SpritePtr{} : Clamped(RarityBackgroundSprites, rarity);
}

SpritePtr GameResources::GetBlueprintBackground(int rarity) const {
  // The index is tested, not clamped: with three cards, rarity 4 goes on to GetRarityBackground(4)
  // instead of repeating the last card.
  if (rarity >= 0 && rarity < static_cast<int>(BlueprintCardBackgrounds.size()) &&
      BlueprintCardBackgrounds[static_cast<std::size_t>(rarity)])
    return BlueprintCardBackgrounds[static_cast<std::size_t>(rarity)];
  return GetRarityBackground(rarity);
}

std::string GameResources::GetRarityDisplayName(int rarity) {
  return NameOr(rarity, {"Common", "Rare", "Epic", "Legendary", "Ultimate"});
}

std::string GameResources::GetSubStatDisplayName(int type) {
  return NameOr(type, {"Damage", "Energy", "Energy Regen", "Movement Speed"});
}

std::string GameResources::GetItemTypeDisplayName(int type) { return NameOr(type, {"Hull", "Reactor", "Thruster"}); }

}  // namespace orv
