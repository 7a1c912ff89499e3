/*
 * Exercises the main thread's work queue and frame pollers: a pump runs the posted work first,
 * then the pollers, and logs what either throws. The test's own thread plays the main thread by
 * calling the pump itself. Queue and pollers outlast a test, so the fixture drains the queue
 * beforehand and afterwards removes the pollers it registered.
 */
#include "engine/platform/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.h"

namespace orv {
namespace {

class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PumpMainThread();  // whatever an earlier test left behind
    log::SetSink([this](log::Level, const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    log::SetSink(nullptr);
    // Pollers capture locals of the test body, so none may survive into a later pump. Ids that a
    // test has already removed are removed again here, which must do no harm.
    for (int id : pollers_) RemoveFramePoller(id);
  }
  // Registers a poller and notes its id for TearDown; tests add pollers through this so that none
  // is left behind.
  int Poller(std::function<void()> fn) {
    const int id = AddFramePoller(std::move(fn));
    pollers_.push_back(id);
    return id;
  }
  std::vector<std::string> lines_;
  std::vector<int> pollers_;
};

TEST_F(MainThreadTest, PostedWorkRunsInOrderAtTheNextPump) {
  std::vector<std::string> order;
  PostToMainThread([&] { order.push_back("a"); });
  PostToMainThread([&] {
    order.push_back("b");
    // Posted from inside a pump: waits for the next one.
    PostToMainThread([&] { order.push_back("late"); });
  });
  PostToMainThread(nullptr);  // ignored
  EXPECT_EQ(PendingMainThreadWork(), 2u);
  EXPECT_TRUE(order.empty());

  PumpMainThread();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  // Both first items have run, and the one posted during the pump is what remains.
  EXPECT_EQ(PendingMainThreadWork(), 1u);
  PumpMainThread();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "late"}));
  PumpMainThread();
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(MainThreadTest, PostingFromManyThreadsLosesNothing) {
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::vector<int>> seen(kThreads);  // touched only on this thread, inside the pump
  std::vector<std::thread> threads;
  std::atomic<int> finished{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The indices are captured by value because the work runs in a later pump, when the loop has
      // moved on.
      for (int i = 0; i < kEach; ++i) PostToMainThread([&seen, t, i] { seen[t].push_back(i); });
      ++finished;
    });
  }
  // Pump while the threads are still posting.
  while (finished.load() < kThreads) PumpMainThread();
  for (auto& th : threads) th.join();
  // A thread may post its last items after the loop's final pump took its work and before that
  // thread counts itself finished, so one more pump collects them.
  PumpMainThread();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST_F(MainThreadTest, PollersRunAfterPostedWorkAndMayChangeThePollerList) {
  std::vector<std::string> order;
  // Declared ahead of the poller that captures it by reference: the id is assigned when Poller
  // returns and read only later, during the pump.
  int second = 0;
  Poller([&] { order.push_back("p1"); });
  second = Poller([&] {
    order.push_back("p2");
    RemoveFramePoller(second);  // removes itself
    Poller([&] { order.push_back("p3"); });  // added now, runs from the next pump
  });
  int fourth = 0;
  Poller([&] {
    order.push_back("p4-remover");
    RemoveFramePoller(fourth);  // removes a poller that has not run yet in this pump
  });
  fourth = Poller([&] { order.push_back("p5-never"); });
  PostToMainThread([&] { order.push_back("posted"); });

  PumpMainThread();
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "p1", "p2", "p4-remover"}));
  order.clear();
  PumpMainThread();
  // The poller added during the first pump comes last, behind those registered earlier.
  EXPECT_EQ(order, (std::vector<std::string>{"p1", "p4-remover", "p3"}));
}

TEST_F(MainThreadTest, ThrowingWorkIsLoggedAndTheRestStillRuns) {
  std::vector<int> ran;
  PostToMainThread([&] { ran.push_back(1); });
  PostToMainThread([] { throw std::runtime_error("boom"); });
  // An int has no what() to quote, so the log line can only say that the exception was
  // non-standard.
  PostToMainThread([] { throw 42; });
  PostToMainThread([&] { ran.push_back(2); });
  Poller([] { throw std::logic_error("poller broke"); });
  Poller([&] { ran.push_back(3); });
  PumpMainThread();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[0], "[MainThread] posted work threw: boom");
  EXPECT_EQ(lines_[1], "[MainThread] posted work threw a non-standard exception");
  EXPECT_EQ(lines_[2], "[MainThread] frame poller threw: poller broke");
}

TEST_F(MainThreadTest, PumpUntilStopsOnSuccessOrTimeout) {
  std::atomic<bool> flag{false};
  // The work is posted only once the pump has gone round twice without it.
  std::atomic<int> pumps{0};
  Poller([&] { ++pumps; });
  std::thread worker([&] {
    // The deadline ends the wait if the pump never goes round, so join() cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pumps.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    PostToMainThread([&] { flag = true; });
  });
  EXPECT_TRUE(PumpMainThreadUntil([&] { return flag.load(); }, 5.0));
  worker.join();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PumpMainThreadUntil([] { return false; }, 0.05));
  // Only the lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace orv
