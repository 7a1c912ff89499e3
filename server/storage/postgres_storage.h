#pragma once
// The store on a PostgreSQL server (libpqxx), for many server processes on one database: the
// same tables and guarantees as the SQLite store, with row locks doing what SQLite's single
// writer does. Migrations run under an advisory lock, so processes starting together apply
// each one once.
#include <memory>
#include <string>

#include "server/storage/postgres_vacuum.h"
#include "server/storage/save_batcher.h"
#include "server/storage/storage.h"

namespace orv::server {

class PgPool;
class SaveBatcher;

class PostgresStorage : public Storage {
 public:
  // address: "postgresql://user:password@host:port/database" (any libpq connection string).
  // Throws StorageError; the message never repeats the address (it may hold a password).
  // `vacuum`: when the store vacuums the cloud saves' table itself (PgTableVacuum).
  static std::unique_ptr<PostgresStorage> Open(const std::string& address, int connections = 8,
                                               const PgVacuumPolicy& vacuum = {});
  ~PostgresStorage() override;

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
  // One step: the batch's statement judges the stored version and schema (no read of the head).
  bool PutNewerCloudSave(const CloudSaveRecord& save, Flush flush) override;
  void PutCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected_version,
                        Flush flush, WriteDone done) override;
  void PutNewerCloudSaveThen(std::shared_ptr<const CloudSaveRecord> save, Flush flush, WriteDone done) override;
  // The save writers' batches and writes since the start (their ratio is the mean batch size).
  SaveBatcher::Counts WriterCounts() const;
  // The store's vacuums of the cloud saves' table.
  PgTableVacuum::Counts VacuumCounts() const;
  std::optional<PlayerProfileRecord> GetPlayerProfile(const std::string& uid) override;
  bool PutPlayerProfile(const PlayerProfileRecord& profile) override;
  std::int64_t PruneExpired(std::int64_t now_ms) override;
  std::unique_ptr<SqlDb> OpenSqlDb(int connections) override;

 private:
  PostgresStorage(std::unique_ptr<PgPool> pool, std::unique_ptr<PgPool> writers, std::unique_ptr<PgTableVacuum> vacuum);
  std::optional<CloudSaveRecord> ReadSave(const std::string& uid, bool payload);
  std::unique_ptr<PgPool> pool_;
  std::unique_ptr<PgPool> writers_;     // the save writers' own connections
  std::unique_ptr<PgTableVacuum> vacuum_;  // told by the save writers
  std::unique_ptr<SaveBatcher> saves_;  // after the pools: stopped before them
};

}  // namespace orv::server
