#pragma once
// VibrationController: the game's haptic feedback over the device's haptics facility. Some
// operations follow the player's vibration switch (the settings service); the plain haptic is
// rate-limited. The limit runs on unscaled time, so feedback on a paused screen (time scale 0)
// is not blocked for as long as the pause lasts.
#include "engine/core/game_object.h"
#include "services/haptics/haptics.h"

namespace orv {

class SettingsController;

class VibrationController final : public Component {
 public:
  static inline VibrationController* Instance = nullptr;
  static constexpr int kHapticMilliseconds = 20;
  static constexpr int kHapticAmplitude = 120;

  // The minimum interval of the rate-limited TriggerHaptic, seconds.
  float hapticFrequency = 0.2f;
  // The settings service whose vibration switch turns the feedback on and off; taken from the root
  // on the first frame when not set.
  Ref<SettingsController> settings;

  void TriggerDefault();
  void TriggerHaptic(haptics::HapticKind kind);
  // A short light vibration, at most once per hapticFrequency.
  void TriggerHaptic();
  void TriggerSelection();
  void TriggerSuccess();
  void TriggerWarning();
  void TriggerFailure();
  void TriggerLightImpact();
  void TriggerMediumImpact();
  void TriggerHeavyImpact();

  // True when the player switched vibration off. Before the settings service exists the switch
  // reads as on.
  bool IsVibrateMuted() const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float last_haptic_time_ = -1;  // unscaled; -1 = never
};

}  // namespace orv
