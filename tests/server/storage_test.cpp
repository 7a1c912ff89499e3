// The stores: migrations, the atomic operations, deletion with its tombstone. Every case runs on
// SQLite, and on PostgreSQL when ORVANTIS_TEST_POSTGRES names a server to use (a libpq URL;
// each case works in a schema of its own and drops it afterwards).
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>
#include <thread>
#include <utility>

#include <chrono>
#include <gtest/gtest.h>

#include "server/analytics/analytics_store.h"
#include "server/auth/account_store.h"
#include "server/server_schema.h"
#include "server/storage/save_batcher.h"
#include "server/storage/sql_db.h"
#include "server/storage/sqlite_database.h"
#include "test_server.h"
#ifdef ORV_HAVE_POSTGRES
#include <pqxx/pqxx>

#include "server/storage/postgres_pool.h"
#include "server/storage/postgres_database.h"
#include "server/storage/postgres_vacuum.h"
#endif

namespace orv::server {
namespace {

using testing::Stores;
using testing::TempDir;
using testing::WithStores;

// Until `queued` writes wait in the batcher; false after a minute, which only a lost write
// reaches. The callers then let the held commit go, so a failure ends the case instead of
// hanging it.
bool WaitQueued(SaveBatcher& batcher, std::size_t queued) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (batcher.Queued() < queued) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A fresh store of one kind, removed with the object.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Stores<Database>> Open() = 0;
};

class SqliteBackend : public Backend {
 public:
  std::unique_ptr<Stores<Database>> Open() override {
    return WithStores<Database>(SqliteDatabase::Open(dir_.File("store.db"), ServerSchema(), 4));
  }

 private:
  TempDir dir_;
};

#ifdef ORV_HAVE_POSTGRES
class PostgresBackend : public Backend {
 public:
  explicit PostgresBackend(std::string url) : url_(std::move(url)) {
    schema_ = "orv_test_" + codec::HexLower(codec::RandomBytes(6));
    pqxx::connection c(url_);
    pqxx::work w(c);
    w.exec0("CREATE SCHEMA " + schema_);
    w.commit();
  }
  ~PostgresBackend() override {
    try {
      pqxx::connection c(url_);
      pqxx::work w(c);
      w.exec0("DROP SCHEMA " + schema_ + " CASCADE");
      w.commit();
    } catch (...) {
    }
  }
  std::unique_ptr<Stores<Database>> Open() override { return WithStores<Database>(OpenPostgres()); }
  std::unique_ptr<PostgresDatabase> OpenPostgres(const PgVacuumPolicy& vacuum = {}) {
    return PostgresDatabase::Open(Url(), ServerSchema(), 4, vacuum);
  }
  // The server's address, its schema first on the search path.
  std::string Url() const {
    const char* sep = url_.find('?') == std::string::npos ? "?" : "&";
    return url_ + sep + "options=-csearch_path%3D" + schema_;
  }
  // The bytes of `table` with its out-of-line values (not its indexes).
  std::int64_t TableBytes(const std::string& table) {
    pqxx::connection c(url_);
    pqxx::nontransaction w(c);
    return w.exec1("SELECT pg_table_size('" + schema_ + "." + table + "')")[0].as<std::int64_t>();
  }

 private:
  std::string url_, schema_;
};
#endif

class Store : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      backend = std::make_unique<SqliteBackend>();
    } else {
      const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
#ifdef ORV_HAVE_POSTGRES
      if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run these";
      backend = std::make_unique<PostgresBackend>(url);
#else
      GTEST_SKIP() << "built without libpqxx" << (url ? "" : "");
#endif
    }
    store = backend->Open();
  }
  void TearDown() override {
    store.reset();
    backend.reset();
  }

  std::unique_ptr<Backend> backend;
  std::unique_ptr<Stores<Database>> store;

  UserRecord Guest(const std::string& uid) {
    UserRecord u;
    u.uid = uid;
    u.created_ms = 1;
    EXPECT_TRUE(store->accounts->CreateUser(u));
    return u;
  }
  CloudSaveRecord Save(const std::string& uid, std::int32_t version) {
    CloudSaveRecord s;
    s.uid = uid;
    s.save_version = version;
    s.schema_version = 3;
    s.payload = "p" + std::to_string(version);
    s.summary_json = "{}";
    s.device_id = "d";
    s.updated_ms = 10;
    return s;
  }
};

TEST_P(Store, ReopeningAppliesNoMigrationTwiceAndKeepsTheData) {
  Guest("u1");
  store.reset();
  store = backend->Open();
  EXPECT_TRUE(store->accounts->GetUser("u1"));
}

TEST(SqliteStoreFile, SchemaIsMigratedOnceAndANewerFileIsRefused) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto store = WithStores(SqliteDatabase::Open(path, ServerSchema(), 4));
  EXPECT_EQ(store->db->SchemaVersion(), store->db->LatestSchemaVersion());
  store.reset();
  store = WithStores(SqliteDatabase::Open(path, ServerSchema(), 2));
  EXPECT_EQ(store->db->SchemaVersion(), store->db->LatestSchemaVersion());
  store.reset();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_migrations(version, applied_ms) VALUES (999, 0)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(SqliteDatabase::Open(path, ServerSchema()), StorageError);

  EXPECT_THROW(OpenDatabase("mysql://x", ServerSchema()), StorageError);
  EXPECT_THROW(OpenDatabase("sqlite:", ServerSchema()), StorageError);
  EXPECT_THROW(OpenDatabase("sqlite:" + dir.File("missing-dir/x.db"), ServerSchema()), StorageError);
}

// The steps of `schema` numbered at most `last`: the schema an earlier build opened with.
struct SchemaUpTo {
  SchemaUpTo(const DatabaseSchema& schema, int last) {
    auto keep = [&](const std::vector<StoreSchema>& stores, std::vector<StoreSchema>& out) {
      for (const StoreSchema& store : stores) {
        auto& steps = kept.emplace_back();
        for (const SchemaStep& step : store.steps)
          if (step.number <= last) steps.push_back(step);
        out.push_back({store.store, steps});
      }
    };
    kept.reserve(schema.stores.size() + schema.analytics_files.size());
    keep(schema.stores, this->schema.stores);
    keep(schema.analytics_files, this->schema.analytics_files);
  }
  std::vector<std::vector<SchemaStep>> kept;
  DatabaseSchema schema;
};

int LastStepNumber(const DatabaseSchema& schema) {
  int last = 0;
  for (const StoreSchema& store : schema.stores)
    for (const SchemaStep& step : store.steps) last = std::max(last, step.number);
  return last;
}

// Every table, index and column definition of a SQLite file, in the order they were made.
std::vector<std::string> SqliteSchemaOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return {"cannot open " + path};
  sqlite3_exec(
      db, "SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_master ORDER BY rowid",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

TEST(Schema, AStepsPiecesJoinInTheStoresOrderAndADialectCountsOnlyItsSteps) {
  const SchemaStep a[] = {{1, "CREATE TABLE a (id {ID}, at {BIGINT} NOT NULL, on_ {BOOL} DEFAULT {FALSE});"},
                          {3, "ALTER TABLE a SET (fillfactor = 50);", SchemaStep::On::PostgresOnly},
                          {4, "ALTER TABLE a ADD COLUMN z {BLOB};"}};
  const SchemaStep b[] = {{1, "CREATE TABLE b (x {DOUBLE});"}, {2, "CREATE INDEX b_x ON b(x);"}};
  const StoreSchema stores[] = {{"a", a}, {"b", b}};
  EXPECT_EQ(Migrations(stores, SqlDialect::Sqlite),
            (std::vector<std::string>{"CREATE TABLE a (id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, on_ "
                                      "INTEGER DEFAULT 0);CREATE TABLE b (x REAL);",
                                      "CREATE INDEX b_x ON b(x);", "ALTER TABLE a ADD COLUMN z BLOB;"}));
  EXPECT_EQ(Migrations(stores, SqlDialect::Postgres),
            (std::vector<std::string>{
                "CREATE TABLE a (id BIGSERIAL PRIMARY KEY, at BIGINT NOT NULL, on_ BOOLEAN DEFAULT FALSE);"
                "CREATE TABLE b (x DOUBLE PRECISION);",
                "CREATE INDEX b_x ON b(x);", "ALTER TABLE a SET (fillfactor = 50);", "ALTER TABLE a ADD COLUMN z BYTEA;"}));
  // A brace that is no token is kept.
  EXPECT_EQ(SpellSchema("'{x}' {BIGINT", SqlDialect::Postgres), "'{x}' {BIGINT");
}

TEST(Schema, AGapInTheNumbersOrAStepSplitAcrossDialectsIsRefused) {
  const SchemaStep gap[] = {{1, "CREATE TABLE a (x INTEGER);"}, {3, "CREATE TABLE b (x INTEGER);"}};
  const StoreSchema with_gap[] = {{"a", gap}};
  EXPECT_THROW(Migrations(with_gap, SqlDialect::Sqlite), StorageError);
  const SchemaStep a[] = {{1, "CREATE TABLE a (x INTEGER);"}};
  const SchemaStep b[] = {{1, "ALTER TABLE a SET (fillfactor = 50);", SchemaStep::On::PostgresOnly}};
  const StoreSchema split[] = {{"a", a}, {"b", b}};
  EXPECT_THROW(Migrations(split, SqlDialect::Postgres), StorageError);
}

// A file made by an earlier build, at any version, takes the later steps on open and ends with the
// tables, indexes and columns of a fresh file, in their order; the versions it had stay recorded.
TEST(SqliteStoreFile, AFileOfAnyEarlierVersionMigratesToTheFreshSchema) {
  TempDir dir;
  const std::string fresh = dir.File("fresh.db");
  const int latest = SqliteDatabase::Open(fresh, ServerSchema(), 1)->LatestSchemaVersion();
  const auto want = SqliteSchemaOf(fresh), want_analytics = SqliteSchemaOf(SqliteDatabase::AnalyticsPathOf(fresh));
  ASSERT_GT(want.size(), 20u);
  for (int last = 1; last < LastStepNumber(ServerSchema()); ++last) {
    SCOPED_TRACE("from step " + std::to_string(last));
    const std::string path = dir.File("from-" + std::to_string(last) + ".db");
    const SchemaUpTo earlier(ServerSchema(), last);
    {
      auto db = SqliteDatabase::Open(path, earlier.schema, 1);
      if (db->SchemaVersion() == latest) continue;  // the steps after `last` are PostgreSQL's alone
      AccountStore accounts(db->OpenSqlDb(1), db->OpenAnalyticsDbs(1));
      ASSERT_TRUE(accounts.CreateUser(UserRecord{"u1", 1, false, "", ""}));
    }
    auto db = SqliteDatabase::Open(path, ServerSchema(), 1);
    EXPECT_EQ(db->SchemaVersion(), latest);
    EXPECT_EQ(SqliteSchemaOf(path), want);
    EXPECT_EQ(SqliteSchemaOf(SqliteDatabase::AnalyticsPathOf(path)), want_analytics);
    AccountStore accounts(db->OpenSqlDb(1), db->OpenAnalyticsDbs(1));
    EXPECT_TRUE(accounts.GetUser("u1"));
  }
}

TEST(SqliteStoreFile, TheFileAndItsCompanionsAreOwnerOnly) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto mode = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  };
  {
    auto store = WithStores(SqliteDatabase::Open(path, ServerSchema(), 2));
    ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u1", 1, false, "", ""}));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode(path + suffix), 0600) << suffix;
  }
  // A file an earlier build left readable to everyone is narrowed on the next start.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  auto store = WithStores(SqliteDatabase::Open(path, ServerSchema(), 2));
  EXPECT_EQ(mode(path), 0600);
  EXPECT_TRUE(store->accounts->GetUser("u1"));
}

