#pragma once
// The shell's window onto the localisation tables: a lookup the localisation service installs.
// Until it does, a key reads as itself, which keeps a missing text visible instead of blank.
#include <functional>
#include <string>
#include <string_view>

namespace orv {

struct LocText {
  static inline std::function<std::string(std::string_view)> Lookup;
  static std::string Get(std::string_view key) { return Lookup ? Lookup(key) : std::string(key); }
};

}  // namespace orv
