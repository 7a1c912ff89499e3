// The mail outbox's table (schema.h).
#include "server/mail/mail_store.h"

namespace orv::server {
namespace {

// sent_ms is nullable because NULL marks a mail as unsent. The pending index has it first and id
// second, which fits PendingMail's filter and its oldest-first order.
const SchemaStep kSteps[] = {
    {1, R"sql(
CREATE TABLE mail_outbox (
  id {ID},
  uid TEXT NOT NULL,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_ms {BIGINT} NOT NULL,
  sent_ms {BIGINT},
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT NOT NULL DEFAULT ''
);
CREATE INDEX mail_outbox_pending ON mail_outbox(sent_ms, id);
CREATE INDEX mail_outbox_uid ON mail_outbox(uid);
)sql"},
};

}  // namespace

StoreSchema MailStore::Schema() { return {"mail", kSteps}; }

}  // namespace orv::server
