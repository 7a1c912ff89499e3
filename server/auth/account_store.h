#pragma once
// The accounts' store, written once over the SQL handle for both databases: users and their
// e-mail credentials, the tombstones of deleted accounts, refresh and password-reset tokens.
// Every operation that must be atomic (a compare-and-set, a consumption of a single-use token, a
// deletion of an account) is one call, so the guarantees hold across server processes on one
// PostgreSQL database too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/schema.h"
#include "server/storage/sql_db.h"

namespace orv::server {

enum class CredentialResult { Ok, EmailTaken, AlreadyLinked, NoSuchUser };

struct RefreshTokenRecord {
  std::string token_hash;
  std::string uid;
  std::string family;  // every token rotated from one sign-in shares it
  std::int64_t created_ms = 0;
  std::int64_t expires_ms = 0;
  std::optional<std::int64_t> used_ms;  // set when it was rotated
  bool revoked = false;
};

class AccountStore {
 public:
  // Its tables (schema.h); the deleted accounts' tombstones apart, made after the cloud saves'.
  static StoreSchema Schema();
  static StoreSchema TombstoneSchema();
  // `analytics`: the analytics batches' databases apart from `db` (Database::OpenAnalyticsDbs),
  // which a deletion clears too.
  explicit AccountStore(std::unique_ptr<SqlDb> db, std::vector<std::unique_ptr<SqlDb>> analytics = {});

  // Users and credentials. E-mails are stored and looked up in the normalised form the caller gives.
  bool CreateUser(const UserRecord& user);  // false when the uid exists
  // Creates a user with its e-mail credential in one step; EmailTaken when the e-mail is in use.
  CredentialResult CreateUserWithEmail(const UserRecord& user);
  std::optional<UserRecord> GetUser(const std::string& uid);
  std::optional<UserRecord> FindUserByEmail(const std::string& email);
  // Adds the e-mail credential to an existing user that has none.
  CredentialResult LinkEmail(const std::string& uid, const std::string& email, const std::string& password_hash);
  bool SetPasswordHash(const std::string& uid, const std::string& password_hash);
  bool SetDisabled(const std::string& uid, bool disabled);
  void TouchSignIn(const std::string& uid, std::int64_t now_ms);

  // Removes the user and every record that belongs to it (credentials, tokens, cloud save, mail,
  // profile, event rows, analytics batches) and leaves a tombstone, in one transaction (the
  // separate analytics databases first, each in one of its own). False when there was no such user.
  bool DeleteUser(const std::string& uid, std::int64_t now_ms);
  // The deletion time when the uid was deleted.
  std::optional<std::int64_t> TombstoneOf(const std::string& uid);

  // Refresh tokens (by hash; the token itself is never stored).
  // A token already stored under the hash is kept as it is: a replay and the first use it races
  // both store the same successor.
  void InsertRefreshToken(const RefreshTokenRecord& token);
  // Marks the token used when it is unused, unrevoked and unexpired, atomically; the record as
  // it was before when this call consumed it, nullopt otherwise.
  std::optional<RefreshTokenRecord> ConsumeRefreshToken(const std::string& token_hash, std::int64_t now_ms);
  std::optional<RefreshTokenRecord> GetRefreshToken(const std::string& token_hash);
  // Records a replay of a rotated token, allowed as often as its answers are lost: when it was used
  // at most grace_ms ago, is unrevoked and unexpired and its successor (`successor_hash`, the token
  // its use handed out) is unused, atomically; the record as it was before, nullopt otherwise. A
  // used successor means the reply to this one arrived. The family's order is the successor chain,
  // not the times of use, which tie within a millisecond and go back with the server's clock.
  std::optional<RefreshTokenRecord> ClaimRefreshReplay(const std::string& token_hash, const std::string& successor_hash,
                                                       std::int64_t now_ms, std::int64_t grace_ms);
  void RevokeRefreshFamily(const std::string& family);
  void RevokeUserRefreshTokens(const std::string& uid);

  // Password-reset tokens (by hash). A new token voids the user's earlier ones.
  void InsertResetToken(const std::string& token_hash, const std::string& uid, std::int64_t created_ms,
                        std::int64_t expires_ms);
  // Uses the token once: the uid when it was unused and unexpired, atomically.
  std::optional<std::string> ConsumeResetToken(const std::string& token_hash, std::int64_t now_ms);

  // Removes expired, revoked and used tokens; how many rows went.
  std::int64_t PruneExpired(std::int64_t now_ms);

 private:
  std::unique_ptr<SqlDb> db_;
  std::vector<std::unique_ptr<SqlDb>> analytics_;
};

}  // namespace orv::server
