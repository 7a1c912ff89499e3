#include "game/shell/settings_record.h"

#include <algorithm>
#include <optional>

#include "game/state/stored_record.h"
#include "game/shell/shell_saved_keys.h"

namespace orv {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// An empty result ("null") reads as the defaults, nothing to report.
std::optional<Settings> ReadSettings(std::string_view text) {
  const std::optional<Json> j = ParseJson(text);
  if (j && j->is_null()) return Settings{};
  return FromJsonText<Settings>(text);
}
}  // namespace

Settings LoadStoredSettings() {
  // Not-a-number reads as the default (JSON has no such value), so clamping covers the rest.
  StoredRecord<Settings> stored{ShellSavedKeys::kSettings, "SettingsController", {.normalise = [](Settings& s) {
                                                                               s.AudioVolume = Clamp01(s.AudioVolume);
                                                                               s.MusicVolume = Clamp01(s.MusicVolume);
                                                                             },
                                                                             .read = ReadSettings}};
  stored.Load();
  return *stored;
}

}  // namespace orv
