#pragma once
// Everything the server keeps, behind one interface. Handlers and services see only this; the
// embedded default is SQLite (sqlite_storage.h). Every operation is safe to call from many
// threads at once, and every operation that must be atomic (a compare-and-set, a consumption of
// a single-use token, a deletion of an account) is one call, so an implementation on a shared
// database server keeps the same guarantees across server processes.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::server {

// A failure of the store itself (disk, connection); handlers answer 500.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store did not answer within its deadline or cannot be reached now: the request may be
// tried again shortly, and handlers answer 503 with Retry-After.
class StorageUnavailable : public StorageError {
 public:
  using StorageError::StorageError;
};

struct UserRecord {
  std::string uid;
  std::int64_t created_ms = 0;
  bool disabled = false;
  // The e-mail credential; empty for an anonymous user.
  std::string email;
  std::string password_hash;

  bool anonymous() const { return email.empty(); }
};

enum class CredentialResult { Ok, EmailTaken, AlreadyLinked, NoSuchUser };

// How a write reaches the disk. Flushed: answered once its commit is on disk (a crash of the
// machine keeps it). Unflushed: committed and answered without waiting for the flush: it survives
// a crash of the server process, and after a power loss the database holds it or the state before
// it (never a torn one); the next flushed commit flushes it too.
enum class Flush { Flushed, Unflushed };

class SqlDb;

struct RefreshTokenRecord {
  std::string token_hash;
  std::string uid;
  std::string family;  // every token rotated from one sign-in shares it
  std::int64_t created_ms = 0;
  std::int64_t expires_ms = 0;
  std::optional<std::int64_t> used_ms;  // set when it was rotated
  bool revoked = false;
};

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

struct CloudSaveRecord {
  std::string uid;
  std::int32_t save_version = 0;
  std::int32_t schema_version = 0;
  std::string payload;
  std::string summary_json;  // the summary object as sent
  std::string device_id;
  std::int64_t updated_ms = 0;
};

// A new save version lies at most this far above the stored one (above 0 for a first save): every
// save of an account counts one up from the last, and a version far above would leave no room for
// the account's later saves (the version is a 32-bit integer).
inline constexpr std::int32_t kMaxSaveVersionStep = 1000;

// Whether `next` may follow the stored version (none: 0).
inline bool WithinSaveVersionStep(std::int32_t stored, std::int32_t next) {
  return std::int64_t{next} - std::int64_t{stored} <= kMaxSaveVersionStep;
}

// The name and country a player shows on leaderboards.
struct PlayerProfileRecord {
  std::string uid;
  std::string player_name;
  std::string country_code;
  std::int64_t updated_ms = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Answers whether the store is reachable (for /healthz).
  virtual bool Ping() = 0;

  // Users and credentials. E-mails are stored and looked up in the normalised form the caller gives.
  virtual bool CreateUser(const UserRecord& user) = 0;  // false when the uid exists
  // Creates a user with its e-mail credential in one step; EmailTaken when the e-mail is in use.
  virtual CredentialResult CreateUserWithEmail(const UserRecord& user) = 0;
  virtual std::optional<UserRecord> GetUser(const std::string& uid) = 0;
  virtual std::optional<UserRecord> FindUserByEmail(const std::string& email) = 0;
  // Adds the e-mail credential to an existing user that has none.
  virtual CredentialResult LinkEmail(const std::string& uid, const std::string& email,
                                     const std::string& password_hash) = 0;
  virtual bool SetPasswordHash(const std::string& uid, const std::string& password_hash) = 0;
  virtual bool SetDisabled(const std::string& uid, bool disabled) = 0;
  virtual void TouchSignIn(const std::string& uid, std::int64_t now_ms) = 0;

  // Removes the user and every record that belongs to it (credentials, tokens, cloud save, mail)
  // and leaves a tombstone, in one transaction (a separate analytics database first, in one of
  // its own). False when there was no such user.
  virtual bool DeleteUser(const std::string& uid, std::int64_t now_ms) = 0;
  // The deletion time when the uid was deleted.
  virtual std::optional<std::int64_t> TombstoneOf(const std::string& uid) = 0;

