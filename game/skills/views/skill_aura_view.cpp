/*
 * Draws the auras of up to kMaxLayers active skills as sprites parented to the ship. LateUpdate
 * adds the frame time to time_ and hands it to Refresh, which gives the skill at index l the layer
 * l, places that style's sprites as a function of time and hides the rest of the layer. Sprites
 * are created on first need and then reused. Awake must size the layers before Refresh runs,
 * because Sprite indexes them without a check.
 */
#include "game/skills/views/skill_aura_view.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/render/sprite_factory.h"
#include "game/skills/skill.h"
#include "game/skills/skill_buffs.h"
#include "game/skills/skill_look.h"

namespace orv::skills {
namespace {

constexpr float kPi = 3.14159265f;
constexpr int kGlowPx = 64;
constexpr int kRingPx = 128;

SpritePtr GlowSprite() { return SpriteFactory::Glow(kGlowPx, Color::white(), 2.2f); }
SpritePtr RingSprite() { return SpriteFactory::GlowRing(kRingPx, 0.8f, 0.18f, Color::white()); }
SpritePtr SparkSprite() { return SpriteFactory::Star(48, 4, 0.3f, Color::white()); }

// Scale that gives a sprite of `px` pixels a world diameter of `d`.
float ScaleFor(float d, int px) {
  // At 100 pixels per unit a 64 pixel sprite spans 0.64 units, so a diameter of 1.28 gives scale
  // 2. Without a usable ratio the diameter itself serves as the scale, which avoids dividing by
  // zero.
  const float ppu = SpriteFactory::PixelsPerUnit();
  return ppu > 0 ? d / (static_cast<float>(px) / ppu) : d;
}

// `px` must be the pixel size the sprite was made at, or the diameter comes out wrong. The sprite
// is assigned and the object activated only on a change, since this runs for every drawn sprite
// each frame.
void Place(SpriteRenderer* s, SpritePtr sprite, Vec2 at, float diameter, int px, Color c, float stretch_y = 1) {
  if (s->GetSprite() != sprite) s->SetSprite(std::move(sprite));
  const float k = ScaleFor(diameter, px);
  s->transform()->setLocalPosition({at.x, at.y, 0});
  s->transform()->setLocalScale({k, k * stretch_y, 1});
  s->color = c;
  if (!s->gameObject()->activeSelf()) s->gameObject()->SetActive(true);
}

}  // namespace

void SkillAuraView::Awake() { layers_.resize(kMaxLayers); }

SkillAuraView* SkillAuraView::On(GameObject* ship) {
  if (!ship) return nullptr;
  if (auto* a = ship->GetComponent<SkillAuraView>()) return a;
  return ship->AddComponent<SkillAuraView>();
}

SpriteRenderer* SkillAuraView::Sprite(int layer, int index) {
  Ref<SpriteRenderer>& r = layers_[static_cast<std::size_t>(layer)].sprites[static_cast<std::size_t>(index)];
  if (!r) {
    auto* s = GameObject::Create("Aura", transform())->AddComponent<SpriteRenderer>();
    s->SetSortingOrder(8);  // under the ship's marker and hull
    s->gameObject()->SetActive(false);
    r = s;
  }
  return r.get();
}

void SkillAuraView::LateUpdate() {
  time_ += Time::deltaTime();
  Refresh(time_);
}

void SkillAuraView::Refresh(float t) {
  const auto& active = SkillBuffs::ActiveSkills();
  const SkillFxConfig* cfg = SkillFxConfig::Current.get();
  // Runs over all layers, not just the active skills, so a layer whose skill has ended has its
  // sprites hidden below. Active skills past the last layer are not drawn.
  for (int l = 0; l < kMaxLayers; ++l) {
    int used = 0;
    if (l < static_cast<int>(active.size())) {
      const SkillFxEntry& e = SkillFxConfig::ResolveOrDefault(cfg, active[static_cast<std::size_t>(l)]->Kind());
      const float r = e.Radius > 0 ? e.Radius : 0.6f;
      const float k = std::clamp(e.Intensity, 0.0f, 3.0f);
      const Color c = ToColor(e.Color);
      // Swings between 0 and 1 at 0.8 cycles a second; adding the layer index shifts the phase, so
      // stacked auras do not pulse in step.
      const float pulse = 0.5f + 0.5f * std::sin(t * 2 * kPi * 0.8f + static_cast<float>(l));
      auto tint = [&](float a) { return c.WithAlpha(std::clamp(a * k, 0.0f, 1.0f)); };
      switch (e.Style) {
        case SkillAuraStyle::Ring:
          Place(Sprite(l, used++), RingSprite(), {0, 0}, 2 * r * (1 + 0.06f * pulse), kRingPx, tint(0.55f + 0.3f * pulse));
          break;
        case SkillAuraStyle::Orbit:
          for (int i = 0; i < 3; ++i) {
            const float a = t * 2.2f + static_cast<float>(i) * 2 * kPi / 3;
            Place(Sprite(l, used++), GlowSprite(), {std::cos(a) * r, std::sin(a) * r}, 0.45f, kGlowPx, tint(0.95f));
          }
          break;
        case SkillAuraStyle::Sheath:
          Place(Sprite(l, used++), GlowSprite(), {0, 0.05f}, 1.3f * r, kGlowPx, tint(0.45f + 0.25f * pulse), 1.8f);
          break;
        case SkillAuraStyle::Trail:
          for (int i = 0; i < 4; ++i) {
            // Four puffs a quarter cycle apart, each lasting 0.4 seconds: f runs from 0 to 1 as
            // the puff slides from 0.2 below the ship's centre to 1.6 radii further down,
            // shrinking to 40% and fading out, so the jump back to 0 is not seen.
            const float f = std::fmod(t * 2.5f + static_cast<float>(i) * 0.25f, 1.0f);
            Place(Sprite(l, used++), GlowSprite(), {0, -0.2f - f * 1.6f * r}, 0.34f * (1 - 0.6f * f), kGlowPx,
                  tint(0.85f * (1 - f)));
          }
          break;
        case SkillAuraStyle::Scan: {
          const float f = std::fmod(t * 0.9f, 1.0f);
          Place(Sprite(l, used++), RingSprite(), {0, 0}, 2 * r * (0.3f + 0.9f * f), kRingPx, tint(0.8f * (1 - f)));
          break;
        }
        case SkillAuraStyle::HullGlow:
          Place(Sprite(l, used++), GlowSprite(), {0, 0}, 2 * r * (1 + 0.1f * pulse), kGlowPx, tint(0.5f + 0.3f * pulse));
          break;
        case SkillAuraStyle::Magic:
          for (int i = 0; i < 5; ++i) {
            // The negative angle turns the five stars the opposite way to Orbit. A new style must
            // stay within kSpritesPerLayer sprites; this one uses five of the six.
            const float a = -t * 1.4f + static_cast<float>(i) * 2 * kPi / 5;
            const float tw = 0.5f + 0.5f * std::sin(t * 5 + static_cast<float>(i) * 1.7f);
            Place(Sprite(l, used++), SparkSprite(), {std::cos(a) * r, std::sin(a) * r}, 0.18f + 0.12f * tw, 48,
                  tint(0.5f + 0.5f * tw));
          }
          break;
        case SkillAuraStyle::None:
          break;
      }
    }
    // `used` counts what the style placed this frame, so leftovers from a skill that had this
    // layer before, or from a style with more sprites, go dark here.
    for (int i = used; i < kSpritesPerLayer; ++i) {
      Ref<SpriteRenderer>& s = layers_[static_cast<std::size_t>(l)].sprites[static_cast<std::size_t>(i)];
      if (s && s->gameObject()->activeSelf()) s->gameObject()->SetActive(false);
    }
  }
}

int SkillAuraView::VisibleSprites() const {
  int n = 0;
  for (const Layer& l : layers_)
    for (const auto& s : l.sprites) n += s && s->gameObject()->activeSelf();
  return n;
}

}  // namespace orv::skills