// Steady saving beside steady reading: passive checkpoints alone never reach the end of a log
// that is always being appended to, so the log grew without bound. It stays near its limit, and
// every last save is there afterwards in a sound file.
TEST(SqliteStoreFile, SustainedSavingKeepsTheLogNearItsLimit) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  // Large enough that what a loaded machine commits during the log's last pass (about 1 MB seen)
  // stays a share of it, small beside the 50 MB the log grew to unbounded.
  constexpr std::int64_t kLimit = 4 << 20;
  constexpr int kWriters = 4, kSavesEach = 1500;
  auto store = WithStores(SqliteDatabase::Open(path, ServerSchema(), 6, kLimit));
  for (int w = 0; w < kWriters; ++w) ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u" + std::to_string(w), 1, false, "", ""}));

  std::atomic<int> writers_left{kWriters};
  std::atomic<std::int64_t> largest{0};
  auto wal_size = [&] {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      CloudSaveRecord s{"u" + std::to_string(w), 0, 3, std::string(8000, static_cast<char>('a' + w)), "{}", "d", 1};
      for (int v = 1; v <= kSavesEach; ++v) {
        s.save_version = v;
        s.payload[static_cast<std::size_t>(v) % s.payload.size()] = static_cast<char>('A' + v % 26);
        // Half the writers flushed, half not: batches of either kind and mixed ones.
        EXPECT_TRUE(store->saves->PutCloudSave(s, v == 1 ? std::nullopt : std::optional<std::int32_t>(v - 1),
                                        w % 2 ? Flush::Unflushed : Flush::Flushed));
        std::int64_t seen = wal_size(), top = largest.load();
        while (seen > top && !largest.compare_exchange_weak(top, seen)) {
        }
      }
      --writers_left;
    });
  }
  for (int r = 0; r < 2; ++r)
    threads.emplace_back([&] {
      while (writers_left > 0) store->saves->GetCloudSave("u0");
    });
  for (auto& t : threads) t.join();
  // Without the bound the log held all 6,000 saves: about 50 MB.
  // Past its limit by no more than the batches committed while the log's last pass finished, so
  // the bound is the served one: twice the limit (64 MB at the shipped 32 MiB).
  EXPECT_LT(largest.load(), 2 * kLimit);
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(store->saves->GetCloudSave("u" + std::to_string(w))->save_version, kSavesEach);
  store.reset();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "ok");
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// A reader that keeps an old snapshot open pins every frame after it: the log cannot start over
// while it reads. Saves go on meanwhile (the writer does not wait for that reader), and once it
// has gone the log is cut back to its limit again.
TEST(SqliteStoreFile, AReaderPinningTheLogHoldsNoSaveAndTheLogShrinksAfterIt) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  constexpr std::int64_t kLimit = 256 * 1024;
  auto store = WithStores(SqliteDatabase::Open(path, ServerSchema(), 3, kLimit));
  ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 1, false, "", ""}));
  CloudSaveRecord s{"u", 1, 3, std::string(8000, 'p'), "{}", "d", 1};
  ASSERT_TRUE(store->saves->PutCloudSave(s, std::nullopt, Flush::Unflushed));
  auto wal_size = [&] {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
  };
  auto save = [&] {
    const std::int32_t prior = s.save_version++;
    s.payload[static_cast<std::size_t>(s.save_version) % s.payload.size()] = static_cast<char>('a' + s.save_version % 26);
    return store->saves->PutCloudSave(s, prior, Flush::Unflushed);
  };

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM cloud_saves", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(save());
  EXPECT_GT(wal_size(), 2 * kLimit) << "the pinned log had to grow";
  ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(reader);

  // The checkpointer runs on its own thread: on a loaded machine it may need a while to catch up.
  int more = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (wal_size() > kLimit && std::chrono::steady_clock::now() < give_up) {
    ASSERT_TRUE(save());
    ++more;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LE(wal_size(), kLimit) << "still long after " << more << " more saves";
  EXPECT_EQ(store->saves->GetCloudSave("u")->save_version, s.save_version);
}

// Writes arriving while a batch commits wait together for the next one, whatever their kind;
// the batch is flushed when any of them asked for it, and a write that failed fails alone.
TEST(SaveBatcher, WritesWaitingTogetherShareOneBatchAndItsFlush) {
  std::promise<void> first_entered, release_first;
  auto release = release_first.get_future().share();
  std::vector<std::vector<SaveBatcher::Job>> batches;  // copies, taken inside the commit
  std::vector<Flush> flushes;
  SaveBatcher batcher([&](const std::vector<SaveBatcher::Job*>& batch) {
    if (batches.empty()) {
      first_entered.set_value();
      release.wait();
    }
    std::vector<SaveBatcher::Job> seen;
    for (SaveBatcher::Job* j : batch) {
      if (j->write) j->error = std::make_exception_ptr(StorageError("the write failed"));
      else j->stored = true;
      seen.push_back(*j);
    }
    batches.push_back(seen);
    flushes.push_back(SaveBatcher::FlushOf(batch));
  });
  const CloudSaveRecord a{"a", 1, 1, "p", "{}", "d", 1}, b{"b", 1, 1, "p", "{}", "d", 1};
  auto first = std::async(std::launch::async, [&] { return batcher.Put(a, std::nullopt, Flush::Unflushed); });
  first_entered.get_future().wait();
  const std::function<void(SqlTx&)> write = [](SqlTx&) {};
  auto second = std::async(std::launch::async, [&] { batcher.Write(write, Flush::Unflushed); });
  auto third = std::async(std::launch::async, [&] { return batcher.Put(b, std::nullopt, Flush::Flushed); });
  EXPECT_TRUE(WaitQueued(batcher, 2));
  release_first.set_value();

  EXPECT_TRUE(first.get());
  EXPECT_THROW(second.get(), StorageError);
  EXPECT_TRUE(third.get()) << "a failed write beside it takes no save with it";
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].size(), 1u);
  ASSERT_EQ(batches[1].size(), 2u);
  EXPECT_EQ(flushes, (std::vector<Flush>{Flush::Unflushed, Flush::Flushed}));
}

