#pragma once
// The drawn look of gear and chests, kept in one place so real art can replace it: rarity
// colours from the theme's palette, rarity card backgrounds, one icon per item shape and the
// closed and open chest.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/sprite.h"
#include "engine/ui/kit/kit.h"
#include "game/items/item_catalog.h"
#include "game/state/records.h"

namespace orv::items {

struct ItemArt {
  // Common muted, Rare cyan, Epic violet, Legendary gold, Ultimate orange-red: the theme's accents.
  static Color RarityColor(ItemRarity r);
  // "RRGGBB" of the rarity colour, for rich-text tags.
  static std::string RarityHex(ItemRarity r);
  // A rounded card tinted towards the rarity, nine-sliced.
  static SpritePtr RarityBackground(ItemRarity r);
  // The item's icon by its shape name ("hull", "reactor", "thruster"; anything else a diamond),
  // drawn white to be tinted with the rarity colour.
  static SpritePtr ItemIcon(std::string_view shape);
  // The art's sprites made into their caches, one a step (the inventory page's warm steps).
  static std::vector<std::function<void()>> WarmSteps();
  // An item's picture under `parent`: the rarity card with the icon on it, `size` square at
  // `pos` from the top centre; ShowPicture puts an item's card and tinted icon on it.
  static void Picture(ui::kit::Parent parent, float size, Vec2 pos, Ref<ui::Image>& bg, Ref<ui::Image>& icon);
  static void ShowPicture(const InventoryItemData* def, ui::Image* bg, ui::Image* icon);
  // A chest under `parent`, filling it: body, lid, band and clasp, open or closed.
  static void DrawChest(ui::kit::Parent parent, ChestType type, bool open);
};

}  // namespace orv::items
