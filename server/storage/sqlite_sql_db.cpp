// The SQL executor on the SQLite file: a pool of read connections; every write goes to the
// store's one writer (`SaveBatcher`), which commits it in a savepoint of its own beside the cloud
// saves and writes waiting at that moment.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <utility>

#include "server/storage/sqlite_sql_tx.h"

namespace orv::server {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  const std::string message = "sqlite " + what + ": " + (db ? sqlite3_errmsg(db) : "no database");
  if (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL) throw StorageCannotWrite(message);
  throw StorageError(message);
}

// The dialect's tokens (sql_db.h): no row lock (the writer is single), booleans as integers.
const std::pair<std::string_view, std::string_view> kSqliteSpellings[] = {
    {"{LOCK}", ""},
    {"{SHARE}", ""},
    {"{TRUE}", "1"},
    {"{FALSE}", "0"},
    {"{NOW_MS}", "(CAST(strftime('%s','now') AS INTEGER) * 1000)"},
};

void Done(sqlite3_stmt* s) {
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

}  // namespace

void ConfigureSqliteOnce() {
  static std::once_flag once;
  // SQLite counts its allocations under one mutex of the process, on every allocation of every
  // connection: the writer and all readers queued on it. Nothing here reads the count. Refused
  // (and harmless) when SQLite was started already.
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

SqliteSqlTx::~SqliteSqlTx() {
  for (auto& [_, s] : cache_) sqlite3_finalize(s);
  if (owned_) sqlite3_close_v2(db_);
}

void SqliteSqlTx::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    if ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL) throw StorageCannotWrite("sqlite: " + msg);
    throw StorageError("sqlite: " + msg);
  }
}

std::vector<SqlRow> SqliteSqlTx::Query(const char* sql, std::initializer_list<SqlValue> params) {
  sqlite3_stmt* s = Prepare(sql, params);
  // However this ends, the statement lets go of the parameters it was bound to.
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() { Done(s); }
  } reset{s};
  std::vector<SqlRow> rows;
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(db_, "step");
    SqlRow row;
    const int n = sqlite3_column_count(s);
    row.values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: row.values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, i))); break;
        case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(s, i)); break;
        case SQLITE_NULL: row.values.emplace_back(nullptr); break;
        case SQLITE_BLOB: {
          const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
          row.values.emplace_back(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
          break;
        }
        default: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          row.values.emplace_back(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t SqliteSqlTx::Exec(const char* sql, std::initializer_list<SqlValue> params) {
  Query(sql, params);
  return sqlite3_changes(db_);
}

sqlite3_stmt* SqliteSqlTx::Prepare(const char* sql, std::initializer_list<SqlValue> params) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    std::string text(sql);
    for (const auto& [token, spelled] : kSqliteSpellings)
      for (auto p = text.find(token); p != std::string::npos; p = text.find(token, p + spelled.size()))
        text.replace(p, token.size(), spelled);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      Fail(db_, "prepare");
    it = cache_.emplace(sql, s).first;
  }
  sqlite3_stmt* s = it->second;
  int i = 1;
  for (const SqlValue& v : params) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(s, i);
    else if (const auto* x = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(s, i, *x);
    else if (const auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(s, i, *d);
    else if (const auto* b = std::get_if<SqlBlob>(&v))
      // The list outlives the statement's step: Done clears the bindings before Query returns.
      rc = sqlite3_bind_blob(s, i, b->bytes.data(), static_cast<int>(b->bytes.size()), SQLITE_STATIC);
    else {
      // Not copied: the parameters outlive the statement's run, which ends in Done (reset and unbound).
      const auto& t = std::get<std::string>(v);
      rc = sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) Done(s), Fail(db_, "bind");
    ++i;
  }
  return s;
}

namespace {

std::unique_ptr<SqliteSqlTx> ConnectReader(const std::string& path) {
  ConfigureSqliteOnce();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw StorageError("cannot open database " + path + ": " + msg);
  }
  auto c = std::make_unique<SqliteSqlTx>(db, true);
  sqlite3_busy_timeout(db, 10000);
  c->Exec("PRAGMA journal_mode=WAL");
  c->Exec("PRAGMA foreign_keys=ON");
  c->Exec("PRAGMA wal_autocheckpoint=0");  // the store's checkpointer copies the log back
  return c;
}

class SqliteSqlDb final : public SqlDb {
 public:
  using Writer = std::function<void(const std::function<void(SqlTx&)>&, Flush)>;
  using WriterThen = std::function<void(std::function<void(SqlTx&)>, Flush, WriteDone)>;

  SqliteSqlDb(const std::string& path, int readers, Writer writer, WriterThen writer_then)
      : writer_(std::move(writer)), writer_then_(std::move(writer_then)) {
    for (int i = 0; i < std::max(1, readers); ++i) {
      readers_.push_back(ConnectReader(path));
      idle_.push_back(readers_.back().get());
    }
  }

  void Read(const std::function<void(SqlTx&)>& f) override {
    SqliteSqlTx* c = nullptr;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return !idle_.empty(); });
      c = idle_.back();
      idle_.pop_back();
    }
    struct Back {
      SqliteSqlDb* self;
      SqliteSqlTx* c;
      ~Back() {
        {
          std::lock_guard lock(self->mu_);
          self->idle_.push_back(c);
        }
        self->cv_.notify_one();
      }
    } back{this, c};
    f(*c);
  }

  void Write(const std::function<void(SqlTx&)>& f, Flush flush) override { writer_(f, flush); }
  std::int64_t WriteOne(const char* sql, std::initializer_list<SqlValue> params, Flush flush) override {
    std::int64_t changed = 0;
    writer_(SqliteOneStatement{sql, params, &changed}, flush);
    return changed;
  }
  void WriteThen(std::function<void(SqlTx&)> f, Flush flush, WriteDone done) override {
    if (!writer_then_) return SqlDb::WriteThen(std::move(f), flush, std::move(done));
    writer_then_(std::move(f), flush, std::move(done));
  }

 private:
  Writer writer_;
  WriterThen writer_then_;
  std::vector<std::unique_ptr<SqliteSqlTx>> readers_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<SqliteSqlTx*> idle_;
};

}  // namespace

std::unique_ptr<SqlDb> OpenSqliteSqlDb(
    const std::string& path, int readers, std::function<void(const std::function<void(SqlTx&)>&, Flush)> writer,
    std::function<void(std::function<void(SqlTx&)>, Flush, SqlDb::WriteDone)> writer_then) {
  if (path == ":memory:") throw StorageError("the SQL executor needs a database file, not :memory:");
  return std::make_unique<SqliteSqlDb>(path, readers, std::move(writer), std::move(writer_then));
}

}  // namespace orv::server
