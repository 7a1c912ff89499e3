/*
 * Holds the settings in memory after the first Load. A setter loads if needed, changes the held
 * copy, passes a volume on to the audio controller, and calls Save, which puts the record into the
 * preference store and marks it unflushed. Flush, run on pause and quit, then has the store save.
 */
#include "game/shell/settings_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/shell/audio_controller.h"
#include "game/state/stored_record.h"

namespace orv {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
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
  // Later calls stop here, so stored values do not replace changes made since.
  if (settings_) return;
  settings_ = LoadStoredSettings();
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
  // A pause followed by a quit with no change between them saves once.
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
  // Clamp01 would pass not-a-number through, and would turn infinity into full volume.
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
  // The record stores the opposite of the argument: enabling while HideBlockParticles is false
  // changes nothing, so nothing is saved or signalled.
  if (settings_->HideBlockParticles == !enabled) return;
  settings_->HideBlockParticles = !enabled;
  Save();
  BlockParticlesChanged.Emit(enabled);
}

}  // namespace orv
