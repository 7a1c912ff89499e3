// Joins the asteroid event's scene and its screens: the entry popup enters the scene through the
// run's switch, the HUD's and strip's buttons open the mode's popups, and a completed field shows
// its popup. Neither side knows the other; this entry connects them once both are installed.
#include <memory>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/events/framework/views/event_popups.h"
#include "game/features/gameplay_features.h"
#include "game/run/views/planet_mining_setup.h"

namespace orv::events {
namespace {

// Fills the hooks that the screens and the scene leave open, so each can ask the other something
// without including it. Both features named in `after` are installed first. The hooks answer
// questions or start an action, while the HUD's signals open popups; all are released together in
// the teardown.
ORV_GAMEPLAY_FEATURE(AsteroidSceneScreens) {
  // Shared between the install and teardown callbacks, which outlive this function: the teardown
  // must see the very connections and handles that the install stored.
  auto links = std::make_shared<std::vector<Connection>>();
  auto held = std::make_shared<HookHandles>();
  return {.name = "asteroid-scene-screens",
          .after = {"asteroid-scene", "asteroid-screens"},
          .install =
              [links, held](features::GameplayParts&) {
                *held += AsteroidScreens::EnterScene.Install([] { return AsteroidModeSession::Enter(); });
                *held += AsteroidScreens::EnterWait.Install([] {
                  const run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
                  // Without a mining setup there is no completion to wait for, so the answer is
                  // false and entering is not held up.
                  return driver && driver->IsCompletionRunning();
                });
                *held += AsteroidScreens::InEvent.Install([] { return AsteroidModeSession::Active() != nullptr; });
                *held += AsteroidScreens::FieldProgress.Install([] {
                  const AsteroidSceneView* view = AsteroidModeSession::Active();
                  // Progress is 0 while no scene is active or its session does not exist yet, so a
                  // reader needs no check of its own.
                  return view && view->Session() ? view->Session()->FieldProgress01() : 0.0f;
                });
                *held += AsteroidSceneView::CompletedPopup.Install(
                    [](const AsteroidFieldCompletion& c, std::function<void()> closed) {
                      // The `closed` callback is moved on to the popup's opening, which lets the
                      // scene go on once the popup is done.
                      return AsteroidScreens::OpenFieldCompleted(c, std::move(closed));
                    });
                using H = AsteroidHudHooks;
                // These connections are kept in `links`; one that is not stored there would be
                // missed by the teardown.
                links->push_back(H::OpenShop.Connect([] { AsteroidScreens::OpenShop(); }));
                links->push_back(H::OpenBoard.Connect([] { EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Board, {}); }));
                links->push_back(H::OpenUpgrades.Connect([] { AsteroidScreens::OpenUpgrades(); }));
                links->push_back(H::OpenBoostInfo.Connect([] { AsteroidScreens::OpenBoostInfo(); }));
                links->push_back(H::OpenWeaponInfo.Connect([](std::int32_t w) { AsteroidScreens::OpenWeaponInfo(w); }));
                links->push_back(H::OpenWeaponPick.Connect([](std::int32_t ship) { AsteroidScreens::OpenWeaponPick(ship); }));
              },
          .teardown =
              [links, held] {
                // Both lists are emptied after release, so a later install starts from nothing and
                // does not keep old connections beside the new ones.
                for (Connection& c : *links) c.Disconnect();
                links->clear();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::events
