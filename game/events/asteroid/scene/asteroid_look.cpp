#include "game/events/asteroid/scene/asteroid_look.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/sprite_atlas.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/asteroid/screens/asteroid_field_icons.h"
#include "game/run/views/run_look.h"

namespace orv::events {
namespace {

float EdgeDistance(const std::vector<Vec2>& poly, float x, float y) {
  float best = 1e9f;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[j], b = poly[i];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = std::max(1e-6f, dx * dx + dy * dy);
    const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f);
    const float px = a.x + t * dx - x, py = a.y + t * dy - y;
    best = std::min(best, std::sqrt(px * px + py * py));
  }
  return best;
}

// Three silhouettes on a 48 x 64 canvas, nose at the top: a mining tug with side pods, a long
// hauler with a split prow, and a swept interceptor. Symmetric about x = 24.
std::vector<Vec2> Outline(std::int32_t design) {
  auto mirror = [](std::vector<Vec2> right) {
    std::vector<Vec2> all = right;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
      if (it->x != 24) all.push_back({48 - it->x, it->y});
    return all;
  };
  switch (design) {
    case 1: return mirror({{24, 56}, {28, 62}, {32, 60}, {33, 34}, {40, 22}, {40, 8}, {33, 10}, {30, 3}, {24, 6}});
    case 2: return mirror({{24, 63}, {29, 40}, {46, 16}, {44, 10}, {31, 16}, {29, 5}, {24, 8}});
    default: return mirror({{24, 60}, {30, 52}, {31, 36}, {42, 36}, {44, 18}, {36, 12}, {30, 14}, {28, 4}, {24, 4}});
  }
}

}  // namespace

SpritePtr AsteroidLook::Hull(std::int32_t design) {
  const std::int32_t d = ((design % kHullDesigns) + kHullDesigns) % kHullDesigns;
  const std::string name = "asteroid.ship.hull." + std::to_string(d);
  if (SpritePtr s = SpriteAtlas::Shared().Find(name)) return s;
  constexpr int kW = 48, kH = 64;
  const std::vector<Vec2> body = Outline(d);
  auto img = run::RunLook::Render(kW, kH, [&](float x, float y) {
    const float ex = std::fabs(x - 24), ey = y - 4;
    const float engine = std::max(0.0f, 1.0f - std::sqrt((ex - 5) * (ex - 5) + ey * ey) / 4.0f);
    if (!run::RunLook::InPolygon(body, x, y)) return Color{0.55f, 0.9f, 1.0f, 0.85f * engine};
    const float edge = EdgeDistance(body, x, y);
    // Light hull, a darker rim and a canopy stripe down the spine; the tint colours it all.
    float shade = edge < 1.6f ? 0.55f : 0.95f - 0.12f * (ex / 24);
    if (ex < 2.5f && y > 36 && y < 50) shade = 0.35f;
    if (std::fabs(y - 24) < 0.8f && edge > 1.6f) shade -= 0.15f;  // panel seam
    return Color{shade, shade, shade, std::clamp(edge * 2, 0.0f, 1.0f)};
  });
  // About two and a half cells tall: the ships read against rocks of one world unit per cell.
  return SpriteAtlas::Shared().Add(name, img, {0.5f, 0.5f}, 26);
}

float AsteroidLook::Luminance(Color c) {
  auto lin = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

Color AsteroidLook::RockTone(Color c) {
  if (Luminance(c) >= kRockLuminance) return c;
  auto scaled = [&](float k) {
    return Color{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
  };
  // Brighten by one factor (the hue stays); a colour too dark or too saturated to get there that
  // way is then mixed toward white, and black becomes a grey.
  float lo = 1, hi = 64;
  if (Luminance(scaled(hi)) >= kRockLuminance) {
    for (int i = 0; i < 24; ++i) {
      const float k = (lo + hi) / 2;
      (Luminance(scaled(k)) < kRockLuminance ? lo : hi) = k;
    }
    return scaled(hi);
  }
  const Color base = scaled(hi);
  float a = 0, b = 1;
  for (int i = 0; i < 24; ++i) {
    const float t = (a + b) / 2;
    const Color m{base.r + (1 - base.r) * t, base.g + (1 - base.g) * t, base.b + (1 - base.b) * t, c.a};
    (Luminance(m) < kRockLuminance ? a : b) = t;
  }
  return {base.r + (1 - base.r) * b, base.g + (1 - base.g) * b, base.b + (1 - base.b) * b, c.a};
}

SpritePtr AsteroidLook::FieldIcon(const AsteroidEventConfig& config, std::int32_t field) {
  return AsteroidFieldIcons::Get(config, field);
}

}  // namespace orv::events
