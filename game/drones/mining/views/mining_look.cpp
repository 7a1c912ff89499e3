/*
 * Generates the shaft's sprites and picks its colours. Fixed shapes are function-local statics,
 * built on first use and shared by later callers, so a tint belongs on the renderer and not on the
 * sprite.
 */
#include "game/drones/mining/views/mining_look.h"

#include "engine/render/sprite_factory.h"
#include "game/drones/drone_omnium.h"

namespace orv::drones {

SpritePtr MiningLook::BlockTile() {
  static SpritePtr s = SpriteFactory::RoundedRect(64, 64, 12.0f);
  return s;
}

SpritePtr MiningLook::OreInlay(SpaceOreType ore) {
  static SpritePtr gem = SpriteFactory::Diamond(56);
  static SpritePtr star = SpriteFactory::Star(60, 6, 0.5f);
  return ore == SpaceOreType::Omnium ? star : gem;
}

SpritePtr MiningLook::Icon(SpaceOreType ore) {
  static SpritePtr hex = SpriteFactory::Hexagon(48);
  static SpritePtr star = SpriteFactory::Star(48, 6, 0.5f);
  return ore == SpaceOreType::Omnium ? star : hex;
}

SpritePtr MiningLook::FlyingOmnium() {
  // Made on each call because the colour is baked in and read from the config at that moment.
  return SpriteFactory::Star(48, 6, 0.5f, OreColor(SpaceOreType::Omnium));
}

SpritePtr MiningLook::Backdrop() {
  static SpritePtr s = SpriteFactory::LinearGradient(8, 128, Color{0.05f, 0.06f, 0.11f, 1}, Color{0.11f, 0.09f, 0.16f, 1});
  return s;
}

SpritePtr MiningLook::Flash() {
  static SpritePtr s = SpriteFactory::Glow(64);
  return s;
}

Color MiningLook::RockColor(SpaceOreType ore) {
  // Deeper ores sit in darker rock, so the rare inlays stand out.
  const float k = ore == SpaceOreType::Regolith ? 1.0f : 0.85f;
  // For an ore other than Regolith, red is 0.36 * 0.85 = 0.306.
  return Color{0.36f * k, 0.32f * k, 0.34f * k, 1};
}

Color MiningLook::OreColor(SpaceOreType ore) {
  // The authored particle colour of the ore is its colour everywhere in the shaft.
  const DroneMiningConfig* c = DroneOmnium::Config();
  // Without a config, callers get the default MiningColor and need no check of their own.
  const MiningColor m = c ? c->GetOreParticleColor(ore) : MiningColor{};
  return Color{m.R, m.G, m.B, m.A};
}

}  // namespace orv::drones
