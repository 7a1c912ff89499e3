// The shell's scenarios: the loading screen, the no-connection and refused-time popups, the save
// notices and a boot against the configured server.
#include "engine/core/scene.h"
#include "engine/platform/http.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/shell/controller_manager.h"
#include "game/shell/loading_ui.h"
#include "game/shell/save_health.h"
#include "game/shell/time_controller.h"

namespace orv {

// The scene is registered under the same name that is then loaded, and its builder makes only a
// camera and the loading screen. No ControllerManager is created, so no boot gate runs behind it.
ORV_SCENARIO(LoadingScreen, "loading-screen", "the loading screen filling, with no boot behind it") {
  SceneManager::Register("Scenario.LoadingScreen", [](Scene&) {
    ui::kit::MakeMainCamera();
    LoadingUI::Create();
  });
  SceneManager::LoadScene("Scenario.LoadingScreen");
}

// The scene is loaded first because its builder creates the ControllerManager that the time
// controller is taken from. With no time controller at that point, the fetcher is left as it was.
ORV_SCENARIO(NoConnection, "no-connection", "the boot with every server time fetch failing: the no-connection popup") {
  SceneManager::LoadScene("StarterScene");
  if (TimeController* time = ControllerManager::Time()) {
    time->fetcher = [](const std::string&, double, HttpCallback done) {
      HttpResponse r;
      // Only the error is filled in and the rest of the response stays at its defaults. The
      // callback runs inside the fetcher call, so the failure arrives without any network wait.
      r.error = "no connection (scenario)";
      done(std::move(r));
    };
  }
}

ORV_SCENARIO(TimeRefused, "time-refused",
             "the boot with every server time answer unusable: the popup says the time could not be used") {
  SceneManager::LoadScene("StarterScene");
  if (TimeController* time = ControllerManager::Time()) {
    time->fetcher = [](const std::string&, double, HttpCallback done) {
      HttpResponse r;
      // As a transfer this answer succeeds: it is marked answered, has status 200 and carries
      // well-formed JSON. The refusal therefore has to come from the time value of 0 in the body,
      // which sets this scenario apart from the failed fetch of NoConnection.
      r.answered = true;
      r.status = 200;
      r.body = R"({"unixtime":0,"countryCode":"DE"})";
      done(std::move(r));
    };
  }
}

namespace {
// A save notice as the save health shows it, over an empty screen.
void ShowSaveNotice(const char* scene, SaveHealth::Notice notice,
                    PreferenceStore::WriteFault fault = PreferenceStore::WriteFault::NoSpace) {
  // Each caller passes its own scene name, and the scene holds nothing but a camera. The card is
  // made after the load call, and its wording comes from SaveHealth::Text, so the scenario shows
  // the same text as the game. No save has to fail for it.
  SceneManager::Register(scene, [](Scene&) { ui::kit::MakeMainCamera(); });
  SceneManager::LoadScene(scene);
  SaveNoticeCard::Make().Show(SaveHealth::Text(notice, fault));
}
}  // namespace

ORV_SCENARIO(SaveFailing, "save-failing", "the notice that progress is not being saved, shown while saves fail") {
  ShowSaveNotice("Scenario.SaveFailing", SaveHealth::Notice::Failing);
}
ORV_SCENARIO(SaveFailingReadOnly, "save-failing-read-only", "the failing-save notice on a disk that can only be read") {
  ShowSaveNotice("Scenario.SaveFailingReadOnly", SaveHealth::Notice::Failing, PreferenceStore::WriteFault::ReadOnly);
}
ORV_SCENARIO(SaveFailingLocked, "save-failing-locked", "the failing-save notice while another process locks the save file") {
  ShowSaveNotice("Scenario.SaveFailingLocked", SaveHealth::Notice::Failing, PreferenceStore::WriteFault::Locked);
}
// Bypasses ShowSaveNotice, since the strip is built by the save health controller and not by the
// notice card. It is switched on here because this scene has only a camera and nothing else to do
// so.
ORV_SCENARIO(SaveBanner, "save-banner", "the strip that stays at the top while progress is not being saved") {
  SceneManager::Register("Scenario.SaveBanner", [](Scene&) { ui::kit::MakeMainCamera(); });
  SceneManager::LoadScene("Scenario.SaveBanner");
  SaveHealthController::MakeBanner()->SetActive(true);
}
ORV_SCENARIO(SaveRemade, "save-remade", "the notice that the deleted save folder was made again") {
  ShowSaveNotice("Scenario.SaveRemade", SaveHealth::Notice::Remade);
}
ORV_SCENARIO(SaveRestored, "save-restored", "the notice that a save set aside earlier was read back") {
  ShowSaveNotice("Scenario.SaveRestored", SaveHealth::Notice::Restored);
}
ORV_SCENARIO(SaveNothingKept, "save-nothing-kept", "the notice of a damaged save set aside of which nothing could be read") {
  ShowSaveNotice("Scenario.SaveNothingKept", SaveHealth::Notice::MovedAsideNothingKept);
}
ORV_SCENARIO(SaveRestoredOverFresh, "save-restored-over-fresh",
             "the notice that an earlier save read again holds more than the game played since, which is set aside") {
  ShowSaveNotice("Scenario.SaveRestoredOverFresh", SaveHealth::Notice::RestoredOverFresh);
}
ORV_SCENARIO(SaveFreshKeptOverCopy, "save-fresh-kept", "the notice that the game played now holds more than an earlier save read again") {
  ShowSaveNotice("Scenario.SaveFreshKeptOverCopy", SaveHealth::Notice::FreshKeptOverCopy);
}

// Replaces no service, so the time fetch and the rest of the boot take their normal path. The
// server and the fresh store must be arranged by whoever starts the scenario, as nothing here sets
// them.
ORV_SCENARIO(BootLive, "boot-live", "the boot against ORVANTIS_SERVER on a fresh store, into the gameplay scene") {
  SceneManager::LoadScene("StarterScene");
}

}  // namespace orv
