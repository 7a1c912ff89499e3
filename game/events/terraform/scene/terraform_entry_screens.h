#pragma once
// The terraform event on the framework's entry screens: its traits (the entry button with its
// collector badge, the entry popup with the route of planets, the player's planet, one button that
// joins, enters or shows an owed result, the leaderboard name asked first) and the entry popup's
// template.
#include "engine/core/hook.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

struct TerraformEntryScreens {
  static constexpr const char* kCollectorSeenKey = "orvantis.terraformevent.collectorseen";

  // The traits; the board, result and reward screens add theirs to these.
  static EventScreens Of(TerraformEvent& event);
  // The planet the entry popup shows: the run's current one when the run is the window's, else 1.
  static std::int32_t ShownPlanet(TerraformEvent& event);
  // The collector's badge is due: full, outside, for the joined window's run (CollectorBadge).
  static bool CollectorFull(TerraformEvent& event);
  static std::string CollectorFillKey(TerraformEvent& event);
  // The entry popup's template, held by the caller's handles.
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Registers the traits and keeps the template in `popups` (scenarios, tests).
  static void Install(TerraformEvent& event, gameui::GamePopupController* popups);
};

}  // namespace orv::events
