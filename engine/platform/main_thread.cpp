#include "engine/platform/main_thread.h"

#include <chrono>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/log.h"

namespace orv {
namespace {

struct MainThreadState {
  std::mutex mutex;  // guards `posted` only
  std::vector<std::function<void()>> posted;
  // Pollers are touched only on the main thread.
  std::map<int, std::function<void()>> pollers;
  int next_poller_id = 1;
};

MainThreadState& State() {
  // Never destroyed: workers may still post while static destructors run at exit.
  static auto* state = new MainThreadState();
  return *state;
}

// A throwing callback must not take the rest of the frame's work down with it.
void RunGuarded(const std::function<void()>& fn, const char* what) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::Error("MainThread", std::string(what) + " threw: " + e.what());
  } catch (...) {
    log::Error("MainThread", std::string(what) + " threw a non-standard exception");
  }
}

}  // namespace

void PostToMainThread(std::function<void()> fn) {
  if (!fn) return;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.posted.push_back(std::move(fn));
}

void PumpMainThread() {
  auto& s = State();
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(s.mutex);
    batch.swap(s.posted);
  }
  for (auto& fn : batch) RunGuarded(fn, "posted work");

  // In id order, the next one found afresh after each has run, so pollers may add or remove
  // pollers (themselves included) while running: one removed meanwhile is skipped, one added has
  // an id past `end` and waits for the next pump. (A snapshot of the ids was an allocation a frame.)
  const int end = s.next_poller_id;
  for (auto it = s.pollers.begin(); it != s.pollers.end() && it->first < end;) {
    const int id = it->first;
    auto poller = it->second;  // a copy: the poller may remove itself while it runs
    RunGuarded(poller, "frame poller");
    it = s.pollers.upper_bound(id);
  }
}

int AddFramePoller(std::function<void()> poller) {
  auto& s = State();
  const int id = s.next_poller_id++;
  if (poller) s.pollers.emplace(id, std::move(poller));
  return id;
}

void RemoveFramePoller(int id) { State().pollers.erase(id); }

std::size_t PendingMainThreadWork() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.posted.size();
}

bool PumpMainThreadUntil(const std::function<bool()>& done, double timeout_seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_seconds));
  for (;;) {
    PumpMainThread();
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace orv
