#pragma once
// The store's one writer with group commit: a thread takes every write waiting when it starts a
// transaction (cloud saves and the other features' writes alike) and commits them together, so a
// batch costs one commit instead of one per write. Each caller waits until its own write's
// transaction committed, flushed to disk when any write of the batch asked for that, or is called
// back from the writer once it has (PutThen: no thread waits meanwhile).
//
// With Lead::Caller a called-back write that finds no batch being written is written on the
// caller's own thread, with whatever waits, and that thread goes on with the batches queued behind
// it for a moment: no writer thread is woken, and the callbacks run where the caller can answer
// from (a handler's lane) instead of being handed back to it. Every write still goes in the order
// it came, one batch at a time per writer thread.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/storage/storage.h"

namespace orv::server {

class SqlTx;

class SaveBatcher {
 public:
  // One write: a cloud save (`save`) or another feature's statements (`write`).
  struct Job {
    const CloudSaveRecord* save = nullptr;
    const std::function<void(SqlTx&)>* write = nullptr;
    std::optional<std::int32_t> expected;
    bool if_newer = false;  // a save stored over any older one (CloudSaveStore::PutNewerCloudSave); no `expected`
    Flush flush = Flush::Flushed;
    bool stored = false;
    std::exception_ptr error;  // of this write alone
  };
  // Writes and commits the batch, setting each job's outcome; throws when the whole batch failed.
  using Commit = std::function<void(const std::vector<Job*>& batch)>;
  static constexpr std::size_t kMaxBatch = 256;

  // Writer: every batch on the batcher's threads. Caller: see above; `done` may then run on the
  // caller's thread before PutThen or WriteThen returns, so the caller must hold no lock `done`
  // takes.
  enum class Lead { Writer, Caller };
  // While a caller leads it writes the batches queued behind its own for at most this long, then
  // leaves the rest to a writer thread: a handler's thread is not kept from its lane for long.
  static constexpr std::chrono::microseconds kLeadFor{2000};

  // `between`, when set, runs after each batch, before that thread takes the next one. With
  // several `threads`, batches are written side by side (for a store whose statements wait on a
  // network round trip rather than on the disk).
  explicit SaveBatcher(Commit commit, std::function<void()> between = {}, int threads = 1, Lead lead = Lead::Writer);
  ~SaveBatcher();
  SaveBatcher(const SaveBatcher&) = delete;
  SaveBatcher& operator=(const SaveBatcher&) = delete;

  // Blocks until the save's batch committed; rethrows the save's or the batch's failure.
  bool Put(const CloudSaveRecord& save, std::optional<std::int32_t> expected, Flush flush = Flush::Flushed);
  bool PutIfNewer(const CloudSaveRecord& save, Flush flush);
  // The same without waiting: `done` runs on the writer's thread once the save's batch committed
  // (stored or not) or failed (the save's or the batch's failure). It must not wait on the store:
  // the writer takes no other batch meanwhile. `if_newer` as PutIfNewer, else `expected` as Put.
  using Done = std::function<void(bool stored, std::exception_ptr error)>;
  void PutThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected, bool if_newer,
               Flush flush, Done done);
  // Blocks until the write's batch committed; rethrows the write's or the batch's failure.
  void Write(const std::function<void(SqlTx&)>& write, Flush flush);
  // The same without waiting, `done` as for PutThen (`stored` is true unless it failed).
  void WriteThen(std::function<void(SqlTx&)> write, Flush flush, Done done);

  // Flushed when any write of the batch must be.
  static Flush FlushOf(const std::vector<Job*>& batch);

  // Writes waiting for a batch (not those being committed).
  std::size_t Queued();

  // Batches taken and the writes in them since the start (their ratio is the mean batch size),
  // and the time spent between batches (`between`: the log's restart on SQLite), which holds
  // every write waiting meanwhile.
  // Where each write's time went, in steps of kStepUs up to kSteps - 1 steps (the last step counts
  // all longer): `queued` waiting for a writer to take it, `committed` its batch's writing and
  // commit (the store's round trips and flush). Their percentiles say which holds a slow write.
  static constexpr std::size_t kSteps = 401;
  static constexpr std::int64_t kStepUs = 250;
  struct Counts {
    std::uint64_t batches = 0;
    std::uint64_t writes = 0;
    std::uint64_t led = 0;  // of `batches`, written on a caller's thread (Lead::Caller)
    std::uint64_t between_ns = 0;
    std::uint64_t between_max_ns = 0;
    std::vector<std::uint64_t> queued = std::vector<std::uint64_t>(kSteps);
    std::vector<std::uint64_t> committed = std::vector<std::uint64_t>(kSteps);

    // Adds another writer's counts (the longest time between batches is the larger).
    Counts& operator+=(const Counts& o);
  };
  Counts counts() const;

 private:
  struct Waiting;
  bool Enqueue(Job job);
  // `may_lead`: a called-back write, which may be written here (Lead::Caller).
  void Push(Waiting* w, bool may_lead);
  void Run();
  // Takes the next batch off the queue under `lock` and writes it without, counted as being
  // written meanwhile; holds the lock again on return.
  void WriteNext(std::unique_lock<std::mutex>& lock);
  // Without the lock: writes and commits a batch, then answers it and runs `between`.
  void WriteBatch(std::vector<Waiting*> waiting);

  Commit commit_;
  std::function<void()> between_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Waiting*> queue_;
  // Batches being written, on writer threads or callers; at most `writers_` at once.
  int writing_ = 0;
  int writers_ = 1;
  Lead lead_;
  bool stopping_ = false;
  std::atomic<std::uint64_t> batches_{0};
  std::atomic<std::uint64_t> jobs_{0};
  std::atomic<std::uint64_t> led_{0};
  std::atomic<std::uint64_t> between_ns_{0};
  std::atomic<std::uint64_t> between_max_ns_{0};
  std::array<std::atomic<std::uint64_t>, kSteps> queued_{};
  std::array<std::atomic<std::uint64_t>, kSteps> committed_{};
  std::vector<std::thread> threads_;
};

}  // namespace orv::server
