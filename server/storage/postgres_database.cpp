#include "server/storage/postgres_database.h"

#include "server/storage/postgres_pool.h"
#include "server/storage/postgres_vacuum.h"
#include "server/storage/save_batcher.h"
#include "server/storage/sql_db.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <chrono>
#include <thread>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv::server {
namespace {

// Any number, the same in every process: the key of the migration lock.
constexpr std::int64_t kMigrationLockKey = 0x4f56435353525652LL;

// Batches written side by side: a save's statements wait on round trips to the server, which
// one writer would do one after another. They have connections of their own (beside the pool's),
// whose session settings (synchronous_commit) no other write shares.
constexpr int kSaveWriters = 4;

}  // namespace

std::unique_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& address, const DatabaseSchema& schema,
                                                       int connections, const PgVacuumPolicy& vacuum) {
  const std::vector<std::string> migrations = Migrations(schema.stores, SqlDialect::Postgres);
  const int latest = static_cast<int>(migrations.size());
  // The pool serves the migrations, the health check and the schema's version: the features'
  // stores have their SQL handles' pools (OpenSqlDb), `connections` each.
  (void)connections;
  auto pool = std::make_unique<PgPool>(address, 1);
  // The save writers' connections come beside the pool: a batch holds one for all its round trips,
  // and the reads each save makes first (its caller) must not queue behind them.
  auto writers = std::make_unique<PgPool>(address, kSaveWriters);
  pool->ConnectFirst();
  pool->With([&](pqxx::connection& c) {
    pqxx::work w(c);
    w.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLockKey) + ")");
    w.exec0("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)");
    const int current = w.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0].as<int>();
    if (current > latest)
      throw StorageError("the database has schema version " + std::to_string(current) + ", newer than this server (" +
                         std::to_string(latest) + ")");
    for (int v = current + 1; v <= latest; ++v) {
      w.exec(migrations[v - 1]);
      w.exec_params0(
          "INSERT INTO schema_migrations(version, applied_ms) VALUES ($1, (EXTRACT(EPOCH FROM now()) * 1000)::BIGINT)", v);
    }
    w.commit();
  });
  auto vacuum_connection = std::make_unique<PgPool>(address, 1);
  auto database = std::unique_ptr<PostgresDatabase>(new PostgresDatabase(
      std::move(pool), std::move(writers),
      std::make_unique<PgTableVacuum>(std::move(vacuum_connection), "cloud_saves", vacuum)));
  database->latest_version_ = latest;
  return database;
}

namespace {
void CommitSaves(PgSlot& slot, std::vector<SaveBatcher::Job*>& batch);
}  // namespace

PostgresDatabase::PostgresDatabase(std::unique_ptr<PgPool> pool, std::unique_ptr<PgPool> writers,
                                 std::unique_ptr<PgTableVacuum> vacuum)
    : pool_(std::move(pool)), writers_(std::move(writers)), vacuum_(std::move(vacuum)) {
  saves_ = std::make_unique<SaveBatcher>(
      [this](const std::vector<SaveBatcher::Job*>& arrived) {
        // In uid order (saves of one user keep the order they came in); the row locks are taken in
        // that order before any write (LockInOrder).
        std::vector<SaveBatcher::Job*> batch = arrived;
        std::stable_sort(batch.begin(), batch.end(), [](const SaveBatcher::Job* a, const SaveBatcher::Job* b) {
          return a->save->uid < b->save->uid;
        });
        writers_->WithSlot([&](PgSlot& slot) { CommitSaves(slot, batch); });
        std::uint64_t bytes = 0;
        for (const SaveBatcher::Job* job : batch)
          if (job->stored) bytes += job->save->payload.size();
        vacuum_->Wrote(bytes);
      },
      std::function<void()>(), kSaveWriters);
}
PostgresDatabase::~PostgresDatabase() = default;

int PostgresDatabase::SchemaVersion() {
  return pool_->With([](pqxx::connection& c) {
    // Reads of one statement run outside a transaction: no BEGIN and COMMIT round trips around them.
    pqxx::nontransaction w(c);
    return w.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0].as<int>();
  });
}