// Each write counts once in the wait for a writer and once in its batch's commit, at the step of
// its own time: a commit held for 3 ms shows there, and so does the write queued behind it.
TEST(SaveBatcher, CountsEachWritesQueueWaitAndItsBatchsCommit) {
  std::promise<void> first_entered, release_first;
  auto release = release_first.get_future().share();
  bool first = true;
  SaveBatcher batcher([&](const std::vector<SaveBatcher::Job*>& batch) {
    if (std::exchange(first, false)) {
      first_entered.set_value();
      release.wait();
    }
    for (SaveBatcher::Job* j : batch) j->stored = true;
  });
  const CloudSaveRecord a{"a", 1, 1, "p", "{}", "d", 1}, b{"b", 1, 1, "p", "{}", "d", 1};
  auto held = std::async(std::launch::async, [&] { return batcher.Put(a, std::nullopt, Flush::Unflushed); });
  first_entered.get_future().wait();
  auto queued = std::async(std::launch::async, [&] { return batcher.Put(b, std::nullopt, Flush::Unflushed); });
  EXPECT_TRUE(WaitQueued(batcher, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  release_first.set_value();
  ASSERT_TRUE(held.get());
  ASSERT_TRUE(queued.get());

  const auto c = batcher.counts();
  constexpr std::size_t kHeldStep = 3000 / SaveBatcher::kStepUs;
  const auto total = [](const std::vector<std::uint64_t>& h) { return std::accumulate(h.begin(), h.end(), std::uint64_t{0}); };
  const auto from = [](const std::vector<std::uint64_t>& h, std::size_t step) {
    return std::accumulate(h.begin() + static_cast<std::ptrdiff_t>(step), h.end(), std::uint64_t{0});
  };
  EXPECT_EQ(total(c.queued), 2u);
  EXPECT_EQ(total(c.committed), 2u);
  // At least the write behind the held commit (the first may have waited too on a busy machine).
  EXPECT_GE(from(c.queued, kHeldStep), 1u) << "the write behind the held commit";
  EXPECT_GE(from(c.committed, kHeldStep), 1u) << "the held commit";
}

// A save handed over without a waiting thread is answered from the writer only after its batch
// committed, in the order the saves came, each with its own outcome; a batch that failed answers
// every save of it with that failure, and the writer goes on to the next batch.
TEST(SaveBatcher, CalledBackSavesAreAnsweredAfterTheirCommitInOrder) {
  std::mutex mu;
  std::vector<std::string> events;  // commits and answers, as they happened
  std::promise<void> gate_entered, open_gate;
  auto gate = open_gate.get_future().share();
  SaveBatcher batcher([&](const std::vector<SaveBatcher::Job*>& batch) {
    if (batch.front()->save->uid == "gate") {
      gate_entered.set_value();
      gate.wait();
    }
    if (batch.front()->save->uid == "lost") throw StorageError("the disk is full");
    for (SaveBatcher::Job* j : batch) {
      if (j->save->uid == "refused") j->stored = false;
      else if (j->save->uid == "broken") j->error = std::make_exception_ptr(StorageError("this one failed"));
      else j->stored = true;
    }
    std::lock_guard lock(mu);
    events.push_back("commit " + batch.front()->save->uid + " " + std::to_string(batch.size()));
  });
  struct Outcome {
    bool stored = false;
    std::string error;
  };
  std::map<std::string, Outcome> outcomes;
  std::condition_variable answered;
  const auto put = [&](const std::string& uid) {
    auto rec = std::make_shared<CloudSaveRecord>(CloudSaveRecord{uid, 1, 1, "p", "{}", "d", 1});
    batcher.PutThen(rec, std::nullopt, false, Flush::Unflushed, [&, uid, rec](bool stored, std::exception_ptr e) {
      EXPECT_EQ(rec->uid, uid) << "the record lives until its answer";
      Outcome o{stored, {}};
      if (e) try {
          std::rethrow_exception(e);
        } catch (const StorageError& err) {
          o.error = err.what();
        }
      std::lock_guard lock(mu);
      events.push_back("answer " + uid);
      outcomes[uid] = o;
      answered.notify_all();
    });
  };
  const auto wait_answers = [&](std::size_t n) {
    std::unique_lock lock(mu);
    return answered.wait_for(lock, std::chrono::seconds(30), [&] { return outcomes.size() >= n; });
  };
  put("gate");
  gate_entered.get_future().wait();
  for (const char* uid : {"a", "refused", "broken"}) put(uid);
  EXPECT_TRUE(WaitQueued(batcher, 3));
  open_gate.set_value();
  ASSERT_TRUE(wait_answers(4));
  put("lost");  // its batch fails whole
  ASSERT_TRUE(wait_answers(5));
  put("after");
  ASSERT_TRUE(wait_answers(6));

  std::lock_guard lock(mu);
  EXPECT_TRUE(outcomes["a"].stored);
  EXPECT_FALSE(outcomes["refused"].stored);
  EXPECT_TRUE(outcomes["refused"].error.empty());
  EXPECT_NE(outcomes["broken"].error.find("this one failed"), std::string::npos);
  EXPECT_FALSE(outcomes["lost"].stored);
  EXPECT_NE(outcomes["lost"].error.find("disk is full"), std::string::npos) << "the batch's failure, not silence";
  EXPECT_TRUE(outcomes["after"].stored) << "the writer goes on after a failed batch";
  const std::vector<std::string> want = {"commit gate 1", "answer gate",   "commit a 3",   "answer a",
                                         "answer refused", "answer broken", "answer lost", "commit after 1",
                                         "answer after"};
  EXPECT_EQ(events, want) << "each answer after its own batch's commit, in the order the saves came";
}

// Many callers blocked on one batch (the writer wakes one, they wake the rest) each hear their own
// outcome, beside a called-back save of the same batch; a batch that fails whole reaches every one.
TEST(SaveBatcher, EveryBlockedCallerOfABatchWakesWithItsOwnOutcome) {
  constexpr int kCallers = 45;  // a tree of several levels, its last one partly filled
  std::promise<void> gate_entered;
  std::promise<void> open_gate;
  auto gate = open_gate.get_future().share();
  std::atomic<bool> fail_whole{false};
  std::vector<std::size_t> sizes;
  SaveBatcher batcher([&](const std::vector<SaveBatcher::Job*>& batch) {
    if (batch.front()->save->uid == "gate") {
      gate_entered.set_value();
      gate.wait();
      return;
    }
    sizes.push_back(batch.size());
    if (fail_whole) throw StorageError("the disk is full");
    for (SaveBatcher::Job* j : batch) {
      const int n = std::stoi(j->save->uid.substr(1));
      if (n % 3 == 1) j->error = std::make_exception_ptr(StorageError("save " + j->save->uid + " failed"));
      else j->stored = n % 3 == 0;
    }
  });
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "the batch fails whole" : "each its own outcome");
    fail_whole = whole;
    gate_entered = {};
    open_gate = {};
    gate = open_gate.get_future().share();
    batcher.PutThen(std::make_shared<CloudSaveRecord>(CloudSaveRecord{"gate", 1, 1, "p", "{}", "d", 1}), std::nullopt,
                    false, Flush::Unflushed, [](bool, std::exception_ptr) {});
    gate_entered.get_future().wait();
    std::vector<CloudSaveRecord> records;
    for (int i = 0; i < kCallers; ++i) records.push_back({"u" + std::to_string(i), 1, 1, "p", "{}", "d", 1});
    std::vector<std::future<bool>> callers;
    for (const auto& r : records)
      callers.push_back(std::async(std::launch::async, [&batcher, &r] { return batcher.Put(r, std::nullopt, Flush::Unflushed); }));
    std::promise<std::pair<bool, bool>> called;  // stored, failed
    batcher.PutThen(std::make_shared<CloudSaveRecord>(CloudSaveRecord{"u99", 1, 1, "p", "{}", "d", 1}), std::nullopt,
                    false, Flush::Unflushed, [&](bool stored, std::exception_ptr e) { called.set_value({stored, e != nullptr}); });
    EXPECT_TRUE(WaitQueued(batcher, static_cast<std::size_t>(kCallers) + 1));
    open_gate.set_value();
    for (int i = 0; i < kCallers; ++i) {
      auto& f = callers[static_cast<std::size_t>(i)];
      ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "caller " << i << " never woke";
      if (whole) {
        EXPECT_THROW(f.get(), StorageError) << i;
      } else if (i % 3 == 1) {
        try {
          f.get();
          ADD_FAILURE() << "caller " << i << " should have failed";
        } catch (const StorageError& e) {
          EXPECT_NE(std::string(e.what()).find("save u" + std::to_string(i) + " failed"), std::string::npos) << e.what();
        }
      } else {
        EXPECT_EQ(f.get(), i % 3 == 0) << i;
      }
    }
    const auto c = called.get_future().get();
    EXPECT_EQ(c, std::make_pair(!whole, whole));  // 99 % 3 == 0: stored unless the batch failed
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kCallers + 1, kCallers + 1})) << "each round one batch";
}

// Lead::Caller: a called-back write that finds no batch being written is written on its caller's
// thread and answered there before the call returns; a blocking write, or any write of a batcher
// that leads from its writer, goes to the writer's thread.
TEST(SaveBatcherLead, OnlyACalledBackWriteOfACallerLedBatcherIsWrittenOnItsCaller) {
  struct Case {
    SaveBatcher::Lead lead;
    bool called_back;
    bool on_caller;
  };
  const Case cases[] = {
      {SaveBatcher::Lead::Caller, true, true},
      {SaveBatcher::Lead::Caller, false, false},
      {SaveBatcher::Lead::Writer, true, false},
      {SaveBatcher::Lead::Writer, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lead == SaveBatcher::Lead::Caller ? "caller-led" : "writer-led") +
                 (c.called_back ? ", called back" : ", blocking"));
    std::atomic<std::thread::id> committed_on{};
    SaveBatcher batcher([&](const std::vector<SaveBatcher::Job*>&) { committed_on = std::this_thread::get_id(); }, {}, 1,
                        c.lead);
    std::promise<std::thread::id> answered_on;
    bool answered_before_return = false;
    if (c.called_back) {
      batcher.WriteThen([](SqlTx&) {}, Flush::Unflushed, [&](bool stored, std::exception_ptr e) {
        EXPECT_TRUE(stored);
        EXPECT_FALSE(e);
        answered_on.set_value(std::this_thread::get_id());
      });
      auto f = answered_on.get_future();
      answered_before_return = f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
      ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
      EXPECT_EQ(f.get() == std::this_thread::get_id(), c.on_caller);
    } else {
      batcher.Write([](SqlTx&) {}, Flush::Unflushed);
    }
    EXPECT_EQ(committed_on.load() == std::this_thread::get_id(), c.on_caller);
    if (c.on_caller) {
      EXPECT_TRUE(answered_before_return);
    }
    EXPECT_EQ(batcher.counts().led, c.on_caller ? 1u : 0u);
  }
}

// While a caller writes its batch the writes coming meanwhile queue behind it (no second batch at
// once on the one connection); a leader past its time leaves them to the writer's thread instead of
// writing them itself, and they keep their order.
TEST(SaveBatcherLead, ALeaderPastItsTimeLeavesTheQueuedWritesToTheWriter) {
  std::mutex mu;
  std::vector<std::pair<std::string, std::thread::id>> commits;
  std::atomic<int> writing{0}, most_at_once{0};
  std::promise<void> gate_entered, open_gate;
  auto gate = open_gate.get_future().share();
  SaveBatcher batcher(
      [&](const std::vector<SaveBatcher::Job*>& batch) {
        const int now = ++writing;
        most_at_once = std::max(most_at_once.load(), now);
        std::string names;
        for (SaveBatcher::Job* j : batch) names += j->save->uid;
        if (names == "a") {
          gate_entered.set_value();
          gate.wait();
        }
        for (SaveBatcher::Job* j : batch) j->stored = true;
        {
          std::lock_guard lock(mu);
          commits.emplace_back(names, std::this_thread::get_id());
        }
        --writing;
      },
      {}, 1, SaveBatcher::Lead::Caller);
  std::vector<std::string> answers;
  std::promise<void> all_answered;
  const auto put = [&](const std::string& uid) {
    batcher.PutThen(std::make_shared<CloudSaveRecord>(CloudSaveRecord{uid, 1, 1, "p", "{}", "d", 1}), std::nullopt, false,
                    Flush::Unflushed, [&, uid](bool stored, std::exception_ptr) {
                      EXPECT_TRUE(stored) << uid;
                      std::lock_guard lock(mu);
                      answers.push_back(uid);
                      if (answers.size() == 3) all_answered.set_value();
                    });
  };
  std::thread::id leader;
  auto first = std::async(std::launch::async, [&] {
    leader = std::this_thread::get_id();
    put("a");
  });
  gate_entered.get_future().wait();
  put("b");  // queued: the leader is writing
  put("c");
  EXPECT_EQ(batcher.Queued(), 2u);
  std::this_thread::sleep_for(SaveBatcher::kLeadFor + std::chrono::milliseconds(2));
  open_gate.set_value();
  first.get();
  ASSERT_EQ(all_answered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  std::lock_guard lock(mu);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0].first, "a");
  EXPECT_EQ(commits[0].second, leader);
  EXPECT_EQ(commits[1].first, "bc") << "the writes that came meanwhile, in order, in one batch";
  EXPECT_NE(commits[1].second, leader) << "written by the writer once the leader's time was up";
  EXPECT_NE(commits[1].second, std::this_thread::get_id());
  EXPECT_EQ(answers, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(most_at_once.load(), 1);
  EXPECT_EQ(batcher.counts().led, 1u);
}

