// The SQLite store's reads on a warm cache: the head a new save is judged against, and the whole
// save, for 8 KiB payloads (several pages each) across many users; a submit's reads in a full bucket.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/auth/account_store.h"
#include "server/cloudsave/cloud_save_store.h"
#include "server/events/event_store.h"
#include "server/server_schema.h"
#include "server/storage/sql_db.h"
#include "server/storage/sqlite_database.h"

namespace orv::server {
namespace {

constexpr int kUsers = 256;

class SavedStore {
 public:
  SavedStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orv-bench-store-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    store_ = SqliteDatabase::Open(dir_ + "/store.db", ServerSchema(), 1);
    std::shared_ptr<SqlDb> handle = store_->OpenSqlDb(1);
    accounts_ = std::make_unique<AccountStore>(std::make_unique<SharedSqlDb>(handle));
    saves_ = std::make_unique<CloudSaveStore>(std::make_unique<SharedSqlDb>(handle), store_->SaveWriter());
    for (int i = 0; i < kUsers; ++i) {
      const std::string uid = "u" + std::to_string(i);
      accounts_->CreateUser(UserRecord{uid, 1, false, "", ""});
      CloudSaveRecord s{uid, 1, 3, std::string(8192, static_cast<char>('A' + i % 26)),
                        R"({"level":12,"nick":"pilot"})", "device-" + std::to_string(i), 1700000000000};
      saves_->PutCloudSave(s, std::nullopt, Flush::Unflushed);
      uids_.push_back(uid);
    }
  }
  ~SavedStore() {
    saves_.reset();
    accounts_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SqliteDatabase& store() { return *store_; }
  AccountStore& accounts() { return *accounts_; }
  CloudSaveStore& saves() { return *saves_; }
  const std::string& uid(std::size_t i) const { return uids_[i % uids_.size()]; }

 private:
  std::string dir_;
  std::unique_ptr<SqliteDatabase> store_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<CloudSaveStore> saves_;
  std::vector<std::string> uids_;
};

void BM_SqliteSaveHead(benchmark::State& state) {
  SavedStore s;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.saves().GetCloudSaveHead(s.uid(i++)));
}
BENCHMARK(BM_SqliteSaveHead);

void BM_SqliteSaveWhole(benchmark::State& state) {
  SavedStore s;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.saves().GetCloudSave(s.uid(i++)));
}
BENCHMARK(BM_SqliteSaveWhole);

// A bucket of 100 members with scores spread over a few exponents and a few ties on time.
std::vector<EventMember> BucketOf100(SavedStore& s, EventStore& events) {
  std::vector<EventMember> members;
  for (int i = 0; i < 100; ++i) {
    const std::string uid = "r" + std::to_string(i);
    s.accounts().CreateUser(UserRecord{uid, 1, false, "", ""});
    bool joined = false;
    EventMember m = events.Join("tournament", "bench", uid, 1, 100, 1900000000, "", i, &joined).value();
    m.best = events::EventScore{1.0 + (i * 37 % 90) / 10.0, i % 4};
    m.best_ms = 1000 + i % 7;
    events.SetBest(m, m.best, 0, m.best_ms);
    members.push_back(m);
  }
  return members;
}

// Another member's write, as lands before a read under load: a reader of a changed file starts from
// an empty page cache.
void WriteAnother(EventStore& events, std::vector<EventMember>& members, std::size_t i, std::int64_t& now) {
  EventMember& w = members[(i + 50) % members.size()];
  if (events.SetBest(w, w.best, 0, ++now)) w.best_ms = w.last_submit_ms = now;
}

// A member's rank among 100 with scores spread over a few exponents, each member in turn: what a
// submit reads after its write.
void BM_SqliteEventRank(benchmark::State& state) {
  SavedStore s;
  EventStore events(s.store().OpenSqlDb(1));
  std::vector<EventMember> members = BucketOf100(s, events);
  const bool after_write = state.range(0) != 0;
  std::size_t i = 0;
  std::int32_t count = 0;
  std::int64_t now = 2000;
  for (auto _ : state) {
    if (after_write) {
      // As under load: another member's write lands first, and a reader of a changed file starts
      // from an empty page cache.
      state.PauseTiming();
      WriteAnother(events, members, i, now);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(events.RankOf(members[i++ % members.size()], &count));
  }
}
// Arg: 1 with a write before each rank.
BENCHMARK(BM_SqliteEventRank)->Arg(0)->Arg(1);

// A report's reads in a bucket of 100, another member's write before each (as under load): its
// row, then its rank in a read of its own (Arg 0), or the rank its score would take read with the
// row (Arg 1).
void BM_SqliteEventReportReads(benchmark::State& state) {
  SavedStore s;
  EventStore events(s.store().OpenSqlDb(1));
  std::vector<EventMember> members = BucketOf100(s, events);
  const bool with_row = state.range(0) != 0;
  std::size_t i = 0;
  std::int64_t now = 2000;
  for (auto _ : state) {
    state.PauseTiming();
    WriteAnother(events, members, i, now);
    state.ResumeTiming();
    const EventMember& m = members[i++ % members.size()];
    const events::EventScore raised{m.best.sm, m.best.se + 1};
    std::int32_t rank = 0;
    if (with_row) {
      benchmark::DoNotOptimize(events.LatestMember("tournament", m.uid, raised, now, &rank));
    } else {
      auto row = events.LatestMember("tournament", m.uid);
      row->best = raised;
      row->best_ms = now;
      rank = events.RankOf(*row, nullptr);
    }
    benchmark::DoNotOptimize(rank);
  }
}
BENCHMARK(BM_SqliteEventReportReads)->Arg(0)->Arg(1);

// A submit's compare-and-set of the best through the store's writer, one at a time (each its own
// batch and commit, unflushed), as one statement (Arg 1: no savepoint around it) or as a write of
// statements (Arg 0: in a savepoint of its own). CPU of the process: the caller's and the writer's.
void BM_SqliteEventSetBest(benchmark::State& state) {
  SavedStore s;
  auto db = s.store().OpenSqlDb(1);
  EventStore events(s.store().OpenSqlDb(1));
  std::vector<EventMember> members = BucketOf100(s, events);
  const bool one = state.range(0) != 0;
  const char* const sql = "UPDATE event_members SET best_se = ?, best_ms = ? WHERE mode = ? AND window_key = ? AND uid = ?";
  std::size_t i = 0;
  std::int64_t now = 2000;
  for (auto _ : state) {
    const EventMember& m = members[i++ % members.size()];
    ++now;
    std::int64_t changed = 0;
    if (one) {
      changed = db->WriteOne(sql, {m.best.se, now, m.mode, m.key, m.uid}, Flush::Unflushed);
    } else {
      db->Write([&](SqlTx& tx) { changed = tx.Exec(sql, {m.best.se, now, m.mode, m.key, m.uid}); }, Flush::Unflushed);
    }
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(BM_SqliteEventSetBest)->Arg(0)->Arg(1)->MeasureProcessCPUTime();

}  // namespace
}  // namespace orv::server
