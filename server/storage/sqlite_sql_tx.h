#pragma once
// `SqlTx` on one SQLite connection: statements prepared once per connection ("{LOCK}" stands for
// nothing: SQLite's single writer already serialises), rows read as plain values.
#include <sqlite3.h>

#include <unordered_map>

#include "server/storage/sql_db.h"

namespace orv::server {

// A write of one statement (SqlDb::WriteOne). SQLite undoes a failed statement on its own, so the
// store's writer runs it without a savepoint around it; `changed` gets the rows it changed. The
// parameters are the caller's, which waits for the write.
struct SqliteOneStatement {
  const char* sql;
  std::initializer_list<SqlValue> params;
  std::int64_t* changed;
  void operator()(SqlTx& tx) const { *changed = tx.Exec(sql, params); }
};

// The process's SQLite settings, before its first connection opens.
void ConfigureSqliteOnce();

class SqliteSqlTx final : public SqlTx {
 public:
  // With `owned`, the connection is closed with this object; otherwise it is only borrowed.
  SqliteSqlTx(sqlite3* db, bool owned) : db_(db), owned_(owned) {}
  ~SqliteSqlTx() override;
  SqliteSqlTx(const SqliteSqlTx&) = delete;
  SqliteSqlTx& operator=(const SqliteSqlTx&) = delete;

  sqlite3* db() const { return db_; }
  void Exec(const char* sql);  // a statement without parameters or rows; throws StorageError

  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlValue> params) override;
  std::int64_t Exec(const char* sql, std::initializer_list<SqlValue> params) override;
  void LockKey(const std::string&) override {}

 private:
  sqlite3_stmt* Prepare(const char* sql, std::initializer_list<SqlValue> params);

  sqlite3* db_;
  bool owned_;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;  // keyed by the address of the SQL literal
};

}  // namespace orv::server
