// The asteroid event's entry of the gameplay scene's feature list: the run's switch can enter the
// asteroid mode while the scene lives.
#include <memory>

#include "game/events/asteroid/views/asteroid_mode_session.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(AsteroidScene) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "asteroid-scene",
          .after = {"event-modes"},
          .install = [held](features::GameplayParts&) { *held = AsteroidModeSession::Install(); },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::events
