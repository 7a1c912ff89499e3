#include "server/analytics/analytics_api.h"

#include <chrono>
#include <memory>
#include <string>

#include "server/analytics/analytics_intake.h"
#include "server/http/functions.h"

namespace orv::server {

using http::Request;
using http::Response;

void RegisterAnalyticsRoute(RouteHost& host, AnalyticsStore* store, RateLimiter& limiter, const ServerSettings& settings,
                            NowMs now, std::atomic<std::size_t>& in_flight) {
  // Checked on a lane of their own, then handed to the store: the batch's committer answers it
  // once its commit is done (the handler's own thread when it found the file's writer idle), so no
  // handler thread waits for another's commit. Batches handed over and not yet
  // committed are bounded (a stalled store fills that bound, then batches hear 503 at once).
  constexpr std::size_t kMaxAnalyticsBodyBytes = 256 * 1024;
  http::Route analytics_route;
  analytics_route.method = "POST";
  analytics_route.path = "/analytics";
  analytics_route.lane = [](const Request&) { return http::Lane::Bulk; };
  analytics_route.async_handler = [&host, store, &limiter, &settings, now, &in_flight](
                                     const Request& req, std::shared_ptr<http::Completion> done) {
    const auto started = std::chrono::steady_clock::now();
    Response res;
    bool handed = false;
    host.Guarded(req, res, true, [&] {
      if (!store) return SendJson(res, 503, ErrorBody("ANALYTICS_UNAVAILABLE"));
      const BearerCaller v = host.Caller(req);
      if (v.status == BearerCaller::Status::Deleted) return SendJson(res, 410, ErrorBody("ACCOUNT_DELETED"));
      if (v.status != BearerCaller::Status::Valid) return SendJson(res, 401, ErrorBody("UNAUTHORIZED"));
      const std::int64_t at = now();
      if (const auto d = limiter.Take("analytics:" + v.user.uid, settings.rates.analytics_per_account, at);
          !d.allowed) {
        res.SetHeader("Retry-After", std::to_string((d.retry_after_ms + 999) / 1000));
        return SendJson(res, 429, Dump({{"success", false}, {"error", "RATE_LIMITED"}, {"retryAfterMs", d.retry_after_ms}}));
      }
      if (req.body.size() > kMaxAnalyticsBodyBytes) return SendJson(res, 413, ErrorBody("BATCH_TOO_LARGE"));
      AnalyticsBatch batch = AnalyticsIntake::Read(req.body);
      if (batch.not_json) return SendJson(res, 400, ErrorBody("INVALID_REQUEST", "The body must be a JSON object"));
      if (batch.too_large) return SendJson(res, 413, ErrorBody("BATCH_TOO_LARGE", batch.error));
      if (!batch.error.empty()) return SendJson(res, 400, ErrorBody("INVALID_EVENT", batch.error));
      // Taken only below the bound: an add undone after it would make a batch beside it see a
      // full queue that was not.
      const auto bound = static_cast<std::size_t>(settings.analytics_queue);
      std::size_t queued = in_flight.load();
      do {
        if (queued >= bound) {
          SendJson(res, 503, ErrorBody("BUSY"));
          return res.SetHeader("Retry-After", "1");
        }
      } while (!in_flight.compare_exchange_weak(queued, queued + 1));
      const std::size_t count = batch.count;
      // Written here rather than by the batch's committer, which may be the file's one writer.
      std::string stored = Dump({{"success", true}, {"stored", count}});
      try {
        store->AppendThen(
            v.user.uid, std::move(batch.events_json), static_cast<std::int64_t>(count), at,
            [&host, &in_flight, &req, done, stored = std::move(stored), started](std::exception_ptr error) mutable {
              --in_flight;
              Response answer;
              host.Guarded(req, answer, false, [&] {
                if (error) std::rethrow_exception(error);
                SendJson(answer, 200, std::move(stored));
              });
              host.LogAnswer(req, answer, started);
              done->Send(std::move(answer));
            });
      } catch (...) {
        --in_flight;  // not handed over
        throw;
      }
      handed = true;  // the committer answers from here (maybe already has), also a failed batch
    });
    if (handed) return;
    host.LogAnswer(req, res, started);
    done->Send(std::move(res));
  };
  host.front().Add(std::move(analytics_route));
}

}  // namespace orv::server
