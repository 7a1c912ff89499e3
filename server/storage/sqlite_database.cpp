#include "server/storage/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/core/thread_name.h"
#include "server/storage/save_batcher.h"
#include "server/storage/sqlite_sql_tx.h"

namespace orv::server {
namespace {

constexpr int kBusyTimeoutMs = 10000;

// A disk without space fails writes as the database not taking them now (503), not as a fault.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : "no database");
  if (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL) throw StorageCannotWrite(message);
  throw StorageError(message);
}

// Every connection waits on a lock by polling finely instead of SQLite's busy back-off, whose
// sleeps grow to 100 ms: a writer queued behind a short write or checkpoint goes on within a
// tenth of a millisecond of its end. `budget_polls` bounds the wait (about kBusyTimeoutMs).
struct BusyWait {
  int budget_polls = 0;
};
constexpr int kFinePolls = 2000;     // 100 us apart: the first 200 ms
constexpr int kFinePollMicros = 100;
constexpr int kCoarsePollMicros = 2000;
constexpr int kDefaultBusyPolls = kFinePolls + (kBusyTimeoutMs * 1000 - kFinePolls * kFinePollMicros) / kCoarsePollMicros;

int OnBusy(void* arg, int tries) {
  if (tries >= static_cast<BusyWait*>(arg)->budget_polls) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(tries < kFinePolls ? kFinePollMicros : kCoarsePollMicros));
  return 1;
}

struct Connection {
  sqlite3* db = nullptr;
  BusyWait busy{kDefaultBusyPolls};
  bool sync_normal = false;  // synchronous=NORMAL rather than FULL
  // Statements prepared once per connection, keyed by the address of their SQL literal.
  std::unordered_map<const char*, sqlite3_stmt*> cache;
  // The same connection for the features' writes (sql_db.h), made on first use.
  std::unique_ptr<SqliteSqlTx> sql;

  ~Connection() {
    sql.reset();
    for (auto& [_, s] : cache) sqlite3_finalize(s);
    if (db) sqlite3_close_v2(db);
  }

  SqliteSqlTx& Sql() {
    if (!sql) sql = std::make_unique<SqliteSqlTx>(db, false);
    return *sql;
  }

  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL) throw StorageCannotWrite("sqlite: " + msg);
      throw StorageError(std::string("sqlite: ") + msg);
    }
  }
};

// A cached statement, reset and unbound when it goes out of scope.
class Stmt {
 public:
  Stmt(Connection& c, const char* sql) : db_(c.db) {
    auto it = c.cache.find(sql);
    if (it == c.cache.end()) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        Fail(c.db, "prepare");
      it = c.cache.emplace(sql, s).first;
    }
    s_ = it->second;
  }
  ~Stmt() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int i, const std::string& v) {
    Check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& Bind(int i, std::int64_t v) {
    Check(sqlite3_bind_int64(s_, i, v));
    return *this;
  }
  Stmt& BindNull(int i) {
    Check(sqlite3_bind_null(s_, i));
    return *this;
  }
  // True with a row, false when done; throws on errors. A constraint violation is reported
  // through constraint_failed() instead when allow_constraint is set.
  bool Step(bool allow_constraint = false) {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (allow_constraint && (rc & 0xff) == SQLITE_CONSTRAINT) {
      constraint_failed_ = true;
      return false;
    }
    Fail(db_, "step");
  }
  bool constraint_failed() const { return constraint_failed_; }
  std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
  bool IsNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
  std::string Text(int col) const {
    const auto* p = sqlite3_column_text(s_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
             : std::string();
  }
  int Changes() const { return sqlite3_changes(db_); }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* s_;
  bool constraint_failed_ = false;
};

// BEGIN IMMEDIATE takes the write lock up front, so two writers never deadlock upgrading a read.
class Transaction {
 public:
  explicit Transaction(Connection& c) : c_(c) { c_.Exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    c_.Exec("COMMIT");
    done_ = true;
  }

 private:
  Connection& c_;
  bool done_ = false;
};

// The store's writer's transaction: its BEGIN and COMMIT prepared once on its connection (through
// sqlite3_exec each batch prepared both again, more work than a one-row write).
class BatchTransaction {
 public:
  explicit BatchTransaction(Connection& c) : c_(c) { Stmt(c_, "BEGIN IMMEDIATE").Step(); }
  ~BatchTransaction() {
    if (!done_) sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Stmt(c_, "COMMIT").Step();
    done_ = true;
  }

 private:
  Connection& c_;
  bool done_ = false;
};

// The file holds password hashes and live reset links: owner-only. SQLite gives its WAL and
// shared-memory files the mode of the database file, so making that one first is enough for a
// new file; a file left readable by an earlier build is narrowed with its companions.
void MakeOwnerOnly(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;  // sqlite3_open_v2 reports the reason
  ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string p = path + suffix;
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
      ::chmod(p.c_str(), st.st_mode & 0700);
  }
}

