#pragma once
// What a feature below the shell asks of the game's audio and vibration services, which only the
// shell can see: a one-shot clip at a volume, the main game's weapon-fire and block-break sounds
// borrowed at a volume scale, and a haptic feedback. The shell installs them, so the player's
// sound and vibration settings apply; silent and still until installed.
#include <memory>

#include "engine/core/hook.h"
#include "game/seams/block_kind.h"
#include "game/seams/record_kinds.h"

namespace orv {

struct AudioClip;

struct FeedbackHooks {
  static inline Hook<void(const std::shared_ptr<const AudioClip>& clip, float volume)> PlayClip{"FeedbackHooks::PlayClip"};
  // Pitch 0 or less is the service's default.
  static inline Hook<void(AttackKind kind, float volume_scale, float pitch)> BorrowedWeaponFire{
      "FeedbackHooks::BorrowedWeaponFire"};
  static inline Hook<void(BlockKind kind, float volume_scale)> BorrowedBlockBreak{"FeedbackHooks::BorrowedBlockBreak"};
  // A kind of the haptics facility (Selection 0, Success 1, Warning 2, Failure 3, LightImpact 4,
  // MediumImpact 5, HeavyImpact 6); LightImpact is the service's short, rate-limited vibration.
  static inline Hook<void(int kind)> Haptic{"FeedbackHooks::Haptic"};
};

}  // namespace orv
