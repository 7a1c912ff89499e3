#pragma once
// What a mode lays into the main screen's pages while its HUD is on, asked by the mode's HUD by
// mode id, so the HUD need not know the library that builds the part.
#include "engine/core/game_object.h"
#include "game/seams/event_mode_hooks.h"

namespace orv::events {

struct EventHudParts {
  // The mode's rows on the weapon page, built under `parent` and filling it; null: none.
  static inline ModeHook<GameObject*(EventModeId, Transform* parent)> WeaponPage{"EventHudParts::WeaponPage"};
};

}  // namespace orv::events
