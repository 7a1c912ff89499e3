#pragma once
// A mode's entry in the gameplay HUD: its button in the icon column, shown while the mode answers
// that it is offered and refreshed whenever the mode's state changes.
#include <functional>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "wire/events/event_mode_id.h"

namespace orv::gameui {
class GameplayUI;
}

namespace orv::events {

class EventButtonUI;

struct EventHudEntry {
  HookHandles hooks;   // the button's visibility
  Connection changed;  // the mode's state change passed to the column
  void Clear() {
    changed.Disconnect();
    hooks.Clear();
  }
};

// Builds the button in `hud`'s column (none without a HUD: only the hooks) and installs its
// visibility; `changed` must outlive the entry or be cleared first.
// The mode's button in the live HUD's column once it stands (what a walk into the mode taps); none
// before.
EventButtonUI* LiveEventButton(EventModeId mode);
// For review scenarios: loads the gameplay scene and walks into the mode through its live button
// and entry popup (EventEntryWalk on a kept object named `walker`).
void WalkIntoModeFromGameplay(EventModeId mode, const char* walker);

[[nodiscard]] EventHudEntry InstallEventHudEntry(gameui::GameplayUI* hud, EventModeId mode, std::function<bool()> visible,
                                                 Signal<>& changed);

}  // namespace orv::events
