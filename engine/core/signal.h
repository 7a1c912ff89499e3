#pragma once
// Synchronous multicast signal for the main thread.
//
// Handlers run in subscription order. Connecting the same function twice gives two connections
// and it runs twice. During an Emit (also a nested one) handlers may connect or disconnect
// anything: a handler connected during a dispatch first runs on the next Emit; one disconnected
// during a dispatch does not run later in that dispatch. The signal may even be destroyed by one
// of its handlers; the running dispatch then stops after that handler.
//
// Subscriptions that end with their listener: Connect(owner, fn) with an engine object as owner
// (a component or game object) never runs once that object is gone; the connection is dropped at
// the next Emit (or Connect). Components usually call Component::Listen, which also ends the
// connection in OnDisable or OnDestroy. Connect(fn) alone stays possible: such a handler must be
// disconnected by hand before what it captures dies. Any other pointer passed as owner is only a
// key for Disconnect(owner) / DisconnectOwner(owner).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace orv {

namespace detail {
// What a Connection needs to know about its signal without knowing the argument types.
struct SignalCore {
  virtual ~SignalCore() = default;
  virtual void DisconnectId(std::uint64_t id) = 0;
  virtual bool ConnectedId(std::uint64_t id) const = 0;
};
// Ids are unique across all signals, so a Connection (or id) of one signal handed to another
// names nothing there instead of an unrelated subscription.
inline std::uint64_t NextConnectionId() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

// A handle to one subscription. Copyable; disconnecting through any copy ends the subscription.
// Safe to use after the signal is gone (it then does nothing).
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SignalCore> core, std::uint64_t id)
      : core_(std::move(core)), id_(id) {}

  void Disconnect() {
    if (auto c = core_.lock()) c->DisconnectId(id_);
    core_.reset();
  }
  bool connected() const {
    auto c = core_.lock();
    return c && c->ConnectedId(id_);
  }
  std::uint64_t id() const { return id_; }
  explicit operator bool() const { return connected(); }

 private:
  std::weak_ptr<detail::SignalCore> core_;
  std::uint64_t id_ = 0;
};

