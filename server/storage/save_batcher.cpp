#include "server/storage/save_batcher.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "engine/platform/log.h"
#include "server/core/thread_name.h"

namespace orv::server {

// A caller blocked on `result`, or one called back through `done` (which then owns the save).
struct SaveBatcher::Waiting {
  Job job;
  std::promise<bool> result;
  Done done;
  std::shared_ptr<const CloudSaveRecord> owned;
  std::function<void(SqlTx&)> owned_write;

  void Finish(bool stored, std::exception_ptr error) {
    if (!done) {
      if (error) result.set_exception(error);
      else result.set_value(stored);
      return;
    }
    // The writer's thread goes on to the next batch whatever the callback does.
    try {
      done(stored, error);
    } catch (const std::exception& e) {
      log::Error("SaveBatcher", std::string("a write's completion failed: ") + e.what());
    } catch (...) {
      log::Error("SaveBatcher", "a write's completion failed");
    }
  }
};

SaveBatcher::SaveBatcher(Commit commit, std::function<void()> between, int threads)
    : commit_(std::move(commit)), between_(std::move(between)) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
}

SaveBatcher::~SaveBatcher() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

bool SaveBatcher::Put(const CloudSaveRecord& save, std::optional<std::int32_t> expected, Flush flush) {
  Job job;
  job.save = &save;
  job.expected = expected;
  job.flush = flush;
  return Enqueue(std::move(job));
}

bool SaveBatcher::PutIfNewer(const CloudSaveRecord& save, Flush flush) {
  Job job;
  job.save = &save;
  job.if_newer = true;
  job.flush = flush;
  return Enqueue(std::move(job));
}

void SaveBatcher::PutThen(std::shared_ptr<const CloudSaveRecord> save, std::optional<std::int32_t> expected,
                          bool if_newer, Flush flush, Done done) {
  auto* w = new Waiting{};
  w->job.save = save.get();
  w->job.expected = if_newer ? std::nullopt : expected;
  w->job.if_newer = if_newer;
  w->job.flush = flush;
  w->done = std::move(done);
  w->owned = std::move(save);
  Push(w);
}

void SaveBatcher::Write(const std::function<void(SqlTx&)>& write, Flush flush) {
  Job job;
  job.write = &write;
  job.flush = flush;
  Enqueue(std::move(job));
}

void SaveBatcher::WriteThen(std::function<void(SqlTx&)> write, Flush flush, Done done) {
  auto* w = new Waiting{};
  w->owned_write = std::move(write);
  w->job.write = &w->owned_write;
  w->job.flush = flush;
  w->job.stored = true;  // a feature's write has no outcome but its failure
  w->done = std::move(done);
  Push(w);
}

Flush SaveBatcher::FlushOf(const std::vector<Job*>& batch) {
  return std::any_of(batch.begin(), batch.end(), [](const Job* j) { return j->flush == Flush::Flushed; })
             ? Flush::Flushed
             : Flush::Unflushed;
}

SaveBatcher::Counts SaveBatcher::counts() const {
  return {batches_.load(std::memory_order_relaxed), jobs_.load(std::memory_order_relaxed),
          between_ns_.load(std::memory_order_relaxed), between_max_ns_.load(std::memory_order_relaxed)};
}

std::size_t SaveBatcher::Queued() {
  std::lock_guard lock(mu_);
  return queue_.size();
}

bool SaveBatcher::Enqueue(Job job) {
  Waiting w{std::move(job), {}, {}, {}, {}};
  auto done = w.result.get_future();
  Push(&w);
  return done.get();
}

void SaveBatcher::Push(Waiting* w) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(w);
  }
  cv_.notify_one();
}

void SaveBatcher::Run() {
  NameThisThread("orv-writer");
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::vector<Waiting*> waiting;
    std::vector<Job*> batch;
    while (!queue_.empty() && batch.size() < kMaxBatch) {
      waiting.push_back(queue_.front());
      batch.push_back(&queue_.front()->job);
      queue_.pop_front();
    }
    lock.unlock();
    batches_.fetch_add(1, std::memory_order_relaxed);
    jobs_.fetch_add(batch.size(), std::memory_order_relaxed);
    std::exception_ptr failed;
    try {
      commit_(batch);
    } catch (...) {
      failed = std::current_exception();
    }
    // A called-back write is freed here; a blocked caller's lives on its own stack until it wakes.
    for (Waiting* w : waiting) {
      const bool owned = static_cast<bool>(w->done);
      w->Finish(!failed && w->job.stored, failed ? failed : w->job.error);
      if (owned) delete w;
    }
    if (between_) {
      const auto started = std::chrono::steady_clock::now();
      between_();
      const auto ns = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
      between_ns_.fetch_add(ns, std::memory_order_relaxed);
      if (ns > between_max_ns_.load(std::memory_order_relaxed)) between_max_ns_.store(ns, std::memory_order_relaxed);
    }
    lock.lock();
  }
}

}  // namespace orv::server
