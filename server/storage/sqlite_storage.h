#pragma once
// The embedded store: one SQLite file in WAL mode, a small pool of connections (readers run
// side by side, writers take the write lock at BEGIN IMMEDIATE), cloud saves and the SQL
// executor's writes (OpenSqlDb: the events and purchases) written by one writer with group
// commit, bound parameters only, and numbered schema migrations recorded in schema_migrations.
// The analytics batches have files of their own beside it (AnalyticsPathOf, OpenAnalyticsDbs),
// each with its own log, writer and migrations: one file's single writer bounded how many
// batches a second the server could take. Batches from before stay in the main file, where an
// account's deletion removes them too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/storage/save_batcher.h"
#include "server/storage/storage.h"

namespace orv::server {

class SqliteStorage : public Storage {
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

  // Opens or creates the file and brings its schema up to date; throws StorageError.
  static std::unique_ptr<SqliteStorage> Open(const std::string& path, int connections = 8,
                                             std::int64_t wal_limit_bytes = kDefaultWalLimitBytes);
  ~SqliteStorage() override;

  // The newest migration this build knows; the file's version after Open.
  static int LatestSchemaVersion();
  int SchemaVersion();

  bool Ping() override;
  bool CreateUser(const UserRecord& user) override;
  CredentialResult CreateUserWithEmail(const UserRecord& user) override;
  std::optional<UserRecord> GetUser(const std::string& uid) override;
  std::optional<UserRecord> FindUserByEmail(const std::string& email) override;
  CredentialResult LinkEmail(const std::string& uid, const std::string& email,
                             const std::string& password_hash) override;
  bool SetPasswordHash(const std::string& uid, const std::string& password_hash) override;
  bool SetDisabled(const std::string& uid, bool disabled) override;
  void TouchSignIn(const std::string& uid, std::int64_t now_ms) override;
  bool DeleteUser(const std::string& uid, std::int64_t now_ms) override;
  std::optional<std::int64_t> TombstoneOf(const std::string& uid) override;
  void InsertRefreshToken(const RefreshTokenRecord& token) override;
  std::optional<RefreshTokenRecord> ConsumeRefreshToken(const std::string& token_hash, std::int64_t now_ms) override;
  std::optional<RefreshTokenRecord> GetRefreshToken(const std::string& token_hash) override;
  std::optional<RefreshTokenRecord> ClaimRefreshReplay(const std::string& token_hash, std::int64_t now_ms,
                                                       std::int64_t grace_ms) override;
  void RevokeRefreshFamily(const std::string& family) override;
  void RevokeUserRefreshTokens(const std::string& uid) override;
  void InsertResetToken(const std::string& token_hash, const std::string& uid, std::int64_t created_ms,
                        std::int64_t expires_ms) override;
  std::optional<std::string> ConsumeResetToken(const std::string& token_hash, std::int64_t now_ms) override;
  std::int64_t EnqueueMail(const MailRecord& mail) override;
  std::vector<MailRecord> PendingMail(int limit, int max_attempts) override;
  std::vector<MailRecord> RecentMail(int limit) override;
  void MarkMailSent(std::int64_t id, std::int64_t now_ms) override;
  void MarkMailFailed(std::int64_t id, const std::string& error) override;
  std::optional<CloudSaveRecord> GetCloudSave(const std::string& uid) override;
  std::optional<CloudSaveRecord> GetCloudSaveHead(const std::string& uid) override;
  bool PutCloudSave(const CloudSaveRecord& save, std::optional<std::int32_t> expected_version,
                    Flush flush = Flush::Flushed) override;
  void PutCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected_version,
                        Flush flush, WriteDone done) override;
  bool PutNewerCloudSave(const CloudSaveRecord& save, Flush flush) override;
  void PutNewerCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, Flush flush, WriteDone done) override;
  std::optional<PlayerProfileRecord> GetPlayerProfile(const std::string& uid) override;
  bool PutPlayerProfile(const PlayerProfileRecord& profile) override;
  std::int64_t PruneExpired(std::int64_t now_ms) override;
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
  class SaveWriter;
  class Checkpointer;
  struct AnalyticsFile;

 private:
  SqliteStorage(std::unique_ptr<Pool> pool, const std::string& path, std::int64_t wal_limit_bytes);
  std::optional<CloudSaveRecord> ReadSave(const std::string& uid, bool payload);
  std::unique_ptr<Pool> pool_;
  std::string path_;
  std::unique_ptr<SaveWriter> writer_;  // after the pool: stopped before it
  std::unique_ptr<Checkpointer> checkpointer_;
  std::vector<std::unique_ptr<AnalyticsFile>> analytics_;  // none for an in-memory store
};

}  // namespace orv::server
