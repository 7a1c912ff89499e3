#include "server/storage/postgres_vacuum.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "server/core/thread_name.h"
#include "server/storage/postgres_pool.h"

namespace orv::server {
namespace {

constexpr const char* kOwner = "PgVacuum";
// A vacuum of a large table runs for minutes; the lease is the connection's own.
constexpr PgDeadlines kVacuumDeadlines{std::chrono::milliseconds(2000), std::chrono::minutes(30)};

}  // namespace

PgTableVacuum::PgTableVacuum(std::unique_ptr<PgPool> connection, std::string table, PgVacuumPolicy policy)
    : connection_(std::move(connection)), table_(std::move(table)), policy_(policy), threshold_(policy.floor_bytes) {
  if (policy_.enabled) thread_ = std::thread([this] { Run(); });
}

PgTableVacuum::~PgTableVacuum() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  // A vacuum of a large table runs for minutes, and a stalled database answers nothing (a cancel
  // request would wait for it too): its connection is cut instead. The vacuum ends on the
  // database's side, which finds its client gone when it answers.
  connection_->CutRunning();
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PgTableVacuum::Wrote(std::uint64_t bytes) {
  bool wake = false;
  {
    std::lock_guard lock(mu_);
    if (!policy_.enabled || !counts_.allowed) return;
    const bool was_below = written_ < threshold_;
    written_ += bytes;
    wake = was_below && written_ >= threshold_;
  }
  if (wake) cv_.notify_one();
}

PgTableVacuum::Counts PgTableVacuum::counts() {
  std::lock_guard lock(mu_);
  return counts_;
}

// Asked inside a call, whose deadline is armed by then: a stop from there on cuts its statements.
bool PgTableVacuum::Stopping() {
  std::lock_guard lock(mu_);
  return stopping_;
}

bool PgTableVacuum::MayVacuum() {
  // VACUUM only warns, and does nothing, for a table the role may not vacuum: asked once instead.
  return connection_->With(
      [&](pqxx::connection& c) {
        if (Stopping()) return false;
        pqxx::nontransaction w(c);
        return w
            .exec_params1(
                "SELECT pg_has_role(c.relowner, 'USAGE') OR pg_has_role(d.datdba, 'USAGE') FROM pg_class c, pg_database d "
                "WHERE c.oid = $1::regclass AND d.datname = current_database()",
                table_)[0]
            .as<bool>();
      },
      kVacuumDeadlines);
}

void PgTableVacuum::Run() {
  NameThisThread("orv-vacuum");
  bool checked = false;
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || written_ >= threshold_; });
    if (stopping_) return;
    // What is written while this one runs counts towards the next.
    written_ = 0;
    lock.unlock();
    const auto started = std::chrono::steady_clock::now();
    bool ok = false;
    std::uint64_t size = 0;
    try {
      if (!checked) {
        const bool allowed = MayVacuum();
        checked = true;
        if (!allowed) {
          lock.lock();
          if (stopping_) return;
          log::Info(kOwner, "this role may not vacuum " + table_ + ": it is left to autovacuum");
          counts_.allowed = false;
          return;
        }
      }
      connection_->With(
          [&](pqxx::connection& c) {
            if (Stopping()) return;
            pqxx::nontransaction w(c);
            // SKIP_LOCKED: another process's vacuum, or autovacuum, already has it.
            w.exec0("VACUUM (SKIP_LOCKED) " + c.quote_name(table_));
            size = w.exec_params1("SELECT pg_table_size($1::regclass)", table_)[0].as<std::uint64_t>();
            ok = true;
          },
          kVacuumDeadlines);
    } catch (const std::exception& e) {
      std::lock_guard stopping(mu_);
      if (!stopping_) log::Warn(kOwner, std::string("vacuum of ") + table_ + " failed: " + e.what());
    }
    const auto us = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    lock.lock();
    if (ok) {
      ++counts_.runs;
      counts_.total_us += us;
      counts_.max_us = std::max(counts_.max_us, us);
      counts_.table_bytes = size;
      threshold_ = std::max(policy_.floor_bytes, static_cast<std::uint64_t>(policy_.of_table * static_cast<double>(size)));
    } else {
      ++counts_.failures;
    }
  }
}

}  // namespace orv::server