bool PostgresDatabase::Ping() {
  try {
    return pool_->With(
        [](pqxx::connection& c) {
          pqxx::nontransaction w(c);
          return w.exec1("SELECT 1")[0].as<int>() == 1;
        },
        kPgPingDeadlines);
  } catch (const StorageError&) {
    return false;
  }
}

namespace {

using Job = SaveBatcher::Job;

// One save inside a transaction (the batch's, in a savepoint of its own).
bool WriteCloudSave(pqxx::transaction_base& w, const Job& job) {
  const CloudSaveRecord& s = *job.save;
  pqxx::result r;
  if (job.if_newer) {
    r = w.exec_params(
        "UPDATE cloud_saves SET save_version = $2, schema_version = $3, payload = $4, summary = $5, device_id = $6, "
        "updated_ms = $7 WHERE uid = $1 AND save_version < $2 AND save_version >= $2::BIGINT - $8::BIGINT "
        "AND schema_version <= $3",
        s.uid, s.save_version, s.schema_version, s.payload, s.summary_json, s.device_id, s.updated_ms,
        std::int64_t{kMaxSaveVersionStep});
  } else if (!job.expected) {
    // The share lock waits out a deletion of the user running now, which then leaves no
    // user to save for: a save racing the deletion cannot outlive it.
    if (w.exec_params("SELECT 1 FROM users WHERE uid = $1 FOR SHARE", s.uid).empty()) return false;
    r = w.exec_params(
        "INSERT INTO cloud_saves(uid, save_version, schema_version, payload, summary, device_id, updated_ms) "
        "SELECT $1, $2, $3, $4, $5, $6, $7 WHERE EXISTS (SELECT 1 FROM users WHERE uid = $1) "
        "ON CONFLICT (uid) DO NOTHING",
        s.uid, s.save_version, s.schema_version, s.payload, s.summary_json, s.device_id, s.updated_ms);
  } else {
    // The row lock of the UPDATE makes a second writer wait and then see the new version.
    r = w.exec_params(
        "UPDATE cloud_saves SET save_version = $2, schema_version = $3, payload = $4, summary = $5, device_id = $6, "
        "updated_ms = $7 WHERE uid = $1 AND save_version = $8",
        s.uid, s.save_version, s.schema_version, s.payload, s.summary_json, s.device_id, s.updated_ms, *job.expected);
  }
  return r.affected_rows() == 1;
}

// The updates of `n` saves of distinct users as one statement: each stored over a row whose
// version lies in [lo, hi] (the expected one, or one below its own within kMaxSaveVersionStep) and whose schema is at most
// `top` (its own for a newer save; any for a compare-and-set); the users stored come back.
//
// The rows are locked in uid order before any is written: the join of the UPDATE locks rows in the
// order its plan reaches them (a hash join over a scan: table order), so statements of batches
// written side by side would each hold rows the other waits for. `locked` takes them with ORDER BY
// uid FOR UPDATE, and the UPDATE joins only rows it has handed on, so every lock a statement holds
// is a prefix of its rows in uid order, whatever plan each part gets.
std::string UpdatesSql(std::size_t n) {
  std::string sql = "WITH v(uid, save_version, schema_version, payload, summary, device_id, updated_ms, lo, hi, top) AS (VALUES ";
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = i * 10;
    auto at = [&](std::size_t k, const char* type) { return "$" + std::to_string(p + k) + "::" + type; };
    sql += (i ? ", (" : "(") + at(1, "TEXT") + ", " + at(2, "INTEGER") + ", " + at(3, "INTEGER") + ", " + at(4, "TEXT") +
           ", " + at(5, "TEXT") + ", " + at(6, "TEXT") + ", " + at(7, "BIGINT") + ", " + at(8, "BIGINT") + ", " +
           at(9, "BIGINT") + ", " + at(10, "INTEGER") + ")";
  }
  return sql +
         "), locked AS (SELECT c.uid FROM cloud_saves AS c JOIN v ON v.uid = c.uid ORDER BY c.uid FOR UPDATE OF c) "
         "UPDATE cloud_saves AS c SET save_version = v.save_version, schema_version = v.schema_version, "
         "payload = v.payload, summary = v.summary, device_id = v.device_id, updated_ms = v.updated_ms "
         "FROM v JOIN locked AS l ON l.uid = v.uid "
         "WHERE c.uid = v.uid AND c.save_version BETWEEN v.lo AND v.hi AND c.schema_version <= v.top "
         "RETURNING c.uid";
}

