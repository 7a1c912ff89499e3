#include "game/shell/shell_scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "game/run/planet_mining_setup.h"
#include "game/run/special_block_intro.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_visuals.h"
#include "game/shell/controller_manager.h"
#include "game/shell/game_controller.h"
#include "game/shell/loading_ui.h"
#include "game/shell/shell_look.h"
#include "game/shell/sound_controller.h"
#include "game/shell/starter_scene_controller.h"

namespace orv {

void CreateMainCamera() {
  GameObject* go = GameObject::Create("Main Camera");
  go->setTag("MainCamera");
  go->transform()->setPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 10.0f;
  cam->backgroundColor = shell_look::kBackdrop;
}

namespace {

// The weapons' sounds go through the shell's audio controller, which the run cannot see.
void InstallWeaponSounds() {
  if (!weapons::Attack::FireSound)
    weapons::Attack::FireSound = [](AttackKind kind) {
      if (AudioController::Instance) AudioController::Instance->PlayWeaponFire(kind);
    };
  if (!weapons::WeaponFeedback::ImpactSound)
    weapons::WeaponFeedback::ImpactSound = [](AttackKind kind) {
      if (AudioController::Instance) AudioController::Instance->PlayWeaponImpact(kind);
    };
  if (!weapons::WeaponFeedback::LoopSound)
    weapons::WeaponFeedback::LoopSound = [](AttackKind kind, bool on) {
      if (AudioController::Instance) AudioController::Instance->SetWeaponLoop(kind, on);
    };
}

}  // namespace

void RegisterShellScenes() {
  InstallWeaponSounds();
  SceneManager::Register("StarterScene", [](Scene&) {
    CreateMainCamera();
    ui::EventSystem::Ensure();
    ControllerManager::Create();
    LoadingUI::Create();
    GameObject::Create("StarterSceneController")->AddComponent<StarterSceneController>();
  });
  SceneManager::Register("GameplayScene", [](Scene&) {
    CreateMainCamera();
    ui::EventSystem::Ensure();
    GameObject::Create("GameController")->AddComponent<GameController>();
    run::PlayerShip::GamePaused = [] { return !GameController::IsRunning(); };
    if (run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Create())
      driver->gameObject()->AddComponent<run::SpecialBlockIntroController>();
  });
}

}  // namespace orv
