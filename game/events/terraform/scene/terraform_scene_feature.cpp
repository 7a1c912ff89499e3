// The terraform event's entries of the gameplay scene's feature list: the mode on the run's switch
// (its life cycle driven each frame), its button in the HUD's icon column while it is offered, the
// framework's entry popup in the mode's traits, and the scene made and destroyed by the switch: the
// session over the live event with its screen (floaters, toast, minimap) and the screens built on
// it through TerraformScreenHooks, the app's pause passed on.
#include <memory>

#include "engine/render/camera.h"
#include "game/events/framework/scene_mode_feature.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "game/events/framework/views/event_wallet_place.h"
#include "game/events/terraform/scene/terraform_entry_screens.h"
#include "game/events/terraform/scene/terraform_mode_session.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/events/terraform/terraform_event.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

// The app's pause reaches the event while its scene lives.
class TerraformPauseRelay final : public Component {
 public:
  void OnApplicationPause(bool paused) override {
    if (TerraformEvent* e = TerraformEvent::Instance()) e->events().OnAppPause(paused);
  }
};

struct TerraformSceneParts {
  Ref<TerraformSession> session;
  // The main game's camera values, read when the scene is made (absent: the built-in ones).
  std::function<const run::CameraConfig*()> camera;

  void Create(TerraformEvent& e) {
    if (session) return;
    GameObject* root = GameObject::Create("TerraformEvent");
    root->AddComponent<TerraformPauseRelay>();
    root->AddComponent<EventWalletPlace>();
    TerraformCameraSettings settings;
    if (const run::CameraConfig* c = camera ? camera() : nullptr)
      settings = {.present = true, .base_ortho_size = c->BaseOrthoSize, .combat_zoom = c->CombatZoom, .background = c->Background};
    TerraformScreenUI* screen = TerraformScreenUI::Build(root->transform(), e);
    auto* s = root->AddComponent<TerraformSession>();
    s->popup_showing = [] {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      return p && p->ActivePopup() != nullptr;
    };
    s->Init(e, Camera::Main(), settings, screen);
    session = s;
    if (TerraformScreenHooks::Build) TerraformScreenHooks::Build(*screen, e);
  }

  void DestroyAll() {
    if (TerraformSession* s = session.get()) {
      // Released now, so the driver's rebuild in the same frame draws alone.
      s->gameObject()->SetActive(false);
      Destroy(s->gameObject());
    }
    session.reset();
  }
};

ORV_GAMEPLAY_FEATURE(TerraformMode) {
  return SceneModeFeature<TerraformEvent>("terraform-mode", &TerraformModeSession::Install);
}

ORV_GAMEPLAY_FEATURE(TerraformScene) {
  auto held = std::make_shared<HookHandles>();
  auto entry = std::make_shared<EventHudEntry>();
  auto scene = std::make_shared<TerraformSceneParts>();
  return {.name = "terraform-scene",
          .after = {"event-modes", "terraform-mode"},
          .install =
              [held, entry, scene](features::GameplayParts& parts) {
                if (parts.popups) *held += TerraformEntryScreens::InstallTemplates(*parts.popups);
                TerraformEvent* event = TerraformEvent::Instance();
                if (!event) return;
                TerraformEntryScreens::Install(*event, nullptr);
                scene->camera = [run = Ref<run::PlanetMiningSetup>(parts.run)]() -> const run::CameraConfig* {
                  const run::MiningGameConfig* c = run ? run->Config() : nullptr;
                  return c ? &c->Camera : nullptr;
                };
                *held += TerraformSceneHooks::Create.Install([scene](TerraformEvent& e) { scene->Create(e); });
                *held += TerraformSceneHooks::Destroy.Install([scene] { scene->DestroyAll(); });
                *entry = InstallEventHudEntry(parts.hud, EventModeId::Terraform, [] {
                  TerraformEvent* e = TerraformEvent::Instance();
                  return e && e->events().IsButtonVisible();
                }, event->events().StateChanged);
              },
          .teardown =
              [held, entry, scene] {
                entry->Clear();
                scene->DestroyAll();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::events