// Disconnects on destruction; movable, not copyable.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: adopting is the point
  ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection{})) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.Disconnect();
      c_ = std::exchange(o.c_, Connection{});
    }
    return *this;
  }
  ScopedConnection& operator=(Connection c) {
    c_.Disconnect();
    c_ = std::move(c);
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { c_.Disconnect(); }

  void Disconnect() { c_.Disconnect(); }
  bool connected() const { return c_.connected(); }
  // Gives up ownership without disconnecting.
  Connection Release() { return std::exchange(c_, Connection{}); }

 private:
  Connection c_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() : core_(std::make_shared<Core>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  // Existing connections follow the moved state; the moved-from signal is left empty but usable.
  Signal(Signal&& o) : core_(std::exchange(o.core_, std::make_shared<Core>())) {}
  Signal& operator=(Signal&& o) {
    if (this != &o) {
      Retire();
      core_ = std::exchange(o.core_, std::make_shared<Core>());
    }
    return *this;
  }
  ~Signal() { Retire(); }

  Connection Connect(Handler handler) { return Add(nullptr, {}, std::move(handler)); }
  // Bound to the lifetime of `owner`: skipped and dropped once the object is gone.
  Connection Connect(const Object* owner, Handler handler) {
    return Add(owner, Ref<const Object>(owner), std::move(handler));
  }
  Connection Connect(std::nullptr_t, Handler handler) { return Add(nullptr, {}, std::move(handler)); }
  // `owner` is any key (usually the listener's `this`) for Disconnect(owner) / DisconnectOwner.
  Connection Connect(const void* owner, Handler handler) { return Add(owner, {}, std::move(handler)); }
  Connection operator+=(Handler handler) { return Connect(std::move(handler)); }

  // Ends one subscription; an unknown or already ended one is ignored.
  void Disconnect(const Connection& c) { core_->DisconnectId(c.id()); }
  void Disconnect(std::uint64_t id) { core_->DisconnectId(id); }
  void operator-=(const Connection& c) { Disconnect(c); }
  // Ends the most recent subscription made with this owner key (like removing one delegate).
  void Disconnect(const void* owner) {
    if (!owner) return;
    for (auto it = core_->slots.rbegin(); it != core_->slots.rend(); ++it)
      if ((*it)->alive && (*it)->owner == owner) {
        core_->Kill(**it);
        break;
      }
    core_->Compact();
  }
  // Ends every subscription made with this owner key.
  void DisconnectOwner(const void* owner) {
    if (!owner) return;
    for (auto& s : core_->slots)
      if (s->alive && s->owner == owner) core_->Kill(*s);
    core_->Compact();
  }

  void Clear() { core_->ClearAll(); }
  // Live connections (those whose owner is gone are dropped first, so this walks the list).
  std::size_t size() const {
    core_->PruneGoneOwners();
    return core_->live;
  }
  bool empty() const { return size() == 0; }

  void Emit(Args... args) const {
    // A handler may destroy this signal: the state then keeps itself alive until the outermost
    // dispatch ends (Retire), so no reference count is taken on every emit.
    Core* core = core_.get();
    const std::size_t n = core->slots.size();  // connections made during dispatch wait
    const Dispatch dispatch(*core);
    for (std::size_t i = 0; i < n && i < core->slots.size(); ++i) {
      Slot& s = *core->slots[i];  // stable: slots are only removed when depth is 0
      if (!s.alive) continue;
      if (s.bound && !s.guard.get()) {  // the listener is gone (maybe earlier in this dispatch)
        core->Kill(s);
        continue;
      }
      s.fn(args...);
      if (core->dead) break;  // the signal was destroyed by a handler
    }
  }
  void operator()(Args... args) const { Emit(std::forward<Args>(args)...); }

 private:
  struct Slot {
    std::uint64_t id;
    const void* owner;
    Ref<const Object> guard;  // set when the owner is an engine object
    Handler fn;
    bool alive;
    bool bound;
  };

  Connection Add(const void* owner, Ref<const Object> guard, Handler handler) {
    if (!handler) return {};
    const bool bound = static_cast<bool>(guard);
    Core& c = *core_;
    // A signal that is never emitted must not keep the handlers of gone listeners forever.
    if (c.bound_count > 0 && c.slots.size() >= c.prune_at) c.PruneGoneOwners();
    const std::uint64_t id = detail::NextConnectionId();
    c.slots.push_back(std::make_unique<Slot>(Slot{id, owner, guard, std::move(handler), true, bound}));
    ++c.live;
    if (bound) ++c.bound_count;
    return Connection(std::weak_ptr<detail::SignalCore>(core_), id);
  }
  struct Core final : detail::SignalCore {
    std::vector<std::unique_ptr<Slot>> slots;
    // Set while a dispatch runs on a signal that was destroyed or assigned over: the state
    // outlives it until that dispatch returns.
    std::shared_ptr<Core> keep_alive;
    std::size_t live = 0;
    std::size_t bound_count = 0;  // live slots with an owner object
    std::size_t prune_at = 16;
    int depth = 0;
    bool dead = false;
    std::size_t ended = 0;  // ended slots not yet erased

    // Marks only; slots are erased by Compact once no dispatch runs.
    void Kill(Slot& s) {
      if (!s.alive) return;
      s.alive = false;
      --live;
      if (s.bound) --bound_count;
      ++ended;
      // Outside a dispatch nothing can be running it: what the handler holds goes now.
      if (depth == 0) s.fn = nullptr;
    }
    // Ids grow with every connection, so the slots stay sorted by id.
    Slot* FindId(std::uint64_t id) const {
      if (id == 0) return nullptr;
      auto it = std::lower_bound(slots.begin(), slots.end(), id,
                                 [](const std::unique_ptr<Slot>& s, std::uint64_t v) { return s->id < v; });
      return it != slots.end() && (*it)->id == id ? it->get() : nullptr;
    }
    void DisconnectId(std::uint64_t id) override {
      if (Slot* s = FindId(id)) Kill(*s);
      Compact();
    }
    bool ConnectedId(std::uint64_t id) const override {
      const Slot* s = FindId(id);
      return s && s->alive && (!s->bound || s->guard.get());
    }
    void PruneGoneOwners() {
      if (bound_count > 0)
        for (auto& s : slots)
          if (s->alive && s->bound && !s->guard.get()) Kill(*s);
      Compact(true);
      prune_at = std::max<std::size_t>(16, slots.size() * 2);
    }
    void ClearAll() {
      for (auto& s : slots) s->alive = false;
      live = 0;
      bound_count = 0;
      if (depth == 0) {
        slots.clear();
        ended = 0;
      } else {
        ended = slots.size();
      }
    }
    // Erasing costs the whole list, so outside an Emit (which walks it anyway) ended slots are
    // erased only once they are a good share of it; they are skipped until then.
    void Compact(bool force = false) {
      if (depth > 0 || ended == 0) return;
      if (!force && ended * 2 < slots.size() + 16) return;
      std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return !s->alive; });
      ended = 0;
    }
  };

  // One dispatch level; the outermost one's end erases ended slots and lets go of a retired state.
  struct Dispatch {
    explicit Dispatch(Core& c) : core(c) { ++core.depth; }
    ~Dispatch() {
      if (--core.depth > 0) return;
      core.Compact(true);
      if (core.keep_alive) std::shared_ptr<Core> last = std::move(core.keep_alive);  // may free `core`
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    Core& core;
  };

  // Ends every connection of the current state; one still dispatching keeps itself alive.
  void Retire() {
    core_->ClearAll();
    core_->dead = true;
    if (core_->depth > 0) core_->keep_alive = core_;
  }

  std::shared_ptr<Core> core_;
};

}  // namespace orv
