#include "server/storage/save_batcher.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "engine/platform/log.h"
#include "server/core/thread_name.h"

namespace orv::server {

// A caller blocked on `result`, or one called back through `done` (which then owns the save).
struct SaveBatcher::Waiting {
  Waiting() = default;
  explicit Waiting(Job j) : job(std::move(j)) {}

  Job job;
  std::promise<bool> result;
  Done done;
  std::shared_ptr<const CloudSaveRecord> owned;
  std::function<void(SqlTx&)> owned_write;
  // The blocked callers of one batch wake each other, each the next two of a tree, so the writer
  // wakes one of them and goes on to its next batch (a wake costs it several microseconds).
  Waiting* wakes[2] = {nullptr, nullptr};
  bool stored_out = false;
  std::exception_ptr error_out;
  std::chrono::steady_clock::time_point pushed;

  void Wake() {
    if (error_out) result.set_exception(error_out);
    else result.set_value(stored_out);
  }
  // A called-back write's completion, on the writer.
  void CallBack() {
    // The writer's thread goes on to the next batch whatever the callback does.
    try {
      done(stored_out, error_out);
    } catch (const std::exception& e) {
      log::Error("SaveBatcher", std::string("a write's completion failed: ") + e.what());
    } catch (...) {
      log::Error("SaveBatcher", "a write's completion failed");
    }
  }
};

SaveBatcher::SaveBatcher(Commit commit, std::function<void()> between, int threads, Lead lead)
    : commit_(std::move(commit)), between_(std::move(between)), writers_(std::max(1, threads)), lead_(lead) {
  for (int i = 0; i < writers_; ++i) threads_.emplace_back([this] { Run(); });
}

SaveBatcher::~SaveBatcher() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  // The threads leave once the queue is empty and no caller leads any more.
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
  Push(w, true);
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
  Push(w, true);
}

Flush SaveBatcher::FlushOf(const std::vector<Job*>& batch) {
  return std::any_of(batch.begin(), batch.end(), [](const Job* j) { return j->flush == Flush::Flushed; })
             ? Flush::Flushed
             : Flush::Unflushed;
}

SaveBatcher::Counts& SaveBatcher::Counts::operator+=(const Counts& o) {
  batches += o.batches;
  writes += o.writes;
  led += o.led;
  between_ns += o.between_ns;
  between_max_ns = std::max(between_max_ns, o.between_max_ns);
  for (std::size_t i = 0; i < kSteps && i < o.queued.size() && i < o.committed.size(); ++i) {
    queued[i] += o.queued[i];
    committed[i] += o.committed[i];
  }
  return *this;
}

SaveBatcher::Counts SaveBatcher::counts() const {
  Counts c;
  c.batches = batches_.load(std::memory_order_relaxed);
  c.writes = jobs_.load(std::memory_order_relaxed);
  c.led = led_.load(std::memory_order_relaxed);
  c.between_ns = between_ns_.load(std::memory_order_relaxed);
  c.between_max_ns = between_max_ns_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < kSteps; ++i) {
    c.queued[i] = queued_[i].load(std::memory_order_relaxed);
    c.committed[i] = committed_[i].load(std::memory_order_relaxed);
  }
  return c;
}

namespace {

std::size_t StepOf(std::chrono::steady_clock::duration d) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  return static_cast<std::size_t>(std::clamp<std::int64_t>(us / SaveBatcher::kStepUs, 0, SaveBatcher::kSteps - 1));
}

}  // namespace

std::size_t SaveBatcher::Queued() {
  std::lock_guard lock(mu_);
  return queue_.size();
}

bool SaveBatcher::Enqueue(Job job) {
  Waiting w(std::move(job));
  auto done = w.result.get_future();
  Push(&w, false);
  done.wait();
  // Those are still blocked, so still there; nothing else touches them now.
  for (Waiting* next : w.wakes)
    if (next) next->Wake();
  return done.get();
}

