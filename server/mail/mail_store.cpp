/*
 * Keeps outgoing mail as rows of mail_outbox. A row goes in unsent, each recorded delivery attempt
 * raises its count, and a success also fills sent_ms, which takes the row out of the pending query
 * and starts the time after which PruneSent may delete it. Both listing queries share one column
 * list and one row reader.
 */
#include "server/mail/mail_store.h"

#include <variant>

namespace orv::server {
namespace {

// ReadMail takes these columns by position, so their order must change in both places together.
// The trailing space lets a WHERE or ORDER BY be appended.
const char* const kMailColumns =
    "SELECT id, uid, recipient, subject, body, created_ms, sent_ms, attempts, last_error FROM mail_outbox ";

MailRecord ReadMail(const SqlRow& r) {
  MailRecord m;
  m.id = r.I(0);
  m.uid = r.S(1);
  m.recipient = r.S(2);
  m.subject = r.S(3);
  m.body = r.S(4);
  m.created_ms = r.I(5);
  // NULL stays an empty optional, which is how callers tell pending mail from sent.
  if (!std::holds_alternative<std::nullptr_t>(r.values.at(6))) m.sent_ms = r.I(6);
  m.attempts = static_cast<int>(r.I(7));
  m.last_error = r.S(8);
  return m;
}

}  // namespace

MailStore::MailStore(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}

std::int64_t MailStore::EnqueueMail(const MailRecord& m) {
  std::int64_t id = 0;
  db_->Write([&](SqlTx& tx) {
    const auto rows = tx.Query(
        "INSERT INTO mail_outbox(uid, recipient, subject, body, created_ms) VALUES (?, ?, ?, ?, ?) RETURNING id",
        {m.uid, m.recipient, m.subject, m.body, m.created_ms});
    id = rows.empty() ? 0 : rows[0].I(0);
  });
  return id;
}

std::vector<MailRecord> MailStore::PendingMail(int limit, int max_attempts) {
  // Mail that has used up its attempts is passed over here but keeps its row, so RecentMail can
  // still show it with its last error.
  static const std::string sql = std::string(kMailColumns) + "WHERE sent_ms IS NULL AND attempts < ? ORDER BY id LIMIT ?";
  std::vector<MailRecord> out;
  db_->Read([&](SqlTx& tx) {
    for (const auto& row : tx.Query(sql.c_str(), {std::int64_t{max_attempts}, std::int64_t{limit}}))
      out.push_back(ReadMail(row));
  });
  return out;
}

std::vector<MailRecord> MailStore::RecentMail(int limit) {
  static const std::string sql = std::string(kMailColumns) + "ORDER BY id DESC LIMIT ?";
  std::vector<MailRecord> out;
  db_->Read([&](SqlTx& tx) {
    for (const auto& row : tx.Query(sql.c_str(), {std::int64_t{limit}})) out.push_back(ReadMail(row));
  });
  return out;
}

// Not one statement to send twice: an attempt counted twice would bring the mail's last try nearer.
void MailStore::MarkMailSent(std::int64_t id, std::int64_t now_ms) {
  db_->Write([&](SqlTx& tx) {
    tx.Exec("UPDATE mail_outbox SET sent_ms = ?, attempts = attempts + 1, last_error = '' WHERE id = ?", {now_ms, id});
  });
}

void MailStore::MarkMailFailed(std::int64_t id, const std::string& error) {
  db_->Write([&](SqlTx& tx) {
    tx.Exec("UPDATE mail_outbox SET attempts = attempts + 1, last_error = ? WHERE id = ?", {error, id});
  });
}

std::int64_t MailStore::PruneSent(std::int64_t now_ms) {
  // The cutoff lies 2592000000 ms, 30 days, before now_ms. Unsent mail does not match at any age.
  return db_->WriteOne("DELETE FROM mail_outbox WHERE sent_ms IS NOT NULL AND sent_ms <= ?", {now_ms - kSentMailKeepMs},
                       Flush::Flushed);
}

}  // namespace orv::server
