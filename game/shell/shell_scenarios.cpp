// The shell's scenarios: the loading screen, the no-connection popup and a boot against the
// configured server.
#include "engine/core/scene.h"
#include "engine/platform/http.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/shell/controller_manager.h"
#include "game/shell/loading_ui.h"
#include "game/shell/time_controller.h"

namespace orv {

ORV_SCENARIO(LoadingScreen, "loading-screen", "the loading screen filling, with no boot behind it") {
  SceneManager::Register("Scenario.LoadingScreen", [](Scene&) {
    ui::kit::MakeMainCamera();
    LoadingUI::Create();
  });
  SceneManager::LoadScene("Scenario.LoadingScreen");
}

ORV_SCENARIO(NoConnection, "no-connection", "the boot with every server time fetch failing: the no-connection popup") {
  SceneManager::LoadScene("StarterScene");
  if (TimeController* time = ControllerManager::Time()) {
    time->fetcher = [](const std::string&, double, HttpCallback done) {
      HttpResponse r;
      r.error = "no connection (scenario)";
      done(std::move(r));
    };
  }
}

ORV_SCENARIO(BootLive, "boot-live", "the boot against ORVANTIS_SERVER on a fresh store, into the gameplay scene") {
  SceneManager::LoadScene("StarterScene");
}

}  // namespace orv
