/*
 * Maps a skill kind to a white sprite from the sprite factory and, separately, to the tint that
 * colours it. The shape is white so that the caller's tint decides the final colour.
 */
#include "game/skills/views/skill_icons.h"

#include <string>

#include "engine/render/sprite_factory.h"
#include "game/skills/skill_look.h"

namespace orv::skills {

// With a catalogue loaded, a kind with no entry or an empty icon name gets nullptr, and callers
// must hide the image. With no catalogue, the name stays empty and the tests below choose by kind.
SpritePtr SkillIcons::For(SkillKind kind, int size) {
  std::string shape;
  if (const SkillCatalog* c = SkillCatalog::Current.get()) {
    const SkillCatalogEntry* e = c->GetEntry(kind);
    if (!e || e->Icon.empty()) return nullptr;
    shape = e->Icon;
  }
  const Color w = Color::white();
  // A catalogue without the kind's name of a shape falls back to the kind's own shape.
  if (shape == "damage" || (shape.empty() && kind == SkillKind::BaseDamage)) return SpriteFactory::Star(size, 4, 0.35f, w);
  if (shape == "stacking" || (shape.empty() && kind == SkillKind::StackingDamage)) return SpriteFactory::Triangle(size, w);
  if (shape == "speed" || (shape.empty() && kind == SkillKind::MoveSpeed)) return SpriteFactory::Icon(IconKind::Arrow, size, w);
  if (shape == "proc" || (shape.empty() && kind == SkillKind::RevenueProc)) return SpriteFactory::Diamond(size, w);
  if (shape == "override" || (shape.empty() && kind == SkillKind::SystemicOverride)) return SpriteFactory::Hexagon(size, w);
  if (shape == "income" || (shape.empty() && kind == SkillKind::IncomeMultiplier)) return SpriteFactory::Icon(IconKind::Coin, size, w);
  if (shape == "capital" || (shape.empty() && kind == SkillKind::CapitalYield)) return SpriteFactory::Ring(size, size * 0.16f, w);
  if (shape == "convert" || (shape.empty() && kind == SkillKind::SpecialBlockGen)) return SpriteFactory::Star(size, 6, 0.5f, w);
  if (shape == "amplify" || (shape.empty() && kind == SkillKind::SpecialBlockAmp)) return SpriteFactory::GlowRing(size, 0.42f, 0.3f, w);
  // Reached by a shape name that none of the tests know: a non-empty name switches off the
  // fallbacks by kind, so a misspelt icon in the catalogue shows as a plain circle.
  return SpriteFactory::Circle(size, w);
}

Color SkillIcons::Tint(SkillKind kind) { return ToColor(SkillFxConfig::ResolveOrDefault(SkillFxConfig::Current.get(), kind).Color); }

}  // namespace orv::skills