  // Refresh tokens (by hash; the token itself is never stored).
  // A token already stored under the hash is kept as it is: a replay and the first use it races
  // both store the same successor.
  virtual void InsertRefreshToken(const RefreshTokenRecord& token) = 0;
  // Marks the token used when it is unused, unrevoked and unexpired, atomically; the record as
  // it was before when this call consumed it, nullopt otherwise.
  virtual std::optional<RefreshTokenRecord> ConsumeRefreshToken(const std::string& token_hash,
                                                                std::int64_t now_ms) = 0;
  virtual std::optional<RefreshTokenRecord> GetRefreshToken(const std::string& token_hash) = 0;
  // Records the one replay a rotated token is allowed: when it was used at most grace_ms ago,
  // is unrevoked and unexpired, was not replayed before and is the last token of its family that
  // was used (a token used after it means the reply to this one arrived), atomically; the record
  // as it was before, nullopt otherwise.
  virtual std::optional<RefreshTokenRecord> ClaimRefreshReplay(const std::string& token_hash, std::int64_t now_ms,
                                                               std::int64_t grace_ms) = 0;
  virtual void RevokeRefreshFamily(const std::string& family) = 0;
  virtual void RevokeUserRefreshTokens(const std::string& uid) = 0;

  // Password-reset tokens (by hash). A new token voids the user's earlier ones.
  virtual void InsertResetToken(const std::string& token_hash, const std::string& uid, std::int64_t created_ms,
                                std::int64_t expires_ms) = 0;
  // Uses the token once: the uid when it was unused and unexpired, atomically.
  virtual std::optional<std::string> ConsumeResetToken(const std::string& token_hash, std::int64_t now_ms) = 0;

  // Mail outbox.
  virtual std::int64_t EnqueueMail(const MailRecord& mail) = 0;
  // Unsent mail tried fewer than max_attempts times, oldest first.
  virtual std::vector<MailRecord> PendingMail(int limit, int max_attempts) = 0;
  virtual std::vector<MailRecord> RecentMail(int limit) = 0;
  virtual void MarkMailSent(std::int64_t id, std::int64_t now_ms) = 0;
  virtual void MarkMailFailed(std::int64_t id, const std::string& error) = 0;

  // Cloud saves.
  virtual std::optional<CloudSaveRecord> GetCloudSave(const std::string& uid) = 0;
  // The same without its payload (left empty): what a new save is judged against.
  virtual std::optional<CloudSaveRecord> GetCloudSaveHead(const std::string& uid) = 0;
  // Compare-and-set: with expected_version nullopt the save is written only when the uid has
  // none; otherwise only when the stored version equals expected_version. False when the
  // condition failed (another writer came first).
  virtual bool PutCloudSave(const CloudSaveRecord& save, std::optional<std::int32_t> expected_version,
                            Flush flush = Flush::Flushed) = 0;
  // Stores `save` over the stored one only while that one is older: a lower save version (at most
  // kMaxSaveVersionStep below `save`'s) and a schema version not above `save`'s, judged in the
  // same step as the write. False when it is not,
  // or none is stored (the caller reads the head to say which). A store without a one-step form
  // reads the head and compares-and-sets.
  virtual bool PutNewerCloudSave(const CloudSaveRecord& save, Flush flush);
  // The two writes above without a thread waiting for the commit: `done` runs once the write
  // committed (stored or not) or failed, on the store's writer where it has one, so it must not
  // wait on the store. The one-step form here makes a single attempt: a writer that came between
  // its head read and its write gives `false`, and the caller judges again. A store without a
  // writer of its own writes at once and calls `done` before returning.
  using WriteDone = std::function<void(bool stored, std::exception_ptr error)>;
  virtual void PutCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected_version,
                                Flush flush, WriteDone done);
  virtual void PutNewerCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, Flush flush, WriteDone done);

  // Leaderboard profiles. False when the user does not exist (deleted meanwhile).
  virtual std::optional<PlayerProfileRecord> GetPlayerProfile(const std::string& uid) = 0;
  virtual bool PutPlayerProfile(const PlayerProfileRecord& profile) = 0;

  // Removes expired tokens and old tombstone-free leftovers; returns how many rows went.
  virtual std::int64_t PruneExpired(std::int64_t now_ms) = 0;

  // The SQL executor on this store's database for the features written once for both stores
  // (sql_db.h); on SQLite its writes share this store's one writer. Throws StorageError.
  virtual std::unique_ptr<SqlDb> OpenSqlDb(int connections) = 0;
  // The analytics batches' databases when they are not this store's own (SQLite: files of their
  // own, so their logs' pauses hold no other write, each with its writer); none: they live beside
  // the rest (OpenSqlDb).
  virtual std::vector<std::unique_ptr<SqlDb>> OpenAnalyticsDbs(int connections);
};

// "sqlite:PATH" (PATH may be ":memory:" for a private in-memory database). Throws StorageError
// with a readable message for an address it cannot open or does not know.
std::unique_ptr<Storage> OpenStorage(const std::string& address);

}  // namespace orv::server
