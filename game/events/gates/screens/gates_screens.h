#pragma once
// What the framework's event screens need of the gates event: its texts, its button's glyph, the
// level as the board's score, the player's level on the entry popup, the leaderboard name asked
// before the join, the button's badge while a full stock of tokens waits, and the entry into the
// event's own scene.
#include "engine/core/hook.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/gates/gates_event_system.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::gates {

// `system` must outlive the registration.
events::EventScreens GatesScreensOf(events::GatesEventSystem& system);
// The framework's entry, board, result and reward popups in the mode's kinds; the handles remove
// them.
[[nodiscard]] HookHandles InstallGatesTemplates(gameui::GamePopupController& popups);
// Opens the shop over the current screen; false without a popup controller.
bool OpenGatesShop();
// Opens the ship upgrades over the current screen; false without a popup controller.
bool OpenGatesUpgrades();
// For a screen standing alone: the traits registered and the popups kept for the process.
void InstallGatesScreens(events::GatesEventSystem& system, gameui::GamePopupController* popups);

}  // namespace orv::gates
