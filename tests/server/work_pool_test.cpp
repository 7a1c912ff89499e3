// The lanes' pool: a thread watching the empty queue after a task takes what comes meanwhile
// without a wake, and a task coming after it gave up and slept still wakes a thread.
#include "server/core/work_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orv::server {
namespace {

using namespace std::chrono_literals;

// Counts tasks run; Wait is false once a minute passed without `n`, which only a lost wake reaches.
class Ran {
 public:
  void Add() {
    std::lock_guard lock(mu_);
    ++n_;
    cv_.notify_all();
  }
  bool Wait(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 1min, [&] { return n_ >= n; });
  }
  int n() {
    std::lock_guard lock(mu_);
    return n_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int n_ = 0;
};

// After a first task, the next comes while its thread watches, just as it gives up, or once every
// thread sleeps; with one thread and with several, alone or two at once (only one of which the
// watcher takes without a wake).
TEST(WorkPool, ATaskComingAnyTimeAfterAnotherIsRun) {
  const std::chrono::microseconds gaps[] = {0us, WorkPool::kWatchFor / 2, WorkPool::kWatchFor,
                                            3 * WorkPool::kWatchFor, 5ms};
  for (const int threads : {1, 3}) {
    for (const int together : {1, 2}) {
      for (const auto gap : gaps) {
        SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(together) + " at once, after " +
                     std::to_string(gap.count()) + " us");
        WorkPool pool("test", threads, 8);
        Ran ran;
        ASSERT_TRUE(pool.TrySubmit([&] { ran.Add(); }));
        ASSERT_TRUE(ran.Wait(1));
        for (int round = 0; round < 20; ++round) {
          std::this_thread::sleep_for(gap);
          for (int k = 0; k < together; ++k) ASSERT_TRUE(pool.TrySubmit([&] { ran.Add(); }));
          ASSERT_TRUE(ran.Wait(1 + (round + 1) * together)) << "round " << round << ": " << ran.n() << " ran";
        }
      }
    }
  }
}

// Submitters at full speed and in bursts beside threads going from tasks to watching to sleeping:
// every task accepted runs once, and Stop runs what is queued.
TEST(WorkPool, NoTaskIsLostBesideWatchingThreads) {
  struct Case {
    int threads, submitters, tasks;
    std::chrono::microseconds task, pause;  // each task's length; a submitter's pause every 16
  };
  const Case cases[] = {
      {1, 1, 20000, 0us, 0us},
      {2, 4, 5000, 0us, 30us},
      {8, 3, 5000, 5us, 60us},
      {16, 8, 2000, 0us, 200us},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.submitters) + " submitters");
    std::atomic<int> accepted{0};
    Ran ran;
    {
      WorkPool pool("test", c.threads, 64);
      std::vector<std::thread> submitters;
      for (int s = 0; s < c.submitters; ++s)
        submitters.emplace_back([&] {
          for (int i = 0; i < c.tasks; ++i) {
            if (c.pause.count() && i % 16 == 0) std::this_thread::sleep_for(c.pause);
            const bool ok = pool.TrySubmit([&] {
              if (c.task.count()) std::this_thread::sleep_for(c.task);
              ran.Add();
            });
            if (ok) ++accepted;
            else std::this_thread::yield();  // full: as a lane's caller, it answers busy and goes on
          }
        });
      for (auto& t : submitters) t.join();
      ASSERT_TRUE(ran.Wait(accepted.load())) << ran.n() << " of " << accepted.load() << " ran";
      ASSERT_TRUE(pool.TrySubmit([&] { ran.Add(); }));  // queued at the stop, still run
      ++accepted;
      pool.Stop();
      EXPECT_FALSE(pool.TrySubmit([] {}));
    }
    EXPECT_EQ(ran.n(), accepted.load());
    EXPECT_GT(accepted.load(), 0);
  }
}

}  // namespace
}  // namespace orv::server
