#include "server/analytics/analytics_store.h"

#include "engine/platform/json_record.h"

namespace orv::server {

namespace {

void Insert(SqlTx& tx, const std::string& uid, const std::string& events_json, std::int64_t count, std::int64_t now_ms) {
  // Not when the account was deleted since the batch came (a batch racing the deletion).
  // The casts type the parameters for PostgreSQL, which reads the bare ones of a SELECT as text.
  tx.Exec("INSERT INTO analytics_batches(uid, event_count, events, received_ms) "
          "SELECT CAST(? AS TEXT), CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS BIGINT) "
          "WHERE NOT EXISTS (SELECT 1 FROM tombstones WHERE uid = ? AND deleted_ms >= ?)",
          {uid, count, events_json, now_ms, uid, now_ms});
}

}  // namespace

void AnalyticsStore::Append(const std::string& uid, const std::string& events_json, std::int64_t count,
                            std::int64_t now_ms) {
  if (count <= 0) return;
  db_->Write([&](SqlTx& tx) { Insert(tx, uid, events_json, count, now_ms); }, Flush::Unflushed);
}

void AnalyticsStore::AppendThen(std::string uid, std::string events_json, std::int64_t count, std::int64_t now_ms,
                                SqlDb::WriteDone done) {
  if (count <= 0) return done(nullptr);
  db_->WriteThen([uid = std::move(uid), events = std::move(events_json), count,
                  now_ms](SqlTx& tx) { Insert(tx, uid, events, count, now_ms); },
                 Flush::Unflushed, std::move(done));
}

std::vector<StoredAnalyticsEvent> AnalyticsStore::OfUser(const std::string& uid, std::size_t limit) {
  std::vector<StoredAnalyticsEvent> out;
  std::vector<SqlRow> rows;
  db_->Read([&](SqlTx& tx) {
    rows = tx.Query("SELECT events, received_ms FROM analytics_batches WHERE uid = ? ORDER BY id", {uid});
  });
  for (const auto& r : rows) {
    const auto list = ParseJson(r.S(0));
    if (!list || !list->is_array()) continue;
    for (const auto& e : *list) {
      if (out.size() >= limit) return out;
      out.push_back({uid, e.value("name", ""), e.contains("params") ? e["params"].dump() : "{}", e.value("ts", std::int64_t{0}),
                     r.I(1)});
    }
  }
  return out;
}

}  // namespace orv::server
