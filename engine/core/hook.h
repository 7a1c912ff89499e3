#pragma once
// A single-owner call slot: one subsystem answers a query or carries out a step for callers that
// cannot see it. Where several owners should hear the same step, use a Signal instead.
//
// The owner installs and keeps the handle; the handle's destruction (or Disconnect) removes exactly
// that installation. A second Install while the slot is held is refused and logged, so one owner
// never silently replaces another:
//
//   HookHandle h = Hooks::ShipPaused.Install([] { return paused; });
//
// Plain assignment stays for tests and scenarios, which set a slot by hand (and for clearing it);
// assigning one function over another is logged, and an installer's handle then leaves the
// override alone. Every change is recorded in the slot journal while a test program keeps it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/slot_journal.h"
#include "engine/platform/log.h"

namespace orv {

// The owner's handle of one installation: a scoped connection, whose end (or Disconnect) removes
// exactly that installation; safe to keep past its hook.
using HookHandle = ScopedConnection;

// The handles of one owner, dropped together (in reverse order of installation).
class HookHandles {
 public:
  HookHandles() = default;
  HookHandles(HookHandles&&) = default;
  HookHandles& operator=(HookHandles&& o) noexcept {
    if (this != &o) {
      Clear();
      handles_ = std::move(o.handles_);
    }
    return *this;
  }
  ~HookHandles() { Clear(); }
  HookHandles& operator+=(HookHandle h) {
    handles_.push_back(std::move(h));
    return *this;
  }
  // Takes over another owner's handles.
  HookHandles& operator+=(HookHandles&& o) {
    for (HookHandle& h : o.handles_) handles_.push_back(std::move(h));
    o.handles_.clear();
    return *this;
  }
  void Clear() {
    while (!handles_.empty()) handles_.pop_back();
  }
  std::size_t size() const { return handles_.size(); }

 private:
  std::vector<HookHandle> handles_;
};

template <class F>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
 public:
  using Fn = std::function<R(A...)>;

  Hook() : core_(std::make_shared<Core>()) {}
  explicit Hook(const char* name) : core_(std::make_shared<Core>()) { core_->name = name ? name : ""; }
  // A function as it stands (an aggregate of hooks is written as a list of functions).
  template <class G, std::enable_if_t<!std::is_same_v<std::decay_t<G>, Hook> && std::is_constructible_v<Fn, G&&>, int> = 0>
  Hook(G&& g) : core_(std::make_shared<Core>()) {  // NOLINT: implicit like the function it wraps
    core_->fn = Fn(std::forward<G>(g));
  }
  // A copy carries the function, not the installation.
  Hook(const Hook& o) : core_(std::make_shared<Core>()) {
    core_->name = o.core_->name;
    core_->fn = o.core_->fn;
  }
  Hook& operator=(const Hook& o) {
    if (this != &o) Assign(Fn(o.core_->fn));
    return *this;
  }
  template <class G, std::enable_if_t<!std::is_same_v<std::decay_t<G>, Hook> && std::is_constructible_v<Fn, G&&>, int> = 0>
  Hook& operator=(G&& g) {
    Assign(Fn(std::forward<G>(g)));
    return *this;
  }

  // The owned installation; refused (logged, empty handle) while the slot holds a function.
  [[nodiscard]] HookHandle Install(Fn fn) {
    if (!fn) return {};
    Core& c = *core_;
    if (c.fn) {
      log::Error("Hooks", (c.name.empty() ? std::string("a hook") : c.name) +
                              " is held already; the second install is refused");
      return {};
    }
    Remember();
    c.fn = std::move(fn);
    c.id = detail::NextConnectionId();
    return HookHandle(Connection(std::weak_ptr<detail::SignalCore>(core_), c.id));
  }

  explicit operator bool() const { return static_cast<bool>(core_->fn); }
  R operator()(A... a) const { return core_->fn(std::forward<A>(a)...); }
  const Fn& function() const { return core_->fn; }
  operator const Fn&() const { return core_->fn; }  // NOLINT: readers take the plain function
  // Whether the current function came through Install (not an assignment).
  bool Installed() const { return core_->id != 0; }
  const std::string& name() const { return core_->name; }

 private:
  struct Core final : detail::SignalCore {
    std::string name;
    Fn fn;
    std::uint64_t id = 0;  // the installation holding fn; 0 for an assigned function or none
    const std::uint64_t born = slot_journal::Epoch();
    // Installations ended while an assignment held the slot, so the journal never puts one back.
    std::vector<std::uint64_t> ended;
    void DisconnectId(std::uint64_t which) override {
      if (which == 0) return;
      if (which != id) {
        if (slot_journal::Recording()) ended.push_back(which);
        return;
      }
      fn = nullptr;
      id = 0;
    }
    bool ConnectedId(std::uint64_t which) const override { return which != 0 && which == id; }
  };

  // Records how to put the slot back as it is now.
  void Remember() {
    if (!slot_journal::Recording()) return;
    slot_journal::Record(core_->born, [w = std::weak_ptr<Core>(core_), fn = core_->fn, id = core_->id]() mutable {
      const auto c = w.lock();
      if (!c) return;
      const bool ended = id != 0 && std::find(c->ended.begin(), c->ended.end(), id) != c->ended.end();
      c->fn = ended ? nullptr : std::move(fn);
      c->id = ended ? 0 : id;
    });
  }

  void Assign(Fn fn) {
    Core& c = *core_;
    Remember();
    if (c.fn && fn)
      log::Warn("Hooks", (c.name.empty() ? std::string("a hook") : c.name) +
                             (c.id != 0 ? " was installed by its owner and is overridden by assignment"
                                        : " is replaced by assignment"));
    c.fn = std::move(fn);
    c.id = 0;
  }

  std::shared_ptr<Core> core_;
};

}  // namespace orv
