#include "engine/platform/task.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::detail {
namespace {

// Threads are started as work arrives, up to the limit, and live for the process: the pool is
// never destroyed, so work still running at exit cannot meet a destroyed queue.
class WorkerPool {
 public:
  // Starts the threads not started yet, so that none starts inside a frame later.
  int StartAll() {
    std::lock_guard lock(mutex_);
    for (; threads_ < Limit(); ++threads_) std::thread([this] { Loop(); }).detach();
    return threads_;
  }

  void Run(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
    // Each idle thread takes one queued item; start another thread for the rest, up to the limit.
    if (queue_.size() > static_cast<std::size_t>(idle_) && threads_ < Limit()) {
      ++threads_;
      std::thread([this] { Loop(); }).detach();
    }
    ready_.notify_one();
  }

 private:
  // Read once: the count of processors is read from a file each time it is asked, and work
  // arrives from inside frames.
  static int Limit() {
    static const int limit = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
    return limit;
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      auto fn = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      fn();  // RunWorker's wrapper catches everything the work throws
      fn = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  int threads_ = 0;
  int idle_ = 0;
};

WorkerPool& Pool() {
  static auto* pool = new WorkerPool();
  return *pool;
}

}  // namespace

void RunOnWorkerPool(std::function<void()> fn) { Pool().Run(std::move(fn)); }

int StartWorkerPool() { return Pool().StartAll(); }

}  // namespace orv::detail
