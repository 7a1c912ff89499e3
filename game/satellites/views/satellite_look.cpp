/*
 * Composes a satellite's figure from tinted factory shapes and puts it on screen either as world
 * sprites or as interface images. Both builders read the same list from Pieces, so a change to a
 * shape, place or colour there shows in the run and in the menus alike. The list is in figure
 * units, and each builder converts them to its own scale. The warning badge is built separately
 * and shares nothing with the figure.
 */
#include "game/satellites/views/satellite_look.h"

#include "engine/render/sprite_factory.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "game/ui/widgets/pointers.h"

namespace orv::satellites {

namespace {
struct Piece {
  SpritePtr sprite;
  Vec2 at;     // centre, in figure units (the figure spans -0.5 .. 0.5)
  Vec2 size;   // in figure units
  Color color;
  float rotation = 0;
};

constexpr Color kWing{0.16f, 0.34f, 0.62f, 1};
constexpr Color kWingRim{0.30f, 0.85f, 1.0f, 1};

// The order is the drawing order, back to front: glow, wing rims, wings, hull, window, then the
// weapon's mark. Each wing is 0.04 smaller than its rim in both directions, which leaves a border
// of 0.02 all round.
std::vector<Piece> Pieces(SatelliteWeaponType weapon, const Color& tint) {
  const Color glow{tint.r, tint.g, tint.b, 0.55f};
  std::vector<Piece> p = {
      {SpriteFactory::Glow(64, Color::white(), 2.2f), {0, 0}, {1.1f, 1.1f}, glow},
      {SpriteFactory::RoundedRect(40, 18, 4, Color::white()), {-0.32f, 0.02f}, {0.34f, 0.16f}, kWingRim},
      {SpriteFactory::RoundedRect(40, 18, 4, Color::white()), {0.32f, 0.02f}, {0.34f, 0.16f}, kWingRim},
      {SpriteFactory::RoundedRect(40, 18, 4, Color::white()), {-0.32f, 0.02f}, {0.30f, 0.12f}, kWing},
      {SpriteFactory::RoundedRect(40, 18, 4, Color::white()), {0.32f, 0.02f}, {0.30f, 0.12f}, kWing},
      {SpriteFactory::Hexagon(48, Color::white()), {0, 0.02f}, {0.30f, 0.30f}, tint},
      {SpriteFactory::Circle(32, Color::white()), {0, 0.06f}, {0.11f, 0.11f}, Color{0.95f, 0.98f, 1, 1}},
  };
  switch (weapon) {
    case SatelliteWeaponType::Nova:
      p.push_back({SpriteFactory::Star(48, 4, 0.4f, Color::white()), {0, -0.2f}, {0.2f, 0.2f}, kWingRim});
      break;
    case SatelliteWeaponType::Bomber:
      p.push_back({SpriteFactory::Circle(32, Color::white()), {0, -0.19f}, {0.14f, 0.14f}, Color{1.0f, 0.45f, 0.25f, 1}});
      break;
    default:
      // The triangle is turned by 180 degrees so that it points down, away from the hull.
      p.push_back({SpriteFactory::Triangle(32, Color::white()), {0, -0.2f}, {0.14f, 0.16f}, kWingRim, 180});
      break;
  }
  return p;
}
}  // namespace

Color SatelliteLook::RarityColor(ItemRarity rarity) {
  switch (rarity) {
    case ItemRarity::Rare: return {0.30f, 0.85f, 1.0f, 1};
    case ItemRarity::Epic: return {0.70f, 0.45f, 1.0f, 1};
    case ItemRarity::Legendary: return {1.0f, 0.55f, 0.25f, 1};
    case ItemRarity::Ultimate: return {1.0f, 0.85f, 0.30f, 1};
    // Any rarity not listed above gets the common grey-blue.
    default: return {0.72f, 0.80f, 0.90f, 1};
  }
}

void SatelliteLook::BuildWorld(Transform* parent, SatelliteWeaponType weapon, const Color& tint, int sorting) {
  // Each part takes the next sorting order, so a figure of eight parts started at 10 uses 10 to
  // 17; other sprites within that range would mix with it.
  int order = sorting;
  for (const Piece& piece : Pieces(weapon, tint)) {
    GameObject* go = GameObject::Create("Part", parent);
    go->transform()->SetLocalPositionAndRotation({piece.at.x, piece.at.y, 0}, piece.rotation);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(piece.sprite);
    r->color = piece.color;
    r->SetSortingOrder(order++);
    // Sprites come at their pixel size: scale each to its share of the figure.
    const Vec2 own = piece.sprite ? piece.sprite->WorldSize() : Vec2{1, 1};
    // A part of 0.30 whose sprite is 0.48 wide gets scale 0.625. The floor guards against a sprite
    // without size.
    go->transform()->setLocalScale({piece.size.x / std::max(1e-4f, own.x), piece.size.y / std::max(1e-4f, own.y), 1});
  }
}

void SatelliteLook::BuildUi(GameObject* parent, SatelliteWeaponType weapon, const Color& tint, float size,
                            const Color& shade) {
  for (const Piece& piece : Pieces(weapon, tint)) {
    const Color c{piece.color.r * shade.r, piece.color.g * shade.g, piece.color.b * shade.b, piece.color.a * shade.a};
    ui::kit::ImageElement img = ui::kit::Image(parent, piece.sprite, c, "Part");
    // Figure units times pixels: at size 200 the left wing's rim is 68 by 32, its centre 64 left
    // of the middle.
    img.Anchor({0.5f, 0.5f}).Size(piece.size.x * size, piece.size.y * size).Pos(piece.at.x * size, piece.at.y * size);
    // The parts let taps through to whatever lies beneath the figure.
    img.Raycast(false);
    if (piece.rotation != 0 && img.transform()) img.transform()->setLocalRotationZ(piece.rotation);
  }
}

widgets::NotificationUI* SatelliteLook::Badge(ui::kit::Parent parent) {
  namespace kit = ui::kit;
  const kit::Theme& th = kit::Theme::Current();
  auto badge = kit::Image(parent, th.KnobSprite(), th.palette.warning, "Badge").Anchor({1, 1}).Size(34, 34).Pos(10, 10);
  badge.Raycast(false);
  kit::Label(badge, "!", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(th.palette.text);
  auto* n = badge.object()->AddComponent<widgets::NotificationUI>();
  // The component gets the image it controls and one sprite for both of its kinds, so the badge
  // looks the same in either; callers switch it through EnableNotification.
  n->image = badge.image();
  n->notificationSprite = th.KnobSprite();
  n->adSprite = th.KnobSprite();
  return n;
}

}  // namespace orv::satellites
