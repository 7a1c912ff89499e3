#pragma once
// The mail outbox, written once over the SQL handle for both databases.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/schema.h"
#include "server/storage/sql_db.h"

namespace orv::server {

struct MailRecord {
  std::int64_t id = 0;
  std::string uid;
  std::string recipient;
  std::string subject;
  std::string body;
  std::int64_t created_ms = 0;
  std::optional<std::int64_t> sent_ms;
  int attempts = 0;
  std::string last_error;
};

class MailStore {
 public:
  static StoreSchema Schema();  // its table (schema.h)
  // Sent mail stays readable in the outbox this long.
  static constexpr std::int64_t kSentMailKeepMs = 30LL * 24 * 3600 * 1000;

  explicit MailStore(std::unique_ptr<SqlDb> db);

  std::int64_t EnqueueMail(const MailRecord& mail);
  // Unsent mail tried fewer than max_attempts times, oldest first.
  std::vector<MailRecord> PendingMail(int limit, int max_attempts);
  std::vector<MailRecord> RecentMail(int limit);
  void MarkMailSent(std::int64_t id, std::int64_t now_ms);
  void MarkMailFailed(std::int64_t id, const std::string& error);
  // Removes mail sent more than kSentMailKeepMs ago; how many went.
  std::int64_t PruneSent(std::int64_t now_ms);

 private:
  std::unique_ptr<SqlDb> db_;
};

}  // namespace orv::server
