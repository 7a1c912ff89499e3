/*
 * Worker threads share one mutex over two bounded queues. TrySubmit queues a task or refuses it at
 * once, and Run loops in each thread, taking priority work first and running the task unlocked.
 * After a task, a thread may spin briefly in Watch, where clearing a flag replaces a wake. Stop
 * lets the queues drain before it joins.
 */
#include "server/core/work_pool.h"

#include <algorithm>
#include <exception>

#include "engine/platform/log.h"
#include "server/core/thread_name.h"

namespace orv::server {

WorkPool::WorkPool(std::string name, int threads, std::size_t max_queued)
    : name_(std::move(name)), max_queued_(max_queued) {
  if (threads < 1) threads = 1;
  // Uses the thread count already raised to one, so 0 threads and 0 places give one of each.
  if (max_queued_ == 0) max_queued_ = static_cast<std::size_t>(threads);
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkPool::~WorkPool() { Stop(); }

bool WorkPool::TrySubmit(std::function<void()> task, bool priority) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return false;
    const std::size_t queued = queue_.size() + priority_queue_.size();
    // A share of the queue is kept for priority work, which also runs first.
    const std::size_t reserved = max_queued_ > 1 ? std::max<std::size_t>(1, max_queued_ / 4) : 0;
    // With 8 places, 2 are reserved: ordinary tasks are refused once 6 wait, priority ones at 8.
    if (queued >= max_queued_ || (!priority && queued >= max_queued_ - reserved)) return false;
    (priority ? priority_queue_ : queue_).push_back(std::move(task));
    if (watching_.load(std::memory_order_relaxed)) {
      // Clearing the flag under the lock makes the next submitter notify, so one watcher is not
      // counted on for two tasks.
      watching_.store(false, std::memory_order_release);
      return true;
    }
  }
  cv_.notify_one();
  return true;
}

std::size_t WorkPool::load() const {
  std::lock_guard lock(mu_);
  return queue_.size() + priority_queue_.size() + running_;
}

void WorkPool::Stop() {
  {
    std::lock_guard lock(mu_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkPool::Watch() {
  const auto until = std::chrono::steady_clock::now() + kWatchFor;
  while (watching_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

void WorkPool::Run() {
  NameThisThread("orv-" + name_);
  std::unique_lock lock(mu_);
  bool worked = false;
  for (;;) {
    // Only right after a task: an idle pool sleeps.
    if (worked && !stopping_ && queue_.empty() && priority_queue_.empty() &&
        !watching_.load(std::memory_order_relaxed)) {
      watching_.store(true, std::memory_order_relaxed);
      lock.unlock();
      Watch();
      lock.lock();
      watching_.store(false, std::memory_order_relaxed);  // no submitter hands it one now
    }
    // The condition is tested before sleeping, so a task or a stop that came during the watch,
    // when no notify could reach this thread, is still seen.
    cv_.wait(lock, [this] { return stopping_ || !queue_.empty() || !priority_queue_.empty(); });
    auto& from = !priority_queue_.empty() ? priority_queue_ : queue_;
    if (from.empty()) return;  // stopping and drained
    auto task = std::move(from.front());
    from.pop_front();
    ++running_;
    lock.unlock();
    // An exception leaving the thread function would end the process, and running_ would not be
    // counted down.
    try {
      task();
    } catch (const std::exception& e) {
      log::Error("WorkPool", name_ + ": task failed: " + e.what());
    } catch (...) {
      log::Error("WorkPool", name_ + ": task failed");
    }
    lock.lock();
    --running_;
    worked = true;
  }
}

}  // namespace orv::server