// Callers leading, queueing behind a leader, blocking on the writer and chaining a write from an
// answer, all at once: every write is written once, each caller's in the order it made them, never
// two batches at once, and each answered once with its batch's outcome (also a batch that failed).
TEST(SaveBatcherLead, NoWriteIsLostOrReorderedWhenCallersLeadBesideTheWriter) {
  struct Case {
    const char* name;
    int callers;
    int writes;
    int blocking_every;  // every n-th write of a caller blocks (0: none)
    int chain_every;     // every n-th answer makes one more write (0: none)
    int fail_every;      // every n-th batch fails whole (0: none)
    std::chrono::microseconds commit;
  };
  const Case cases[] = {
      {"called back only, instant commits", 8, 400, 0, 0, 0, std::chrono::microseconds(0)},
      {"blocking beside, slow commits", 8, 100, 3, 0, 0, std::chrono::microseconds(200)},
      {"answers chaining writes", 6, 200, 0, 4, 0, std::chrono::microseconds(20)},
      {"failing batches", 6, 200, 5, 0, 3, std::chrono::microseconds(20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mu;
    std::map<int, std::vector<int>> written;  // caller -> its writes' numbers as committed
    std::atomic<int> writing{0}, overlapped{0}, batches{0};
    std::atomic<int> answered{0}, failed_answers{0}, chained{0};
    std::condition_variable all_answered;
    {
      SaveBatcher batcher(
          [&](const std::vector<SaveBatcher::Job*>& batch) {
            if (++writing != 1) ++overlapped;
            if (c.commit.count() > 0) std::this_thread::sleep_for(c.commit);
            const bool fail = c.fail_every && ++batches % c.fail_every == 0;
            if (!fail) {
              std::lock_guard lock(mu);
              for (SaveBatcher::Job* j : batch) {
                const int id = std::stoi(j->save->uid);
                written[id / 100000].push_back(id % 100000);
                j->stored = true;
              }
            }
            --writing;
            if (fail) throw StorageError("the disk is full");
          },
          {}, 1, SaveBatcher::Lead::Caller);
      const int chain_total = c.chain_every ? c.callers * c.writes / c.chain_every : 0;
      const int total_called = c.callers * (c.writes - (c.blocking_every ? c.writes / c.blocking_every : 0)) + chain_total;
      std::function<void(int, int)> put_then;
      put_then = [&](int caller, int n) {
        auto rec = std::make_shared<CloudSaveRecord>(
            CloudSaveRecord{std::to_string(caller * 100000 + n), 1, 1, "p", "{}", "d", 1});
        batcher.PutThen(rec, std::nullopt, false, Flush::Unflushed, [&, caller, n](bool stored, std::exception_ptr e) {
          EXPECT_EQ(stored, e == nullptr);
          if (e) ++failed_answers;
          // A chained write, of a caller of its own (its numbers rise as the answers come).
          if (c.chain_every && caller < c.callers && n % c.chain_every == 0) put_then(c.callers + caller, chained++);
          std::lock_guard lock(mu);
          if (++answered == total_called) all_answered.notify_all();
        });
      };
      std::vector<std::thread> callers;
      for (int caller = 0; caller < c.callers; ++caller)
        callers.emplace_back([&, caller] {
          for (int n = 1; n <= c.writes; ++n) {
            if (c.blocking_every && n % c.blocking_every == 0) {
              const CloudSaveRecord r{std::to_string(caller * 100000 + n), 1, 1, "p", "{}", "d", 1};
              try {
                EXPECT_TRUE(batcher.Put(r, std::nullopt, Flush::Unflushed));
              } catch (const StorageError&) {
                ++failed_answers;
              }
            } else {
              put_then(caller, n);
            }
          }
        });
      for (auto& t : callers) t.join();
      std::unique_lock lock(mu);
      ASSERT_TRUE(all_answered.wait_for(lock, std::chrono::seconds(60), [&] { return answered == total_called; }))
          << answered << " of " << total_called << " answered";
      EXPECT_EQ(written.size(), static_cast<std::size_t>(c.chain_every ? 2 * c.callers : c.callers))
          << "every caller's writes";
      std::size_t stored = 0;
      for (const auto& [caller, ns] : written) {
        EXPECT_TRUE(std::is_sorted(ns.begin(), ns.end())) << "caller " << caller << "'s writes out of order";
        EXPECT_EQ(std::adjacent_find(ns.begin(), ns.end()), ns.end()) << "caller " << caller << " written twice";
        stored += ns.size();
      }
      const int total = c.callers * c.writes + chain_total;
      EXPECT_EQ(stored + static_cast<std::size_t>(failed_answers.load()), static_cast<std::size_t>(total))
          << "each write stored or told of its batch's failure";
      if (!c.fail_every) {
        EXPECT_EQ(failed_answers.load(), 0);
      }
      EXPECT_GT(batcher.counts().led, 0u) << "some caller led";
    }  // the batcher stops here with nothing left: no hang
    EXPECT_EQ(overlapped.load(), 0) << "two batches at once";
  }
}

// The SQL executor of a SQLite store writes through the store's writer: its writes are in the
// same file at once, a failing one is refused alone, and a private in-memory store has none.
TEST(SqliteStoreFile, TheSqlExecutorSharesTheStoresWriter) {
  TempDir dir;
  auto store = WithStores(SqliteDatabase::Open(dir.File("store.db"), ServerSchema(), 2));
  ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 1, false, "", ""}));
  auto db = store->db->OpenSqlDb(2);
  ASSERT_TRUE(db);
  const char* insert = "INSERT INTO event_players(mode, uid, league) VALUES (?, ?, ?)";
  db->Write([&](SqlTx& tx) { tx.Exec(insert, {std::string("t"), std::string("u"), std::int64_t{2}}); }, Flush::Unflushed);
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    saved = store->saves->PutCloudSave(CloudSaveRecord{"u", 1, 1, "p", "{}", "d", 1}, std::nullopt, Flush::Unflushed);
  });
  EXPECT_THROW(db->Write([&](SqlTx& tx) { tx.Exec(insert, {std::string("t"), std::string("u"), std::int64_t{3}}); }),
               StorageError);
  saver.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(store->saves->GetCloudSave("u")->save_version, 1);
  std::int64_t league = 0;
  db->Read([&](SqlTx& tx) { league = tx.Query("SELECT league FROM event_players WHERE uid = ?", {std::string("u")}).at(0).I(0); });
  EXPECT_EQ(league, 2) << "the refused write changed nothing";

  EXPECT_THROW(SqliteDatabase::Open(":memory:", ServerSchema())->OpenSqlDb(1), StorageError);
  EXPECT_THROW(OpenSqlDb("sqlite:" + dir.File("store.db"), 1), StorageError) << "no second writer on the file";
}

// A write handed over without waiting is called back from the writer once its batch committed
// (the row is in the file by then) or with its own failure alone; nothing waits meanwhile.
TEST(SqliteStoreFile, ACalledBackSqlWriteIsAnsweredAfterItsCommit) {
  TempDir dir;
  auto store = WithStores(SqliteDatabase::Open(dir.File("store.db"), ServerSchema(), 2));
  ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 1, false, "", ""}));
  auto db = store->db->OpenSqlDb(2);
  const char* insert = "INSERT INTO event_players(mode, uid, league) VALUES (?, ?, ?)";
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, std::string> outcomes;  // league -> "ok", or the error
  const auto write = [&](std::int64_t league) {
    db->WriteThen([=](SqlTx& tx) { tx.Exec(insert, {std::string("t"), std::string("u"), league}); }, Flush::Unflushed,
                  [&, league](std::exception_ptr e) {
                    std::string outcome = "ok";
                    if (e) try {
                        std::rethrow_exception(e);
                      } catch (const StorageError& err) {
                        outcome = err.what();
                      }
                    std::int64_t stored = -1;
                    sqlite3* raw = nullptr;
                    if (sqlite3_open_v2(dir.File("store.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
                      sqlite3_stmt* q = nullptr;
                      if (sqlite3_prepare_v2(raw, "SELECT league FROM event_players WHERE uid = 'u'", -1, &q, nullptr) ==
                              SQLITE_OK &&
                          sqlite3_step(q) == SQLITE_ROW)
                        stored = sqlite3_column_int64(q, 0);
                      sqlite3_finalize(q);
                    }
                    sqlite3_close(raw);
                    std::lock_guard lock(mu);
                    outcomes[std::to_string(league)] = outcome + " stored " + std::to_string(stored);
                    cv.notify_all();
                  });
  };
  write(2);
  write(3);  // the same member again: refused by the key, alone
  std::unique_lock lock(mu);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return outcomes.size() == 2; }));
  EXPECT_EQ(outcomes["2"], "ok stored 2") << "answered once its row is committed";
  EXPECT_NE(outcomes["3"].find("stored 2"), std::string::npos);
  EXPECT_EQ(outcomes["3"].rfind("ok", 0), std::string::npos) << "the failing write hears its own failure";
}

// The writer's batches: a failing one-statement write (run without a savepoint) is undone alone
// and its batch goes on; a write under which the whole transaction was rolled back (what SQLite
// does on some I/O and memory failures, here by the write's own ROLLBACK) fails its batch with it,
// so no later write of that batch commits on its own while it is told it failed.
TEST(SqliteStoreFile, AWriteFailsAloneUnlessItLosesTheBatchsTransaction) {
  TempDir dir;
  auto store = WithStores(SqliteDatabase::Open(dir.File("store.db"), ServerSchema(), 2));
  ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 1, false, "", ""}));
  auto db = store->db->OpenSqlDb(2);
  const char* insert = "INSERT INTO event_players(mode, uid, league) VALUES (?, ?, ?)";
  const auto league_of = [&](const std::string& mode) {
    std::int64_t league = -1;
    db->Read([&](SqlTx& tx) {
      const auto rows = tx.Query("SELECT league FROM event_players WHERE mode = ? AND uid = 'u'", {mode});
      if (!rows.empty()) league = rows.front().I(0);
    });
    return league;
  };
  EXPECT_EQ(db->WriteOne(insert, {std::string("a"), std::string("u"), std::int64_t{2}}, Flush::Unflushed), 1);
  EXPECT_THROW(db->WriteOne(insert, {std::string("a"), std::string("u"), std::int64_t{3}}, Flush::Unflushed), StorageError);
  EXPECT_EQ(league_of("a"), 2);
  EXPECT_EQ(db->WriteOne("UPDATE event_players SET league = 4 WHERE mode = 'a'", {}, Flush::Unflushed), 1);
  EXPECT_EQ(league_of("a"), 4) << "the writer goes on after a failed statement";

  // The first write holds the writer until the next two wait together, so they share a batch.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, bool> failed;
  const auto done = [&](const std::string& name) {
    return [&, name](std::exception_ptr e) {
      std::lock_guard lock(mu);
      failed[name] = e != nullptr;
      cv.notify_all();
    };
  };
  std::promise<void> holding;
  db->WriteThen(
      [&holding, released](SqlTx&) {
        holding.set_value();
        released.wait();
      },
      Flush::Unflushed, done("hold"));
  holding.get_future().wait();
  db->WriteThen(
      [](SqlTx& tx) {
        tx.Exec("ROLLBACK", {});
        throw StorageError("disk I/O error");
      },
      Flush::Unflushed, done("lost"));
  db->WriteThen([&](SqlTx& tx) { tx.Exec(insert, {std::string("b"), std::string("u"), std::int64_t{5}}); },
                Flush::Unflushed, done("after"));
  release.set_value();
  std::unique_lock lock(mu);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return failed.size() == 3; }));
  lock.unlock();
  EXPECT_FALSE(failed["hold"]);
  EXPECT_TRUE(failed["lost"]);
  EXPECT_EQ(failed["after"], league_of("b") == -1) << "told it failed exactly when it was not stored";
  EXPECT_TRUE(failed["after"]) << "the batch fails together";
  EXPECT_EQ(db->WriteOne(insert, {std::string("c"), std::string("u"), std::int64_t{1}}, Flush::Unflushed), 1);
  EXPECT_EQ(league_of("c"), 1) << "the next batch commits as usual";
}

