// Scenarios of the completion popups over the gameplay scene: the reward of a first clear and the
// plain popup of a repeated clear.
#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "wire/save/saved_keys.h"

namespace orv {

ORV_SCENARIO(PlanetCompleted, "planet-completed", "the reward popup of a planet cleared for the first time") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 4);
  ctx.OpenServiceRoot();
  SceneManager::LoadScene("GameplayScene");
  if (run::PlanetCompletionHooks::ShowPopup) run::PlanetCompletionHooks::ShowPopup(1, 3, true, [] {});
}

ORV_SCENARIO(PlanetCompletedNoRewards, "planet-completed-no-rewards",
             "the plain popup of a planet cleared again") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 4);
  ctx.OpenServiceRoot();
  SceneManager::LoadScene("GameplayScene");
  run::PlanetCompletedServices::AdRoasSegmentMode = [] { return true; };
  if (run::PlanetCompletionHooks::ShowPopup) run::PlanetCompletionHooks::ShowPopup(1, 3, false, [] {});
}

}  // namespace orv
