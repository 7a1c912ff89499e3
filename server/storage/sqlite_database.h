#pragma once
// The embedded database: one SQLite file in WAL mode, a small pool of connections, cloud saves and
// the SQL executor's writes (OpenSqlDb: every feature's store) written by one writer with group
// commit, bound parameters only, and numbered schema migrations recorded in schema_migrations.
// The analytics batches have files of their own beside it (AnalyticsPathOf, OpenAnalyticsDbs),
// each with its own log, writer and migrations: one file's single writer bounded how many
// batches a second the server could take. Batches from before stay in the main file, where an
// account's deletion removes them too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/storage/save_batcher.h"
#include "server/storage/schema.h"
#include "server/storage/storage.h"

namespace orv::server {

class SqliteDatabase : public Database {
 public:
  // The write-ahead log is checkpointed back to this size whenever it grows past it.
  static constexpr std::int64_t kDefaultWalLimitBytes = 32 * 1024 * 1024;
  // The analytics file's log, at most: its restart syncs what was copied since the last one while
  // every batch waits, so a shorter log bounds that pause (more often, each shorter).
  static constexpr std::int64_t kAnalyticsWalLimitBytes = 8 * 1024 * 1024;
  // The analytics files. Fixed, so that every file ever written is read and cleared on an
  // account's deletion (an account's batches may lie in any of them: which file takes a batch is
  // the analytics store's choice).
  static constexpr int kAnalyticsFiles = 4;
  // Once writes failed for want of space, a write that lands is not enough to call the store
  // writable again: on a full disk a small one still fits in pages the log already holds, while
  // every larger one fails. The file system must have this much room as well.
  static constexpr std::int64_t kRoomBytes = 4 * 1024 * 1024;
  // The bytes free to this process on the file system holding `path` (-1 when unknown); the
  // default asks statvfs. Replaceable in tests.
  static inline std::function<std::int64_t(const std::string& path)> FreeBytes;

  // Opens or creates the file and brings its schema (`schema`'s stores; its analytics files'
  // apart) up to date; throws StorageError. The features read through their SQL handles' own
  // connections (OpenSqlDb); `connections` is kept for callers from before, the file's pool
  // holding one.
  static std::unique_ptr<SqliteDatabase> Open(const std::string& path, const DatabaseSchema& schema,
                                             int connections = 8,
                                             std::int64_t wal_limit_bytes = kDefaultWalLimitBytes);
  ~SqliteDatabase() override;

  // The newest migration of the schema it was opened with; the file's version after Open.
  int LatestSchemaVersion() const { return latest_version_; }
  int SchemaVersion();

  bool Ping() override;
  bool Writable() override;
  SaveBatcher& SaveWriter() override;
  std::unique_ptr<SqlDb> OpenSqlDb(int connections) override;
  // One per analytics file, in file order (none for an in-memory store).
  std::vector<std::unique_ptr<SqlDb>> OpenAnalyticsDbs(int connections) override;

  // An analytics file beside a database file: "x.db" -> "x-analytics.db", else PATH-analytics;
  // the files after the first take "-N" after "analytics" ("x-analytics-1.db").
  static std::string AnalyticsPathOf(const std::string& path, int file = 0);

  // The writer's batches and the writes in them so far (the load benchmark's batch sizes); the
  // analytics files' writers apart, summed (none for an in-memory store).
  SaveBatcher::Counts WriterCounts() const;
  SaveBatcher::Counts AnalyticsWriterCounts() const;

  struct Pool;
  class FileWriter;
  class Checkpointer;
  struct AnalyticsFile;

 private:
  SqliteDatabase(std::unique_ptr<Pool> pool, const std::string& path, std::int64_t wal_limit_bytes);
  std::unique_ptr<Pool> pool_;
  std::string path_;
  int latest_version_ = 0;
  std::unique_ptr<FileWriter> writer_;  // after the pool: stopped before it
  std::unique_ptr<Checkpointer> checkpointer_;
  std::vector<std::unique_ptr<AnalyticsFile>> analytics_;  // none for an in-memory store
};

}  // namespace orv::server
