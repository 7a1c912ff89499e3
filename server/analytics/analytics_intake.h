#pragma once
// The body of POST /analytics: {"events": [{"name", "ts", "params"}...]}. Outside input: a batch
// holds at most kMaxEvents events, names are lower snake_case, parameters are flat (text, integer,
// number or flag) and bounded; a batch with any event out of form is refused whole, so the
// client drops it instead of sending it again.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "server/analytics/analytics_store.h"

namespace orv::server {

struct AnalyticsBatch {
  std::vector<AnalyticsEvent> events;
  std::string error;  // set when refused
  bool too_large = false;
};

class AnalyticsIntake {
 public:
  static constexpr std::size_t kMaxEvents = 100;
  static constexpr std::size_t kMaxParams = 40;
  static constexpr std::size_t kMaxNameChars = 64;
  static constexpr std::size_t kMaxTextChars = 256;

  static AnalyticsBatch Read(const Json& body);
};

}  // namespace orv::server
