#pragma once
// The player's device settings (sound and music volume, vibration, block particles) in one record
// under "settings_v2", applied to the sound service and written on every change. Volumes are kept
// in 0..1 on load and on every set. A change is written into the preference store at once and
// flushed when the app goes to the background or quits, so a slider drag costs no disk write per
// step and a phone that kills the app in the background keeps the choice.
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "game/shell/settings_record.h"
#include "game/shell/shell_saved_keys.h"
#include "wire/save/saved_keys.h"

namespace orv {

class SettingsController final : public Component {
 public:
  static constexpr const char* SettingsKey = ShellSavedKeys::kSettings;

  // True when the particles are now shown.
  Signal<bool> BlockParticlesChanged;

  // Loads once (the first frame does it; an earlier call loads first).
  void Load();
  bool loaded() const { return settings_.has_value(); }
  const Settings& GetSettings();

  void SetMusicVolume(float v);
  void SetAudioVolume(float v);
  void ToggleVibrate();
  bool IsVibrateMuted();
  bool AreBlockParticlesEnabled() const { return !settings_ || !settings_->HideBlockParticles; }
  void SetBlockParticlesEnabled(bool enabled);

  void Awake() override;
  void Start() override;

 private:
  void Save();
  void Flush();

  std::optional<Settings> settings_;
  bool unflushed_ = false;
};

}  // namespace orv
