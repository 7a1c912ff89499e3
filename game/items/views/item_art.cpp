/*
 * Turns item rarities, shape names and chest types into theme colours, sprites and small trees of
 * kit images. RarityColor is the root of it: the hex string, the card background and the icon tint
 * are derived from it, so a change there moves them together. Picture builds the two image layers
 * with a neutral look and hands their references back, and ShowPicture later dresses those same
 * layers for a real item. Nothing is stored here; the palette is read from the current theme at
 * each call, so sprites and tints already set keep the colours they were given.
 */
#include "game/items/views/item_art.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/sprite_factory.h"
#include "game/run/views/run_look.h"

namespace orv::items {
namespace kit = ui::kit;

Color ItemArt::RarityColor(ItemRarity r) {
  const kit::Palette& p = kit::Theme::Current().palette;
  switch (r) {
    case ItemRarity::Common: return p.text_muted;
    case ItemRarity::Rare: return p.action;
    case ItemRarity::Epic: return p.gems;
    case ItemRarity::Legendary: return p.credits;
    case ItemRarity::Ultimate: return p.warning;
  }
  return p.text;
}

std::string ItemArt::RarityHex(ItemRarity r) {
  const Color c = RarityColor(r);
  // The clamp keeps a channel within 0 to 255, so it prints as two hex digits and the six digits
  // plus the terminator fit the buffer. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128,
  // printed as 80.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

SpritePtr ItemArt::RarityBackground(ItemRarity r) {
  const kit::Palette& p = kit::Theme::Current().palette;
  const Color c = RarityColor(r);
  // Seven parts of the raised surface to three of the rarity colour: a raised channel of 0.2 and a
  // rarity channel of 1.0 give 0.14 + 0.30 = 0.44. The undiluted colour goes to Panel as its last
  // argument.
  const Color fill{p.raised.r * 0.7f + c.r * 0.3f, p.raised.g * 0.7f + c.g * 0.3f, p.raised.b * 0.7f + c.b * 0.3f, 1};
  return SpriteFactory::Panel(18, fill, 3.0f, c);
}

SpritePtr ItemArt::ItemIcon(std::string_view shape) {
  // The hull is the run's own ship, in greys for the rarity tint.
  if (shape == "hull") return run::RunLook::ShipSilhouette();
  if (shape == "reactor") return SpriteFactory::Star(96, 8, 0.55f);
  if (shape == "thruster") return SpriteFactory::Triangle(96);
  return SpriteFactory::Diamond(96);
}

std::vector<std::function<void()>> ItemArt::WarmSteps() {
  std::vector<std::function<void()>> steps;
  // The hull's silhouette is the costly one: four bands of rows.
  steps = run::RunLook::ShipSilhouetteSteps(4);
  // The lambda keeps a pointer to a string literal, which lives as long as the program, so a step
  // may run long after this loop has ended.
  for (const char* shape : {"reactor", "thruster", ""}) steps.push_back([shape] { (void)ItemIcon(shape); });
  for (ItemRarity r : {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic, ItemRarity::Legendary, ItemRarity::Ultimate})
    steps.push_back([r] { (void)RarityBackground(r); });
  return steps;
}

void ItemArt::Picture(kit::Parent parent, float size, Vec2 pos, Ref<ui::Image>& bg, Ref<ui::Image>& icon) {
  auto card = kit::Image(parent, RarityBackground(ItemRarity::Common), Color::white(), "Picture")
                  .Anchor({0.5f, 1}).Size(size, size).Pos(pos.x, pos.y);
  auto ic = kit::Image(card, ItemIcon(""), Color::white(), "Icon").Anchor({0.5f, 0.5f}).Size(size * 0.6f, size * 0.6f);
  bg = card.image();
  icon = ic.image();
}

// A null item leaves the picture as it was, and either image may be missing on its own. The icon
// alone is tinted, because the background sprite already carries the rarity.
void ItemArt::ShowPicture(const InventoryItemData* def, ui::Image* bg, ui::Image* icon) {
  if (!def) return;
  if (bg) bg->setSprite(RarityBackground(def->Rarity));
  if (icon) {
    icon->setSprite(ItemIcon(def->Icon));
    icon->setColor(RarityColor(def->Rarity));
  }
}

void ItemArt::DrawChest(kit::Parent parent, ChestType type, bool open) {
  const kit::Palette& p = kit::Theme::Current().palette;
  const Color body = type == ChestType::Tournament ? Color{0.36f, 0.24f, 0.56f, 1}
                     : type == ChestType::Large    ? Color{0.50f, 0.32f, 0.16f, 1}
                                                   : Color{0.22f, 0.34f, 0.52f, 1};
  // The brightest body channel is 0.56, so the lighter lid peaks at 0.70 and no channel passes 1.
  const Color lid{body.r * 1.25f, body.g * 1.25f, body.b * 1.25f, 1};
  const Color trim = type == ChestType::Small ? p.action : p.credits;
  // With a zero size and position the anchors alone give the rectangle, so a chest scales with its
  // parent: the body, from 0.1 to 0.9, is 160 wide in a parent of 200.
  auto box = [&](Color c, const char* name, Vec2 lo, Vec2 hi) {
    kit::Image(parent, SpriteFactory::RoundedRect(64, 64, 10), c, name).Anchors(lo, hi).Pos(0, 0).Size(0, 0);
  };
  // Later siblings draw over earlier ones. An open lid goes in before the body and stands behind
  // it; a closed one goes in after and overlaps the body from 0.52 to 0.58. Band and clasp come
  // last to cover the seam.
  if (open) {
    kit::Image(parent, SpriteFactory::Glow(128, trim), Color{trim.r, trim.g, trim.b, 0.85f}, "Glow")
        .Anchors({0.0f, 0.35f}, {1.0f, 1.15f}).Pos(0, 0).Size(0, 0);
    box(lid, "Lid", {0.06f, 0.70f}, {0.94f, 0.98f});
  }
  box(body, "Body", {0.1f, 0.05f}, {0.9f, 0.58f});
  if (!open) box(lid, "Lid", {0.06f, 0.52f}, {0.94f, 0.86f});
  box(trim, "Band", {0.06f, 0.50f}, {0.94f, 0.60f});
  box(trim, "Clasp", {0.43f, 0.30f}, {0.57f, 0.62f});
}

}  // namespace orv::items
