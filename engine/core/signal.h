#pragma once
// Synchronous multicast signal for the main thread.
//
// Handlers run in subscription order. Connecting the same function twice gives two connections
// and it runs twice. During an Emit (also a nested one) handlers may connect or disconnect
// anything: a handler connected during a dispatch first runs on the next Emit; one disconnected
// during a dispatch does not run later in that dispatch. The signal may even be destroyed by one
// of its handlers; the running dispatch then stops after that handler.
//
// Listeners that subscribe in OnEnable and unsubscribe in OnDisable either keep the Connection or
// pass an owner key (usually `this`) and later call DisconnectOwner(key).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
      core_->ClearAll();
      core_->dead = true;
      core_ = std::exchange(o.core_, std::make_shared<Core>());
    }
    return *this;
  }
  ~Signal() {
    core_->ClearAll();
    core_->dead = true;
  }

  Connection Connect(Handler handler) { return Connect(nullptr, std::move(handler)); }
  // `owner` is any key (usually the listener's `this`) for DisconnectOwner.
  Connection Connect(const void* owner, Handler handler) {
    if (!handler) return {};
    const std::uint64_t id = detail::NextConnectionId();
    core_->slots.push_back(std::make_unique<Slot>(Slot{id, owner, std::move(handler), true}));
    ++core_->live;
    return Connection(std::weak_ptr<detail::SignalCore>(core_), id);
  }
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
  std::size_t size() const { return core_->live; }
  bool empty() const { return core_->live == 0; }

  void Emit(Args... args) const {
    // Keeps the state alive even if a handler destroys this signal.
    std::shared_ptr<Core> core = core_;
    const std::size_t n = core->slots.size();  // connections made during dispatch wait
    ++core->depth;
    for (std::size_t i = 0; i < n && i < core->slots.size(); ++i) {
      Slot& s = *core->slots[i];  // stable: slots are only removed when depth is 0
      if (!s.alive) continue;
      s.fn(args...);
      if (core->dead) break;  // the signal was destroyed by a handler
    }
    --core->depth;
    core->Compact();
  }
  void operator()(Args... args) const { Emit(std::forward<Args>(args)...); }

 private:
  struct Slot {
    std::uint64_t id;
    const void* owner;
    Handler fn;
    bool alive;
  };
  struct Core final : detail::SignalCore {
    std::vector<std::unique_ptr<Slot>> slots;
    std::size_t live = 0;
    int depth = 0;
    bool dead = false;
    bool needs_compact = false;

    // Marks only; slots are erased by Compact once no dispatch runs.
    void Kill(Slot& s) {
      if (!s.alive) return;
      s.alive = false;
      --live;
      needs_compact = true;
    }
    void DisconnectId(std::uint64_t id) override {
      if (id == 0) return;
      for (auto& s : slots)
        if (s->id == id) {
          Kill(*s);
          break;
        }
      Compact();
    }
    bool ConnectedId(std::uint64_t id) const override {
      if (id == 0) return false;
      for (auto& s : slots)
        if (s->id == id) return s->alive;
      return false;
    }
    void ClearAll() {
      for (auto& s : slots) s->alive = false;
      live = 0;
      if (depth == 0) {
        slots.clear();
      } else {
        needs_compact = true;
      }
    }
    void Compact() {
      if (!needs_compact || depth > 0) return;
      needs_compact = false;
      std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return !s->alive; });
    }
  };

  std::shared_ptr<Core> core_;
};

}  // namespace orv
