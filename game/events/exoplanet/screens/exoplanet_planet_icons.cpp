/*
 * Draws a shaded sphere pixel by pixel and keeps the result in the shared atlas. Get builds a key
 * from the size and both colours, looks it up, and calls Draw only on a miss.
 */
#include "game/events/exoplanet/screens/exoplanet_planet_icons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/sprite_atlas.h"

namespace orv::events {
namespace {

// A channel that is NaN or infinite becomes 1, so neither the blending nor the atlas key meets
// such a value.
float Channel(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

PixelImage ExoplanetPlanetIcons::Draw(const ExoplanetColor& body, const ExoplanetColor& light, int size) {
  const int s = std::clamp(size, 8, 512);
  PixelImage img{s, s, std::vector<Color32>(static_cast<std::size_t>(s) * s, Color32(0, 0, 0, 0))};
  const Color b{Channel(body[0]), Channel(body[1]), Channel(body[2]), 1};
  const Color l{Channel(light[0]), Channel(light[1]), Channel(light[2]), 1};
  constexpr float kRadius = 0.84f, kRim = 0.1f;
  // The light from the upper left and towards the viewer (image rows run bottom-up).
  const float lx = -0.5f, ly = 0.5f, lz = 0.71f;
  const float px = 2.0f / static_cast<float>(s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Pixel centres are scaled so that the sphere's edge lies at r = 1; at size 64 its radius is
      // 26.88 pixels.
      const float u = ((x + 0.5f) * px - 1) / kRadius, v = ((y + 0.5f) * px - 1) / kRadius;
      const float r = std::sqrt(u * u + v * v);
      // The edge fades over one pixel, with half cover exactly at r = 1.
      const float cover = std::clamp((1 - r) * kRadius / px + 0.5f, 0.0f, 1.0f);
      if (cover <= 0) continue;
      // Pixels in the fading edge can have r just above 1, where the root of a negative number
      // would give NaN.
      const float z = std::sqrt(std::max(0.0f, 1 - r * r));
      const float lit = std::clamp(u * lx + v * ly + z * lz, 0.0f, 1.0f);
      // The body's colour in shadow, the planet's own where the light falls, the rim along the edge.
      const float k = 0.15f + 0.75f * lit, rim = std::clamp((r - (1 - kRim)) / kRim, 0.0f, 1.0f) * 0.7f;
      Color c{b.r + (l.r - b.r) * k, b.g + (l.g - b.g) * k, b.b + (l.b - b.b) * k, cover};
      c = Color{c.r + (l.r - c.r) * rim, c.g + (l.g - c.g) * rim, c.b + (l.b - c.b) * rim, cover};
      img.pixels[static_cast<std::size_t>(y) * s + x] = Color32::FromColor(c);
    }
  return img;
}

SpritePtr ExoplanetPlanetIcons::Get(const ExoplanetEventConfig& config, std::int32_t index) {
  const ExoplanetGeneratorDef* def = config.Generator(index);
  if (!def) return nullptr;
  // The key uses the limited channels, as Draw does, so planets with equal colours share one
  // sprite. Anything new that changes the picture must join the key, or an old sprite is returned.
  std::string key = "exoplanet.planet." + std::to_string(kPixels);
  for (float c : def->Body) key += "." + std::to_string(Channel(c));
  for (float c : def->Color) key += "." + std::to_string(Channel(c));
  if (SpritePtr s = SpriteAtlas::Shared().Find(key)) return s;
  return SpriteAtlas::Shared().Add(key, Draw(def->Body, def->Color, kPixels), {0.5f, 0.5f}, static_cast<float>(kPixels));
}

}  // namespace orv::events
