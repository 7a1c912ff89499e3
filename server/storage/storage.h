#pragma once
// What every store shares: the failures a store reports, how a write reaches the disk, and the
// database a server opens (SQLite or PostgreSQL). Each feature keeps its own store over the
// database's SQL handle (sql_db.h); the cloud saves' writes go through the database's group-
// committed writer (save_batcher.h), whose batches are the database's own.
#include <cstdint>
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

// The database cannot take writes now (its disk is full): reads go on, and writes are answered 503
// with Retry-After until space is back.
class StorageCannotWrite : public StorageUnavailable {
 public:
  using StorageUnavailable::StorageUnavailable;
};

// How a write reaches the disk. Flushed: answered once its commit is on disk (a crash of the
// machine keeps it). Unflushed: committed and answered without waiting for the flush: it survives
// a crash of the server process, and after a power loss the database holds it or the state before
// it (never a torn one); the next flushed commit flushes it too.
enum class Flush { Flushed, Unflushed };

class SqlDb;
class SaveBatcher;

// A row of cloud_saves, as the database's save writer writes it.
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

// An account as the caller check and the functions see it (the account store's row).
struct UserRecord {
  std::string uid;
  std::int64_t created_ms = 0;
  bool disabled = false;
  // The e-mail credential; empty for an anonymous user.
  std::string email;
  std::string password_hash;

  bool anonymous() const { return email.empty(); }
};

// The name and country a player shows on leaderboards.
struct PlayerProfileRecord {
  std::string uid;
  std::string player_name;
  std::string country_code;
  std::int64_t updated_ms = 0;
};

// Where the event engine reads a member's name (the profile store).
class ProfileReader {
 public:
  virtual ~ProfileReader() = default;
  virtual std::optional<PlayerProfileRecord> GetPlayerProfile(const std::string& uid) = 0;
};

// The database: its schema (the stores' numbered migrations, applied on open), its SQL handle for the
// features' stores, and its writer of cloud saves. Safe to use from many threads at once.
class Database {
 public:
  virtual ~Database() = default;

  // Answers whether the database is reachable (for /healthz).
  virtual bool Ping() = 0;
  // False while writes fail for want of space (the last one did, and no later one got through).
  virtual bool Writable() { return true; }
  // The SQL executor on this database for the features' stores (sql_db.h); on SQLite its writes
  // share the file's one writer. Throws StorageError.
  virtual std::unique_ptr<SqlDb> OpenSqlDb(int connections) = 0;
  // The analytics batches' databases when they are not this one (SQLite: files of their own, so
  // their logs' pauses hold no other write, each with its writer); none: they live beside the rest
  // (OpenSqlDb).
  virtual std::vector<std::unique_ptr<SqlDb>> OpenAnalyticsDbs(int connections);
  // The cloud saves' writer: every save waiting is written and committed in one batch.
  virtual SaveBatcher& SaveWriter() = 0;
};

struct DatabaseSchema;

// "sqlite:PATH" or "postgresql://...", its schema (schema.h) brought up to date. Throws
// StorageError with a readable message for an address it cannot open or does not know.
std::unique_ptr<Database> OpenDatabase(const std::string& address, const DatabaseSchema& schema);

}  // namespace orv::server
