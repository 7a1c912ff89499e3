#include "server/analytics/analytics_store.h"

namespace orv::server {

void AnalyticsStore::Append(const std::string& uid, const std::vector<AnalyticsEvent>& events, std::int64_t now_ms) {
  if (events.empty()) return;
  db_->Write(
      [&](SqlTx& tx) {
        for (const auto& e : events)
          tx.Exec("INSERT INTO analytics_events(uid, name, params, client_ms, received_ms) VALUES (?, ?, ?, ?, ?)",
                  {uid, e.name, e.params_json, e.client_ms, now_ms});
      },
      Flush::Unflushed);
}

std::vector<StoredAnalyticsEvent> AnalyticsStore::OfUser(const std::string& uid, int limit) {
  std::vector<StoredAnalyticsEvent> out;
  db_->Read([&](SqlTx& tx) {
    for (const auto& r : tx.Query("SELECT uid, name, params, client_ms, received_ms FROM analytics_events WHERE uid = ? "
                                  "ORDER BY id LIMIT ?",
                                  {uid, std::int64_t{limit}}))
      out.push_back({r.S(0), r.S(1), r.S(2), r.I(3), r.I(4)});
  });
  return out;
}

}  // namespace orv::server
