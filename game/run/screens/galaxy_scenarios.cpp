// Scenario of the galaxy browser: three galaxies unlocked, the player on planet 6 of galaxy 2, the
// browser open on the first locked galaxy.
#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/ui/game_popup_controller.h"
#include "wire/save/saved_keys.h"

namespace orv {

namespace {
// Steps the browser once it has opened, then goes.
class StepBrowser final : public Component {
 public:
  int steps = 0;
  void Update() override {
    auto open = FindObjectsOfType<run::GalaxyPopup>();
    if (open.empty()) return;
    open.front()->Step(steps);
    Destroy(gameObject());
  }
};

void OpenBrowser(int steps) {
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  popups->Open(run::GalaxyPopup::Kind, {}, false);
  if (steps == 0) return;
  GameObject* go = GameObject::Create("StepBrowser");
  DontDestroyOnLoad(go);
  go->AddComponent<StepBrowser>()->steps = steps;
}
}  // namespace

ORV_SCENARIO(GalaxyBrowser, "galaxy-browser", "the galaxy browser on the player's galaxy 2 of three unlocked") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kGalaxy.Set(ctx.prefs, 2);
  SavedInts::kHighestGalaxy.Set(ctx.prefs, 3);
  SavedInts::kSector.Set(ctx.prefs, 6);
  SavedInts::BestSector(1).Set(ctx.prefs, 14);
  ctx.OpenServiceRoot();
  SceneManager::LoadScene("GameplayScene");
  OpenBrowser(0);
}

}  // namespace orv

namespace orv {
ORV_SCENARIO(GalaxyBrowserLocked, "galaxy-browser-locked", "the galaxy browser on the first locked galaxy") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kGalaxy.Set(ctx.prefs, 3);
  SavedInts::kHighestGalaxy.Set(ctx.prefs, 3);
  SavedInts::kSector.Set(ctx.prefs, 4);
  ctx.OpenServiceRoot();
  SceneManager::LoadScene("GameplayScene");
  OpenBrowser(1);
}
}  // namespace orv
