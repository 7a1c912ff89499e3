/*
 * Builds planet icon sprites from raw pixels and keeps them in one process-wide cache that serves
 * a single owner at a time; Get fills it through Make, and Clear empties it.
 */
#include "game/events/terraform/scene/terraform_planet_icons.h"

#include <map>
#include <string>

#include "engine/render/texture.h"
#include "game/events/terraform/planet_icon.h"

namespace orv::terraform {

namespace {

struct Cache {
  const void* owner = nullptr;
  std::map<int, SpritePtr> icons;
};

Cache& Icons() {
  static Cache c;
  return c;
}

}  // namespace

SpritePtr TerraformPlanetIcons::Make(std::span<const Color32> pixels, int authored) {
  constexpr int kSide = kPlanetIconSide;
  if (pixels.size() != static_cast<std::size_t>(kSide * kSide)) return nullptr;
  auto texture = Texture2D::Create(kSide, kSide, false);
  texture->SetFilterMode(FilterMode::Point);
  texture->SetWrapMode(WrapMode::Clamp);
  texture->SetPixels32(pixels);
  texture->Apply(false, true);
  auto sprite = Sprite::Create(texture, static_cast<float>(kSide));
  sprite->name = "TerraformPlanet " + std::to_string(authored);
  return sprite;
}

SpritePtr TerraformPlanetIcons::Get(const void* owner, int authored, const std::function<std::vector<Color32>()>& draw) {
  if (!owner) return nullptr;
  Cache& c = Icons();
  if (c.owner != owner) {
    // Clear also nulls the owner, so the new one is set after it.
    Clear();
    c.owner = owner;
  }
  if (auto found = c.icons.find(authored); found != c.icons.end() && found->second) return found->second;
  // A missing painter or a picture of the wrong size gives null, which is not kept, so the next
  // call tries again.
  SpritePtr sprite = draw ? Make(draw(), authored) : nullptr;
  if (sprite) c.icons[authored] = sprite;
  return sprite;
}

void TerraformPlanetIcons::Clear() {
  Icons().icons.clear();
  Icons().owner = nullptr;
}

int TerraformPlanetIcons::Kept() { return static_cast<int>(Icons().icons.size()); }

}  // namespace orv::terraform