// Counts the log's frames after every commit of any connection (SQLite's write-ahead-log hook),
// so the save writer and the checkpointer see how long the log has grown.
struct WalWatch {
  std::atomic<int> frames{0};
  int limit_frames = 0;
  // Wakes the checkpointer once the log passes half its limit; set before any connection writes.
  std::function<void()> on_half;
  std::atomic<bool> woken{false};
  // Batches the writer committed: the checkpointer leaves a long log's restart to a writer that
  // is still busy, and does it itself for one gone quiet.
  std::atomic<std::uint64_t> batches{0};
  // After readers kept the log from starting over, the writer tries again only once the log has
  // grown this far: each try holds the writer for its wait on them.
  int retry_at_frames = 0;  // the writer's thread only
  // Held by the checkpointer through each of its checkpoints, so that the writer can wait for
  // the end of a pass (see RestartLog).
  std::mutex pass;
};

int OnWalCommit(void* arg, sqlite3*, const char*, int frames) {
  auto* w = static_cast<WalWatch*>(arg);
  w->frames.store(frames, std::memory_order_relaxed);
  if (frames >= w->limit_frames / 2 && w->on_half && !w->woken.exchange(true)) w->on_half();
  return SQLITE_OK;
}

std::unique_ptr<Connection> OpenConnection(const std::string& path, WalWatch* watch = nullptr,
                                           std::int64_t wal_limit_bytes = 0, int page_size = 0) {
  ConfigureSqliteOnce();
  auto c = std::make_unique<Connection>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
    std::string msg = c->db ? sqlite3_errmsg(c->db) : "out of memory";
    throw StorageError("cannot open database " + path + ": " + msg);
  }
  sqlite3_busy_handler(c->db, OnBusy, &c->busy);
  sqlite3_extended_result_codes(c->db, 1);
  // Before the log is set up: only a database not yet written takes a page size.
  if (page_size > 0) c->Exec(("PRAGMA page_size=" + std::to_string(page_size)).c_str());
  c->Exec("PRAGMA journal_mode=WAL");
  c->Exec("PRAGMA synchronous=FULL");
  c->Exec("PRAGMA foreign_keys=ON");
  // No connection checkpoints inside its own commit (a stall of every waiting save every few
  // hundred commits): the checkpointer thread does it beside the writers.
  c->Exec("PRAGMA wal_autocheckpoint=0");
  if (wal_limit_bytes > 0) {
    // The log file is cut back to the limit whenever it starts over from its beginning.
    c->Exec(("PRAGMA journal_size_limit=" + std::to_string(wal_limit_bytes)).c_str());
  }
  if (watch) sqlite3_wal_hook(c->db, OnWalCommit, watch);
  return c;
}

}  // namespace

struct SqliteDatabase::Pool {
  WalWatch wal;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::unique_ptr<Connection>> all;
  std::vector<Connection*> idle;

