#pragma once
// How the gates run reaches the game's audio and vibration services, which it cannot see: one-shot
// clips at a volume, the main game's weapon-fire and block-break sounds borrowed at a volume scale,
// and haptic feedback. The shell installs them, so the player's sound and vibration settings
// apply; silent and still until installed.
#include "engine/audio/audio_clip.h"
#include "engine/core/hook.h"
#include "game/seams/block_kind.h"
#include "game/seams/record_kinds.h"

namespace orv::gates {

struct GatesSounds {
  static inline Hook<void(const ClipPtr& clip, float volume)> OneShot{"GatesSounds::OneShot"};
  // Pitch 0 or less is the service's default.
  static inline Hook<void(AttackKind kind, float volume_scale, float pitch)> WeaponFire{"GatesSounds::WeaponFire"};
  static inline Hook<void(BlockKind kind, float volume_scale)> BlockBreak{"GatesSounds::BlockBreak"};
  // A kind of the haptics facility (Selection 0, Success 1, Warning 2, Failure 3, LightImpact 4,
  // MediumImpact 5, HeavyImpact 6); LightImpact is the service's short, rate-limited vibration.
  static inline Hook<void(int kind)> Haptic{"GatesSounds::Haptic"};
};

enum class GatesHaptic : int { Success = 1, Failure = 3, LightImpact = 4, MediumImpact = 5, HeavyImpact = 6 };
inline void GatesFeel(GatesHaptic kind) {
  if (GatesSounds::Haptic) GatesSounds::Haptic(static_cast<int>(kind));
}

}  // namespace orv::gates
