/*
 * Passes feedback requests on to the shared haptics service, which is initialised while this
 * component is enabled and released when it is disabled. The static instance is set on waking, and
 * the settings are looked up at start unless already assigned. The medium and heavy impacts go
 * through the overload that checks the mute switch first.
 */
#include "game/shell/vibration_controller.h"

#include "engine/core/time.h"
#include "game/shell/controller_manager.h"
#include "game/shell/settings_controller.h"

namespace orv {

void VibrationController::Awake() { Instance = this; }
void VibrationController::Start() {
  if (!settings) settings = ControllerManager::Settings();
}
void VibrationController::OnEnable() { haptics::Service().Initialize(); }
void VibrationController::OnDisable() { haptics::Service().Release(); }
void VibrationController::OnDestroy() {
  // A newer controller may have taken over the pointer in Awake, so an older one must not clear
  // it.
  if (Instance == this) Instance = nullptr;
}

bool VibrationController::IsVibrateMuted() const {
  return settings && settings->IsVibrateMuted();
}

void VibrationController::TriggerDefault() { haptics::Service().VibrateDefault(); }

void VibrationController::TriggerHaptic(haptics::HapticKind kind) {
  if (IsVibrateMuted()) return;
  haptics::Service().Haptic(kind);
}

void VibrationController::TriggerHaptic() {
  if (IsVibrateMuted()) return;
  const float now = Time::unscaledTime();
  // With 0.2 s, calls at 10.0, 10.1 and 10.25 vibrate, drop and vibrate: a dropped or muted call
  // leaves the stored time alone, so steady calls cannot postpone feedback forever.
  if (last_haptic_time_ != -1 && now - last_haptic_time_ < hapticFrequency) return;
  last_haptic_time_ = now;
  haptics::Service().Vibrate(kHapticMilliseconds, kHapticAmplitude);
}

void VibrationController::TriggerSelection() {
  // Selection feedback is switched off; the switch is still honoured for when it returns.
  if (IsVibrateMuted()) return;
}

void VibrationController::TriggerSuccess() { haptics::Service().Haptic(haptics::HapticKind::Success); }
void VibrationController::TriggerWarning() { haptics::Service().Haptic(haptics::HapticKind::Warning); }
void VibrationController::TriggerFailure() { haptics::Service().Haptic(haptics::HapticKind::Failure); }
void VibrationController::TriggerLightImpact() { haptics::Service().Haptic(haptics::HapticKind::LightImpact); }
void VibrationController::TriggerMediumImpact() { TriggerHaptic(haptics::HapticKind::MediumImpact); }
void VibrationController::TriggerHeavyImpact() { TriggerHaptic(haptics::HapticKind::HeavyImpact); }

}  // namespace orv
