#pragma once
// A small SQL executor over either database, for the features' stores, each written once for
// both: statements with `?` parameters and rows of plain values. Where the dialects differ a
// statement says so with a token: `{LOCK}` where PostgreSQL takes a row lock and `{SHARE}` a shared
// one (SQLite's single writer already serialises), `{TRUE}` and `{FALSE}` for a boolean column's
// values (SQLite's are integers; read one back as CAST(column AS INTEGER)), `{NOW_MS}` for the
// database's clock in milliseconds. A parameter in arithmetic is cast (CAST(? AS BIGINT)): on
// PostgreSQL its type is not known otherwise. Writes run as one transaction each; on SQLite they
// go through the file's one writer (`SaveBatcher`), grouped into one commit with the cloud saves
// and writes waiting beside them (each in a savepoint of its own).
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "server/storage/storage.h"

namespace orv::server {

// Bytes bound as they are (SQLite's BLOB, PostgreSQL's bytea), not as text. A row reads them back
// as a std::string of the same bytes (PostgreSQL: its text form of bytea).
struct SqlBlob {
  std::string bytes;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, SqlBlob>;

struct SqlRow {
  std::vector<SqlValue> values;
  std::int64_t I(std::size_t i) const;
  double D(std::size_t i) const;
  std::string S(std::size_t i) const;
};

class SqlTx {
 public:
  virtual ~SqlTx() = default;
  virtual std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlValue> params) = 0;
  // The rows changed.
  virtual std::int64_t Exec(const char* sql, std::initializer_list<SqlValue> params) = 0;
  // Serialises writers of one key until the transaction ends (PostgreSQL: an advisory lock; SQLite:
  // nothing, its writer is single).
  virtual void LockKey(const std::string& key) = 0;
};

class SqlDb {
 public:
  virtual ~SqlDb() = default;
  virtual void Read(const std::function<void(SqlTx&)>& f) = 0;
  virtual void Write(const std::function<void(SqlTx&)>& f, Flush flush = Flush::Flushed) = 0;
  // A write of one statement; the rows changed. The statement must be safe to run twice (a
  // compare-and-set): on PostgreSQL it runs outside a transaction block, in one round trip, and a
  // connection that broke before its answer came is replaced and the statement sent again.
  virtual std::int64_t WriteOne(const char* sql, std::initializer_list<SqlValue> params, Flush flush);
  // Write without waiting: `done` runs once the write committed (a null error) or failed. On
  // SQLite it runs on the file's writer after its batch and must not wait on the store; elsewhere
  // the write runs on the caller's thread, then `done`.
  using WriteDone = std::function<void(std::exception_ptr error)>;
  virtual void WriteThen(std::function<void(SqlTx&)> f, Flush flush, WriteDone done);
};

// One handle shared by several stores (each owns its SqlDb): the calls go to the one held.
class SharedSqlDb final : public SqlDb {
 public:
  explicit SharedSqlDb(std::shared_ptr<SqlDb> db) : db_(std::move(db)) {}
  void Read(const std::function<void(SqlTx&)>& f) override { db_->Read(f); }
  void Write(const std::function<void(SqlTx&)>& f, Flush flush = Flush::Flushed) override { db_->Write(f, flush); }
  std::int64_t WriteOne(const char* sql, std::initializer_list<SqlValue> params, Flush flush) override {
    return db_->WriteOne(sql, params, flush);
  }
  void WriteThen(std::function<void(SqlTx&)> f, Flush flush, WriteDone done) override {
    db_->WriteThen(std::move(f), flush, std::move(done));
  }

 private:
  std::shared_ptr<SqlDb> db_;
};

// The database of a PostgreSQL address, opened beside the database that owns its schema (its
// migrations create the tables). A SQLite file's is opened through its store
// (`Database::OpenSqlDb`), whose writer it shares. Throws StorageError.
std::unique_ptr<SqlDb> OpenSqlDb(const std::string& address, int connections);

}  // namespace orv::server
