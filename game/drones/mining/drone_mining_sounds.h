#pragma once
// The drone-mining shaft's sounds, borrowed from the main game's weapon-fire and block-break sets
// through the shell's audio service, which the mini-game cannot see. Silent until installed.
#include "engine/core/hook.h"
#include "game/seams/block_kind.h"
#include "game/state/records.h"

namespace orv::drones {

struct DroneMiningSounds {
  // A weapon kind's fire sound at a volume scale; pitch 0 or less is the service's default.
  static inline Hook<void(AttackKind kind, float volume_scale, float pitch)> ToolFire{"DroneMiningSounds::ToolFire"};
  // A block kind's break sound at a volume scale.
  static inline Hook<void(BlockKind kind, float volume_scale)> BlockBreak{"DroneMiningSounds::BlockBreak"};
};

}  // namespace orv::drones
