#include "game/shell/settings_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/shell/audio_controller.h"

namespace orv {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// The stored record, or the reason it could not be read.
std::optional<Settings> ReadStored(std::string& failure) {
  const std::string text = Prefs().GetString(SettingsController::SettingsKey, "");
  const std::optional<Json> j = ParseJson(text);
  if (!j) {
    failure = "not valid JSON";
    return std::nullopt;
  }
  if (j->is_null()) return std::nullopt;  // an empty result: defaults, nothing to report
  try {
    Settings s;
    from_json(*j, s);
    return s;
  } catch (const std::exception& e) {
    failure = e.what();
    return std::nullopt;
  }
}
}  // namespace

void SettingsController::Awake() {
  // The platform's chance to keep what was changed: the background on phones, quit on desktops.
  Listen(Application::paused, [this](bool in_background) {
    if (in_background) Flush();
  });
  Listen(Application::quitting, [this] { Flush(); });
}

void SettingsController::Start() { Load(); }

void SettingsController::Load() {
  if (settings_) return;
  if (Prefs().HasKey(SettingsKey)) {
    std::string failure;
    settings_ = ReadStored(failure);
    if (!failure.empty())
      log::Warn("SettingsController", "Could not read saved settings, using defaults: " + failure);
  }
  if (!settings_) settings_ = Settings{};
  // Not-a-number reads as the default (JSON has no such value), so clamping covers the rest.
  settings_->AudioVolume = Clamp01(settings_->AudioVolume);
  settings_->MusicVolume = Clamp01(settings_->MusicVolume);
  if (AudioController* audio = AudioController::Instance) {
    audio->SetMusicVolume(settings_->MusicVolume);
    audio->SetAudioVolume(settings_->AudioVolume);
  }
}

const Settings& SettingsController::GetSettings() {
  Load();
  return *settings_;
}

void SettingsController::Save() {
  Prefs().SetString(SettingsKey, ToJsonText(*settings_));
  unflushed_ = true;
}

void SettingsController::Flush() {
  if (!unflushed_) return;
  unflushed_ = false;
  Prefs().Save();
}

void SettingsController::SetMusicVolume(float v) {
  Load();
  if (!std::isfinite(v)) return;  // a broken slider value changes nothing
  settings_->MusicVolume = Clamp01(v);
  if (AudioController* audio = AudioController::Instance) audio->SetMusicVolume(settings_->MusicVolume);
  Save();
}

void SettingsController::SetAudioVolume(float v) {
  Load();
  if (!std::isfinite(v)) return;
  settings_->AudioVolume = Clamp01(v);
  if (AudioController* audio = AudioController::Instance) audio->SetAudioVolume(settings_->AudioVolume);
  Save();
}

void SettingsController::ToggleVibrate() {
  Load();
  settings_->IsVibrateEnabled = !settings_->IsVibrateEnabled;
  Save();
}

bool SettingsController::IsVibrateMuted() {
  Load();
  return !settings_->IsVibrateEnabled;
}

void SettingsController::SetBlockParticlesEnabled(bool enabled) {
  Load();
  if (settings_->HideBlockParticles == !enabled) return;
  settings_->HideBlockParticles = !enabled;
  Save();
  BlockParticlesChanged.Emit(enabled);
}

}  // namespace orv
