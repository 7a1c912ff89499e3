// The gates event's entries of the gameplay scene's feature list: the mode on the run's switch
// (its life cycle driven each frame), its button in the HUD's icon column while it is offered,
// the framework's entry, board, result and reward popups in the mode's traits, and the scene made
// and destroyed by the switch: the run scene with the lobby on its overlay, handed to the system
// as its session, the game's HUD hidden while a level plays.
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "game/events/framework/scene_mode_feature.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/gates/screens/gates_icon_column_place.h"
#include "game/events/gates/screens/gates_lobby_ui.h"
#include "game/events/gates/scene/gates_mode_session.h"
#include "game/events/gates/screens/gates_run_hud_veil.h"
#include "game/events/gates/screens/gates_screens.h"
#include "game/events/gates/scene/gates_art.h"
#include "game/events/gates/scene/gates_audio.h"
#include "game/events/gates/scene/gates_run_scene.h"
#include "game/events/gates/scene/gates_session_port.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"

namespace orv::events {
namespace {

struct GatesSceneParts {
  Ref<::orv::gates::GatesRunScene> scene;

  void Create(GatesEventSystem& e) {
    if (scene) return;
    GameObject* root = GameObject::Create("GatesEvent");
    auto* s = root->AddComponent<::orv::gates::GatesRunScene>();
    s->Init(e.config().Gameplay, Camera::Main());
    s->PopupShowing = [] {
      gameui::GamePopupController* p = gameui::GamePopupController::Instance();
      return p && p->ActivePopup() != nullptr;
    };
    scene = s;
    auto* veil = root->AddComponent<::orv::gates::GatesRunHudVeil>();
    veil->scene = scene;
    veil->hide = [](bool hidden) {
      if (gameui::GameplayUI* hud = gameui::GameplayUI::Instance) hud->SetRunCanvasHidden(hidden);
    };
    GatesEventSystem* system = &e;
    e.SetSession(::orv::gates::GatesRunPort(scene, [system] { system->ReturnToLobby(); }));
    if (::orv::gates::GatesHudUI* hud = s->Hud())
      if (::orv::gates::GatesLobbyUI* lobby = ::orv::gates::GatesLobbyUI::Build(hud->LobbyRoot(), system))
        root->AddComponent<::orv::gates::GatesIconColumnPlace>()->lobby = lobby;
  }

  void DestroyAll() {
    if (GatesEventSystem* e = GatesEventSystem::Instance()) e->SetSession({});
    if (::orv::gates::GatesRunScene* s = scene.get()) {
      // Released now, so the driver's rebuild in the same frame draws alone.
      s->gameObject()->SetActive(false);
      Destroy(s->gameObject());
    }
    scene.reset();
  }
};

ORV_GAMEPLAY_FEATURE(GatesMode) {
  return SceneModeFeature<GatesEventSystem, GatesSceneAccess>("gates-mode", &GatesModeSession::Install);
}

ORV_GAMEPLAY_FEATURE(GatesSceneScreens) {
  auto held = std::make_shared<HookHandles>();
  auto entry = std::make_shared<EventHudEntry>();
  auto scene = std::make_shared<GatesSceneParts>();
  return {.name = "gates-scene",
          .after = {"event-modes", "gates-mode"},
          .install =
              [held, entry, scene](features::GameplayParts& parts) {
                if (parts.popups) *held += ::orv::gates::InstallGatesTemplates(*parts.popups);
                GatesEventSystem* event = GatesEventSystem::Instance();
                if (!event) return;
                EventScreens screens = ::orv::gates::GatesScreensOf(*event);
                // The run scene's generated pictures and clips, made while the entry popup shows.
                for (const auto* steps : {&::orv::gates::GatesArt::MakeSteps(), &::orv::gates::GatesAudio::SynthesisSteps()})
                  screens.warm_up.insert(screens.warm_up.end(), steps->begin(), steps->end());
                EventScreens::Register(std::move(screens));
                *held += GatesSceneHooks::Create.Install([scene](GatesEventSystem& e) { scene->Create(e); });
                *held += GatesSceneHooks::Destroy.Install([scene] { scene->DestroyAll(); });
                *entry = InstallEventHudEntry(parts.hud, EventModeId::Gates, [] {
                  GatesEventSystem* e = GatesEventSystem::Instance();
                  return e && e->IsButtonVisible();
                }, event->StateChanged);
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
