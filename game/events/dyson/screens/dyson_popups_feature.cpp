// The Dyson event's popups in the gameplay scene's feature list: their templates, the return
// flow's storage greeting and the generator strip the event's HUD lays on its weapon page.
#include <memory>

#include "game/events/dyson/screens/dyson_generator_strip_ui.h"
#include "game/events/dyson/screens/dyson_popups.h"
#include "game/events/framework/views/event_hud_parts.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(DysonPopupsFeature) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "dyson-popups",
          .after = {"event-modes"},
          .install =
              [held](features::GameplayParts& parts) {
                // The templates do not depend on the event: the popups come and go with the scene.
                if (parts.popups) *held += DysonPopups::InstallTemplates(*parts.popups);
                DysonEvent* event = DysonEvent::Instance();
                if (!event) return;
                DysonPopups::Install(*event, nullptr);
                event->SetStoragePopup(DysonPopups::Greeting().Flow());
                *held += EventHudParts::WeaponPage.Install(EventModeId::Dyson, [](Transform* parent) -> GameObject* {
                  DysonEvent* e = DysonPopups::Event();
                  DysonGeneratorStripUI* strip = e ? DysonGeneratorStripUI::Build(parent, *e) : nullptr;
                  return strip ? strip->gameObject() : nullptr;
                });
              },
          .teardown =
              [held] {
                if (DysonEvent* e = DysonPopups::Event()) e->SetStoragePopup({});
                held->Clear();
                DysonPopups::Uninstall();
              }};
}

}  // namespace
}  // namespace orv::events