// Rows of a table in a file, counted on a connection of the test's own.
// The first column of the first row `sql` gives in the file, read-only; -1 when there is none.
std::int64_t IntIn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return n;
}

std::int64_t PageSizeOf(const std::string& path) { return IntIn(path, "PRAGMA page_size"); }

std::int64_t CountIn(const std::string& path, const char* table) {
  return IntIn(path, std::string("SELECT COUNT(*) FROM ") + table);
}

// The analytics batches have a file of their own beside the store's (its own writer: a batch is
// no write of the main file's), owner-only, kept across a restart; an in-memory store has none.
TEST(SqliteStoreFile, AnalyticsBatchesHaveAFileOfTheirOwn) {
  struct PathCase {
    const char* main;
    int file;
    const char* analytics;
  };
  for (const PathCase& c : {PathCase{"/srv/orvantis.db", 0, "/srv/orvantis-analytics.db"},
                            PathCase{"/srv/orvantis.db", 3, "/srv/orvantis-analytics-3.db"},
                            PathCase{"/srv/orvantis", 0, "/srv/orvantis-analytics"},
                            PathCase{"/srv/orvantis", 1, "/srv/orvantis-analytics-1"},
                            PathCase{"/srv/o.sqlite", 0, "/srv/o.sqlite-analytics"}, PathCase{".db", 0, ".db-analytics"}})
    EXPECT_EQ(SqliteDatabase::AnalyticsPathOf(c.main, c.file), c.analytics) << c.main << " " << c.file;

  TempDir dir;
  const std::string main = dir.File("store.db"), side = dir.File("store-analytics.db");
  ASSERT_EQ(AnalyticsStore::FileOf("u", SqliteDatabase::kAnalyticsFiles), 0u) << "the cases below read u's file as the first";
  {
    auto store = WithStores(SqliteDatabase::Open(main, ServerSchema(), 2));
    ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 1, false, "", ""}));
    for (int i = 0; i < SqliteDatabase::kAnalyticsFiles; ++i) {
      struct stat st {};
      ASSERT_EQ(::stat(SqliteDatabase::AnalyticsPathOf(main, i).c_str(), &st), 0) << "made with the store: file " << i;
      EXPECT_EQ(st.st_mode & 077, 0u) << "file " << i;
      EXPECT_EQ(PageSizeOf(SqliteDatabase::AnalyticsPathOf(main, i)), 1024) << "file " << i << " is made with small pages";
    }
    EXPECT_EQ(PageSizeOf(main), 4096);
    const auto main_writes = store->db->WriterCounts().writes;
    AnalyticsStore analytics(store->db->OpenAnalyticsDbs(2), AnalyticsStore::Stored::Deflated);
    analytics.Append("u", R"([{"name":"a","ts":1,"params":{}},{"name":"b","ts":2,"params":{"x":1}}])", 2, 50);
    EXPECT_EQ(store->db->WriterCounts().writes, main_writes) << "the batch went through the main file's writer";
    EXPECT_EQ(store->db->AnalyticsWriterCounts().writes, 1u);
    EXPECT_EQ(CountIn(side, "analytics_batches"), 1);
    EXPECT_EQ(CountIn(main, "analytics_batches"), 0);
  }
  auto store = WithStores(SqliteDatabase::Open(main, ServerSchema(), 2));
  AnalyticsStore analytics(store->db->OpenAnalyticsDbs(2), AnalyticsStore::Stored::Deflated);
  const auto events = analytics.OfUser("u", 10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "b");
  EXPECT_EQ(events[1].params_json, R"({"x":1})");
  EXPECT_EQ(CountIn(side, "schema_migrations"), 2) << "its migrations are its own, applied once";

  EXPECT_EQ(SqliteDatabase::Open(":memory:", ServerSchema())->OpenAnalyticsDbs(1).size(), 0u);
}

// Batches are spread over the analytics files by account, each file with its own writer; an
// account's batches are read back from every file, by arrival (those it left in the first file
// before the split come first), and its deletion clears every file.
TEST(SqliteStoreFile, AnalyticsFilesShareTheAccountsAndAreEachReadAndCleared) {
  TempDir dir;
  const std::string main = dir.File("store.db");
  const std::size_t files = SqliteDatabase::kAnalyticsFiles;
  std::vector<std::string> uids;
  std::vector<int> per_file(files);
  for (int i = 0; uids.size() < 2 * files && i < 1000; ++i) {
    const std::string uid = "acct-" + std::to_string(i);
    if (per_file[AnalyticsStore::FileOf(uid, files)] < 2) {
      ++per_file[AnalyticsStore::FileOf(uid, files)];
      uids.push_back(uid);
    }
  }
  ASSERT_EQ(uids.size(), 2 * files) << "accounts reach every file";
  // An account whose new batches go to a file after the first, with a batch from before the
  // split in the first.
  const std::string late = *std::find_if(uids.begin(), uids.end(),
                                         [&](const std::string& u) { return AnalyticsStore::FileOf(u, files) != 0; });
  {
    auto store = WithStores(SqliteDatabase::Open(main, ServerSchema(), 2));
    for (const auto& uid : uids) ASSERT_TRUE(store->accounts->CreateUser(UserRecord{uid, 1, false, "", ""}));
  }
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(SqliteDatabase::AnalyticsPathOf(main, 0).c_str(), &raw), SQLITE_OK);
    const std::string sql = "INSERT INTO analytics_batches(uid, event_count, events, received_ms) VALUES ('" + late +
                            R"(', 1, '[{"name":"before","ts":1,"params":{}}]', 5))";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }

  auto store = WithStores(SqliteDatabase::Open(main, ServerSchema(), 2));
  AnalyticsStore analytics(store->db->OpenAnalyticsDbs(2), AnalyticsStore::Stored::Deflated);
  std::int64_t t = 10;
  for (const auto& uid : uids)
    for (const char* name : {"first", "second"})
      analytics.Append(uid, std::string(R"([{"name":")") + name + R"(","ts":1,"params":{}}])", 1, ++t);
  EXPECT_EQ(store->db->AnalyticsWriterCounts().writes, 4 * files) << "the files' writers are counted together";
  for (std::size_t f = 0; f < files; ++f)
    EXPECT_EQ(CountIn(SqliteDatabase::AnalyticsPathOf(main, static_cast<int>(f)), "analytics_batches"),
              static_cast<std::int64_t>(2 * 2 + (f == 0 ? 1 : 0)))
        << "file " << f << " holds its two accounts' batches";

  for (const auto& uid : uids) {
    const auto events = analytics.OfUser(uid, 10);
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    const std::vector<std::string> want = uid == late ? std::vector<std::string>{"before", "first", "second"}
                                                      : std::vector<std::string>{"first", "second"};
    EXPECT_EQ(names, want) << uid;
  }
  EXPECT_EQ(analytics.OfUser(late, 2).size(), 2u) << "the limit holds across files";

  ASSERT_TRUE(store->accounts->DeleteUser(late, 100));
  EXPECT_TRUE(analytics.OfUser(late, 10).empty());
  EXPECT_EQ(CountIn(SqliteDatabase::AnalyticsPathOf(main, 0), "analytics_batches"), 4) << "its old batch went too";
  analytics.Append(late, R"([{"name":"racing","ts":1,"params":{}}])", 1, 99);
  EXPECT_TRUE(analytics.OfUser(late, 10).empty()) << "every file refuses a batch from before the deletion";
  for (const auto& uid : uids)
    if (uid != late) {
      EXPECT_EQ(analytics.OfUser(uid, 10).size(), 2u) << uid << " keeps its batches";
    }
}

// Deleting an account removes its batches from both files (those stored in the main file before
// the analytics had one of their own too), and a batch received before the deletion and written
// after it (one racing it) is not stored; one received later (a uid made again) is.
TEST(SqliteStoreFile, DeletingAUserRemovesItsBatchesFromBothFiles) {
  TempDir dir;
  const std::string main = dir.File("store.db");
  {
    auto store = WithStores(SqliteDatabase::Open(main, ServerSchema(), 2));
    ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 1, false, "", ""}));
    ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"v", 1, false, "", ""}));
  }
  // A file from before: its batches in the main file.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(main.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "INSERT INTO analytics_batches(uid, event_count, events, received_ms) VALUES "
                         "('u', 1, '[]', 1), ('v', 1, '[]', 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  auto store = WithStores(SqliteDatabase::Open(main, ServerSchema(), 2));
  AnalyticsStore analytics(store->db->OpenAnalyticsDbs(2), AnalyticsStore::Stored::Deflated);
  for (const char* uid : {"u", "v"}) analytics.Append(uid, R"([{"name":"a","ts":1,"params":{}}])", 1, 60);
  ASSERT_TRUE(store->accounts->DeleteUser("u", 70));
  analytics.Append("u", R"([{"name":"late","ts":2,"params":{}}])", 1, 70);
  EXPECT_TRUE(analytics.OfUser("u", 10).empty());
  analytics.Append("u", R"([{"name":"after","ts":3,"params":{}}])", 1, 71);
  ASSERT_EQ(analytics.OfUser("u", 10).size(), 1u);
  EXPECT_EQ(analytics.OfUser("u", 10)[0].name, "after");
  ASSERT_TRUE(store->accounts->CreateUser(UserRecord{"u", 72, false, "", ""}));
  ASSERT_TRUE(store->accounts->DeleteUser("u", 73));
  EXPECT_TRUE(analytics.OfUser("u", 10).empty());
  EXPECT_EQ(analytics.OfUser("v", 10).size(), 1u);
  EXPECT_EQ(CountIn(main, "analytics_batches"), 1) << "v's batch from before stays";
  EXPECT_EQ(store->accounts->TombstoneOf("u"), 73);
  EXPECT_FALSE(store->accounts->DeleteUser("u", 90));
}

