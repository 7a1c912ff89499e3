#pragma once
// The planet configuration as authored content: a JSON object with any of the configuration's
// fields (colours as [r, g, b, a] arrays of 0..1, palettes as lists of colour sets). Absent
// fields keep the built-in defaults; text that cannot be read is logged and changes nothing.
#include <string>
#include <string_view>

#include "game/mining/planet_generator.h"

namespace orv::run {

// The shipped file, relative to the assets folder.
inline constexpr const char* kPlanetContentPath = "run/planet.json";

// Reads the text over `cfg`; false (and a log line) when it is not a JSON object or a field has
// the wrong type, in which case `cfg` is left as it was.
bool ReadPlanetConfig(std::string_view text, PlanetConfig& cfg);

// Reads assets_dir/run/planet.json; a missing or unreadable file keeps the defaults.
PlanetConfig LoadPlanetConfig(const std::string& assets_dir);

}  // namespace orv::run
