#pragma once
// Work run off the main thread whose outcome comes back on it: the work runs on a small shared
// pool of worker threads, and its result (or the message of what it threw) is delivered through
// PostToMainThread, so the handle and the callback only ever change on the main thread, during
// PumpMainThread. The work must not touch main-thread state; give it copies.
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/platform/main_thread.h"

namespace orv {

namespace detail {
// Runs fn on one of the pool's threads (started on first use, at most four).
void RunOnWorkerPool(std::function<void()> fn);
// Starts all of the pool's threads now, so that a thread's start (and the processor count read)
// does not fall in the frame whose work first finds every thread busy; returns how many it has.
int StartWorkerPool();
}  // namespace detail

// Called on the main thread with the result, or with nullopt and the error text when the work threw.
template <class T>
using WorkerCallback = std::function<void(std::optional<T> result, std::string error)>;

template <class T>
class WorkerTask;

// Starts `work` on a worker thread; `done` (optional) runs on the main thread after the handle
// reads as done. An exception thrown by the work is caught: the outcome then carries no value and
// the exception's message ("unknown error" for one that is not a std::exception).
template <class T>
WorkerTask<T> RunWorker(std::function<T()> work, WorkerCallback<T> done = {});

// A handle to one run; copies share it. Read on the main thread: the task polled once per frame.
template <class T>
class WorkerTask {
 public:
  WorkerTask() = default;  // an empty handle, never done

  bool valid() const { return state_ != nullptr; }
  // True once the outcome has reached the main thread.
  bool is_done() const { return state_ && state_->done; }
  // Done, and the work returned a value.
  bool ok() const { return is_done() && state_->value.has_value(); }
  // The value; only when ok().
  const T& result() const { return *state_->value; }
  // What the work threw ("" while running or when it succeeded).
  const std::string& error() const {
    static const std::string kNone;
    return state_ ? state_->error : kNone;
  }

 private:
  struct State {
    bool done = false;
    std::optional<T> value;
    std::string error;
  };
  std::shared_ptr<State> state_;

  template <class U>
  friend WorkerTask<U> RunWorker(std::function<U()> work, WorkerCallback<U> done);
};

template <class T>
WorkerTask<T> RunWorker(std::function<T()> work, WorkerCallback<T> done) {
  static_assert(!std::is_void_v<T>, "a worker returns a value");
  static_assert(std::copy_constructible<T>, "the result is kept by the handle and passed to the callback");
  WorkerTask<T> task;
  task.state_ = std::make_shared<typename WorkerTask<T>::State>();
  auto state = task.state_;
  detail::RunOnWorkerPool([work = std::move(work), done = std::move(done), state]() mutable {
    auto value = std::make_shared<std::optional<T>>();
    std::string error;
    try {
      if (!work) throw std::bad_function_call();
      value->emplace(work());
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "unknown error";
    } catch (...) {
      error = "unknown error";
    }
    // The work's captures (and so anything they own) are released here, on the worker.
    work = nullptr;
    // The worker gives up its share of the state here: the last share, and with it the result,
    // is then always released on the main thread.
    PostToMainThread([state = std::move(state), value, error = std::move(error), done = std::move(done)]() {
      state->value = std::move(*value);
      state->error = error;
      state->done = true;
      if (done) done(state->value, state->error);
    });
  });
  return task;
}

}  // namespace orv
