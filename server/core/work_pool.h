#pragma once
// A fixed set of threads over a bounded queue. A full queue refuses work at once instead of
// letting callers pile up: the caller answers "busy, retry later" while the pool stays at its
// chosen depth.
//
// A thread that finds the queue empty after a task watches it for a moment before it sleeps (one
// thread at a time): a task coming meanwhile is taken without a wake, which on a virtual machine
// costs the submitter a system call and the task the wakee's scheduling delay.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::server {

class WorkPool {
 public:
  // max_queued: tasks waiting beyond the running ones; 0 means as many as there are threads.
  WorkPool(std::string name, int threads, std::size_t max_queued);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // False when the queue is full or the pool is stopping; the task is then not run. A quarter
  // of the queue (at least one place, when it has two) is kept for priority tasks, which run
  // before the others.
  bool TrySubmit(std::function<void()> task, bool priority = false);
  // Runs what is queued, then joins the threads. Idempotent.
  void Stop();

  int threads() const { return static_cast<int>(threads_.size()); }
  std::size_t max_queued() const { return max_queued_; }
  // Tasks queued or running.
  std::size_t load() const;

  // How long a thread watches the empty queue after a task.
  static constexpr std::chrono::microseconds kWatchFor{50};

 private:
  void Run();
  // Without the lock: until a submitter hands a task to the watching thread, or kWatchFor passed.
  void Watch();

  std::string name_;
  std::size_t max_queued_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::deque<std::function<void()>> priority_queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  // A thread watches the queue; set and cleared under the lock. A submitter that finds it set
  // clears it instead of notifying: that task is the watcher's.
  std::atomic<bool> watching_{false};
  std::vector<std::thread> threads_;
};

}  // namespace orv::server
