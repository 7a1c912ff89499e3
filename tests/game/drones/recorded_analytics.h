#pragma once
// The later layers' analytics recorded for a test: a controller over a recording service, the
// game's analytics for first uses, attached while the object lives.
#include <map>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/game_analytics.h"
#include "services/analytics/analytics_service.h"

namespace orv::test {

class RecordedAnalytics {
 public:
  RecordedAnalytics() {
    controller.EnableDebugLogs = false;
    controller.Init(true);
    AnalyticsEvents::Attach(&controller);
    game.Install();
  }
  ~RecordedAnalytics() { AnalyticsEvents::Attach(nullptr); }
  RecordedAnalytics(const RecordedAnalytics&) = delete;
  RecordedAnalytics& operator=(const RecordedAnalytics&) = delete;

  // The parameters of every logged event of a name, in order.
  std::vector<std::map<std::string, analytics::ParamValue>> Events(const std::string& name) const {
    std::vector<std::map<std::string, analytics::ParamValue>> out;
    for (const auto& e : service.events) {
      if (e.name != name) continue;
      out.emplace_back();
      for (const auto& p : e.params) out.back()[p.name] = p.value;
    }
    return out;
  }

  analytics::RecordingAnalytics service;
  AnalyticsController controller{service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{0}; }};
  GameAnalytics game{controller, Prefs(), [] { return std::int64_t{1}; }, {}};
};

}  // namespace orv::test
