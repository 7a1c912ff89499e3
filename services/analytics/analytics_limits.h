#pragma once
// What POST /analytics takes, shared by the game (which makes each event fit as it is logged) and
// the server's intake (which refuses a batch holding an event out of form). Lengths count UTF-8
// bytes of the decoded text, not characters: a text of 256 bytes may be fewer characters.
#include <cstddef>

namespace orv::analytics {

struct AnalyticsLimits {
  static constexpr std::size_t kMaxEvents = 100;      // events in one batch
  static constexpr std::size_t kMaxParams = 40;       // parameters of one event
  static constexpr std::size_t kMaxNameBytes = 64;    // event and parameter names, lower snake_case
  static constexpr std::size_t kMaxTextBytes = 256;   // a text parameter's value
  static constexpr std::size_t kMaxBodyBytes = 256 * 1024;  // one batch's body, as sent
};

}  // namespace orv::analytics
