// The Dyson event's entry of the gameplay scene's feature list: while the scene lives the run's
// switch can enter the Dyson mode, each build of the main run starts the event's life cycle over
// it, and each frame drives the event inside or outside its scene.
#include <memory>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_mode_session.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(DysonMode) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "dyson-mode",
          .after = {"event-modes"},
          .install =
              [held](features::GameplayParts&) {
                if (DysonEvent* e = DysonEvent::Instance()) *held = DysonModeSession::Install(*e);
              },
          .on_build =
              [](run::PlanetRenderer*) {
                if (DysonEvent* e = DysonEvent::Instance()) e->events().Init();
              },
          .tick =
              [](float dt) {
                if (DysonEvent* e = DysonEvent::Instance()) DysonModeSession::Tick(*e, dt);
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::events
