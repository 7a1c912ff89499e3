#pragma once
// The duration text of the localisation service ("1h 02m"). The localisation service installs
// its formatter with the language's unit texts; until then the units are written as d, h, m, s.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace orv {

// A duration split into days, hours, minutes and seconds, with the span of units to write:
// from the largest non-zero unit (seconds when all are zero), at most `max_units` of them, the
// trailing zero ones dropped unless `show_zero_minor`. Negative and NaN count as zero.
struct DurationParts {
  std::int64_t units[4] = {};
  int first = 3, last = 3;

  static DurationParts Split(double seconds, int max_units, bool show_zero_minor) {
    if (!(seconds > 0)) seconds = 0;
    const double floored = std::floor(seconds);
    const std::int64_t total = floored >= 9223372036854775808.0 ? std::numeric_limits<std::int64_t>::max()
                                                                : static_cast<std::int64_t>(floored);
    DurationParts p;
    p.units[0] = total / 86400;
    p.units[1] = (total % 86400) / 3600;
    p.units[2] = (total % 3600) / 60;
    p.units[3] = total % 60;
    for (int i = 0; i < 3; ++i)
      if (p.units[i] != 0) {
        p.first = i;
        break;
      }
    p.last = std::min(3, p.first + std::max(1, max_units) - 1);
    if (!show_zero_minor)
      while (p.last > p.first && p.units[p.last] == 0) --p.last;
    return p;
  }
};

struct LocDuration {
  // (seconds, max units, pad minor units to two digits, show zero minor units)
  using Formatter = std::function<std::string(double, int, bool, bool)>;
  static inline Formatter Installed;

  static std::string Format(double seconds, int max_units = 2, bool pad_minor = false, bool show_zero_minor = true) {
    if (Installed) return Installed(seconds, max_units, pad_minor, show_zero_minor);
    static constexpr const char* kSuffix[4] = {"d", "h", "m", "s"};
    const DurationParts p = DurationParts::Split(seconds, max_units, show_zero_minor);
    std::string out;
    for (int i = p.first; i <= p.last; ++i) {
      if (!out.empty()) out += ' ';
      std::string n = std::to_string(p.units[i]);
      if (pad_minor && i != p.first && n.size() < 2) n = "0" + n;
      out += n + kSuffix[i];
    }
    return out;
  }
};

}  // namespace orv
