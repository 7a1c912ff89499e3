#pragma once
// How the gates run reaches the game's audio service, which it cannot see: one-shot clips at a
// volume, and the main game's weapon-fire and block-break sounds borrowed at a volume scale. The
// shell installs them, so the player's sound settings apply; silent until installed.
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
};

}  // namespace orv::gates
