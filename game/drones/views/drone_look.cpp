/*
 * Draws the drone sprites point by point and supplies the colours that tint them. A shape function
 * builds a signed distance by combining simple shapes, where min joins two and max intersects or
 * cuts, and Shade turns that distance into a colour on a 96 by 96 canvas centred on 48, 48. Sprite
 * runs a shape function when the shared atlas has nothing under the weapon's name, then stores the
 * result there.
 */
#include "game/drones/views/drone_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"
#include "game/mining/ship_content.h"
#include "game/run/views/run_look.h"

namespace orv::drones {

namespace {

constexpr int kPx = 96;
constexpr float kPi = 3.14159265358979f;

PixelImage Render(const std::function<Color(float, float)>& colour_at) { return run::RunLook::Render(kPx, kPx, colour_at); }

// Distance from the point p to the segment a-b. Clamping t to 0..1 makes points past an end
// measure to that end, which gives round caps. The two ends must differ, because the squared
// length is the divisor.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  const float dx = px - ax - vx * t, dy = py - ay - vy * t;
  return std::sqrt(dx * dx + dy * dy);
}

// Shades of one shape given as a signed distance (negative inside): a dark rim, a light body and
// a bright core of radius `core` around the centre.
Color Shade(float d, float x, float y, float core) {
  const Color body{0.86f, 0.89f, 0.95f, 1}, rim{0.30f, 0.34f, 0.44f, 1}, glow{1, 1, 1, 1};
  // The outside test comes first, so the bright core cannot paint beyond the shape.
  if (d > 1.0f) return {0, 0, 0, 0};
  const float r = std::sqrt((x - 48) * (x - 48) + (y - 48) * (y - 48));
  if (r < core) return glow;
  if (d > -2.5f) return rim;
  return body;
}

PixelImage Beam() {  // a quad drone: four rotor rings on arms around a round core
  return Render([](float x, float y) {
    float d = std::sqrt((x - 48) * (x - 48) + (y - 48) * (y - 48)) - 16;
    for (int i = 0; i < 4; ++i) {
      // The rings sit on the diagonals: i = 0 gives 45 degrees and a centre near 69.2, 69.2. The
      // outer edge is 30 + 11 + 3 = 44 from the middle, within the 48 available.
      const float a = kPi / 4 + static_cast<float>(i) * kPi / 2;
      const float rx = 48 + std::cos(a) * 30, ry = 48 + std::sin(a) * 30;
      d = std::min(d, Segment(x, y, 48, 48, rx, ry) - 4);
      d = std::min(d, std::fabs(std::sqrt((x - rx) * (x - rx) + (y - ry) * (y - ry)) - 11) - 3);
    }
    return Shade(d, x, y, 7);
  });
}

PixelImage Drill() {  // a hull with a long pointed nose and two side pods
  return Render([](float x, float y) {
    // Folding x around 48 mirrors the shape, so one pod formula yields both pods.
    const float ax = std::fabs(x - 48);
    // The half width shrinks from about 18 at y = 10 to 0 at y = 92, which forms the point.
    float d = std::max(ax - (92 - y) * 0.22f, std::max(10.0f - y, y - 92.0f));  // the tapering hull
    d = std::min(d, std::sqrt((ax - 26) * (ax - 26) + (y - 34) * (y - 34) * 0.5f) - 9);
    d = std::min(d, Segment(x, y, 22, 34, 74, 34) - 3);
    return Shade(d, x, y, 6);
  });
}

PixelImage Nova() {  // a ring with six spikes around a core
  return Render([](float x, float y) {
    const float dx = x - 48, dy = y - 48;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx);
    // |cos(3a)| peaks six times per turn. The radius runs from 30 between spikes to 44 at a tip,
    // and the sixth power keeps the spikes narrow.
    const float spike = 30 + 14 * std::pow(std::fabs(std::cos(3 * a)), 6.0f);
    float d = r - spike;
    // The cut must come before the core is joined, or it would remove the core too. The gap left
    // runs from radius 12 to 20.
    d = std::max(d, -(r - 20));  // hollow ring ...
    d = std::min(d, r - 12);     // ... around a core
    return Shade(d, x, y, 6);
  });
}

}  // namespace

SpritePtr DroneLook::Sprite(DroneWeaponType weapon) {
  // Any other value falls back to the beam, here and in the drawing choice below; the two must
  // agree, or an image is stored under the wrong name.
  const char* name = weapon == DroneWeaponType::Drill  ? "drones.drill"
                     : weapon == DroneWeaponType::Nova ? "drones.nova"
                                                       : "drones.beam";
  if (SpritePtr s = SpriteAtlas::Shared().Find(name)) return s;
  const PixelImage img = weapon == DroneWeaponType::Drill ? Drill() : weapon == DroneWeaponType::Nova ? Nova() : Beam();
  return SpriteAtlas::Shared().Add(name, img, {0.5f, 0.5f}, 96.0f);
}

SpritePtr DroneLook::Glow() { return SpriteFactory::Glow(96, Color::white(), 2.2f); }

Color DroneLook::RarityColor(ItemRarity rarity) {
  const auto r = static_cast<std::int32_t>(rarity);
  // A colour hook set in the ship config overrides the table below.
  if (run::ShipConfig::GameRarityColor) return run::ShipConfig::GameRarityColor(r);
  switch (rarity) {
    case ItemRarity::Common: return {0.80f, 0.84f, 0.92f, 1};
    case ItemRarity::Rare: return {0.30f, 0.85f, 1.0f, 1};
    case ItemRarity::Epic: return {0.70f, 0.45f, 1.0f, 1};
    case ItemRarity::Legendary: return {1.0f, 0.85f, 0.30f, 1};
    case ItemRarity::Ultimate: return {1.0f, 0.45f, 0.25f, 1};
  }
  return Color::white();
}

Color DroneLook::OreColor(SpaceOreType ore) {
  switch (ore) {
    case SpaceOreType::Regolith: return {0.62f, 0.56f, 0.50f, 1};
    case SpaceOreType::Basalt: return {0.66f, 0.70f, 0.78f, 1};
    case SpaceOreType::Carbonite: return {0.45f, 0.80f, 0.95f, 1};
    case SpaceOreType::Ferrite: return {0.95f, 0.55f, 0.40f, 1};
    case SpaceOreType::Aurium: return {1.0f, 0.85f, 0.30f, 1};
    case SpaceOreType::Viridium: return {0.35f, 0.95f, 0.55f, 1};
    case SpaceOreType::Pyronium: return {1.0f, 0.45f, 0.25f, 1};
    case SpaceOreType::Lumite: return {0.85f, 0.75f, 1.0f, 1};
    case SpaceOreType::Omnium: return {0.70f, 0.45f, 1.0f, 1};
  }
  return Color::white();
}

std::string DroneLook::Hex(const Color& c) {
  // Clamping keeps each channel at two digits, so six digits and the terminator fit the buffer.
  // The legendary colour 1.0, 0.85, 0.30 gives 255, 217, 77, so "FFD94D"; alpha is dropped.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

}  // namespace orv::drones
