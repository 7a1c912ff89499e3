// The asteroid event's entry of the gameplay scene's feature list: its screens and popups, its
// button in the HUD's icon column (shown while its window runs and the mode is unlocked) and the held field-completed
// popup, stepped each frame of the run driver.
#include <memory>

#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(AsteroidScreensFeature) {
  auto held = std::make_shared<HookHandles>();
  auto changed = std::make_shared<Connection>();
  return {.name = "asteroid-screens",
          .after = {"event-modes"},
          .install =
              [held, changed](features::GameplayParts& parts) {
                // The templates do not depend on the event: the popups come and go with the scene.
                if (parts.popups) *held += AsteroidScreens::InstallTemplates(*parts.popups);
                AsteroidEvent* event = AsteroidEvent::Instance();
                if (!event) return;
                AsteroidScreens::Install(*event, nullptr);
                *held += gameui::IconsHooks::EventButtonVisible.Install(EventModeId::Asteroid, [] {
                  AsteroidEvent* e = AsteroidEvent::Instance();
                  return e && AsteroidScreens::ButtonVisible(*e);
                });
                *changed = event->system().Changed.Connect(
                    [] { gameui::IconsHooks::EventStateChanged.Emit(EventModeId::Asteroid); });
                if (parts.hud && parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  if (EventButtonUI* b = BuildEventButton(column->transform(), EventModeId::Asteroid))
                    column->SetButton(gameui::IconsUI::SlotOf(EventModeId::Asteroid), b->gameObject());
                }
              },
          .tick = [](float) { AsteroidScreens::Tick(); },
          .teardown =
              [held, changed] {
                changed->Disconnect();
                held->Clear();
                AsteroidScreens::Uninstall();
              }};
}

}  // namespace
}  // namespace orv::events
