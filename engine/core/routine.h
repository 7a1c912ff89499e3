#pragma once
// Routines: resumable per-frame functions as C++20 coroutines.
//
//   Routine Blink(Ref<Image> img) {
//     while (img) {
//       img->Toggle();
//       co_await WaitSeconds{0.5f};
//     }
//   }
//   handle_ = StartRoutine(Blink(image));
//
// A started routine runs at once up to its first co_await. Waiting routines are resumed once per
// frame, after Update and before LateUpdate (EndOfFrame waits at the end of the frame). A wait
// begun in one frame is first tested in the next frame, except that WaitUntil / WaitWhile whose
// condition already holds, and nested routines that end without waiting, continue at once.
//
// `co_await Other(...)` runs the nested routine to its end; the outer one continues in the same
// frame in which the inner one ends. Stopping a routine destroys its whole chain of frames.
//
// Routines owned by a component stop when the component is destroyed or its object is
// deactivated; disabling the component alone leaves them running (as the engine's users expect).
// A routine stopped from inside its own body ends at its next co_await.
//
// Coroutine lambdas must not capture by reference what may die before the routine ends, and a
// capturing lambda must outlive its routine; prefer member functions and parameters by value.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace orv {

class Component;

namespace detail {
struct RoutineTask;
}  // namespace detail

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    FinalAwaiter() noexcept {}
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  struct NestedAwaiter {
    explicit NestedAwaiter(Handle h) noexcept : child(h) {}
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter(h_); }
  NestedAwaiter operator co_await() & noexcept { return NestedAwaiter(h_); }

  Handle handle() const { return h_; }
  Handle release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// Identifies one started routine. Empty when the start was refused.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// GCC 12 destroys twice an aggregate temporary, and a capturing lambda written inline, inside a
// co_await expression (a double free when the object owns memory). So the awaitables below have
// constructors, and WaitUntil / WaitWhile refuse at compile time a temporary predicate that owns
// anything (a shared_ptr, a string, a std::function). Lambdas capturing only `this`, references,
// pointers, numbers or Ref<T> are harmless and can stay inline. Otherwise name them first:
//   auto done = [op] { return op->isDone(); };
//   co_await WaitUntil{done};
// The same holds for an owning lambda passed to a nested routine: `co_await Sub([s] {...})` is a
// double free with that compiler; build the lambda in a variable before the co_await.

namespace detail {
template <class F>
constexpr void CheckPredicateTemporary() {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 14
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                "this compiler destroys an owning temporary inside co_await twice: name the predicate "
                "in a variable first (auto pred = [...] {...}; co_await WaitUntil{pred};)");
#endif
}
}  // namespace detail

// Resumes in the next frame.
struct NextFrame {
  NextFrame() noexcept {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time; never ends while the time scale stays 0.
struct WaitSeconds {
  explicit WaitSeconds(float s) noexcept : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits this many seconds of real time, unaffected by the time scale.
struct WaitSecondsRealtime {
  explicit WaitSecondsRealtime(float s) noexcept : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the predicate holds (tested once per frame; continues at once if it already holds).
struct WaitUntil {
  template <class F>
    requires std::is_invocable_r_v<bool, F&>
  explicit WaitUntil(F&& f) : predicate(std::forward<F>(f)) {
    detail::CheckPredicateTemporary<F>();
  }
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || predicate(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Waits while the predicate holds.
struct WaitWhile {
  template <class F>
    requires std::is_invocable_r_v<bool, F&>
  explicit WaitWhile(F&& f) : predicate(std::forward<F>(f)) {
    detail::CheckPredicateTemporary<F>();
  }
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || !predicate(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (after LateUpdate). Awaited during the end of a frame,
// it resumes at the end of the next one.
struct EndOfFrame {
  EndOfFrame() noexcept {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until another started routine has ended (or was stopped).
struct WaitForRoutine {
  explicit WaitForRoutine(RoutineHandle h) noexcept : routine(h) {}
  RoutineHandle routine;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Routines not owned by any component (stopped only by handle or by Engine::Reset). Components
// use Component::StartRoutine instead.
namespace routines {
RoutineHandle Start(Routine routine);
void Stop(RoutineHandle handle);
bool IsRunning(RoutineHandle handle);
// Number of routines alive (started and not yet ended), for diagnostics and tests.
std::size_t Count();
}  // namespace routines

}  // namespace orv
