// Scenarios of the language list: the list over the gameplay scene, and the game after a switch
// to Arabic (the list opened again once the scene has reloaded, its title shaped right to left).
#include <functional>
#include <memory>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/prefs.h"
#include "game/core/scenario.h"
#include "game/shell/controller_manager.h"
#include "game/shell/language_select_popup.h"
#include "game/shell/shell_scenes.h"

namespace orv {
namespace {

// Runs a step once a number of seconds of unscaled time have passed.
class ScenarioStep final : public Component {
 public:
  float after = 0;
  std::function<void()> step;
  void Update() override {
    if (!step || Time::unscaledTime() - started_ < after) return;
    auto run = std::move(step);
    step = nullptr;
    run();
  }
  void Start() override { started_ = Time::unscaledTime(); }

 private:
  float started_ = 0;
};

void After(float seconds, std::function<void()> step) {
  GameObject* go = GameObject::Create("[Scenario Step]");
  DontDestroyOnLoad(go);
  auto* s = go->AddComponent<ScenarioStep>();
  s->after = seconds;
  s->step = std::move(step);
}

// The gameplay scene under the service root (which carries the popup layer and the scene cover).
void OpenGameplayWithRoot(ScenarioContext& ctx) {
  ctx.prefs.SetString("loc_language", "en");
  ControllerManager::Create();
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

ORV_SCENARIO(LanguageList, "language-list", "the language list over the gameplay scene, English selected") {
  OpenGameplayWithRoot(ctx);
  After(0.1f, [] { LanguageSelectPopup::Open(); });
}

ORV_SCENARIO(LanguageArabic, "language-arabic",
             "a switch to Arabic from the list; after the scene reload the list again, in Arabic") {
  OpenGameplayWithRoot(ctx);
  After(0.1f, [] { LanguageSelectPopup::Open(); });
  After(0.6f, [] {
    // Once the reloaded scene is in, the list again: every text of it written in Arabic.
    auto reloaded = std::make_shared<Connection>();
    *reloaded = SceneManager::sceneLoaded.Connect([reloaded](Scene*, LoadSceneMode) {
      reloaded->Disconnect();
      After(0.2f, [] { LanguageSelectPopup::Open(); });
    });
    for (LanguageSelectPopup* popup : FindObjectsOfType<LanguageSelectPopup>()) popup->OnItemClicked("ar");
  });
}

}  // namespace orv
