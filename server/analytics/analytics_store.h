#pragma once
// The analytics events the game sends, stored as received: one row per batch with its account,
// its events (a JSON list of {"name", "ts", "params"}, as the intake normalised them) and their
// count, so a batch costs one insert. A batch is committed without waiting for the disk flush
// (see Flush): a power loss may drop the last batches, which analytics can afford, and the writes
// do not hold the writer lane. Rows go with their account, and a batch received before its
// account's deletion (its tombstone's time) and written after it is not stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/storage/sql_db.h"

namespace orv::server {

struct StoredAnalyticsEvent {
  std::string uid, name, params_json;
  std::int64_t client_ms = 0, received_ms = 0;
};

class AnalyticsStore {
 public:
  explicit AnalyticsStore(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}

  void Append(const std::string& uid, const std::string& events_json, std::int64_t count, std::int64_t now_ms);
  // The same without waiting: `done` runs once the batch committed (a null error) or failed; on
  // SQLite on the file's writer, so it must not wait on the store.
  void AppendThen(std::string uid, std::string events_json, std::int64_t count, std::int64_t now_ms,
                  SqlDb::WriteDone done);
  // The account's events, oldest first, at most `limit` (for tests and the operator).
  std::vector<StoredAnalyticsEvent> OfUser(const std::string& uid, std::size_t limit);

 private:
  std::unique_ptr<SqlDb> db_;
};

}  // namespace orv::server
