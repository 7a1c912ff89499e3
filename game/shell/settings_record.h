#pragma once
// The device settings' record and its one reader, apart from the settings service so that the
// stored-records fuzz target reads it as the game does.
#include "engine/platform/json_record.h"
#include "wire/save/saved_keys.h"

namespace orv {

struct Settings {
  float AudioVolume = 1;
  float MusicVolume = 1;
  bool IsVibrateEnabled = true;
  bool HideBlockParticles = false;
};
ORV_RECORD(Settings, AudioVolume, MusicVolume, IsVibrateEnabled, HideBlockParticles)

// The stored settings under "settings_v2", volumes held to 0..1; the defaults when absent, and
// an unreadable record is kept aside by the load.
Settings LoadStoredSettings();

}  // namespace orv
