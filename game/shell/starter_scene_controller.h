#pragma once
// The boot: starts the service initialisations in a fixed order and opens the gameplay scene
// once the gate opens. The gate needs the server time, the cloud save's start-up decision and
// remote configuration, the last with an 8-second maximum wait. A time fetch that succeeded
// keeps counting for the gate even when a later fetch fails (the clock's offset stays valid).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv {

// What the boot calls. The defaults reach the service root; tests replace single entries.
struct BootServices {
  std::function<void()> init_user;
  std::function<void()> prepare_cloud_boot;
  std::function<void()> init_ads;
  std::function<void()> init_analytics;  // starts the remote-configuration fetch
  std::function<void()> fetch_time;      // a non-silent server time fetch
  std::function<void()> init_auth;
  // (onDecided, onNeedUserChoice)
  std::function<void(std::function<void()>, std::function<void()>)> begin_cloud_reconcile;
  std::function<void()> abandon_cloud_reconcile;
  std::function<void()> close_all_popups;
  std::function<std::int64_t()> get_register_time;
  std::function<void(std::int64_t)> set_register_time;
  std::function<std::int64_t()> current_time;
  std::function<void(const std::string&)> open_scene;
  std::function<void()> increase_session_count;

  // Wired to the root's services, the cloud-save boot hooks and the popup hooks.
  static BootServices Default();
};

class StarterSceneController final : public Component {
 public:
  static constexpr float REMOTE_CONFIG_MAXIMUM_WAIT = 8.0f;
  static constexpr float CLOUD_DECISION_MAXIMUM_WAIT = 20.0f;
  static constexpr float CLOUD_POPUP_MAXIMUM_WAIT = 120.0f;

  // Raised once when the gate opens, just before the gameplay scene is requested.
  static inline Signal<> GameReady;

  std::string NextSceneName = "GameplayScene";
  // Set before the first frame to replace the default wiring.
  BootServices services;
  bool useDefaultServices = true;

  bool isGameStarted() const { return game_started_; }
  bool isTimeFetchedSuccessfully() const { return time_ok_; }
  bool isRemoteConfigReady() const { return remote_config_ready_; }
  bool isMaximumWaitExpired() const { return max_wait_expired_; }
  bool isCloudReconcileStarted() const { return cloud_started_; }
  bool isCloudDecided() const { return cloud_decided_; }
  bool isCloudPopupOpen() const { return cloud_popup_open_; }

  void OnRemoteConfigReady();
  void OnTimeFetchCompleted(bool success);
  void CheckAndStartGame();

  void Start() override;
  void OnDestroy() override;

 private:
  void StartCloudReconcile();
  void StartGame();
  Routine MaximumWait();
  Routine CloudDecisionCap();
  void Unsubscribe();

  bool game_started_ = false, time_ok_ = false, remote_config_ready_ = false, max_wait_expired_ = false;
  bool cloud_started_ = false, cloud_decided_ = false, cloud_popup_open_ = false;
  RoutineHandle max_wait_;
  Connection remote_config_conn_, time_conn_;
};

}  // namespace orv