TEST_P(Store, CredentialsAreUniqueAndLinkOnlyOnce) {
  Guest("g");
  UserRecord e;
  e.uid = "e";
  e.email = "e@x.io";
  e.password_hash = "h";
  EXPECT_EQ(store->accounts->CreateUserWithEmail(e), CredentialResult::Ok);
  e.uid = "e2";
  EXPECT_EQ(store->accounts->CreateUserWithEmail(e), CredentialResult::EmailTaken);
  EXPECT_FALSE(store->accounts->GetUser("e2")) << "a refused sign-up leaves no user behind";
  EXPECT_EQ(store->accounts->LinkEmail("g", "e@x.io", "h"), CredentialResult::EmailTaken);
  EXPECT_EQ(store->accounts->LinkEmail("g", "g@x.io", "h"), CredentialResult::Ok);
  EXPECT_EQ(store->accounts->LinkEmail("g", "g2@x.io", "h"), CredentialResult::AlreadyLinked);
  EXPECT_EQ(store->accounts->LinkEmail("nobody", "n@x.io", "h"), CredentialResult::NoSuchUser);
  auto g = store->accounts->GetUser("g");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->email, "g@x.io");
  EXPECT_FALSE(g->anonymous());
  EXPECT_EQ(store->accounts->FindUserByEmail("g@x.io")->uid, "g");
}

TEST_P(Store, CloudSaveCompareAndSet) {
  Guest("u");
  EXPECT_FALSE(store->saves->PutCloudSave(Save("nobody", 1), std::nullopt)) << "no save without a user";
  EXPECT_TRUE(store->saves->PutCloudSave(Save("u", 1), std::nullopt));
  EXPECT_FALSE(store->saves->PutCloudSave(Save("u", 1), std::nullopt)) << "create only when absent";
  EXPECT_FALSE(store->saves->PutCloudSave(Save("u", 3), 2)) << "stale expectation";
  EXPECT_TRUE(store->saves->PutCloudSave(Save("u", 2), 1));
  auto s = store->saves->GetCloudSave("u");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->save_version, 2);
  EXPECT_EQ(s->payload, "p2");
  // The head a new save is judged against: everything but the payload.
  const auto head = store->saves->GetCloudSaveHead("u");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->payload, "");
  EXPECT_EQ(std::tie(head->uid, head->save_version, head->schema_version, head->summary_json, head->device_id,
                     head->updated_ms),
            std::tie(s->uid, s->save_version, s->schema_version, s->summary_json, s->device_id, s->updated_ms));
  EXPECT_FALSE(store->saves->GetCloudSaveHead("nobody"));
}

// Saves arriving together share a transaction: one the database refuses (PostgreSQL takes no
// text that is not UTF-8; SQLite stores it) takes none of the others with it.
TEST_P(Store, ASaveThatFailsTakesNoOtherSaveOfItsBatchWithIt) {
  constexpr int kSaves = 16;
  for (int i = 0; i < kSaves; ++i) Guest("u" + std::to_string(i));
  std::vector<std::thread> savers;
  std::atomic<int> stored{0}, failed{0};
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < kSaves; ++i)
      savers.emplace_back([&, i, round] {
        CloudSaveRecord s = Save("u" + std::to_string(i), round + 1);
        if (i == 3) s.device_id = "bad\xff";
        try {
          if (store->saves->PutCloudSave(s, round == 0 ? std::nullopt : std::optional<std::int32_t>(round))) ++stored;
        } catch (const StorageError&) {
          ++failed;
        }
      });
    for (auto& t : savers) t.join();
    savers.clear();
  }
  for (int i = 0; i < kSaves; ++i) {
    if (i == 3) continue;
    const auto s = store->saves->GetCloudSave("u" + std::to_string(i));
    ASSERT_TRUE(s) << i;
    EXPECT_EQ(s->save_version, 4) << i;
  }
  EXPECT_EQ(stored + failed, 4 * kSaves);
  EXPECT_EQ(failed.load(), GetParam() == "postgresql" ? 4 : 0);
}

// Saves of many users at once share their batch's statements: each keeps its own texts exactly,
// quotes, backslashes, commas and braces included, and a stale version loses alone.
TEST_P(Store, SavesWrittenTogetherKeepTheirOwnTextsAndVersions) {
  constexpr int kUsers = 24;
  const std::vector<std::string> texts = {R"({"a":"x\"y"})", "back\\slash", "comma, and {brace}", "\"quoted\"", "NULL", ""};
  for (int i = 0; i < kUsers; ++i) {
    Guest("t" + std::to_string(i));
    ASSERT_TRUE(store->saves->PutCloudSave(Save("t" + std::to_string(i), 1), std::nullopt));
  }
  for (int round = 2; round <= 5; ++round) {
    std::vector<std::thread> savers;
    std::atomic<int> stored{0};
    for (int i = 0; i < kUsers; ++i)
      savers.emplace_back([&, i, round] {
        CloudSaveRecord s = Save("t" + std::to_string(i), round);
        s.summary_json = texts[(i + round) % texts.size()];
        s.device_id = texts[i % texts.size()] + std::to_string(i);
        s.payload = "payload " + std::to_string(i) + texts[round % texts.size()];
        s.updated_ms = 1000 * round + i;
        // Every fourth user sends a version it does not hold.
        const std::int32_t expected = i % 4 == 0 ? round + 7 : round - 1;
        if (store->saves->PutCloudSave(s, expected)) ++stored;
      });
    for (auto& t : savers) t.join();
    EXPECT_EQ(stored.load(), kUsers - kUsers / 4) << "round " << round;
  }
  for (int i = 0; i < kUsers; ++i) {
    const auto s = store->saves->GetCloudSave("t" + std::to_string(i));
    ASSERT_TRUE(s) << i;
    if (i % 4 == 0) {
      EXPECT_EQ(s->save_version, 1) << i;
      continue;
    }
    EXPECT_EQ(s->save_version, 5) << i;
    EXPECT_EQ(s->summary_json, texts[(i + 5) % texts.size()]) << i;
    EXPECT_EQ(s->device_id, texts[i % texts.size()] + std::to_string(i)) << i;
    EXPECT_EQ(s->payload, "payload " + std::to_string(i) + texts[5 % texts.size()]) << i;
    EXPECT_EQ(s->updated_ms, 5000 + i) << i;
  }
}

// A payload comes back byte for byte whatever its size: one kept in its row, one just too large
// for a page and one far beyond it (PostgreSQL moves those out of the row), also when a save of
// one size replaces a save of another.
TEST_P(Store, PayloadsOfEverySizeComeBackWhole) {
  const std::vector<std::size_t> sizes = {0, 100, 6000, 8100, 200000, 2u << 20};
  auto payload_of = [](std::size_t n, std::uint64_t seed) {
    static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out(n, 'A');
    for (auto& c : out) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      c = kB64[(seed >> 58) & 63];
    }
    return out;
  };
  for (std::size_t i = 0; i < sizes.size(); ++i) Guest("z" + std::to_string(i));
  for (int version = 1; version <= 2; ++version) {
    std::vector<std::thread> savers;  // side by side, so that sizes share batches
    for (std::size_t i = 0; i < sizes.size(); ++i)
      savers.emplace_back([&, i, version] {
        CloudSaveRecord s = Save("z" + std::to_string(i), version);
        // The second round swaps sizes end for end.
        s.payload = payload_of(sizes[version == 1 ? i : sizes.size() - 1 - i], i * 31 + version);
        EXPECT_TRUE(store->saves->PutCloudSave(s, version == 1 ? std::nullopt : std::optional<std::int32_t>(1))) << i;
      });
    for (auto& t : savers) t.join();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const auto s = store->saves->GetCloudSave("z" + std::to_string(i));
      ASSERT_TRUE(s) << i;
      EXPECT_EQ(s->save_version, version) << i;
      EXPECT_TRUE(s->payload == payload_of(sizes[version == 1 ? i : sizes.size() - 1 - i], i * 31 + version))
          << "user " << i << " round " << version << ": " << s->payload.size() << " bytes back";
      const auto head = store->saves->GetCloudSaveHead("z" + std::to_string(i));
      ASSERT_TRUE(head) << i;
      EXPECT_EQ(head->save_version, version) << i;
      EXPECT_TRUE(head->payload.empty()) << i;
    }
  }
}

// A save stored over any older one, judged in the write: never over a newer or equal version or a
// newer schema, never without a stored save to replace. The called-back form answers the same, and
// its save is in the store once it is answered.
TEST_P(Store, ANewerSaveReplacesOnlyAnOlderOne) {
  const auto called_back = [&](const CloudSaveRecord& save) {
    std::promise<bool> answer;
    store->saves->PutNewerCloudSaveThen(std::make_shared<CloudSaveRecord>(save), Flush::Unflushed,
                                 [&](bool stored, std::exception_ptr e) {
                                   if (e) answer.set_exception(e);
                                   else answer.set_value(stored);
                                 });
    return answer.get_future().get();
  };
  const auto waiting = [&](const CloudSaveRecord& save) { return store->saves->PutNewerCloudSave(save, Flush::Unflushed); };
  for (const bool then : {false, true}) {
    const std::string uid = then ? "then" : "wait";
    const auto put = [&](const CloudSaveRecord& save) { return then ? called_back(save) : waiting(save); };
    Guest(uid);
    EXPECT_FALSE(put(Save(uid, 1))) << "nothing stored to replace";
    EXPECT_FALSE(store->saves->GetCloudSave(uid));
    ASSERT_TRUE(store->saves->PutCloudSave(Save(uid, 3), std::nullopt));
    struct Case {
      const char* what;
      std::int32_t version, schema;
      bool stored;
    };
    const Case cases[] = {
        {"an older version", 2, 3, false}, {"the same version", 3, 3, false}, {"a newer schema stored", 4, 2, false},
        {"the next version", 4, 3, true},  {"a jump and a newer schema", 9, 4, true}, {"back below", 5, 4, false},
    };
    std::int32_t expected = 3;
    for (const Case& c : cases) {
      CloudSaveRecord save = Save(uid, c.version);
      save.schema_version = c.schema;
      EXPECT_EQ(put(save), c.stored) << c.what << (then ? " (called back)" : "");
      if (c.stored) expected = c.version;
      EXPECT_EQ(store->saves->GetCloudSave(uid)->save_version, expected) << c.what << (then ? " (called back)" : "");
    }
  }
}

// Many newer saves at once, several of one user in one batch (PostgreSQL writes them in rounds of
// distinct users): each user ends on its highest.
TEST_P(Store, NewerSavesRacingEndOnTheHighest) {
  constexpr int kUsers = 6, kPerUser = 8;
  for (int u = 0; u < kUsers; ++u) {
    Guest("r" + std::to_string(u));
    ASSERT_TRUE(store->saves->PutCloudSave(Save("r" + std::to_string(u), 1), std::nullopt));
  }
  std::vector<std::thread> savers;
  std::atomic<int> stored{0};
  for (int u = 0; u < kUsers; ++u)
    for (int i = 0; i < kPerUser; ++i)
      savers.emplace_back([&, u, i] {
        // Versions 2..9 of each user in a scrambled order.
        if (store->saves->PutNewerCloudSave(Save("r" + std::to_string(u), 2 + (i * 5) % kPerUser), Flush::Unflushed)) ++stored;
      });
  for (auto& t : savers) t.join();
  for (int u = 0; u < kUsers; ++u) {
    const auto s = store->saves->GetCloudSave("r" + std::to_string(u));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->save_version, 1 + kPerUser) << u;
    EXPECT_EQ(s->payload, "p" + std::to_string(1 + kPerUser)) << u;
  }
  EXPECT_GE(stored.load(), kUsers);
  EXPECT_LE(stored.load(), kUsers * kPerUser);
}

