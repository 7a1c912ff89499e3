#pragma once
// Vacuums one table from the server while its writers replace its rows faster than autovacuum
// visits (once per autovacuum_naptime, a minute by default). Each cloud save replaces its user's
// payload out of line: the old chunks stay behind dead until a vacuum frees their pages. Left to
// autovacuum the table grows by a payload per save between its visits, so every new page is a
// buffer taken from the shared pool, written out by the saving backends themselves, and a full
// page in the WAL after each checkpoint: the saves' long tail. Vacuumed once the writers have
// written a set share of the table (and a floor), the freed pages are reused and the table stays
// near its live size. Without the right to vacuum it (neither owner nor the database's owner)
// the table is left to autovacuum.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orv::server {

class PgPool;

struct PgVacuumPolicy {
  bool enabled = true;
  // A vacuum once this much was written since the last one began: the larger of `floor_bytes` and
  // `of_table` times the table's size (its out-of-line values included) as the last one left it.
  // A vacuum reads the table's changed pages and all of its indexes, so the share bounds what
  // vacuuming costs per byte written as the table grows.
  std::uint64_t floor_bytes = 32ull << 20;
  double of_table = 0.25;
};

class PgTableVacuum {
 public:
  // `table`: a name of the server's own schema (never outside input). `connection`: a pool of its
  // own, so a long vacuum holds no connection the store's calls wait for.
  PgTableVacuum(std::unique_ptr<PgPool> connection, std::string table, PgVacuumPolicy policy);
  ~PgTableVacuum();
  PgTableVacuum(const PgTableVacuum&) = delete;
  PgTableVacuum& operator=(const PgTableVacuum&) = delete;

  // The writers' bytes just committed into the table; cheap (no call to the database).
  void Wrote(std::uint64_t bytes);

  struct Counts {
    std::uint64_t runs = 0;
    std::uint64_t failures = 0;
    std::uint64_t total_us = 0;
    std::uint64_t max_us = 0;
    std::uint64_t table_bytes = 0;  // after the last run
    bool allowed = true;            // false: left to autovacuum
  };
  Counts counts();

 private:
  void Run();
  bool MayVacuum();
  bool Stopping();

  std::unique_ptr<PgPool> connection_;
  const std::string table_;
  const PgVacuumPolicy policy_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t written_ = 0;
  std::uint64_t threshold_;
  bool stopping_ = false;
  Counts counts_;
  std::thread thread_;
};

}  // namespace orv::server
