#pragma once
// The analytics events the game sends, stored as received: one row per event with its account,
// name, parameters (compact JSON) and the device's time. A batch is one transaction, committed
// without waiting for the disk flush (see Flush): a power loss may drop the last batches, which
// analytics can afford, and the writes do not hold the writer lane. Rows go with their account.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/storage/sql_db.h"

namespace orv::server {

struct AnalyticsEvent {
  std::string name;
  std::string params_json;  // an object
  std::int64_t client_ms = 0;
};

struct StoredAnalyticsEvent {
  std::string uid, name, params_json;
  std::int64_t client_ms = 0, received_ms = 0;
};

class AnalyticsStore {
 public:
  explicit AnalyticsStore(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}

  void Append(const std::string& uid, const std::vector<AnalyticsEvent>& events, std::int64_t now_ms);
  // The account's events, oldest first (for tests and the operator).
  std::vector<StoredAnalyticsEvent> OfUser(const std::string& uid, int limit);

 private:
  std::unique_ptr<SqlDb> db_;
};

}  // namespace orv::server
