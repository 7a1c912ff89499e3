#pragma once
// The texts, colours and choices every exotic screen shares: time left, evolution names, damage
// and pack multipliers, the progress label, and which preview the weapons popup shows for a star
// (one build, or the two options of an evolution still to be chosen side by side).
#include <cstdint>
#include <string>

#include "engine/base/math_types.h"
#include "engine/render/sprite.h"
#include "game/state/records.h"

namespace orv::exotic {

struct ExoticUi {
  static constexpr Color Green{0.616f, 1.0f, 0.341f, 1.0f};  // owned stars
  static constexpr Color Dim{1.0f, 1.0f, 1.0f, 0.28f};       // missing ones
  // The icon set's star drawn white, so Green and Dim tint it to exactly their colour (the set's
  // own star is violet, which a green tint turns olive).
  static SpritePtr StarSprite();

  static std::string TimeLeft(std::int64_t seconds);
  // The largest unit alone ("12 h"), for the HUD button's small pill in every language.
  static std::string ShortTimeLeft(std::int64_t seconds);
  // "Content.Exotic.<Kind>.Evo<1|2><A|B>": tier 0 or 1, option 2 is B, any other A.
  static std::string EvolutionKey(AttackKind kind, std::int32_t tier, std::int32_t option);
  static std::string EvolutionName(AttackKind kind, std::int32_t tier, std::int32_t option);
  static std::string EvolutionDescription(AttackKind kind, std::int32_t tier, std::int32_t option);
  static std::string DamageMultiplier(double value);  // "x1.50"
  static std::string Multiplier(double value);        // "x2", "x2.5"
  // "Next star", "Unlock", "Max" or "Mastery N" for the weapon's shard bar.
  static std::string ProgressLabel(AttackKind kind);

  // The preview of `kind` at `star`: the build of the chosen evolutions the star reaches, or, for
  // an evolution star whose choice is open, its two options with the earlier tier's choice kept.
  struct Preview {
    bool split = false;
    std::int32_t star = 1, tier = -1;
    std::int32_t evo1 = 0, evo2 = 0;              // single
    std::int32_t left1 = 0, left2 = 0, right1 = 0, right2 = 0;  // split
    std::int32_t key = 0;  // the same key shows the same preview
  };
  static Preview PreviewFor(AttackKind kind, std::int32_t star);
  // The builds of an evolution tier's two options (option A, then B), the earlier tier's choice
  // kept for the second tier.
  static void OptionBuilds(AttackKind kind, std::int32_t tier, std::int32_t& a1, std::int32_t& a2, std::int32_t& b1,
                           std::int32_t& b2);
};

}  // namespace orv::exotic
