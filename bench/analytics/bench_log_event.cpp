// AnalyticsController::LogEvent as the game calls it on the main thread: a typical event of four
// parameters, the nine global parameters read and added, each value converted, and the event
// pushed onto the full queue to /analytics (so every push also drops the oldest). Target: 5 us.
#include <benchmark/benchmark.h>

#include "engine/platform/prefs.h"
#include "game/analytics/analytics_controller.h"
#include "services/analytics/queued_analytics.h"

namespace orv {
namespace {

void BM_LogEvent(benchmark::State& state) {
  MemoryPreferenceStore prefs;
  analytics::QueuedAnalytics queue(&prefs, "analytics.queue");
  std::int64_t n = 0;
  AnalyticsGlobals g;
  g.session_number = [] { return 12; };
  g.lifetime_ads_watched = [] { return 40; };
  g.lifetime_purchase_count = [] { return 1; };
  g.playtime_sec = [] { return 3600; };
  g.prestige_count = [] { return 3; };
  g.planet_index = [] { return 41; };
  g.galaxy_index = [] { return 2; };
  g.planet_global_index = [] { return 141; };
  g.game_session_id = [] { return std::int64_t{1800000000123}; };
  AnalyticsController c(queue, prefs, g, [&n] { return ++n; });
  c.EnableDebugLogs = false;
  c.Init(true);
  for (std::size_t i = 0; i < analytics::QueuedAnalytics::kDefaultCapacity; ++i) c.LogEvent("warm_up");
  for (auto _ : state) {
    AnalyticsParams params{{"currency_type", std::string("gem")},
                           {"currency_amount", std::int64_t{20}},
                           {"source_name", std::string("planet_complete")},
                           {"balance_after", std::int64_t{1250}}};
    c.LogEvent("earn_virtual_currency", &params);
  }
  benchmark::DoNotOptimize(queue.size());
}
BENCHMARK(BM_LogEvent);

}  // namespace
}  // namespace orv
