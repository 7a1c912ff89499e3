#pragma once
// A fixed set of threads over a bounded queue. A full queue refuses work at once instead of
// letting callers pile up: the caller answers "busy, retry later" while the pool stays at its
// chosen depth.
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

 private:
  void Run();

  std::string name_;
  std::size_t max_queued_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::deque<std::function<void()>> priority_queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orv::server
