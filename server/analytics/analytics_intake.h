#pragma once
// The body of POST /analytics: {"events": [{"name", "ts", "params"}...]}. Outside input: a batch
// holds at most kMaxEvents events, names are lower snake_case, parameters are flat (text, integer,
// number or flag) and bounded; a batch with any event out of form is refused whole, so the
// client drops it instead of sending it again. Read in one streaming pass that writes the
// normalised list as it goes (flags as 1 and 0, members in the order name, ts, params): batches
// are the server's busiest input, and no tree of the body is built. An event that already is its
// normalised text (the client's compact order) is only checked and then copied whole.
#include <string>
#include <string_view>

#include "services/analytics/analytics_limits.h"

namespace orv::server {

struct AnalyticsBatch {
  std::string events_json;  // the normalised list, compact
  std::size_t count = 0;
  std::string error;        // set when refused
  bool not_json = false;    // the body is not a JSON object
  bool too_large = false;
};

class AnalyticsIntake {
 public:
  // The game's own limits (one rule on both sides): names and texts count UTF-8 bytes of the
  // decoded text, an escape such as \u00e9 counting as the two bytes it stands for.
  static constexpr std::size_t kMaxEvents = analytics::AnalyticsLimits::kMaxEvents;
  static constexpr std::size_t kMaxParams = analytics::AnalyticsLimits::kMaxParams;
  static constexpr std::size_t kMaxNameBytes = analytics::AnalyticsLimits::kMaxNameBytes;
  static constexpr std::size_t kMaxTextBytes = analytics::AnalyticsLimits::kMaxTextBytes;

  static AnalyticsBatch Read(std::string_view body);
  // The same, every event written out as read: an event sent as its list holds it (the client's
  // compact text in the order name, ts, params) is copied whole by Read instead, which must come
  // to the same batch (the tests and the fuzz target hold it to this).
  static AnalyticsBatch ReadWrittenOut(std::string_view body);
};

}  // namespace orv::server