TEST_P(Store, ConcurrentWritersOnOneVersionHaveOneWinner) {
  Guest("u");
  ASSERT_TRUE(store->saves->PutCloudSave(Save("u", 1), std::nullopt));
  std::atomic<int> wins{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if (store->saves->PutCloudSave(Save("u", 2 + i), 1)) ++wins;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wins.load(), 1);
}

TEST_P(Store, SingleUseTokensAreConsumedOnce) {
  Guest("u");
  RefreshTokenRecord r{"h1", "u", "fam", 0, 1000, std::nullopt, false};
  store->accounts->InsertRefreshToken(r);
  std::atomic<int> consumed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (store->accounts->ConsumeRefreshToken("h1", 10)) ++consumed;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(consumed.load(), 1);
  auto seen = store->accounts->GetRefreshToken("h1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->used_ms, 10);
  // A second insert under the hash (a replay storing the successor its first use stored) keeps
  // the row as it is, used mark included.
  store->accounts->InsertRefreshToken({"h1", "u", "other", 5, 9000, std::nullopt, false});
  seen = store->accounts->GetRefreshToken("h1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->used_ms, 10);
  EXPECT_EQ(seen->family, "fam");

  store->accounts->InsertRefreshToken({"h2", "u", "fam", 0, 1000, std::nullopt, false});
  EXPECT_FALSE(store->accounts->ConsumeRefreshToken("h2", 1000)) << "expired at its expiry time";
  store->accounts->InsertRefreshToken({"h3", "u", "fam", 0, 5000, std::nullopt, false});
  store->accounts->RevokeRefreshFamily("fam");
  EXPECT_FALSE(store->accounts->ConsumeRefreshToken("h3", 10)) << "revoked with its family";

  store->accounts->InsertResetToken("r1", "u", 0, 100);
  store->accounts->InsertResetToken("r2", "u", 0, 100);
  EXPECT_FALSE(store->accounts->ConsumeResetToken("r1", 1)) << "a newer reset token voids the older";
  EXPECT_EQ(store->accounts->ConsumeResetToken("r2", 1), "u");
  EXPECT_FALSE(store->accounts->ConsumeResetToken("r2", 2)) << "used once";
  store->accounts->InsertResetToken("r3", "u", 0, 100);
  EXPECT_FALSE(store->accounts->ConsumeResetToken("r3", 100)) << "expired";
}

// The replays of a rotated token: inside the window, as many as come, and only while no token
// rotated after it was used.
TEST_P(Store, ARotatedTokenIsReplayedOnlyWhileNothingNewerWasUsed) {
  Guest("u");
  struct Case {
    const char* what;
    int replays;                                // claimed before the last one, each 10 ms apart
    std::optional<std::int64_t> successor_used;  // when the token rotated from it was used
    std::int64_t claim_at;
    bool honoured;
    // When the token it was rotated from was used (it is used itself at 100).
    std::optional<std::int64_t> predecessor_used = std::nullopt;
  };
  const Case cases[] = {
      {"the reply was lost", 0, std::nullopt, 500, true},
      {"two replies were lost", 1, std::nullopt, 500, true},
      {"five replies were lost", 4, std::nullopt, 900, true},
      {"the newer token was used", 0, 300, 500, false},
      {"the newer token was used after replays", 2, 450, 500, false},
      {"after the window", 0, std::nullopt, 100 + 1000 + 1, false},
      // The order is the chain's: a use in the same millisecond, or a clock set back, is older.
      {"the older token was used in the same millisecond", 0, std::nullopt, 500, true, 100},
      {"the older token's use reads later: the clock was set back", 1, std::nullopt, 500, true, 150},
      {"the newer token was used in the same millisecond", 0, 100, 500, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string fam = "fam" + std::to_string(++n), a = "a" + std::to_string(n), b = "b" + std::to_string(n);
    if (c.predecessor_used) {
      const std::string z = "z" + std::to_string(n);
      store->accounts->InsertRefreshToken({z, "u", fam, 0, 100000, std::nullopt, false});
      ASSERT_TRUE(store->accounts->ConsumeRefreshToken(z, *c.predecessor_used)) << c.what;
    }
    store->accounts->InsertRefreshToken({a, "u", fam, 0, 100000, std::nullopt, false});
    ASSERT_TRUE(store->accounts->ConsumeRefreshToken(a, 100)) << c.what;
    store->accounts->InsertRefreshToken({b, "u", fam, 100, 100000, std::nullopt, false});
    for (int i = 0; i < c.replays; ++i)
      ASSERT_TRUE(store->accounts->ClaimRefreshReplay(a, b, 200 + 10 * i, 1000)) << c.what << ": replay " << i + 1;
    if (c.successor_used) {
      ASSERT_TRUE(store->accounts->ConsumeRefreshToken(b, *c.successor_used)) << c.what;
    }
    const auto claimed = store->accounts->ClaimRefreshReplay(a, b, c.claim_at, 1000);
    EXPECT_EQ(claimed.has_value(), c.honoured) << c.what;
    if (claimed) {
      EXPECT_EQ(claimed->family, fam) << c.what;
    }
    EXPECT_EQ(store->accounts->ClaimRefreshReplay(a, b, c.claim_at + 1, 1000).has_value(), c.honoured)
        << c.what << ": a further replay";
  }
}

TEST_P(Store, DeletingAUserRemovesItsRecordsAndLeavesATombstone) {
  UserRecord e;
  e.uid = "u";
  e.email = "u@x.io";
  e.password_hash = "h";
  ASSERT_EQ(store->accounts->CreateUserWithEmail(e), CredentialResult::Ok);
  Guest("other");
  store->accounts->InsertRefreshToken({"h", "u", "f", 0, 1000, std::nullopt, false});
  store->accounts->InsertResetToken("r", "u", 0, 1000);
  ASSERT_TRUE(store->saves->PutCloudSave(Save("u", 1), std::nullopt));
  ASSERT_TRUE(store->saves->PutCloudSave(Save("other", 1), std::nullopt));
  MailRecord m;
  m.uid = "u";
  m.recipient = "u@x.io";
  m.subject = "s";
  m.body = "b";
  store->outbox->EnqueueMail(m);

  EXPECT_FALSE(store->accounts->TombstoneOf("u"));
  EXPECT_TRUE(store->accounts->DeleteUser("u", 77));
  EXPECT_FALSE(store->accounts->GetUser("u"));
  EXPECT_FALSE(store->accounts->FindUserByEmail("u@x.io"));
  EXPECT_FALSE(store->accounts->GetRefreshToken("h"));
  EXPECT_FALSE(store->accounts->ConsumeResetToken("r", 1));
  EXPECT_FALSE(store->saves->GetCloudSave("u"));
  EXPECT_TRUE(store->outbox->RecentMail(10).empty());
  EXPECT_EQ(store->accounts->TombstoneOf("u"), 77);
  EXPECT_TRUE(store->saves->GetCloudSave("other")) << "other players keep theirs";
  EXPECT_FALSE(store->accounts->DeleteUser("u", 78));

  UserRecord again;
  again.uid = "x";
  again.email = "u@x.io";
  again.password_hash = "h";
  EXPECT_EQ(store->accounts->CreateUserWithEmail(again), CredentialResult::Ok) << "the address is free again";
}

TEST_P(Store, OutboxKeepsOrderAttemptsAndPrunesOldSentMail) {
  Guest("u");
  for (int i = 0; i < 3; ++i) {
    MailRecord m;
    m.uid = "u";
    m.recipient = "u@x.io";
    m.subject = "s" + std::to_string(i);
    m.body = "b";
    m.created_ms = i;
    store->outbox->EnqueueMail(m);
  }
  auto pending = store->outbox->PendingMail(10, 2);
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].subject, "s0");
  store->outbox->MarkMailSent(pending[0].id, 5);
  store->outbox->MarkMailFailed(pending[1].id, "refused");
  store->outbox->MarkMailFailed(pending[1].id, "refused");
  pending = store->outbox->PendingMail(10, 2);
  ASSERT_EQ(pending.size(), 1u) << "sent and given-up mail is not pending";
  EXPECT_EQ(pending[0].subject, "s2");
  EXPECT_EQ(store->outbox->RecentMail(10).size(), 3u);
  EXPECT_GE(store->PruneExpired(5 + 31LL * 24 * 3600 * 1000), 1);
  EXPECT_EQ(store->outbox->RecentMail(10).size(), 2u);
}

#ifdef ORV_HAVE_POSTGRES
// The columns, indexes and storage parameters (a table's and its out-of-line values') of the
// search path's first schema.
std::vector<std::string> PostgresSchemaOf(const std::string& url) {
  pqxx::connection c(url);
  pqxx::nontransaction w(c);
  std::vector<std::string> rows;
  for (const char* sql :
       {"SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable || ' ' || "
        "COALESCE(column_default, '') FROM information_schema.columns WHERE table_schema = current_schema() "
        "ORDER BY table_name, ordinal_position",
        "SELECT replace(indexdef, current_schema() || '.', '') FROM pg_indexes WHERE schemaname = current_schema() "
        "ORDER BY indexname",
        "SELECT c.relname || ' ' || COALESCE(array_to_string(c.reloptions, ','), '') || ' ' || "
        "COALESCE((SELECT array_to_string(t.reloptions, ',') FROM pg_class t WHERE t.oid = c.reltoastrelid), '') "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
        "ORDER BY c.relname"})
    for (const auto& r : w.exec(sql)) rows.push_back(r[0].c_str());
  return rows;
}

// A database made by an earlier build, at any version, takes the later steps on open and ends with
// the columns, indexes and storage parameters of a fresh one.
TEST(PostgresStore, ADatabaseOfAnyEarlierVersionMigratesToTheFreshSchema) {
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run these";
  PostgresBackend fresh(url);
  const int latest = PostgresDatabase::Open(fresh.Url(), ServerSchema(), 1)->LatestSchemaVersion();
  const auto want = PostgresSchemaOf(fresh.Url());
  ASSERT_GT(want.size(), 100u);
  for (int last = 1; last < latest; ++last) {
    SCOPED_TRACE("from step " + std::to_string(last));
    PostgresBackend backend(url);
    EXPECT_EQ(PostgresDatabase::Open(backend.Url(), SchemaUpTo(ServerSchema(), last).schema, 1)->SchemaVersion(), last);
    auto db = PostgresDatabase::Open(backend.Url(), ServerSchema(), 1);
    EXPECT_EQ(db->SchemaVersion(), latest);
    EXPECT_EQ(PostgresSchemaOf(backend.Url()), want);
  }
}

// Saves replacing their payloads leave the old ones dead beside the table, which grows by each
// save's payload until a vacuum (autovacuum visits about once a minute). The store vacuums after
// a set volume of its own writes, so the next payloads reuse the pages freed and the table stays
// near its live size; without that, the same saves grow it by all they wrote.
// Saves of overlapping accounts written side by side, by the save writers of one store and of
// two stores on one database (two server processes): batches that take their row locks in
// different orders deadlock, and a deadlock answered as a failure loses acknowledged work from the
// client's view. No save may fail, and each account ends on the highest save acknowledged.
TEST(PostgresStore, OverlappingSavesNeverFailAndKeepEveryAcknowledgedSave) {
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run these";
  struct Case {
    int stores, accounts, in_flight, saves_each;
  };
  const Case cases[] = {{1, 16, 4, 40}, {2, 16, 4, 40}, {2, 4, 8, 30}, {2, 64, 1, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stores) + " stores, " + std::to_string(c.accounts) + " accounts, " +
                 std::to_string(c.in_flight) + " saves in flight each");
    PostgresBackend backend(url);
    std::vector<std::unique_ptr<Stores<PostgresDatabase>>> stores;
    for (int i = 0; i < c.stores; ++i) stores.push_back(WithStores(backend.OpenPostgres()));
    const auto saved = [](const std::string& uid, std::int32_t version) {
      CloudSaveRecord s;
      s.uid = uid;
      s.save_version = version;
      s.schema_version = 3;
      s.payload = "p" + std::to_string(version) + std::string(200, 'x');
      s.summary_json = "{}";
      s.device_id = "d";
      s.updated_ms = version;
      return s;
    };
    const auto uid_of = [](int a) { return "a" + std::to_string(a); };
    for (int a = 0; a < c.accounts; ++a) {
      UserRecord u;
      u.uid = uid_of(a);
      u.created_ms = 1;
      ASSERT_TRUE(stores[0]->accounts->CreateUser(u));
      ASSERT_TRUE(stores[0]->saves->PutCloudSave(saved(u.uid, 1), std::nullopt));
    }
    std::vector<std::atomic<std::int32_t>> next(static_cast<std::size_t>(c.accounts));
    std::vector<std::atomic<std::int32_t>> acknowledged(static_cast<std::size_t>(c.accounts));
    for (auto& n : next) n = 2;
    for (auto& k : acknowledged) k = 1;
    std::atomic<int> failures{0};
    std::mutex first_mu;
    std::string first_failure;
    std::vector<std::thread> writers;
    for (int a = 0; a < c.accounts; ++a)
      for (int f = 0; f < c.in_flight; ++f)
        writers.emplace_back([&, a, f] {
          CloudSaveStore& store = *stores[static_cast<std::size_t>((a + f) % c.stores)]->saves;
          for (int i = 0; i < c.saves_each; ++i) {
            const std::int32_t v = next[static_cast<std::size_t>(a)].fetch_add(1);
            try {
              if (!store.PutNewerCloudSave(saved(uid_of(a), v), Flush::Unflushed)) continue;
              auto& k = acknowledged[static_cast<std::size_t>(a)];
              for (std::int32_t seen = k.load(); seen < v && !k.compare_exchange_weak(seen, v);) {
              }
            } catch (const std::exception& e) {
              ++failures;
              std::lock_guard lock(first_mu);
              if (first_failure.empty()) first_failure = e.what();
            }
          }
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(failures.load(), 0) << first_failure;
    for (int a = 0; a < c.accounts; ++a) {
      const auto s = stores[0]->saves->GetCloudSave(uid_of(a));
      ASSERT_TRUE(s);
      const std::int32_t highest = next[static_cast<std::size_t>(a)].load() - 1;
      EXPECT_EQ(s->save_version, acknowledged[static_cast<std::size_t>(a)].load()) << uid_of(a);
      EXPECT_EQ(s->save_version, highest) << uid_of(a) << ": the highest save is refused only by a failure";
      EXPECT_EQ(s->payload, saved(uid_of(a), s->save_version).payload) << uid_of(a);
    }
  }
}

// A deadlock the database breaks rolls one transaction back: that write is told to come again
// (503 with Retry-After), not answered as a failure of the store.
TEST(PostgresStore, ADeadlockIsToldAsUnavailableNotAsAFailure) {
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run these";
  PostgresBackend backend(url);
  auto store = WithStores(backend.OpenPostgres());
  for (const char* uid : {"a", "b"}) {
    UserRecord u;
    u.uid = uid;
    u.created_ms = 1;
    ASSERT_TRUE(store->accounts->CreateUser(u));
  }
  auto db = OpenSqlDb(backend.Url(), 2);
  std::atomic<int> holding{0};
  auto cross = [&](const char* first, const char* second) -> std::string {
    try {
      db->Write([&](SqlTx& tx) {
        tx.Exec("UPDATE users SET created_ms = created_ms + 1 WHERE uid = ?", {std::string(first)});
        ++holding;
        while (holding.load() < 2) std::this_thread::yield();
        tx.Exec("UPDATE users SET created_ms = created_ms + 1 WHERE uid = ?", {std::string(second)});
      });
      return "stored";
    } catch (const StorageUnavailable&) {
      return "unavailable";
    } catch (const std::exception& e) {
      return std::string("failed: ") + e.what();
    }
  };
  auto one = std::async(std::launch::async, cross, "a", "b");
  auto other = std::async(std::launch::async, cross, "b", "a");
  std::vector<std::string> outcomes = {one.get(), other.get()};
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"stored", "unavailable"}));
}

