// The asteroid event's entry of the gameplay scene's feature list: the run's switch can enter the
// asteroid mode while the scene lives, and the HUD's asteroid layout shows the mode's HUD.
#include <memory>

#include "game/events/asteroid/views/asteroid_mode_session.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/ui/hud/gameplay_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(AsteroidScene) {
  auto held = std::make_shared<HookHandles>();
  auto root = std::make_shared<Ref<GameObject>>();
  return {.name = "asteroid-scene",
          .after = {"event-modes"},
          .install =
              [held, root](features::GameplayParts& parts) {
                // The HUD's one layout value per mode shows this root while the asteroid mode is on.
                GameObject* r = nullptr;
                if (parts.hud) {
                  r = GameObject::Create("AsteroidHudRoot");
                  r->SetActive(false);
                  auto& layout = parts.hud->Layout(EventMode::Asteroid);
                  layout.Show.push_back(r);
                  *root = r;
                }
                *held = AsteroidModeSession::Install(r);
              },
          .teardown =
              [held, root] {
                held->Clear();
                if (GameObject* r = root->get()) Destroy(r);
                root->reset();
              }};
}

}  // namespace
}  // namespace orv::events