void WriteUpdates(pqxx::transaction_base& w, PgSlot& slot, const std::vector<Job*>& round) {
  const std::string name = "orv_saves_" + std::to_string(round.size());
  if (!slot.prepared.count(name)) slot.Prepare(name, UpdatesSql(round.size()));
  std::vector<std::string> values;
  values.reserve(round.size() * 10);
  for (const Job* job : round) {
    const CloudSaveRecord& s = *job->save;
    const std::int64_t lo =
        job->if_newer ? std::int64_t{s.save_version} - kMaxSaveVersionStep : std::int64_t{*job->expected};
    const std::int64_t hi = job->if_newer ? std::int64_t{s.save_version} - 1 : *job->expected;
    values.push_back(s.uid);
    values.push_back(std::to_string(s.save_version));
    values.push_back(std::to_string(s.schema_version));
    values.push_back(s.payload);
    values.push_back(s.summary_json);
    values.push_back(s.device_id);
    values.push_back(std::to_string(s.updated_ms));
    values.push_back(std::to_string(lo));
    values.push_back(std::to_string(hi));
    values.push_back(std::to_string(job->if_newer ? s.schema_version : std::numeric_limits<std::int32_t>::max()));
  }
  std::unordered_set<std::string> stored;
  for (const auto& row : w.exec_prepared(name, pqxx::prepare::make_dynamic_params(values)))
    stored.insert(std::string(row[0].c_str(), row[0].size()));
  for (Job* job : round) job->stored = stored.count(job->save->uid) > 0;
}

// Takes the row locks of every stored save the batch updates, in uid order, before any write:
// the UPDATE ... FROM (VALUES ...) below locks rows in the order its plan reaches them (a hash join
// over a scan: table order), so batches written side by side that overlap would each hold rows
// the other waits for.
void LockInOrder(pqxx::transaction_base& w, const std::vector<Job*>& batch) {
  std::vector<std::string> uids;
  uids.reserve(batch.size());
  for (const Job* job : batch)
    if (job->expected || job->if_newer) uids.push_back(job->save->uid);
  if (uids.empty()) return;
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  std::string array = "{";
  for (const std::string& uid : uids) {
    if (array.size() > 1) array += ',';
    array += '"';
    for (char c : uid) {
      if (c == '"' || c == '\\') array += '\\';
      array += c;
    }
    array += '"';
  }
  array += '}';
  w.exec_params("SELECT uid FROM cloud_saves WHERE uid = ANY($1::TEXT[]) ORDER BY uid FOR UPDATE", array);
}

// A batch in as few round trips as it allows: the rows it updates locked in one order, its first
// saves (inserts, rare) one by one, then its updates as one statement per round of distinct users
// (a user saving twice in one batch takes two rounds, in order); updates alone in one round are
// one statement outside a transaction block. A statement that fails sends the
// batch again with each save in a savepoint of its own, so only that save fails. A deadlock or a
// serialization failure (the locks above leave only those with other writers, a deletion say)
// runs the batch again; when they go on, the saves fail as the database being unavailable for
// now (answered 503), never as a failure of the store.
constexpr int kRetryableAttempts = 5;

