/*
 * Runs the boot and opens the next scene once three things hold: the time was fetched, the cloud
 * save decision is settled, and the remote config is ready or its wait has run out. Start connects
 * the signals and calls the services; signals, callbacks and timeouts then set flags and call
 * CheckAndStartGame, which lets the game start only once. The first successful time fetch also
 * begins the cloud reconcile. The time has no timeout of its own, so without a successful fetch
 * the boot stays here.
 */
#include "game/shell/starter_scene_controller.h"

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "game/online/online_services.h"
#include "game/online/user_service.h"
#include "game/seams/cloud_boot_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/controller_manager.h"
#include "game/shell/remote_config_boot.h"
#include "game/shell/scene_loading_controller.h"
#include "game/shell/time_controller.h"

namespace orv {

namespace {
const char* const kOwner = "StarterSceneController";
}

// Each service looks up its controller when called and does nothing if it is missing. The two
// getters then return -1 for the register time and 0 for the current time.
BootServices BootServices::Default() {
  BootServices s;
  s.init_user = [] {
    if (auto* u = ControllerManager::User()) u->InitUser();
  };
  s.prepare_cloud_boot = [] { CloudSaveBoot::PrepareBoot(); };
  s.init_ads = [] {};
  s.init_analytics = [] {
    if (auto* rc = ControllerManager::RemoteConfig()) rc->Init();
  };
  s.fetch_time = [] {
    if (auto* t = ControllerManager::Time()) t->FetchTime();
  };
  s.init_auth = [] {
    if (auto* o = ControllerManager::Online()) o->Init();
  };
  s.begin_cloud_reconcile = [](std::function<void()> decided, std::function<void()> choice) {
    CloudSaveBoot::BeginBootReconcile(std::move(decided), std::move(choice));
  };
  s.abandon_cloud_reconcile = [] { CloudSaveBoot::AbandonBootReconcile(); };
  s.close_all_popups = [] { PopupFactory::CloseAllPopups(); };
  s.get_register_time = []() -> std::int64_t {
    auto* u = ControllerManager::User();
    return u ? u->GetRegisterTime() : -1;
  };
  s.set_register_time = [](std::int64_t t) {
    if (auto* u = ControllerManager::User()) u->SetRegisterTime(t);
  };
  s.current_time = []() -> std::int64_t {
    auto* t = ControllerManager::Time();
    return t ? t->GetCurrentTime() : 0;
  };
  s.open_scene = [](const std::string& name) {
    if (auto* l = ControllerManager::SceneLoading()) l->OpenScene(name, SceneTransition::Black);
  };
  s.increase_session_count = [] {
    if (auto* u = ControllerManager::User()) u->IncreaseSessionCount();
  };
  return s;
}

void StarterSceneController::Start() {
  if (useDefaultServices) services = BootServices::Default();
  Ref<StarterSceneController> self(this);
  // The signals are connected before any service is called, so a service that finishes at once is
  // still heard.
  remote_config_conn_ = RemoteConfigBoot::RemoteConfigReady.Connect(this, [self] {
    if (self) self->OnRemoteConfigReady();
  });
  time_conn_ = TimeController::TimeFetchCompleted.Connect(this, [self](bool ok) {
    if (self) self->OnTimeFetchCompleted(ok);
  });
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  call(services.init_user);
  call(services.prepare_cloud_boot);
  call(services.init_ads);
  call(services.init_analytics);
  call(services.fetch_time);
  call(services.init_auth);
  // The services may already have met every condition during the calls above, in which case no
  // wait is needed.
  if (!game_started_) max_wait_ = StartRoutine(MaximumWait());
}

Routine StarterSceneController::MaximumWait() {
  co_await WaitSeconds(REMOTE_CONFIG_MAXIMUM_WAIT);
  // The handle is cleared before the check; otherwise CheckAndStartGame would try to stop the very
  // routine that is calling it.
  max_wait_ = {};
  max_wait_expired_ = true;
  log::Info(kOwner, "Maximum wait expired (8s) - proceeding with available data");
  CheckAndStartGame();
}

void StarterSceneController::OnRemoteConfigReady() {
  if (game_started_) return;
  remote_config_ready_ = true;
  log::Info(kOwner, "Remote Config Ready");
  CheckAndStartGame();
}

void StarterSceneController::OnTimeFetchCompleted(bool success) {
  if (game_started_) return;
  // Once the clock has an offset it stays valid; a later failed fetch does not shut the gate.
  time_ok_ = time_ok_ || success;
  log::Info(kOwner, std::string("Time Fetch Completed - Success: ") + (success ? "True" : "False"));
  if (success) {
    // This may settle the decision at once and start the game from its callback. The check that
    // follows then returns early.
    StartCloudReconcile();
    CheckAndStartGame();
  }
}

void StarterSceneController::StartCloudReconcile() {
  if (cloud_started_) return;
  cloud_started_ = true;
  StartRoutine(CloudDecisionCap());
  Ref<StarterSceneController> self(this);
  if (!services.begin_cloud_reconcile) {
    cloud_decided_ = true;
    return;
  }
  services.begin_cloud_reconcile(
      [self] {
        if (!self) return;
        self->cloud_decided_ = true;
        self->CheckAndStartGame();
      },
      [self] {
        if (self) self->cloud_popup_open_ = true;
      });
}

Routine StarterSceneController::CloudDecisionCap() {
  float counted = 0;
  while (!cloud_decided_) {
    co_await NextFrame();
    if (cloud_decided_) break;
    counted += Time::unscaledDeltaTime();
    // The limit is chosen anew each frame, but the count is not reset when the choice popup opens.
    // Time spent before the popup therefore counts towards the longer wait.
    const float limit = cloud_popup_open_ ? CLOUD_POPUP_MAXIMUM_WAIT : CLOUD_DECISION_MAXIMUM_WAIT;
    if (counted >= limit) {
      log::Warn("CloudSave", "Boot decision cap reached — continuing on the local save.");
      if (cloud_popup_open_ && services.close_all_popups) services.close_all_popups();
      if (services.abandon_cloud_reconcile) services.abandon_cloud_reconcile();
      // Closing the popups or abandoning the reconcile may itself have delivered the decision, so
      // the flag is tested again.
      if (!cloud_decided_) {
        // The decision is released: continue as if it had been made on the local save.
        cloud_decided_ = true;
        CheckAndStartGame();
      }
      break;
    }
  }
}

void StarterSceneController::CheckAndStartGame() {
  if (game_started_) return;
  if (!cloud_decided_ || !time_ok_ || !(remote_config_ready_ || max_wait_expired_)) return;
  // Set before StartGame, so a GameReady listener that leads back here cannot start the game
  // twice.
  game_started_ = true;
  if (max_wait_) {
    StopRoutine(max_wait_);
    max_wait_ = {};
  }
  StartGame();
  Unsubscribe();
}

void StarterSceneController::StartGame() {
  // A register time of -1 means none is stored yet, so an existing one is never overwritten. It is
  // written before GameReady so that listeners already see it, and the gate has made sure of a
  // fetched time by then.
  if (services.get_register_time && services.set_register_time && services.current_time &&
      services.get_register_time() == -1)
    services.set_register_time(services.current_time());
  GameReady.Emit();
  if (services.open_scene) services.open_scene(NextSceneName);
  if (services.increase_session_count) services.increase_session_count();
}

// Runs after the game starts and again from OnDestroy, so it has to bear being called twice.
void StarterSceneController::Unsubscribe() {
  remote_config_conn_.Disconnect();
  time_conn_.Disconnect();
}

void StarterSceneController::OnDestroy() { Unsubscribe(); }

}  // namespace orv
