// The SQL executor on the SQLite file: a pool of read connections and one writer thread that
// commits every write waiting at that moment in one transaction (group commit, as the store's
// cloud saves do), each write in a savepoint so a failing one is undone alone.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/storage/sql_db.h"

namespace orv::server {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StorageError("sqlite " + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

class SqliteTx final : public SqlTx {
 public:
  explicit SqliteTx(sqlite3* db) : db_(db) {}
  ~SqliteTx() override {
    for (auto& [_, s] : cache_) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
  }
  sqlite3* db() const { return db_; }

  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw StorageError("sqlite: " + msg);
    }
  }

  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlValue> params) override {
    sqlite3_stmt* s = Prepare(sql, params);
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Done(s), Fail(db_, "step");
      SqlRow row;
      const int n = sqlite3_column_count(s);
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(s, i)) {
          case SQLITE_INTEGER: row.values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, i))); break;
          case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(s, i)); break;
          case SQLITE_NULL: row.values.emplace_back(nullptr); break;
          default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            row.values.emplace_back(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
          }
        }
      }
      rows.push_back(std::move(row));
    }
    Done(s);
    return rows;
  }

  std::int64_t Exec(const char* sql, std::initializer_list<SqlValue> params) override {
    Query(sql, params);
    return sqlite3_changes(db_);
  }

  void LockKey(const std::string&) override {}

 private:
  // Prepared once per connection; "{LOCK}" stands for nothing here.
  sqlite3_stmt* Prepare(const char* sql, std::initializer_list<SqlValue> params) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      std::string text(sql);
      for (auto p = text.find("{LOCK}"); p != std::string::npos; p = text.find("{LOCK}")) text.erase(p, 6);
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
      else {
        const auto& t = std::get<std::string>(v);
        rc = sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) Done(s), Fail(db_, "bind");
      ++i;
    }
    return s;
  }
  static void Done(sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }

  sqlite3* db_;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

std::unique_ptr<SqliteTx> Connect(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw StorageError("cannot open database " + path + ": " + msg);
  }
  auto c = std::make_unique<SqliteTx>(db);
  sqlite3_busy_timeout(db, 10000);
  c->Exec("PRAGMA journal_mode=WAL");
  c->Exec("PRAGMA synchronous=FULL");
  c->Exec("PRAGMA foreign_keys=ON");
  c->Exec("PRAGMA wal_autocheckpoint=0");  // the store's checkpointer copies the log back
  return c;
}

class SqliteSqlDb final : public SqlDb {
 public:
  SqliteSqlDb(const std::string& path, int connections) : writer_conn_(Connect(path)) {
    for (int i = 0; i < std::max(1, connections); ++i) {
      readers_.push_back(Connect(path));
      idle_.push_back(readers_.back().get());
    }
    thread_ = std::thread([this] { RunWriter(); });
  }
  ~SqliteSqlDb() override {
    {
      std::lock_guard lock(wmu_);
      stopping_ = true;
    }
    wcv_.notify_all();
    thread_.join();
  }

  void Read(const std::function<void(SqlTx&)>& f) override {
    SqliteTx* c = nullptr;
    {
      std::unique_lock lock(rmu_);
      rcv_.wait(lock, [&] { return !idle_.empty(); });
      c = idle_.back();
      idle_.pop_back();
    }
    struct Back {
      SqliteSqlDb* self;
      SqliteTx* c;
      ~Back() {
        {
          std::lock_guard lock(self->rmu_);
          self->idle_.push_back(c);
        }
        self->rcv_.notify_one();
      }
    } back{this, c};
    f(*c);
  }

  void Write(const std::function<void(SqlTx&)>& f, Flush flush) override {
    Job job{&f, flush, {}};
    auto done = job.result.get_future();
    {
      std::lock_guard lock(wmu_);
      queue_.push_back(&job);
    }
    wcv_.notify_one();
    done.get();  // rethrows the write's own failure
  }

 private:
  struct Job {
    const std::function<void(SqlTx&)>* f;
    Flush flush;
    std::promise<void> result;
  };
  static constexpr std::size_t kMaxBatch = 512;

  void RunWriter() {
    std::unique_lock lock(wmu_);
    for (;;) {
      wcv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::vector<Job*> batch;
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
      lock.unlock();
      Commit(batch);
      lock.lock();
    }
  }

  void Commit(const std::vector<Job*>& batch) {
    SqliteTx& c = *writer_conn_;
    std::vector<std::exception_ptr> failed(batch.size());
    // A batch waits for the disk when any of its writes must; in WAL mode a commit at NORMAL is
    // not flushed but cannot tear, and the next FULL commit flushes it as well.
    const bool flushed = std::any_of(batch.begin(), batch.end(), [](const Job* j) { return j->flush == Flush::Flushed; });
    try {
      if (flushed != flushed_) {
        c.Exec(flushed ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        flushed_ = flushed;
      }
      c.Exec("BEGIN IMMEDIATE");
      for (std::size_t i = 0; i < batch.size(); ++i) {
        c.Exec("SAVEPOINT w", {});
        try {
          (*batch[i]->f)(c);
          c.Exec("RELEASE w", {});
        } catch (...) {
          failed[i] = std::current_exception();
          sqlite3_exec(c.db(), "ROLLBACK TO w; RELEASE w", nullptr, nullptr, nullptr);
        }
      }
      c.Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
      const auto e = std::current_exception();
      for (Job* j : batch) j->result.set_exception(e);
      return;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (failed[i]) batch[i]->result.set_exception(failed[i]);
      else batch[i]->result.set_value();
    }
  }

  std::unique_ptr<SqliteTx> writer_conn_;
  bool flushed_ = true;  // the writer connection's synchronous setting
  std::vector<std::unique_ptr<SqliteTx>> readers_;
  std::mutex rmu_;
  std::condition_variable rcv_;
  std::vector<SqliteTx*> idle_;
  std::mutex wmu_;
  std::condition_variable wcv_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SqlDb> OpenSqliteSqlDb(const std::string& path, int connections) {
  if (path == ":memory:") throw StorageError("the events store needs a database file, not :memory:");
  return std::make_unique<SqliteSqlDb>(path, connections);
}

}  // namespace orv::server
