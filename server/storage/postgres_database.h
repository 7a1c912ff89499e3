#pragma once
// The database on a PostgreSQL server (libpqxx), for many server processes on one database: the
// same tables as the SQLite file, with row locks doing what SQLite's single writer does. Migrations run under an advisory lock, so processes starting together apply
// each one once.
#include <memory>
#include <string>

#include "server/storage/postgres_vacuum.h"
#include "server/storage/save_batcher.h"
#include "server/storage/schema.h"
#include "server/storage/storage.h"

namespace orv::server {

class PgPool;
class SaveBatcher;

class PostgresDatabase : public Database {
 public:
  // address: "postgresql://user:password@host:port/database" (any libpq connection string).
  // Throws StorageError; the message never repeats the address (it may hold a password).
  // `vacuum`: when the store vacuums the cloud saves' table itself (PgTableVacuum).
  // `schema`: the stores' tables, brought up to date on open (its analytics files' are SQLite's).
  static std::unique_ptr<PostgresDatabase> Open(const std::string& address, const DatabaseSchema& schema,
                                               int connections = 8, const PgVacuumPolicy& vacuum = {});
  ~PostgresDatabase() override;

  // The newest migration of the schema it was opened with.
  int LatestSchemaVersion() const { return latest_version_; }
  int SchemaVersion();

  bool Ping() override;
  SaveBatcher& SaveWriter() override;
  // The save writers' batches and writes since the start (their ratio is the mean batch size).
  SaveBatcher::Counts WriterCounts() const;
  // The store's vacuums of the cloud saves' table.
  PgTableVacuum::Counts VacuumCounts() const;
  std::unique_ptr<SqlDb> OpenSqlDb(int connections) override;

 private:
  PostgresDatabase(std::unique_ptr<PgPool> pool, std::unique_ptr<PgPool> writers, std::unique_ptr<PgTableVacuum> vacuum);
  std::unique_ptr<PgPool> pool_;
  int latest_version_ = 0;
  std::unique_ptr<PgPool> writers_;     // the save writers' own connections
  std::unique_ptr<PgTableVacuum> vacuum_;  // told by the save writers
  std::unique_ptr<SaveBatcher> saves_;  // after the pools: stopped before them
};

}  // namespace orv::server
