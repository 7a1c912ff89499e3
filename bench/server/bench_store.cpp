// The SQLite store's save reads on a warm cache: the head a new save is judged against, and the
// whole save, for 8 KiB payloads (several pages each) across many users.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/storage/sqlite_storage.h"

namespace orv::server {
namespace {

constexpr int kUsers = 256;

class SavedStore {
 public:
  SavedStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orv-bench-store-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    store_ = SqliteStorage::Open(dir_ + "/store.db", 1);
    for (int i = 0; i < kUsers; ++i) {
      const std::string uid = "u" + std::to_string(i);
      store_->CreateUser(UserRecord{uid, 1, false, "", ""});
      CloudSaveRecord s{uid, 1, 3, std::string(8192, static_cast<char>('A' + i % 26)),
                        R"({"level":12,"nick":"pilot"})", "device-" + std::to_string(i), 1700000000000};
      store_->PutCloudSave(s, std::nullopt, Flush::Unflushed);
      uids_.push_back(uid);
    }
  }
  ~SavedStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SqliteStorage& store() { return *store_; }
  const std::string& uid(std::size_t i) const { return uids_[i % uids_.size()]; }

 private:
  std::string dir_;
  std::unique_ptr<SqliteStorage> store_;
  std::vector<std::string> uids_;
};

void BM_SqliteSaveHead(benchmark::State& state) {
  SavedStore s;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.store().GetCloudSaveHead(s.uid(i++)));
}
BENCHMARK(BM_SqliteSaveHead);

void BM_SqliteSaveWhole(benchmark::State& state) {
  SavedStore s;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.store().GetCloudSave(s.uid(i++)));
}
BENCHMARK(BM_SqliteSaveWhole);

}  // namespace
}  // namespace orv::server
