#pragma once
// The gameplay scene's entry of a mode with a scene of its own (SceneModeSession): while the
// gameplay scene lives the run's switch can enter the mode, each build of the main run starts the
// event's life cycle over it, and each frame drives the event inside or outside its scene.
#include <memory>

#include "game/events/framework/scene_mode_session.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"

namespace orv::events {

// `install` is the mode's SceneModeSession::Install (through the mode's own session object).
template <class E, class A = SceneModeAccess<E>>
features::Feature SceneModeFeature(const char* name, HookHandles (*install)(E&)) {
  auto held = std::make_shared<HookHandles>();
  return {.name = name,
          .after = {"event-modes"},
          .install =
              [held, install](features::GameplayParts&) {
                if (E* e = A::Instance()) *held = install(*e);
              },
          .on_build =
              [](run::PlanetRenderer*) {
                if (E* e = A::Instance()) A::Init(*e);
              },
          .tick =
              [](float dt) {
                if (E* e = A::Instance()) SceneModeSession<E, A>::Tick(*e, dt);
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace orv::events
