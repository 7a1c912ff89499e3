#pragma once
// The gates event system's hold on the run scene: prepare and begin a level, whether a run plays
// or a level waits, whether a popup is open, and the level result popup, whose continue hands
// back to the event's lobby.
#include <functional>

#include "game/events/gates/gates_event_system.h"
#include "game/events/gates/scene/gates_run_scene.h"

namespace orv::gates {

// `to_lobby` runs when the result popup closes (the event system's ReturnToLobby), also when it
// could not open. The scene must outlive the port's use; a gone scene reads as not running.
events::GatesSessionPort GatesRunPort(Ref<GatesRunScene> scene, std::function<void()> to_lobby);

// The result popup of `outcome`: its gems and satellite currency (only while satellites are
// unlocked) from its rewards.
Template GatesResultPopupFor(const events::GatesRunOutcome& outcome);

}  // namespace orv::gates
