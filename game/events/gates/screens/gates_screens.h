#pragma once
// What the framework's event screens need of the gates event: its texts, its button's glyph, the
// level as the board's score, the player's level on the entry popup, the leaderboard name asked
// before the join, and the entry into the event's own scene.
#include "game/events/framework/views/event_screens.h"
#include "game/events/gates/gates_event_system.h"

namespace orv::gates {

// `system` must outlive the registration.
events::EventScreens GatesScreensOf(events::GatesEventSystem& system);

}  // namespace orv::gates
