// Scenarios of the completion popups over the gameplay scene: the reward of a first clear and the
// plain popup of a repeated clear.
#include "engine/core/scene.h"
#include "game/localization/localization.h"
#include "game/run/completion_hooks.h"
#include "game/run/clear_reward_popups.h"
#include "game/shell/controller_manager.h"
#include "game/shell/scenario.h"
#include "game/ui/game_popup_controller.h"
#include "game/state/saved_keys.h"

namespace orv {

ORV_SCENARIO(PlanetCompleted, "planet-completed", "the reward popup of a planet cleared for the first time") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 4);
  ControllerManager::Create();
  SceneManager::LoadScene("GameplayScene");
  if (run::PlanetCompletionHooks::ShowPopup) run::PlanetCompletionHooks::ShowPopup(1, 3, true, [] {});
}

ORV_SCENARIO(PlanetCompletedNoRewards, "planet-completed-no-rewards",
             "the plain popup of a planet cleared again") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 4);
  ControllerManager::Create();
  SceneManager::LoadScene("GameplayScene");
  run::PlanetCompletedServices::AdRoasSegmentMode = [] { return true; };
  if (run::PlanetCompletionHooks::ShowPopup) run::PlanetCompletionHooks::ShowPopup(1, 3, false, [] {});
}

}  // namespace orv
