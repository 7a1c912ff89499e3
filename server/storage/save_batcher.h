#pragma once
// Group commit of cloud saves: one thread takes every save waiting when it starts a transaction
// and commits them together, so a batch costs one durable commit instead of one per save. Each
// caller waits until its own save's transaction is durable.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/storage/storage.h"

namespace orv::server {

class SaveBatcher {
 public:
  struct Job {
    const CloudSaveRecord* save;
    std::optional<std::int32_t> expected;
    bool stored = false;
    std::exception_ptr error;  // of this save alone
  };
  // Writes and commits the batch, setting each job's outcome; throws when the whole batch failed.
  using Commit = std::function<void(const std::vector<Job*>& batch)>;
  static constexpr std::size_t kMaxBatch = 256;

  // `between`, when set, runs after each batch, before that thread takes the next one. With
  // several `threads`, batches are written side by side (for a store whose statements wait on a
  // network round trip rather than on the disk).
  explicit SaveBatcher(Commit commit, std::function<void()> between = {}, int threads = 1);
  ~SaveBatcher();
  SaveBatcher(const SaveBatcher&) = delete;
  SaveBatcher& operator=(const SaveBatcher&) = delete;

  // Blocks until the save's batch committed; rethrows the save's or the batch's failure.
  bool Put(const CloudSaveRecord& save, std::optional<std::int32_t> expected);

 private:
  struct Waiting;
  void Run();

  Commit commit_;
  std::function<void()> between_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Waiting*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orv::server
