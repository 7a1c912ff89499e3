/*
 * Exercises RunWorker, which runs a function on a pool thread and hands its outcome to the main
 * thread. The work's return value or exception travels through the main-thread queue, and the
 * handle and the optional callback see it only once the test pumps that queue. The tests therefore
 * start tasks, pump until a condition holds, and then compare results. Work that shares state
 * across pool threads locks a mutex, while callbacks touch test locals without one because they
 * run on the pumping thread.
 */
#include "engine/platform/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/main_thread.h"

namespace orv {
namespace {

// Returns whether the condition came true within the limit, so a lost delivery fails an assertion
// instead of hanging the test.
bool PumpUntil(const std::function<bool()>& done) { return PumpMainThreadUntil(done, 10.0); }

TEST(WorkerTask, RunsOffTheMainThreadAndDeliversOnIt) {
  const auto main_id = std::this_thread::get_id();
  std::thread::id work_id, done_id;
  // Atomic because the main thread reads it before any delivery. The plain work_id is read only
  // after the pump has seen the task done.
  std::atomic<bool> work_finished{false};
  std::optional<std::string> got;
  std::string got_error = "unset";
  auto task = RunWorker<std::string>(
      [&] {
        work_id = std::this_thread::get_id();
        work_finished = true;
        return std::string("payload");
      },
      [&](std::optional<std::string> result, std::string error) {
        done_id = std::this_thread::get_id();
        got = std::move(result);
        got_error = std::move(error);
      });
  ASSERT_TRUE(task.valid());
  // The work is finished and its delivery posted, but nothing is delivered until the main
  // thread pumps.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls the queue without pumping it, which lets the test observe the moment when the result is
  // posted but not yet delivered.
  while (PendingMainThreadWork() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(work_finished.load());
  ASSERT_GE(PendingMainThreadWork(), 1u) << "the result waits on the main thread";
  // The handle turns done on delivery, not when the work returns, so it is still pending although
  // work_finished is true.
  EXPECT_FALSE(task.is_done());
  EXPECT_FALSE(got.has_value());

  ASSERT_TRUE(PumpUntil([&] { return task.is_done(); }));
  EXPECT_NE(work_id, main_id);
  EXPECT_EQ(done_id, main_id);
  EXPECT_TRUE(task.ok());
  EXPECT_EQ(task.result(), "payload");
  EXPECT_EQ(task.error(), "");
  EXPECT_EQ(got, "payload");
  EXPECT_EQ(got_error, "");
}

// Each failure must reach the handle and the callback with the same text and no result. An
// exception without a message, or one not derived from std::exception, becomes "unknown error", so
// the error text is never empty in these cases. The null work is an empty std::function, and
// calling it throws std::bad_function_call.
TEST(WorkerTask, ThrownErrorsBecomeTheOutcome) {
  struct Case {
    const char* what;
    std::function<int()> work;
    std::string error;
  };
  const Case cases[] = {
      {"standard exception", [] () -> int { throw std::runtime_error("disk full"); }, "disk full"},
      {"other exception", [] () -> int { throw 7; }, "unknown error"},
      {"empty message", [] () -> int { throw std::runtime_error(""); }, "unknown error"},
      {"no work at all", nullptr, "bad_function_call"},
  };
  for (const auto& c : cases) {
    bool called = false;
    std::string error;
    auto task = RunWorker<int>(c.work, [&](std::optional<int> result, std::string e) {
      called = true;
      EXPECT_FALSE(result.has_value()) << c.what;
      error = std::move(e);
    });
    ASSERT_TRUE(PumpUntil([&] { return task.is_done(); })) << c.what;
    EXPECT_TRUE(called) << c.what;
    EXPECT_FALSE(task.ok()) << c.what;
    EXPECT_EQ(task.error(), c.error) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(WorkerTask, HandlesAndCallbacksAreOptional) {
  // Polling without a callback, as a caller checking the task once a frame does.
  auto polled = RunWorker<int>([] { return 41 + 1; });
  ASSERT_TRUE(PumpUntil([&] { return polled.is_done(); }));
  EXPECT_EQ(polled.result(), 42);

  // A dropped handle still delivers to its callback.
  int delivered = 0;
  // Zero means not delivered yet. A missing result becomes -1, which still ends the pump and then
  // fails the comparison with 5.
  RunWorker<int>([] { return 5; }, [&](std::optional<int> r, std::string) { delivered = r.value_or(-1); });
  ASSERT_TRUE(PumpUntil([&] { return delivered != 0; }));
  EXPECT_EQ(delivered, 5);

  // A default-constructed handle has no task behind it, yet these queries must answer instead of
  // failing.
  WorkerTask<int> empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_FALSE(empty.is_done());
  EXPECT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "");
}

TEST(WorkerTask, ManyTasksRunConcurrentlyAndEachGetsItsOwnResult) {
  constexpr int kTasks = 64;
  std::mutex mutex;
  std::condition_variable together;
  std::set<std::thread::id> workers;
  int inside = 0, most_inside = 0;
  std::vector<WorkerTask<int>> tasks;
  std::vector<int> order;
  // The index is captured by value because the loop moves on while workers still run; task 7 must
  // return 49 whatever i has become.
  for (int i = 0; i < kTasks; ++i) {
    tasks.push_back(RunWorker<int>(
        [&, i] {
          std::unique_lock lock(mutex);
          workers.insert(std::this_thread::get_id());
          // Each task waits until two have been running at once: a pool gets there, one thread
          // only at the bound.
          most_inside = std::max(most_inside, ++inside);
          together.notify_all();
          // The wait releases the mutex, which lets a second task enter. It tests most_inside,
          // which never falls, and not inside: if the second task has already left when the first
          // wakes up, the condition still holds.
          together.wait_for(lock, std::chrono::seconds(20), [&] { return most_inside >= 2; });
          --inside;
          return i * i;
        },
        [&order, i](std::optional<int>, std::string) { order.push_back(i); }));
  }
  // Waiting for all 64 callbacks also means that no worker still touches the locals read below
  // without the lock.
  ASSERT_TRUE(PumpUntil([&] { return order.size() == kTasks; }));
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(tasks[i].ok()) << i;
    EXPECT_EQ(tasks[i].result(), i * i);
  }
  EXPECT_GE(most_inside, 2);
  EXPECT_GE(workers.size(), 2u);  // a pool, not one thread
  EXPECT_LE(workers.size(), 4u);
}

// Started ahead of any work, the pool's threads are the ones the work runs on: as many tasks as
// threads run at once and no thread is added for them.
TEST(WorkerTask, AStartedPoolRunsOnTheThreadsItStarted) {
  // The call returns the number of threads, and repeating it, before or after work has run, must
  // give the same number.
  const int threads = detail::StartWorkerPool();
  ASSERT_GE(threads, 2);
  ASSERT_LE(threads, 4);
  EXPECT_EQ(detail::StartWorkerPool(), threads);
  std::mutex mutex;
  std::condition_variable together;
  std::set<std::thread::id> workers;
  int inside = 0;
  std::vector<WorkerTask<bool>> tasks;
  for (int i = 0; i < threads; ++i)
    tasks.push_back(RunWorker<bool>([&] {
      std::unique_lock lock(mutex);
      workers.insert(std::this_thread::get_id());
      ++inside;
      together.notify_all();
      // inside is never lowered, so once the last task arrives the condition stays true for all of
      // them. With fewer threads than tasks the wait would time out and return false.
      return together.wait_for(lock, std::chrono::seconds(20), [&] { return inside == threads; });
    }));
  ASSERT_TRUE(PumpUntil([&] { return std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.is_done(); }); }));
  for (auto& t : tasks) EXPECT_TRUE(t.ok() && t.result()) << "every task saw all of them running";
  EXPECT_EQ(workers.size(), static_cast<std::size_t>(threads));
  EXPECT_EQ(detail::StartWorkerPool(), threads);
}

TEST(WorkerTask, ACallbackMayStartTheNextTask) {
  std::vector<int> chain;
  // The callback calls step again from inside a delivery, through a reference to this local.
  // step(0) delivers 1, that starts the task delivering 2, and the chain stops at 5; the pump
  // below keeps step and chain alive until then.
  std::function<void(int)> step = [&](int n) {
    RunWorker<int>([n] { return n + 1; }, [&](std::optional<int> r, std::string) {
      chain.push_back(*r);
      if (*r < 5) step(*r);
    });
  };
  step(0);
  ASSERT_TRUE(PumpUntil([&] { return chain.size() == 5; }));
  EXPECT_EQ(chain, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace orv
