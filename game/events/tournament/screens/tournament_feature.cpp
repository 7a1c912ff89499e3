// The event modes' entry of the gameplay scene's feature list: the tournament's screens, its
// button in the HUD's icon column and the shop's answer whether its offer's window is open; every registered mode is ticked each frame of the run driver
// and reports its live score when the scene ends.
#include <memory>

#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/events/tournament/tournament_services.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/monetisation/offer_kinds.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(EventModes) {
  auto held = std::make_shared<HookHandles>();
  auto changed = std::make_shared<Connection>();
  return {.name = "event-modes",
          .after = {"hud-buttons"},
          .install =
              [held, changed](features::GameplayParts& parts) {
                // The shop's tournament offer follows the window as the registry has it (read only).
                *held += monetisation::OfferHooks::TournamentOfferActive.Install(
                    [] { return TournamentServices::OfferWindowOpen(EventModeRegistry::Main()); });
                // The templates do not depend on the services: the popups come and go with the scene.
                if (parts.popups) *held += TournamentScreens::InstallTemplates(*parts.popups);
                // A bare scene runs without the tournament's services.
                TournamentServices* services = TournamentServices::Instance();
                if (!services) return;
                EventScreens::Register(TournamentScreens::Of(services->tournament()));
                *held += gameui::IconsHooks::EventButtonVisible.Install(EventModeId::Tournament, [] {
                  TournamentServices* s = TournamentServices::Instance();
                  return s && s->tournament().system().Enabled();
                });
                *changed = services->tournament().system().Changed.Connect(
                    [] { gameui::IconsHooks::EventStateChanged.Emit(EventModeId::Tournament); });
                if (parts.hud && parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  if (EventButtonUI* b = BuildEventButton(column->transform(), EventModeId::Tournament))
                    column->SetButton(gameui::IconsUI::SlotOf(EventModeId::Tournament), b->gameObject());
                }
              },
          .tick = [](float) { EventModeRegistry::Main().TickAll(); },
          .teardown =
              [held, changed] {
                EventModeRegistry::Main().FlushAll();
                changed->Disconnect();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::events