  class Lease {
   public:
    explicit Lease(Pool& p) : p_(p) {
      std::unique_lock lock(p_.mu);
      p_.cv.wait(lock, [&] { return !p_.idle.empty(); });
      c_ = p_.idle.back();
      p_.idle.pop_back();
    }
    ~Lease() {
      {
        std::lock_guard lock(p_.mu);
        p_.idle.push_back(c_);
      }
      p_.cv.notify_one();
    }
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_; }

   private:
    Pool& p_;
    Connection* c_;
  };
};

using Lease = SqliteDatabase::Pool::Lease;

// The log is bounded without holding the writer behind its copy: the checkpointer copies the log
// into the database (passive checkpoints: they take no lock a writer needs, so commits go on
// meanwhile) back to back once the log passes half its limit, so only a short tail is left to
// copy when it passes the limit. The log starts over only once every frame is copied and no
// reader still reads one, which needs a moment without commits: the writer makes that moment
// itself, between two batches, with a restart checkpoint of that short tail, so the writer does
// not wait on the checkpointer. SQLite refuses a second checkpoint at once: the writer then tries
// again after its next batch, and well past the limit it waits for the checkpointer's pass to end
// (a loaded machine's passes leave it almost no gap). The restart waits for readers only briefly;
// one still reading leaves the restart to the next commit, which starts the log over by itself
// once they are gone.
// Data stays durable throughout: the database file is synced before any frame may be overwritten.
constexpr int kRestartPolls = 20;  // 100 us apart: readers hold the log for well under 2 ms

enum class Restart { Done, CheckpointerBusy, ReadersStay };

Restart RestartLog(Connection& c, WalWatch& wal) {
  int log_frames = 0, done = 0;
  const int saved = c.busy.budget_polls;
  c.busy.budget_polls = kRestartPolls;
  const int rc = sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_RESTART, &log_frames, &done);
  c.busy.budget_polls = saved;
  if (rc == SQLITE_OK) {
    wal.frames.store(0, std::memory_order_relaxed);
    return Restart::Done;
  }
  // Another checkpoint running is refused before anything is looked at (no counts come back).
  return log_frames < 0 ? Restart::CheckpointerBusy : Restart::ReadersStay;
}

// Every write of the store's batched kinds (cloud saves, the features' SQL writes) goes through
// one writer that commits every write waiting at that moment in one transaction: one fsync for
// the batch instead of one per write, and no write ever waits on SQLite's busy back-off for
// another. A write is answered only after its batch committed; a batch of unflushed writes only is
// committed at synchronous=NORMAL (in WAL mode: on the log, not yet synced, never torn), any
// flushed write makes its batch wait for the disk.
class SqliteDatabase::FileWriter {
 public:
  // `own`: the writer's connection, apart from the pool so that no batch waits for one of the
  // pool's readers to hand theirs back; none for a private in-memory file, which has only one.
  // `lead`: Caller where the writes come from a lane that answers them (the analytics files).
  FileWriter(Pool& pool, std::unique_ptr<Connection> own, SaveBatcher::Lead lead = SaveBatcher::Lead::Writer)
      : pool_(pool), own_(std::move(own)), batcher_([this](const std::vector<SaveBatcher::Job*>& batch) { Commit(batch); }, [this] {
          WalWatch& wal = pool_.wal;
          wal.batches.fetch_add(1, std::memory_order_relaxed);
          const int frames = wal.frames.load(std::memory_order_relaxed);
          if (frames < std::max(wal.limit_frames, wal.retry_at_frames)) return;
          // Between batches, so the writes arriving meanwhile join the next one.
          try {
            With([&](Connection& c) {
              Restart r = RestartLog(c, wal);
              // Under load the checkpointer is nearly always inside a pass (its copy and the
              // database's sync) and a pass refuses the restart: tried only between passes, the
              // log grew for minutes. Well past the limit the writer waits for the pass to end
              // (no commit meanwhile, so the log stops growing) and restarts before the next.
              if (r == Restart::CheckpointerBusy && frames >= wal.limit_frames + wal.limit_frames / 4) {
                std::lock_guard pass(wal.pass);
                r = RestartLog(c, wal);
              }
              wal.retry_at_frames = r == Restart::ReadersStay ? frames + std::max(1, wal.limit_frames / 32) : 0;
            });
          } catch (...) {
          }
        }, 1, lead) {}

