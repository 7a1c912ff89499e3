#pragma once
// The terraform event's popups: the planet completed with its climb, and the framework's board,
// result and reward table in the mode's traits (the POP as the score, the player's planet on the
// board, the planets' Terra Gems below the rank bands, the planet reached on the result), added to
// the entry's traits in the mode's one registration.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::gameui {
class GamePopupController;
class PopupKind;
}  // namespace orv::gameui

namespace orv::events {

struct TerraformRankPopups {
  static const gameui::PopupKind PlanetCompleted;
  // The queue key and priority of the result shown at a start.
  static constexpr const char* kResultQueueKey = "terraform_result";
  static constexpr int kResultQueuePriority = 1;

  // The event the popups show: the one installed, else the game's (null outside both).
  static TerraformEvent* Event();
  // The board's, result's and reward table's traits of `event`, over `base`.
  static EventScreens Screens(TerraformEvent& event, EventScreens base = {});

  // The templates, held by the caller's handles (its feature entry).
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Remembers the event, registers the mode's traits (the entry's with these) and sets the
  // templates the factory does not hold (scenarios, tests).
  static void Install(TerraformEvent& event, gameui::GamePopupController* popups);
  static void Uninstall();
  // The planet-completed popup for `done`; `closed` runs once it has gone. False without a popup
  // controller or an event.
  static bool OpenPlanetCompleted(const TerraformPlanetCompletion& done, std::function<void()> closed);
  // The scene's completion sequence: the popup of the planet it booked (the event's last
  // completion); false, and nothing shown, for another planet or without the popup.
  static bool ShowForScene(const TerraformEvent::PlanetDone& done, std::function<void()> closed);
};

}  // namespace orv::events
