/*
 * Computes star pictures pixel by pixel and keeps them in the shared atlas. Get builds a key from
 * the size and the bounded colours, and calls Draw only when the atlas has no sprite under it, so
 * stars with equal colours share one picture.
 */
#include "game/events/dyson/screens/dyson_star_icons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/sprite_atlas.h"

namespace orv::events {
namespace {

// A configured colour channel, read as 1 when it is not a number (the configuration bounds it).
float Channel(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

PixelImage DysonStarIcons::Draw(const DysonColor& body, const DysonColor& glow, int size) {
  // The lower bound keeps the pixel step below finite, the upper one limits the buffer to 262144
  // pixels.
  const int s = std::clamp(size, 8, 512);
  PixelImage img{s, s, std::vector<Color32>(static_cast<std::size_t>(s) * s, Color32(0, 0, 0, 0))};
  const Color b{Channel(body[0]), Channel(body[1]), Channel(body[2]), 1};
  const Color g{Channel(glow[0]), Channel(glow[1]), Channel(glow[2]), 1};
  // The disc leaves a quarter of the picture's radius to the halo.
  constexpr float kRadius = 0.72f, kHalo = 0.26f;
  const float px = 2.0f / static_cast<float>(s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Pixel centres mapped to -1 to 1: at size 96 the first lies at about -0.99 and the last at
      // 0.99, so the disc is centred.
      const float u = (x + 0.5f) * px - 1, v = (y + 0.5f) * px - 1;
      const float r = std::sqrt(u * u + v * v);
      const float t = std::clamp(r / kRadius, 0.0f, 1.0f);
      // White-hot core, the glow colour across the face, the body colour creeping in at the limb.
      const float core = std::pow(1 - t, 2.0f), limb = std::pow(t, 4.0f) * 0.45f;
      Color face{g.r + (1 - g.r) * core * 0.8f, g.g + (1 - g.g) * core * 0.8f, g.b + (1 - g.b) * core * 0.8f, 1};
      face = Color{face.r + (b.r - face.r) * limb, face.g + (b.g - face.g) * limb, face.b + (b.b - face.b) * limb, 1};
      // Smooths the rim over one pixel: half covered exactly at kRadius, full half a pixel further
      // in.
      const float cover = std::clamp((kRadius - r) / px + 0.5f, 0.0f, 1.0f);
      const float out = std::max(0.0f, r - kRadius) / kHalo;
      // Falls from 0.6 at the rim to about 0.03 at radius 0.98; the last factor reaches zero at
      // radius 1, so the picture's border cuts nothing off.
      const float halo = 0.6f * std::exp(-3.0f * out * out) * std::clamp((1 - r) / (2 * px), 0.0f, 1.0f);
      const float a = cover + (1 - cover) * halo;
      // The blended colour is divided by its alpha because the pixels hold straight, not
      // premultiplied, colour. Zero alpha skips the division and keeps the glow colour.
      const Color c = a > 0 ? Color{(face.r * cover + g.r * (1 - cover) * halo) / a, (face.g * cover + g.g * (1 - cover) * halo) / a,
                                    (face.b * cover + g.b * (1 - cover) * halo) / a, a}
                            : g.WithAlpha(0);
      img.pixels[static_cast<std::size_t>(y) * s + x] = Color32::FromColor(c);
    }
  return img;
}

SpritePtr DysonStarIcons::Get(const DysonEventConfig& config, std::int32_t star) {
  if (star < 1) return nullptr;
  const DysonStarDef* def = config.Star(star);
  if (!def) return nullptr;
  std::string key = "dyson.star." + std::to_string(kPixels);
  for (float c : def->Body) key += "." + std::to_string(Channel(c));
  for (float c : def->Glow) key += "." + std::to_string(Channel(c));
  if (SpritePtr s = SpriteAtlas::Shared().Find(key)) return s;
  return SpriteAtlas::Shared().Add(key, Draw(def->Body, def->Glow, kPixels), {0.5f, 0.5f}, static_cast<float>(kPixels));
}

}  // namespace orv::events
