/*
 * Returns a field's icon from the shared atlas, drawing it on the first request and adding it
 * under a key made of everything that decides its look. Later requests with the same key get the
 * stored sprite, while a changed configuration gives a new key and so a new picture.
 */
#include "game/events/asteroid/screens/asteroid_field_icons.h"

#include <string>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"
#include "game/events/asteroid/asteroid_field_generator.h"

namespace orv::events {

SpritePtr AsteroidFieldIcons::Get(const AsteroidEventConfig& config, std::int32_t field) {
  if (field < 1 || config.FieldCount() < 1) return nullptr;
  const AsteroidFieldDef* def = config.FieldDef(field);
  if (!def) return nullptr;
  // The picture follows the field's number and name (its seed), shape and colours.
  std::string key = "asteroid.field.rock." + std::to_string(field) + "." + def->Name + "." +
                    std::to_string(static_cast<int>(def->Shape)) + "." + std::to_string(static_cast<int>(def->Feature));
  for (const AsteroidRegion& r : def->Regions) {
    const Color32 c = Color32::FromColor(r.Flash.c);
    // The colour is packed into one number without its alpha: red 255, green 128, blue 0 gives
    // 16744448.
    key += "." + std::to_string((c.r << 16) | (c.g << 8) | c.b);
  }
  if (SpritePtr s = SpriteAtlas::Shared().Find(key)) return s;
  const std::vector<std::uint8_t> px = AsteroidFieldGenerator::IconPixels(config, field, kPixels);
  PixelImage img;
  img.width = img.height = kPixels;
  img.pixels.resize(static_cast<std::size_t>(kPixels) * kPixels);
  // The generator gives four bytes a pixel. The second bound stops at the last complete pixel, so
  // a short buffer leaves the rest at the default colour.
  for (std::size_t i = 0; i < img.pixels.size() && i * 4 + 3 < px.size(); ++i)
    img.pixels[i] = Color32(px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]);
  return SpriteAtlas::Shared().Add(key, img, {0.5f, 0.5f}, kPixels);
}

}  // namespace orv::events
