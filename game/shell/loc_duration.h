#pragma once
// The duration text of the localisation service ("1h 02m"). The localisation service installs
// its formatter with the language's unit texts; until then the units are written as d, h, m, s.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace orv {

struct LocDuration {
  // (seconds, max units, pad minor units to two digits, show zero minor units)
  using Formatter = std::function<std::string(double, int, bool, bool)>;
  static inline Formatter Installed;

  static std::string Format(double seconds, int max_units = 2, bool pad_minor = false, bool show_zero_minor = true) {
    if (Installed) return Installed(seconds, max_units, pad_minor, show_zero_minor);
    if (!(seconds > 0)) seconds = 0;
    const double floored = std::floor(seconds);
    const std::int64_t total = floored >= 9223372036854775807.0 ? std::numeric_limits<std::int64_t>::max()
                                                                : static_cast<std::int64_t>(floored);
    const std::int64_t units[4] = {total / 86400, (total % 86400) / 3600, (total % 3600) / 60, total % 60};
    static constexpr const char* kSuffix[4] = {"d", "h", "m", "s"};
    int first = 3;
    for (int i = 0; i < 3; ++i)
      if (units[i] != 0) {
        first = i;
        break;
      }
    int last = std::min(3, first + std::max(1, max_units) - 1);
    if (!show_zero_minor)
      while (last > first && units[last] == 0) --last;
    std::string out;
    for (int i = first; i <= last; ++i) {
      if (!out.empty()) out += ' ';
      std::string n = std::to_string(units[i]);
      if (pad_minor && i != first && n.size() < 2) n = "0" + n;
      out += n + kSuffix[i];
    }
    return out;
  }
};

}  // namespace orv
