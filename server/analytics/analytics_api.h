#pragma once
// The analytics wire: POST /analytics, a batch of the game's events checked on a lane of its own
// and handed to the store, whose committer answers it.
#include <atomic>
#include <cstddef>

#include "server/analytics/analytics_store.h"
#include "server/core/rate_limiter.h"
#include "server/core/server_clock.h"
#include "server/http/routes.h"
#include "server/settings/settings.h"

namespace orv::server {

// `store` none: batches hear 503. `in_flight`: batches handed to the store and not yet committed
// (bounded by the settings' analytics_queue).
void RegisterAnalyticsRoute(RouteHost& host, AnalyticsStore* store, RateLimiter& limiter, const ServerSettings& settings,
                            NowMs now, std::atomic<std::size_t>& in_flight);

}  // namespace orv::server
