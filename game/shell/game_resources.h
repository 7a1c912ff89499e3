#pragma once
// The authored values many subsystems share: starting gems, icon indices, rarity colours and card
// backgrounds, button tints, and the configuration records of the features as they are built.
// A component of the service root; the lists are filled where the look is built.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"

namespace orv {

class GameResources final : public Component {
 public:
  std::int32_t StartingGem = 50;
  std::int32_t GemSpriteIndex = 0;
  std::int32_t PrestigeSpriteIndex = 1;
  SpritePtr GemIcon;
  std::vector<Color> RarityColors;
  std::vector<SpritePtr> RarityBackgroundSprites;
  Color DefaultButtonColor{1, 1, 1, 1};
  Color DisabledButtonColor{0.5f, 0.5f, 0.5f, 1};
  Color DangerButtonColor{0.85f, 0.3f, 0.3f, 1};
  Color InsufficientCostColor{0.9f, 0.25f, 0.25f, 1};
  bool SkipOnboarding = false;
  std::vector<SpritePtr> BlueprintCardBackgrounds;

  // The colour of a rarity, clamped to the list; white without colours.
  Color GetRarityColor(int rarity) const;
  // The clamped background of a rarity; none without backgrounds.
  SpritePtr GetRarityBackground(int rarity) const;
  // The blueprint card of a rarity when one is set, else the rarity's background.
  SpritePtr GetBlueprintBackground(int rarity) const;

  // Fixed English words, not localisation keys; an unknown number gives its decimal text.
  static std::string GetRarityDisplayName(int rarity);
  static std::string GetSubStatDisplayName(int type);
  static std::string GetItemTypeDisplayName(int type);
};

}  // namespace orv
