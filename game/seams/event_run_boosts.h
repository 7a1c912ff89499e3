#pragma once
// The timed boosts a mode played on the main run grants inside its event economy, by the source
// names they are saved under: they stay out of the main run's credit boost and count only inside
// the economy. A mode registers its source beside its saved keys, so every program that reads a
// save knows it. Filled at start, read after.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

class EventRunBoostSources {
 public:
  // False (and nothing changes) for an empty name, the main game's "ad" or a name registered already.
  static bool Register(std::string source) {
    if (source.empty() || source == "ad" || Has(source)) return false;
    Sources().push_back(std::move(source));
    return true;
  }
  static bool Has(std::string_view source) {
    const auto& all = Sources();
    return std::find(all.begin(), all.end(), source) != all.end();
  }
  // In registration order.
  static const std::vector<std::string>& All() { return Sources(); }

 private:
  static std::vector<std::string>& Sources() {
    static std::vector<std::string> sources;
    return sources;
  }
};

struct EventRunBoostSourceRegistration {
  explicit EventRunBoostSourceRegistration(std::string source) { EventRunBoostSources::Register(std::move(source)); }
};

}  // namespace orv
