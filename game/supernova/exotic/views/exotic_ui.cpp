/*
 * Turns exotic weapon state and plain numbers into what the exotic screens show, keeping nothing
 * between calls but one cached star sprite. EvolutionName and EvolutionDescription look up texts
 * under keys made by EvolutionKey, while PreviewFor turns a star into one build or, through
 * OptionBuilds, into two. The number texts tame odd input: negative time counts as zero, and a
 * multiplier that is not finite prints as zero.
 */
#include "game/supernova/exotic/views/exotic_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/texture.h"
#include "game/localization/localization.h"
#include "game/supernova/exotic/exotic_system.h"

namespace orv::exotic {

SpritePtr ExoticUi::StarSprite() {
  // Kept for the process: the texture keeps its pixels, so a new GL context uploads it again.
  static SpritePtr sprite;
  if (sprite) return sprite;
  constexpr int kPixels = 128;
  const PixelImage img = RenderIconGlyph(kIconPrestige, kPixels, Color::white());
  Texture2DPtr texture = Texture2D::Create(img.width, img.height, false);
  texture->name = "exotic-star";
  texture->SetWrapMode(WrapMode::Clamp);
  texture->SetFilterMode(FilterMode::Bilinear);
  texture->SetPixels32(img.pixels);
  texture->Apply(false, false);
  sprite = Sprite::Create(texture, Rect(0.f, 0.f, static_cast<float>(img.width), static_cast<float>(img.height)),
                          {0.5f, 0.5f}, SpriteFactory::PixelsPerUnit());
  return sprite;
}

std::string ExoticUi::TimeLeft(std::int64_t seconds) {
  return Loc::Duration(static_cast<double>(std::max<std::int64_t>(0, seconds)), 2, false, true);
}

std::string ExoticUi::ShortTimeLeft(std::int64_t seconds) {
  return Loc::Duration(static_cast<double>(std::max<std::int64_t>(0, seconds)), 1, false, false);
}

std::string ExoticUi::EvolutionKey(AttackKind kind, std::int32_t tier, std::int32_t option) {
  return "Content.Exotic." + std::string(AttackKindName(kind)) + ".Evo" + (tier == 0 ? "1" : "2") +
         (option == 2 ? "B" : "A");
}

std::string ExoticUi::EvolutionName(AttackKind kind, std::int32_t tier, std::int32_t option) {
  return Loc::Get(EvolutionKey(kind, tier, option) + ".Name");
}

std::string ExoticUi::EvolutionDescription(AttackKind kind, std::int32_t tier, std::int32_t option) {
  return Loc::Get(EvolutionKey(kind, tier, option) + ".Desc");
}

std::string ExoticUi::DamageMultiplier(double value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "x%.2f", std::isfinite(value) ? value : 0.0);
  return buf;
}

std::string ExoticUi::Multiplier(double value) {
  if (!std::isfinite(value)) value = 0;
  // Rounding comes before the whole-number test, so 1.97 becomes 20 tenths and prints x2 rather
  // than x2.0, while 2.46 becomes 25 and prints x2.5.
  const double tenths = std::round(value * 10);
  char buf[48];
  if (std::fmod(tenths, 10) == 0) std::snprintf(buf, sizeof buf, "x%.0f", tenths / 10);
  else std::snprintf(buf, sizeof buf, "x%.1f", tenths / 10);
  return buf;
}

std::string ExoticUi::ProgressLabel(AttackKind kind) {
  const std::int32_t s = ExoticSystem::Stars(kind);
  if (s < ExoticSystem::StarCount()) return Loc::Get(s == 0 ? "Popups.Exotic.Unlock" : "Popups.Exotic.NextStar");
  // With every star owned, a MasteryShards below 1 means there are no mastery steps to count.
  if (ExoticSystem::Cfg().MasteryShards < 1) return Loc::Get("Common.Max");
  return Loc::Get("Popups.Exotic.Mastery", ExoticSystem::MasteryLevel(kind));
}

void ExoticUi::OptionBuilds(AttackKind kind, std::int32_t tier, std::int32_t& a1, std::int32_t& a2, std::int32_t& b1,
                            std::int32_t& b2) {
  if (tier <= 0) {
    a1 = 1, a2 = 0, b1 = 2, b2 = 0;
    return;
  }
  // With option 2 chosen in the first tier the builds are 2/1 and 2/2. Any other value, an open
  // choice included, counts as option 1.
  const std::int32_t e = ExoticSystem::Evolution(kind, 0) == 2 ? 2 : 1;
  a1 = b1 = e;
  a2 = 1, b2 = 2;
}

ExoticUi::Preview ExoticUi::PreviewFor(AttackKind kind, std::int32_t star) {
  Preview p;
  p.star = std::max(1, star);
  // A choice counts only from its own star on, so a lower star previews the weapon without it.
  p.evo1 = p.star >= ExoticSystem::EvolutionStar(0) ? std::clamp(ExoticSystem::Evolution(kind, 0), 0, 2) : 0;
  p.evo2 = p.star >= ExoticSystem::EvolutionStar(1) ? std::clamp(ExoticSystem::Evolution(kind, 1), 0, 2) : 0;
  p.tier = ExoticSystem::TierOfStar(p.star);
  p.split = p.tier >= 0 && ExoticSystem::Evolution(kind, p.tier) == 0;
  if (p.split) OptionBuilds(kind, p.tier, p.left1, p.left2, p.right1, p.right2);
  // Evolutions stay within 0 to 2, so each part keeps its own decimal place: star 3 with
  // evolutions 1 and 0 adds 310, doubled to 620, and a split adds 1.
  p.key = (1000 * static_cast<std::int32_t>(kind) + 100 * p.star + 10 * p.evo1 + p.evo2) * 2 + (p.split ? 1 : 0);
  return p;
}

}  // namespace orv::exotic
