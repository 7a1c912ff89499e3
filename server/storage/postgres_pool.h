#pragma once
// Pooled PostgreSQL connections with deadlines, shared by the store (postgres_database.cpp) and the
// SQL executor (postgres_sql_db.cpp). A database that stops answering (paused, cut off) would
// otherwise hold every worker forever: a lease waits at most its deadline for a free connection,
// and a statement past its deadline has its connection's socket shut down by a watcher thread, so
// that libpq fails the blocked call (a stalled server still acknowledges TCP, so no socket option
// would notice). Both fail as StorageUnavailable (answered 503 with Retry-After). A connection
// found broken before its call got an answer (one pooled from before a restart of the server) is
// replaced and the call runs once more.
#include <pqxx/pqxx>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "server/storage/storage.h"

namespace orv::server {

struct PgDeadlines {
  std::chrono::milliseconds lease;
  std::chrono::milliseconds statements;
};
inline constexpr PgDeadlines kPgCallDeadlines{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)};
// The health check fails fast.
inline constexpr PgDeadlines kPgPingDeadlines{std::chrono::milliseconds(250), std::chrono::milliseconds(500)};

// One pooled connection and what was set up on it (forgotten when it is made again).
struct PgSlot {
  std::unique_ptr<pqxx::connection> conn;
  std::unordered_set<std::string> prepared;  // statement names prepared on `conn`
  int synchronous_commit = -1;               // the session's setting: -1 unknown, 0 off, 1 on

  // Prepares `sql` as `name` on this connection unless it was.
  void Prepare(const std::string& name, const std::string& sql);
  // Sets the session's synchronous_commit (a round trip only when it changes).
  void SynchronousCommit(bool on);
};

class PgPool {
 public:
  // `address`: any libpq connection string (given libpq's connect timeout when it has none).
  PgPool(const std::string& address, int connections);
  ~PgPool();
  PgPool(const PgPool&) = delete;
  PgPool& operator=(const PgPool&) = delete;

  // The address as connected (with the connect timeout); never log it: it may hold a password.
  const std::string& address() const { return address_; }
  // Makes the first connection now: a wrong address or a database away fails here.
  void ConnectFirst();
  // Fails every call running now as if its deadline had passed (for a stop that must not wait on
  // a long statement, or on a database that stopped answering).
  void CutRunning();

  // Runs f(PgSlot&) on a leased connection within the deadlines; database failures become
  // StorageError, a database out of reach StorageUnavailable. f may run twice (a stale connection
  // replaced): nothing of the first run was committed, since a commit cut off midway fails as in
  // doubt instead (a StorageError, not retried).
  template <class F>
  auto WithSlot(F&& f, PgDeadlines deadlines = kPgCallDeadlines) -> decltype(f(std::declval<PgSlot&>()));
  // The same with only the connection.
  template <class F>
  auto With(F&& f, PgDeadlines deadlines = kPgCallDeadlines) -> decltype(f(std::declval<pqxx::connection&>())) {
    return WithSlot([&](PgSlot& s) -> decltype(auto) { return f(*s.conn); }, deadlines);
  }

 private:
  struct Watch {
    int fd = -1;
    std::chrono::steady_clock::time_point at;
    bool fired = false;
  };
  class Lease {
   public:
    Lease(PgPool& p, std::chrono::milliseconds wait);
    ~Lease();
    // The slot, its connection made again when it was lost.
    PgSlot& Get();
    void Drop();
    std::size_t index() const { return index_; }

   private:
    PgPool& p_;
    std::size_t index_;
  };

  std::unique_ptr<pqxx::connection> Connect();
  void Arm(std::size_t slot, int fd, std::chrono::milliseconds within);
  bool Disarm(std::size_t slot);  // whether the deadline fired
  void WatchLoop();

  std::string address_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<PgSlot> slots_;
  std::vector<std::size_t> idle_;

  std::mutex watch_mu_;
  std::condition_variable watch_cv_;
  std::vector<Watch> watches_;  // by slot
  bool stopping_ = false;
  std::thread watcher_;
};

template <class F>
auto PgPool::WithSlot(F&& f, PgDeadlines deadlines) -> decltype(f(std::declval<PgSlot&>())) {
  // One lease for both runs: the second gets this slot's connection made afresh, never another
  // pooled one that may be stale too.
  Lease lease(*this, deadlines.lease);
  for (int attempt = 0;; ++attempt) {
    bool fired = false;
    try {
      PgSlot& s = lease.Get();
      Arm(lease.index(), s.conn->sock(), deadlines.statements);
      // Left before any handler below looks at `fired`.
      struct Disarming {
        PgPool& pool;
        std::size_t slot;
        bool& fired;
        ~Disarming() { fired = pool.Disarm(slot); }
      } disarming{*this, lease.index(), fired};
      return f(s);
    } catch (const pqxx::broken_connection&) {
      lease.Drop();
      if (fired) throw StorageUnavailable("PostgreSQL did not answer in time");
      if (attempt > 0) throw StorageUnavailable("the PostgreSQL connection broke");
    } catch (const pqxx::deadlock_detected& e) {
      // The database rolled the transaction back to break a deadlock (or a conflict at a stricter
      // isolation): the call may be made again shortly, not a failure of the store.
      throw StorageUnavailable(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::serialization_failure& e) {
      throw StorageUnavailable(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::disk_full& e) {
      throw StorageCannotWrite(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::sql_error& e) {
      if (fired) {
        lease.Drop();
        throw StorageUnavailable("PostgreSQL did not answer in time");
      }
      throw StorageError(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::failure& e) {
      lease.Drop();
      if (fired) throw StorageUnavailable("PostgreSQL did not answer in time");
      throw StorageError(std::string("PostgreSQL: ") + e.what());
    }
  }
}

}  // namespace orv::server