TEST(PostgresStore, ReplacedPayloadsAreVacuumedAndTheirPagesReused) {
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run these";
  const auto bytes = codec::RandomBytes(4500);
  const std::string payload = codec::Base64Encode(bytes);  // 6 KB, out of line, not compressible
  constexpr int kSaves = 800;                               // 4.8 MB of payloads in all
  constexpr std::int64_t kFloor = 256 << 10;
  // The table's size after the saves, in a schema of its own.
  std::uint64_t last_runs = 0;  // of the last stores' vacuum, for a failure's message
  auto saved = [&](bool vacuum) -> std::int64_t {
    PostgresBackend backend(url);
    auto store = WithStores(backend.OpenPostgres(PgVacuumPolicy{vacuum, kFloor, 0.25}));
    UserRecord u;
    u.uid = "u";
    u.created_ms = 1;
    EXPECT_TRUE(store->accounts->CreateUser(u));
    CloudSaveRecord s;
    s.uid = "u";
    s.schema_version = 3;
    s.payload = payload;
    s.summary_json = "{}";
    s.device_id = "d";
    for (int v = 1; v <= kSaves; ++v) {
      s.save_version = v;
      s.updated_ms = v;
      const bool stored = v == 1 ? store->saves->PutCloudSave(s, std::nullopt, Flush::Unflushed)
                                 : store->saves->PutNewerCloudSave(s, Flush::Unflushed);
      if (!stored) ADD_FAILURE() << "save " << v << " not stored";
      if (!stored) return -1;
    }
    const auto runs = store->db->VacuumCounts();
    EXPECT_EQ(runs.failures, 0u);
    EXPECT_TRUE(runs.allowed);
    // How many ran depends on how fast each went beside the saves: about one per floor written on
    // a quiet machine, two in all where a loaded one made each span hundreds of saves. That they
    // came often enough shows in the table's size below, whatever the machine.
    if (vacuum) EXPECT_GE(runs.runs, 1u);
    else EXPECT_EQ(runs.runs, 0u);
    last_runs = runs.runs;
    store.reset();  // a vacuum still running is cut
    EXPECT_EQ(WithStores(backend.OpenPostgres())->saves->GetCloudSave("u")->save_version, kSaves);
    return backend.TableBytes("cloud_saves");
  };
  const std::int64_t unvacuumed = saved(false);
  EXPECT_GT(unvacuumed, kSaves * std::int64_t(payload.size()) * 3 / 4) << "the fixture shows no growth";
  // The live payload, the floor's worth dead before each vacuum and what came while one ran (about
  // 1.3 MB here; more where the vacuum waits for a core while the saves go on). A vacuum frees
  // only what no session's snapshot still sees: other cases' stores opening beside this one (each
  // waits for the migrations' lock in a transaction) can hold that back for a whole attempt.
  std::int64_t vacuumed = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    vacuumed = saved(true);
    if (vacuumed >= 0 && vacuumed < unvacuumed / 2) break;
  }
  EXPECT_LT(vacuumed, unvacuumed / 2) << "unvacuumed: " << unvacuumed << ", vacuum runs: " << last_runs;
}

// Stopping does not wait on a vacuum's statement the database holds (here behind a lock another
// session keeps until the stop returned; as well a stalled database, or a vacuum of minutes).
TEST(PostgresStore, StoppingCutsAVacuumTheDatabaseHolds) {
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run these";
  PostgresBackend backend(url);
  backend.OpenPostgres(PgVacuumPolicy{false});  // the tables
  pqxx::connection holder(backend.Url());
  pqxx::work lock(holder);
  // VACUUM (SKIP_LOCKED) passes over the table; the size read after it waits.
  lock.exec0("LOCK TABLE cloud_saves IN ACCESS EXCLUSIVE MODE");
  auto vacuum = std::make_unique<PgTableVacuum>(std::make_unique<PgPool>(backend.Url(), 1), "cloud_saves",
                                                PgVacuumPolicy{true, 1, 0.25});
  vacuum->Wrote(1);
  pqxx::connection watcher(url);
  // Only a statement waiting on this lock counts: the suites running beside this one on the same
  // server read table sizes too, and one of theirs waiting on a lock of its own is no proof here.
  const std::string holder_pid = std::to_string(holder.backendpid());
  bool waiting = false;
  for (int i = 0; i < 300 && !waiting; ++i) {
    pqxx::nontransaction w(watcher);
    waiting = !w.exec("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query LIKE "
                      "'SELECT pg_table_size%' AND " + holder_pid + " = ANY(pg_blocking_pids(pid))")
                   .empty();
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(waiting) << "the vacuum's statement never waited on the lock";
  auto stopped = std::async(std::launch::async, [&] { vacuum.reset(); });
  const bool returned = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  lock.abort();  // lets a stop that waited on the statement return now
  stopped.wait();
  EXPECT_TRUE(returned) << "the stop waited for the database";
}
#endif

INSTANTIATE_TEST_SUITE_P(Backends, Store, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace orv::server
