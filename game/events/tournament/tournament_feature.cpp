// The event modes' entry of the gameplay scene's feature list: the tournament's screens and its
// button in the HUD's icon column; every registered mode is ticked each frame of the run driver
// and reports its live score when the scene ends.
#include <memory>

#include "game/events/tournament/tournament_hud.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/ui/hud/icons_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(EventModes) {
  auto held = std::make_shared<HookHandles>();
  auto changed = std::make_shared<Connection>();
  return {.name = "event-modes",
          .after = {"hud-buttons"},
          .install =
              [held, changed](features::GameplayParts& parts) {
                if (!TournamentHud::InstallScreens(parts.popups)) return;
                *held += gameui::IconsHooks::EventButtonVisible.Install(EventModeId::Tournament,
                                                                        [] { return TournamentHud::Enabled(); });
                *changed = TournamentHud::OnChanged([] { gameui::IconsHooks::TournamentStateChanged.Emit(); });
                if (parts.hud && parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  if (GameObject* button = TournamentHud::BuildButton(column->transform()))
                    column->SetButton(gameui::IconSlot::Tournament, button);
                }
              },
          .tick = [](float) { TournamentHud::TickModes(); },
          .teardown =
              [held, changed] {
                TournamentHud::FlushModes();
                changed->Disconnect();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::events