  SaveBatcher& batcher() { return batcher_; }
  void Write(const std::function<void(SqlTx&)>& write, Flush flush) { batcher_.Write(write, flush); }
  void WriteThen(std::function<void(SqlTx&)> write, Flush flush, SaveBatcher::Done done) {
    batcher_.WriteThen(std::move(write), flush, std::move(done));
  }
  SaveBatcher::Counts counts() const { return batcher_.counts(); }

  // Whether a batch failed for want of space, until one commits again with room on the disk.
  bool full() const { return full_.load(std::memory_order_relaxed); }

 private:
  void Commit(const std::vector<SaveBatcher::Job*>& batch) {
    std::string file;
    try {
      With([&](Connection& c) {
        if (const char* name = sqlite3_db_filename(c.db, "main")) file = name;
        Commit(c, batch);
      });
    } catch (const StorageCannotWrite&) {
      full_ = true;
      throw;
    }
    bool full = false;
    for (const SaveBatcher::Job* job : batch)
      if (job->error) try {
          std::rethrow_exception(job->error);
        } catch (const StorageCannotWrite&) {
          full = true;
        } catch (...) {
        }
    full_ = full || (full_.load(std::memory_order_relaxed) && !HasRoom(file));
  }

  static bool HasRoom(const std::string& file) {
    if (file.empty()) return true;  // in memory
    const std::int64_t free = SqliteDatabase::FreeBytes ? SqliteDatabase::FreeBytes(file) : FreeBytesOnDisk(file);
    return free < 0 || free >= SqliteDatabase::kRoomBytes;
  }
  static std::int64_t FreeBytesOnDisk(const std::string& file) {
    struct statvfs fs{};
    if (::statvfs(file.c_str(), &fs) != 0) return -1;
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
  }

  template <class F>
  void With(F&& f) {
    if (own_) return f(*own_);
    Lease c(pool_);
    f(*c);
  }