void SaveBatcher::Push(Waiting* w, bool may_lead) {
  w->pushed = std::chrono::steady_clock::now();
  std::unique_lock lock(mu_);
  queue_.push_back(w);
  if (writing_ >= writers_) return;  // each writing thread looks at the queue after its batch
  if (!may_lead || lead_ != Lead::Caller || stopping_) {
    lock.unlock();
    cv_.notify_one();
    return;
  }
  const auto until = w->pushed + kLeadFor;
  do {
    led_.fetch_add(1, std::memory_order_relaxed);
    WriteNext(lock);
  } while (!queue_.empty() && !stopping_ && std::chrono::steady_clock::now() < until);
  // Under the lock: once it is let go, a stop may find nothing left and the batcher go.
  if (!queue_.empty() || stopping_) cv_.notify_all();
}

void SaveBatcher::WriteNext(std::unique_lock<std::mutex>& lock) {
  std::vector<Waiting*> waiting;
  while (!queue_.empty() && waiting.size() < kMaxBatch) {
    waiting.push_back(queue_.front());
    queue_.pop_front();
  }
  ++writing_;
  lock.unlock();
  WriteBatch(std::move(waiting));
  lock.lock();
  --writing_;
}

void SaveBatcher::Run() {
  NameThisThread("orv-writer");
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] {
      return (!queue_.empty() && writing_ < writers_) || (stopping_ && queue_.empty() && writing_ == 0);
    });
    if (queue_.empty()) return;
    WriteNext(lock);
    if (stopping_) cv_.notify_all();  // the others may wait for this batch's end to leave
  }
}

void SaveBatcher::WriteBatch(std::vector<Waiting*> waiting) {
  std::vector<Job*> batch;
  batch.reserve(waiting.size());
  for (Waiting* w : waiting) batch.push_back(&w->job);
  batches_.fetch_add(1, std::memory_order_relaxed);
  jobs_.fetch_add(batch.size(), std::memory_order_relaxed);
  const auto taken = std::chrono::steady_clock::now();
  for (const Waiting* w : waiting) queued_[StepOf(taken - w->pushed)].fetch_add(1, std::memory_order_relaxed);
  std::exception_ptr failed;
  try {
    commit_(batch);
  } catch (...) {
    failed = std::current_exception();
  }
  committed_[StepOf(std::chrono::steady_clock::now() - taken)].fetch_add(batch.size(), std::memory_order_relaxed);
  // Blocked callers first, all through one wake; then the called-back writes, each freed here
  // (a blocked caller's lives on its own stack until it wakes).
  // Once the first is woken, no blocked caller's entry may be read here again.
  std::vector<Waiting*> blocked, called;
  for (Waiting* w : waiting) {
    w->stored_out = !failed && w->job.stored;
    w->error_out = failed ? failed : w->job.error;
    (w->done ? called : blocked).push_back(w);
  }
  for (std::size_t i = 0; i < blocked.size(); ++i)
    for (std::size_t k = 0; k < 2; ++k)
      blocked[i]->wakes[k] = 2 * i + 1 + k < blocked.size() ? blocked[2 * i + 1 + k] : nullptr;
  if (!blocked.empty()) blocked.front()->Wake();
  for (Waiting* w : called) {
    w->CallBack();
    delete w;
  }
  if (between_) {
    const auto started = std::chrono::steady_clock::now();
    // Whatever it does, the batch's thread goes on: a caller leading must leave the batcher free.
    try {
      between_();
    } catch (const std::exception& e) {
      log::Error("SaveBatcher", std::string("the step between batches failed: ") + e.what());
    } catch (...) {
      log::Error("SaveBatcher", "the step between batches failed");
    }
    const auto ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
    between_ns_.fetch_add(ns, std::memory_order_relaxed);
    if (ns > between_max_ns_.load(std::memory_order_relaxed)) between_max_ns_.store(ns, std::memory_order_relaxed);
  }
}

}  // namespace orv::server
