/*
 * Registers the builders of the boot and gameplay scenes and routes the game's sound and haptic
 * hooks to the shell's controllers. RegisterShellScenes installs the hooks at once, while the
 * builders are only handed to SceneManager under their scene names. The boot builder creates the
 * ControllerManager, and the gameplay builder later reads the remote values and the user through
 * it.
 */
#include "game/shell/shell_scenes.h"

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "game/features/gameplay_features.h"
#include "game/shell/controller_manager.h"
#include "game/shell/game_controller.h"
#include "game/shell/loading_ui.h"
#include "engine/ui/kit/kit.h"
#include "game/shell/audio_controller.h"
#include "game/shell/feature_wiring.h"
#include "game/shell/remote_config_boot.h"
#include "game/shell/starter_scene_controller.h"
#include "game/shell/vibration_controller.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_visuals.h"
#include "game/drones/mining/drone_mining_sounds.h"
#include "game/seams/feedback_hooks.h"

namespace orv {

namespace {

// The weapons' sounds go through the shell's audio controller, which the run cannot see. Held
// for the process: the controller is looked up at each call.
void InstallWeaponSounds() {
  static HookHandles sounds;
  // A repeated call finds the handles in place and returns, so the handlers are installed once per
  // process.
  if (sounds.size() > 0) return;
  // With no AudioController at the moment of the call, the sound is dropped and not queued; the
  // handlers below do the same.
  sounds += weapons::Attack::FireSound.Install([](AttackKind kind) {
    if (AudioController::Instance) AudioController::Instance->PlayWeaponFire(kind);
  });
  sounds += weapons::WeaponFeedback::ImpactSound.Install([](AttackKind kind) {
    if (AudioController::Instance) AudioController::Instance->PlayWeaponImpact(kind);
  });
  sounds += weapons::WeaponFeedback::LoopSound.Install([](AttackKind kind, bool on) {
    if (AudioController::Instance) AudioController::Instance->SetWeaponLoop(kind, on);
  });
  sounds += drones::DroneMiningSounds::ToolFire.Install([](AttackKind kind, float volume, float pitch) {
    if (AudioController::Instance) AudioController::Instance->PlayBorrowedWeaponFire(kind, volume, pitch);
  });
  sounds += drones::DroneMiningSounds::BlockBreak.Install([](BlockKind kind, float volume) {
    if (AudioController::Instance) AudioController::Instance->PlayBorrowedBlockBreak(kind, volume);
  });
  sounds += FeedbackHooks::PlayClip.Install([](const ClipPtr& clip, float volume) {
    if (AudioController::Instance) AudioController::Instance->PlayOneShot(clip, volume);
  });
  sounds += FeedbackHooks::BorrowedWeaponFire.Install([](AttackKind kind, float volume, float pitch) {
    if (AudioController::Instance) AudioController::Instance->PlayBorrowedWeaponFire(kind, volume, pitch);
  });
  sounds += FeedbackHooks::BorrowedBlockBreak.Install([](BlockKind kind, float volume) {
    if (AudioController::Instance) AudioController::Instance->PlayBorrowedBlockBreak(kind, volume);
  });
  sounds += FeedbackHooks::Haptic.Install([](int kind) {
    VibrationController* v = VibrationController::Instance;
    // The hook carries a plain int, so the range is checked before the cast to HapticKind. Kinds 0
    // to 6 pass, while -1 or 7 is ignored. Kind 4 goes to the overload without an argument and the
    // others are cast, so 2 becomes HapticKind 2.
    if (!v || kind < 0 || kind > 6) return;
    if (kind == 4) v->TriggerHaptic();
    else v->TriggerHaptic(static_cast<haptics::HapticKind>(kind));
  });
}

}  // namespace

void RegisterShellScenes() {
  InstallWeaponSounds();
  SceneManager::Register("StarterScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::EventSystem::Ensure();
    // The service root comes before the StarterSceneController, whose default services reach the
    // user, time and online controllers through it.
    ControllerManager::Create();
    LoadingUI::Create();
    GameObject::Create("StarterSceneController")->AddComponent<StarterSceneController>();
  });
  // The run, the HUD, its pages and popups come from the feature list, in the order its entries
  // give; the list is torn down with the scene.
  SceneManager::Register("GameplayScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::EventSystem::Ensure();
    GameObject::Create("GameController")->AddComponent<GameController>();
    features::GameplayParts parts;
    parts.tabs = std::make_shared<std::vector<gameui::TabData>>(gameui::DefaultTabs());
    parts.popups = gameui::GamePopupController::Instance();
    parts.shell = OnboardingServices();
    const RemoteConfigBoot* remote = ControllerManager::RemoteConfig();
    // This points into the values held by the RemoteConfigBoot and is no copy, so it must not be
    // used after they are replaced or destroyed. It is null when there is no remote config
    // controller or it has no values.
    parts.remote_values = remote && remote->values() ? &*remote->values() : nullptr;
    // The user is looked up on each call, so the features hold no pointer that could go stale.
    parts.user = [] { return ControllerManager::User(); };
    features::GameplayFeatures::Create(std::move(parts));
  });
}

}  // namespace orv
