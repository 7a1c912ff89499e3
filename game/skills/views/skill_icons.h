#pragma once
// The skill icons, drawn by the sprite factory in the game's one look: a simple shape per kind
// with a soft glow, tinted with the kind's effect colour. The catalogue names the shape.
#include "engine/render/sprite.h"
#include "game/state/records.h"

namespace orv::skills {

struct SkillIcons {
  // The icon of a kind at `size` pixels (cached by the factory), or nullptr when the catalogue
  // has no icon for it.
  static SpritePtr For(SkillKind kind, int size = 96);
  static Color Tint(SkillKind kind);
};

}  // namespace orv::skills