  void Commit(Connection& conn, const std::vector<SaveBatcher::Job*>& batch) {
    Connection* c = &conn;  // the statements below read as before the writer had its own
    // A batch of unflushed writes only commits at NORMAL. The writer's own connection keeps its
    // level until a batch needs the other one (no two pragmas per batch); the pragma is run with
    // sqlite3_exec, since SQLite applies it while preparing it, not when a kept statement steps.
    const bool normal = SaveBatcher::FlushOf(batch) == Flush::Unflushed;
    if (c->sync_normal != normal) {
      c->Exec(normal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
      c->sync_normal = normal;
    }
    // The pool's other connections stay at FULL: a writer borrowing one (a private in-memory
    // file) hands it back as it was.
    struct Restore {
      Connection& c;
      bool on;
      ~Restore() {
        if (on && c.sync_normal && sqlite3_exec(c.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK)
          c.sync_normal = false;
      }
    } restore{*c, !own_};
    BatchTransaction t(*c);
    for (SaveBatcher::Job* job : batch) {
      // A write that fails on its own is undone on its own; the rest of the batch goes on. A
      // save is one statement, which SQLite already undoes alone when it fails; a feature's
      // write may be several, so it gets a savepoint.
      if (job->save) {
        try {
          job->stored = job->if_newer ? WriteIfNewer(*c, *job->save) : Write(*c, *job->save, job->expected);
        } catch (...) {
          job->error = std::current_exception();
          // An I/O or memory failure rolls the whole transaction back: the batch fails together,
          // so that no later save of it commits on its own outside the transaction.
          if (sqlite3_get_autocommit(c->db)) throw;
        }
        continue;
      }
      if (job->write->target<SqliteOneStatement>()) {
        // One statement, undone alone when it fails, as a save is: no savepoint around it.
        try {
          (*job->write)(c->Sql());
        } catch (...) {
          job->error = std::current_exception();
          if (sqlite3_get_autocommit(c->db)) throw;
        }
        continue;
      }
      Stmt(*c, "SAVEPOINT write").Step();
      try {
        (*job->write)(c->Sql());
        Stmt(*c, "RELEASE write").Step();
      } catch (...) {
        job->error = std::current_exception();
        // Gone with the transaction, the savepoint cannot be rolled back to, and a later write's
        // SAVEPOINT would open a transaction of its own that its RELEASE commits: the batch fails
        // together instead.
        if (sqlite3_get_autocommit(c->db)) throw;
        sqlite3_exec(c->db, "ROLLBACK TO write; RELEASE write", nullptr, nullptr, nullptr);
      }
    }
    t.Commit();
  }

  // ?1 to ?7: the save's row, in the order of the statements below.
  static void BindSave(Stmt& q, const CloudSaveRecord& s) {
    q.Bind(1, s.uid).Bind(2, std::int64_t{s.save_version}).Bind(3, std::int64_t{s.schema_version});
    q.Bind(4, s.payload).Bind(5, s.summary_json).Bind(6, s.device_id).Bind(7, s.updated_ms);
  }

  // Over a stored save of a lower version and a schema not above its own, judged in the statement.
  static bool WriteIfNewer(Connection& c, const CloudSaveRecord& s) {
    Stmt q(c,
           "UPDATE cloud_saves SET save_version = ?2, schema_version = ?3, payload = ?4, summary = ?5, "
           "device_id = ?6, updated_ms = ?7 WHERE uid = ?1 AND save_version < ?2 AND save_version >= ?2 - ?8 "
           "AND schema_version <= ?3");
    BindSave(q, s);
    q.Bind(8, std::int64_t{kMaxSaveVersionStep});
    q.Step();
    return q.Changes() == 1;
  }

  static bool Write(Connection& c, const CloudSaveRecord& s, std::optional<std::int32_t> expected_version) {
    if (!expected_version) {
      // Only for a user that still exists: a save racing the account's deletion must not outlive it.
      Stmt q(c,
             "INSERT INTO cloud_saves(uid, save_version, schema_version, payload, summary, device_id, updated_ms) "
             "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7 WHERE EXISTS (SELECT 1 FROM users WHERE uid = ?1) "
             "ON CONFLICT(uid) DO NOTHING");
      BindSave(q, s);
      q.Step();
      return q.Changes() == 1;
    }
    Stmt q(c,
           "UPDATE cloud_saves SET save_version = ?2, schema_version = ?3, payload = ?4, summary = ?5, "
           "device_id = ?6, updated_ms = ?7 WHERE uid = ?1 AND save_version = ?8");
    BindSave(q, s);
    q.Bind(8, std::int64_t{*expected_version});
    q.Step();
    return q.Changes() == 1;
  }

  Pool& pool_;
  std::unique_ptr<Connection> own_;
  std::atomic<bool> full_{false};
  SaveBatcher batcher_;  // last: its thread stops before the rest goes
};

namespace {

// Schema changes are applied in order, each in a transaction with its record in schema_migrations.
void Migrate(Connection& c, const std::string& path, const std::vector<std::string>& migrations) {
  const int count = static_cast<int>(migrations.size());
  c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_ms INTEGER NOT NULL)");
  int current = 0;
  {
    Stmt q(c, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (q.Step()) current = static_cast<int>(q.Int(0));
  }
  if (current > count)
    throw StorageError("database " + path + " has schema version " + std::to_string(current) +
                       ", newer than this server (" + std::to_string(count) + ")");
  for (int v = current + 1; v <= count; ++v) {
    Transaction t(c);
    c.Exec(migrations[v - 1].c_str());
    Stmt ins(c, "INSERT INTO schema_migrations(version, applied_ms) VALUES (?1, CAST(strftime('%s','now') AS INTEGER) * 1000)");
    ins.Bind(1, static_cast<std::int64_t>(v));
    ins.Step();
    t.Commit();
  }
}

// A frame is a page and its 24-byte header.
int LimitFrames(Connection& c, std::int64_t wal_limit_bytes) {
  Stmt q(c, "PRAGMA page_size");
  const std::int64_t page = q.Step() ? q.Int(0) : 4096;
  return static_cast<int>(std::max<std::int64_t>(1, wal_limit_bytes / (page + 24)));
}

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, const DatabaseSchema& schema,
                                                   int connections, std::int64_t wal_limit_bytes) {
  const std::vector<std::string> migrations = Migrations(schema.stores, SqlDialect::Sqlite);
  const std::vector<std::string> analytics_migrations = Migrations(schema.analytics_files, SqlDialect::Sqlite);
  // A private in-memory database exists once per connection, so it gets exactly one.
  // The pool serves the health check and the schema's version (and a private in-memory file's
  // writer): the features read through their SQL handles' connections.
  (void)connections;
  connections = 1;
  auto pool = std::make_unique<Pool>();
  MakeOwnerOnly(path);
  auto first = OpenConnection(path, &pool->wal, wal_limit_bytes);
  pool->wal.limit_frames = LimitFrames(*first, wal_limit_bytes);
  Migrate(*first, path, migrations);
  pool->idle.push_back(first.get());
  pool->all.push_back(std::move(first));
  for (int i = 1; i < connections; ++i) {
    auto c = OpenConnection(path, &pool->wal, wal_limit_bytes);
    pool->idle.push_back(c.get());
    pool->all.push_back(std::move(c));
  }
  auto store = std::unique_ptr<SqliteDatabase>(new SqliteDatabase(std::move(pool), path, wal_limit_bytes));
  store->latest_version_ = static_cast<int>(migrations.size());
  if (path != ":memory:" && path.rfind("file:", 0) != 0)
    for (int i = 0; i < kAnalyticsFiles; ++i)
      store->analytics_.push_back(
          std::make_unique<AnalyticsFile>(AnalyticsPathOf(path, i), analytics_migrations,
                                          std::min(wal_limit_bytes, kAnalyticsWalLimitBytes)));
  return store;
}

std::string SqliteDatabase::AnalyticsPathOf(const std::string& path, int file) {
  constexpr std::string_view kExt = ".db";
  std::string name = "-analytics";
  if (file != 0) name.append("-").append(std::to_string(file));
  if (path.size() > kExt.size() && path.compare(path.size() - kExt.size(), kExt.size(), kExt) == 0)
    return path.substr(0, path.size() - kExt.size()) + name + ".db";
  return path + name;
}

// Copies the write-ahead log into the database file on a connection of its own with passive
// checkpoints (see RestartLog): now and then while the log is short, back to back past half its
// limit, with gaps for the writer's restart past the limit. While batches keep coming the
// restart is the writer's; once it has gone quiet this thread restarts the log itself.
class SqliteDatabase::Checkpointer {
 public:
  Checkpointer(const std::string& path, WalWatch& wal, std::int64_t wal_limit_bytes)
      : connection_(OpenConnection(path, nullptr, wal_limit_bytes)), wal_(wal) {
    wal_.on_half = [this] {
      {
        std::lock_guard lock(mu_);
        woken_ = true;
      }
      cv_.notify_one();
    };
    thread_ = std::thread([this] {
      NameThisThread("orv-checkpoint");
      Run();
    });
  }
  ~Checkpointer() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
    wal_.on_half = nullptr;
    sqlite3_wal_checkpoint_v2(connection_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }

 private:
  static constexpr auto kQuietInterval = std::chrono::milliseconds(50);
  static constexpr auto kBusyInterval = std::chrono::milliseconds(10);
  static constexpr auto kGapInterval = std::chrono::milliseconds(3);

  void Run() {
    std::unique_lock lock(mu_);
    auto interval = kQuietInterval;
    std::uint64_t batches_seen = wal_.batches.load(std::memory_order_relaxed);
    auto last_batch_seen = std::chrono::steady_clock::now();
    std::int64_t copied_up_to = -1;  // the log's length at the last pass that copied all of it
    for (;;) {
      cv_.wait_for(lock, interval, [this] { return stopping_ || woken_; });
      if (stopping_) return;
      woken_ = false;
      lock.unlock();
      const int frames = wal_.frames.load(std::memory_order_relaxed);
      const std::uint64_t batches = wal_.batches.load(std::memory_order_relaxed);
      const auto now_time = std::chrono::steady_clock::now();
      if (batches != batches_seen) last_batch_seen = now_time;
      batches_seen = batches;
      // Quiet only after a while without a batch: a restart here holds the writer's next batch.
      const bool writer_busy = now_time - last_batch_seen < kQuietInterval;
      // Copying never holds a writer, so it goes on past the limit too: the writer's restart is
      // then left only the frames of the last moments to copy.
      std::unique_lock pass(wal_.pass);
      if (frames > 0 && frames != copied_up_to) {
        int log_frames = 0, done = 0;
        if (sqlite3_wal_checkpoint_v2(connection_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, &done) ==
                SQLITE_OK &&
            done == log_frames)
          copied_up_to = log_frames;
      }
      // A writer gone quiet leaves the restart to this thread; with every frame copied it holds
      // the next batch only for its short wait on readers.
      if (frames >= wal_.limit_frames && !writer_busy && copied_up_to == frames &&
          RestartLog(*connection_, wal_) == Restart::Done)
        copied_up_to = -1;
      pass.unlock();
      const int now = wal_.frames.load(std::memory_order_relaxed);
      const bool behind = now != copied_up_to;
      // Past the limit, a gap after each pass: the writer's restart between its batches is
      // refused while a pass runs.
      if (now >= wal_.limit_frames) interval = kGapInterval;
      else if (now >= wal_.limit_frames / 2 && (writer_busy || behind)) interval = kBusyInterval;
      else interval = kQuietInterval;
      // Below half the limit again (the log started over): the next crossing wakes this thread.
      if (now < wal_.limit_frames / 2) wal_.woken.store(false);
      lock.lock();
    }
  }

  std::unique_ptr<Connection> connection_;
  WalWatch& wal_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  bool woken_ = false;
  std::thread thread_;
};

// A batch adds its row at the table's end and an entry in the account's page of the uid index,
// somewhere in the middle: each commit logs that whole page for a batch's few dozen bytes of
// index. Pages of 1 KiB log a quarter of the 4 KiB default (files made before keep theirs).
constexpr int kAnalyticsPageBytes = 1024;

// One of the analytics batches' files beside the main one: its own log, writer and checkpointer,
// so its log's restarts (a synced copy of every frame while every write of that file waits) hold
// no save or submit, nor the other analytics files' batches. Batches commit unflushed there too
// (they survive a kill of the process).
struct SqliteDatabase::AnalyticsFile {
  AnalyticsFile(const std::string& file, const std::vector<std::string>& migrations, std::int64_t wal_limit_bytes)
      : path(file) {
    MakeOwnerOnly(path);  // account ids
    auto first = OpenConnection(path, &pool.wal, wal_limit_bytes, kAnalyticsPageBytes);
    pool.wal.limit_frames = LimitFrames(*first, wal_limit_bytes);
    Migrate(*first, path, migrations);
    pool.idle.push_back(first.get());
    pool.all.push_back(std::move(first));
    // Its batches come from the bulk lane, which answers them: a handler finding the writer idle
    // commits its own batch and sends the answer itself, without two threads' wakes between.
    writer = std::make_unique<FileWriter>(pool, OpenConnection(path, &pool.wal, wal_limit_bytes),
                                          SaveBatcher::Lead::Caller);
    checkpointer = std::make_unique<Checkpointer>(path, pool.wal, wal_limit_bytes);
  }
  ~AnalyticsFile() {
    writer.reset();
    checkpointer.reset();
  }

  std::string path;
  Pool pool;
  std::unique_ptr<FileWriter> writer;
  std::unique_ptr<Checkpointer> checkpointer;
};

SqliteDatabase::SqliteDatabase(std::unique_ptr<Pool> pool, const std::string& path, std::int64_t wal_limit_bytes)
    : pool_(std::move(pool)),
      path_(path),
      writer_(std::make_unique<FileWriter>(
          *pool_, path == ":memory:" ? nullptr : OpenConnection(path, &pool_->wal, wal_limit_bytes))) {
  if (path != ":memory:") checkpointer_ = std::make_unique<Checkpointer>(path, pool_->wal, wal_limit_bytes);
}
SqliteDatabase::~SqliteDatabase() {
  analytics_.clear();
  writer_.reset();
  checkpointer_.reset();
}

SaveBatcher& SqliteDatabase::SaveWriter() { return writer_->batcher(); }

SaveBatcher::Counts SqliteDatabase::WriterCounts() const { return writer_->counts(); }
SaveBatcher::Counts SqliteDatabase::AnalyticsWriterCounts() const {
  SaveBatcher::Counts sum;
  for (const auto& file : analytics_) sum += file->writer->counts();
  return sum;
}

int SqliteDatabase::SchemaVersion() {
  Lease c(*pool_);
  Stmt q(*c, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

bool SqliteDatabase::Ping() {
  try {
    {
      Lease c(*pool_);
      Stmt q(*c, "SELECT 1");
      if (!q.Step()) return false;
    }
    // While writes fail for want of space, a write of one page tells when space is back: with
    // nothing else writing (a balancer that drained the server) no other write would.
    if (writer_->full()) {
      try {
        writer_->batcher().Write(
            [](SqlTx& tx) {
              const auto rows = tx.Query("PRAGMA user_version", {});
              if (!rows.empty() && rows[0].I(0) == 0) tx.Exec("PRAGMA user_version = 0", {});
            },
            Flush::Flushed);
      } catch (const StorageError&) {
      }
    }
    return true;
  } catch (const StorageError&) {
    return false;
  }
}

bool SqliteDatabase::Writable() { return !writer_->full(); }

std::unique_ptr<SqlDb> OpenSqliteSqlDb(
    const std::string& path, int readers, std::function<void(const std::function<void(SqlTx&)>&, Flush)> writer,
    std::function<void(std::function<void(SqlTx&)>, Flush, SqlDb::WriteDone)> writer_then);

namespace {
// The file's readers, its writes through its one writer.
std::unique_ptr<SqlDb> SqlDbWritingThrough(const std::string& path, int connections, SqliteDatabase::FileWriter* w) {
  return OpenSqliteSqlDb(
      path, connections, [w](const std::function<void(SqlTx&)>& f, Flush flush) { w->Write(f, flush); },
      [w](std::function<void(SqlTx&)> f, Flush flush, SqlDb::WriteDone done) {
        w->WriteThen(std::move(f), flush, [done = std::move(done)](bool, std::exception_ptr error) { done(error); });
      });
}
}  // namespace

// Its writes join the cloud saves' batches: one writer for the file, not one per feature.
std::unique_ptr<SqlDb> SqliteDatabase::OpenSqlDb(int connections) {
  return SqlDbWritingThrough(path_, connections, writer_.get());
}

std::vector<std::unique_ptr<SqlDb>> SqliteDatabase::OpenAnalyticsDbs(int connections) {
  std::vector<std::unique_ptr<SqlDb>> dbs;
  for (const auto& file : analytics_) dbs.push_back(SqlDbWritingThrough(file->path, connections, file->writer.get()));
  return dbs;
}

}  // namespace orv::server
