#pragma once
// The exoplanet event on the framework's shared screens: its traits (entry button, entry popup that
// joins and enters, board centred once on the own row, reward table, result) and their templates.
#include "engine/core/hook.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/views/event_screens.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

struct ExoplanetScreens {
  static EventScreens Of(ExoplanetEvent& event);
  // The shared popups' templates in the mode's traits, held by the caller's handles.
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Registers the traits and sets the templates the factory does not hold (scenarios, tests).
  static void Install(ExoplanetEvent& event, gameui::GamePopupController* popups);
};

}  // namespace orv::events
