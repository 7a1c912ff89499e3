#pragma once
// The persistent service root: configures the engine once and holds every long-lived service of
// the shell for the rest of the process. There is one; a second root is destroyed before it
// initialises any service.
#include <cstdint>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"

namespace orv {

namespace online {
class UserService;
class OnlineServices;
}
class AudioController;
class CommerceServices;
class GameResources;
class NotificationController;
class RemoteConfigBoot;
namespace monetisation {
class AdsHost;
}
class SceneLoadingController;
class SessionController;
class SettingsController;
class TimeController;
class VibrationController;

// Takes the user and analytics services from the root; nothing else of it runs in the game.
class NetworkController final : public Component {
 public:
  void Init();
  bool initialised() const { return initialised_; }

 private:
  bool initialised_ = false;
};

class ControllerManager final : public Component {
 public:
  static inline ControllerManager* Instance = nullptr;
  // Development switches of the client: a fixed random seed, and the logger left on.
  static inline std::optional<std::uint32_t> SeedOverride;
  // Seeds the engine's generator and the particles' auto seeds with `seed`. Without one the
  // particles go back to the device's seeds and the generator is left as it is.
  static void ApplySeed(std::optional<std::uint32_t> seed);
  static inline bool KeepLogging = false;

  // The root with its services, or the existing one (a second is never built).
  static ControllerManager* Create();

  static online::UserService* User();
  static online::OnlineServices* Online();
  static TimeController* Time();
  static SceneLoadingController* SceneLoading();
  static SessionController* Session();
  static NotificationController* Notifications();
  static RemoteConfigBoot* RemoteConfig();
  static GameResources* Resources();
  static NetworkController* Network();
  static AudioController* Audio();
  static SettingsController* Settings();
  static VibrationController* Vibration();
  static CommerceServices* Commerce();

  // Back to the starter scene with a fresh root. Nothing in the game calls it.
  void RestartGame();

  void Awake() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
  Ref<online::UserService> user_;
  Ref<online::OnlineServices> online_;
  Ref<TimeController> time_;
  Ref<SceneLoadingController> scene_loading_;
  Ref<SessionController> session_;
  Ref<NotificationController> notifications_;
  Ref<RemoteConfigBoot> remote_config_;
  Ref<monetisation::AdsHost> ads_;
  Ref<GameResources> resources_;
  Ref<NetworkController> network_;
  Ref<AudioController> audio_;
  Ref<SettingsController> settings_;
  Ref<VibrationController> vibration_;
  Ref<CommerceServices> commerce_;
  HookHandle no_ads_consent_;
};

}  // namespace orv
