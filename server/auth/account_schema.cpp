// The account store's tables (schema.h): accounts, their credentials, the sign-ins' refresh
// tokens and the reset links; apart, the deleted accounts' tombstones.
#include "server/auth/account_store.h"

namespace orv::server {
namespace {

const SchemaStep kAccountSteps[] = {
    {1, R"sql(
CREATE TABLE users (
  uid TEXT PRIMARY KEY,
  created_ms {BIGINT} NOT NULL,
  disabled {BOOL} NOT NULL DEFAULT {FALSE},
  last_sign_in_ms {BIGINT}
);
CREATE TABLE credentials (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
  provider TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE,
  secret_hash TEXT NOT NULL,
  created_ms {BIGINT} NOT NULL,
  PRIMARY KEY (uid, provider)
);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  family TEXT NOT NULL,
  created_ms {BIGINT} NOT NULL,
  expires_ms {BIGINT} NOT NULL,
  used_ms {BIGINT},
  revoked {BOOL} NOT NULL DEFAULT {FALSE}
);
CREATE INDEX refresh_tokens_uid ON refresh_tokens(uid);
CREATE INDEX refresh_tokens_family ON refresh_tokens(family);
CREATE TABLE reset_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  created_ms {BIGINT} NOT NULL,
  expires_ms {BIGINT} NOT NULL,
  used_ms {BIGINT}
);
CREATE INDEX reset_tokens_uid ON reset_tokens(uid);
)sql"},
    // The one honoured replay of a rotated refresh token.
    {2, "ALTER TABLE refresh_tokens ADD COLUMN replayed_ms {BIGINT};"},
};

const SchemaStep kTombstoneSteps[] = {
    {1, R"sql(
CREATE TABLE tombstones (
  uid TEXT PRIMARY KEY,
  deleted_ms {BIGINT} NOT NULL
);
)sql"},
};

}  // namespace

StoreSchema AccountStore::Schema() { return {"accounts", kAccountSteps}; }
StoreSchema AccountStore::TombstoneSchema() { return {"tombstones", kTombstoneSteps}; }

}  // namespace orv::server
