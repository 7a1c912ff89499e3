#pragma once
// Undo records of process-wide call slots, so a test program can hand every test the slots as
// they stood when it began. A test program opens a scope around each suite and each test; every
// change a slot makes inside a scope is recorded, and closing the scope puts the slots back in
// reverse order. A slot made inside the scope has no earlier state there and is not recorded.
// The game never opens a scope: a change then costs one atomic read.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace orv::slot_journal {

namespace detail {
struct State {
  struct Scope {
    std::size_t first_entry;
    std::uint64_t epoch;
  };
  std::mutex mutex;
  std::vector<std::function<void()>> undo;
  std::vector<Scope> scopes;
  std::atomic<bool> recording{false};
  std::atomic<std::uint64_t> epoch{0};
};
// Never destroyed: slots in other statics may still change while the program exits.
inline State& Get() {
  static State* s = new State;
  return *s;
}
}  // namespace detail

// The scope count so far; a slot keeps the value current when it was made.
inline std::uint64_t Epoch() { return detail::Get().epoch.load(std::memory_order_relaxed); }

// Whether a scope is open and no scope is being closed.
inline bool Recording() { return detail::Get().recording.load(std::memory_order_acquire); }

// Keeps `undo` for the innermost scope when the slot (made at `born`) existed before it opened.
inline void Record(std::uint64_t born, std::function<void()> undo) {
  auto& s = detail::Get();
  std::lock_guard lock(s.mutex);
  if (s.scopes.empty() || born >= s.scopes.back().epoch) return;
  s.undo.push_back(std::move(undo));
}

inline void OpenScope() {
  auto& s = detail::Get();
  std::lock_guard lock(s.mutex);
  const std::uint64_t epoch = s.epoch.fetch_add(1, std::memory_order_relaxed) + 1;
  s.scopes.push_back({s.undo.size(), epoch});
  s.recording.store(true, std::memory_order_release);
}

// Puts back every slot changed since the innermost scope opened; returns how many changes.
inline std::size_t CloseScope() {
  auto& s = detail::Get();
  std::vector<std::function<void()>> undo;
  {
    std::lock_guard lock(s.mutex);
    if (s.scopes.empty()) return 0;
    const std::size_t first = s.scopes.back().first_entry;
    s.scopes.pop_back();
    undo.assign(std::make_move_iterator(s.undo.begin() + static_cast<std::ptrdiff_t>(first)),
                std::make_move_iterator(s.undo.end()));
    s.undo.resize(first);
    // What the undo steps themselves change (a dropped function's captures) is not recorded.
    s.recording.store(false, std::memory_order_release);
  }
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
  const std::size_t n = undo.size();
  undo.clear();
  std::lock_guard lock(s.mutex);
  s.recording.store(!s.scopes.empty(), std::memory_order_release);
  return n;
}

}  // namespace orv::slot_journal