void CommitSaves(PgSlot& slot, std::vector<Job*>& batch) {
  auto fresh = [&] {
    for (Job* job : batch) {
      job->stored = false;
      job->error = nullptr;
    }
  };
  // A batch of unflushed saves commits without waiting for the WAL's flush: it is on the database
  // server when answered (lost only with that server's own crash). Set on the writers' own sessions.
  slot.SynchronousCommit(SaveBatcher::FlushOf(batch) == Flush::Flushed);
  std::vector<Job*> inserts;
  std::vector<std::vector<Job*>> rounds;
  std::unordered_map<std::string, std::size_t> next_round;
  for (Job* job : batch) {
    if (!job->expected && !job->if_newer) {
      inserts.push_back(job);
      continue;
    }
    std::size_t& r = next_round[job->save->uid];
    if (rounds.size() <= r) rounds.emplace_back();
    rounds[r++].push_back(job);
  }
  auto backoff = [](int attempt) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 << std::min(attempt, 5)));
  };
  bool one_by_one = false;
  for (int attempt = 0; attempt < kRetryableAttempts && !one_by_one; ++attempt) {
    fresh();
    try {
      // Updates alone in one round: one statement outside a transaction block, one round trip.
      if (inserts.empty() && rounds.size() == 1) {
        pqxx::nontransaction w(*slot.conn);
        WriteUpdates(w, slot, rounds.front());
        return;
      }
      // Rounds after the first would lock after the first's rows: all of them first, in order.
      pqxx::work w(*slot.conn);
      LockInOrder(w, batch);
      for (Job* job : inserts) job->stored = WriteCloudSave(w, *job);
      for (const auto& round : rounds) WriteUpdates(w, slot, round);
      w.commit();
      return;
    } catch (const pqxx::deadlock_detected&) {
      backoff(attempt);
    } catch (const pqxx::serialization_failure&) {
      backoff(attempt);
    } catch (const pqxx::sql_error&) {
      one_by_one = true;
    }
  }
  if (!one_by_one) {
    fresh();
    for (Job* job : batch)
      job->error = std::make_exception_ptr(StorageUnavailable("PostgreSQL: the saves kept meeting other writers"));
    return;
  }
  for (int attempt = 0;; ++attempt) {
    fresh();
    try {
      pqxx::work w(*slot.conn);
      LockInOrder(w, batch);
      for (Job* job : batch) {
        // Plain savepoints: a failed statement inside libpqxx's subtransaction left the whole
        // transaction aborted, failing every save after it.
        w.exec0("SAVEPOINT save");
        try {
          job->stored = WriteCloudSave(w, *job);
          w.exec0("RELEASE SAVEPOINT save");
        } catch (const pqxx::deadlock_detected&) {
          throw;
        } catch (const pqxx::serialization_failure&) {
          throw;
        } catch (const pqxx::sql_error& e) {
          job->error = std::make_exception_ptr(StorageError(std::string("PostgreSQL: ") + e.what()));
          w.exec0("ROLLBACK TO SAVEPOINT save");
        }
      }
      w.commit();
      return;
    } catch (const pqxx::transaction_rollback& e) {
      // Only a deadlock or a serialization failure is run again; a commit whose outcome is
      // unknown is not.
      if (!dynamic_cast<const pqxx::deadlock_detected*>(&e) && !dynamic_cast<const pqxx::serialization_failure*>(&e))
        throw;
      if (attempt + 1 >= kRetryableAttempts) {
        fresh();
        for (Job* job : batch)
          job->error = std::make_exception_ptr(StorageUnavailable("PostgreSQL: the saves kept meeting other writers"));
        return;
      }
      backoff(attempt);
    }
  }
}

}  // namespace

SaveBatcher& PostgresDatabase::SaveWriter() { return *saves_; }

SaveBatcher::Counts PostgresDatabase::WriterCounts() const { return saves_->counts(); }
PgTableVacuum::Counts PostgresDatabase::VacuumCounts() const { return vacuum_->counts(); }

std::unique_ptr<SqlDb> OpenPostgresSqlDb(const std::string& address, int connections);

std::unique_ptr<SqlDb> PostgresDatabase::OpenSqlDb(int connections) {
  return OpenPostgresSqlDb(pool_->address(), connections);
}

}  // namespace orv::server
