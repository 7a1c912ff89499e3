/*
 * Pins down what a Signal promises about handler order, disconnecting, ownership and lifetime.
 * Handlers append to a log or add to a counter captured by reference, and the expected value then
 * tells which of them ran, how often and in what order. Two parameterised suites cover the
 * delicate part: a handler that changes the signal while it is being dispatched, and a signal that
 * disappears inside a nested dispatch. The other tests use signals at rest, through plain and
 * scoped connections, owner keys and moves.
 */
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv {
namespace {

using Log = std::vector<std::string>;

// Connecting the same callable twice makes two separate subscriptions, each keeping its own place:
// a, b, a. `+=` subscribes just as `Connect` does.
TEST(Signal, RunsHandlersInSubscriptionOrderAndDuplicatesTwice) {
  Signal<int> s;
  Log log;
  auto a = [&](int v) { log.push_back("a" + std::to_string(v)); };
  s.Connect(a);
  s.Connect([&](int v) { log.push_back("b" + std::to_string(v)); });
  s += a;
  EXPECT_EQ(s.size(), 3u);
  s.Emit(7);
  EXPECT_EQ(log, (Log{"a7", "b7", "a7"}));
}

TEST(Signal, DisconnectingWhatIsNotConnectedDoesNothing) {
  Signal<> s, other;
  int runs = 0;
  Connection kept = s.Connect([&] { ++runs; });
  Connection foreign = other.Connect([] {});
  // Adds 100 rather than 1, so a final count of 1 proves that this handler never ran and that
  // `kept` ran once.
  Connection gone = s.Connect([&] { runs += 100; });
  s.Disconnect(gone);

  s.Disconnect(gone);             // twice
  s.Disconnect(Connection{});     // empty
  s.Disconnect(foreign.id() + 50);  // unknown id
  s.Disconnect(foreign);          // another signal's subscription
  s -= foreign;
  // A bare id carries no hint of the signal it came from. `kept` has to survive this call, so ids
  // must not repeat between signals, even though both subscriptions are the first of their signal.
  s.Disconnect(foreign.id());
  // The cast selects the overload that takes an owner key. The pointer serves as a key only and is
  // not read as a counter.
  s.Disconnect(static_cast<const void*>(&runs));  // owner key never used
  s -= Connection{};
  s.Emit();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s.size(), 1u);
  EXPECT_TRUE(kept.connected());
  EXPECT_FALSE(gone.connected());
  EXPECT_TRUE(foreign.connected());
}

TEST(Signal, EmptyHandlerIsNotConnected) {
  Signal<int> s;
  // Calling an empty std::function throws, so the handler has to be turned away here and not left
  // for `Emit` to meet.
  Connection c = s.Connect(std::function<void(int)>{});
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(s.size(), 0u);
  s.Emit(1);
}

// What a handler does to the signal while it is being dispatched, and what the dispatch in
// progress and the next one run.
struct DispatchCase {
  // Doubles as the test name suffix, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  // Connects handlers "a", "b", "c" (and whatever else it needs) to the signal; handlers write
  // their names to the log.
  std::function<void(Signal<>&, Log&, std::vector<Connection>&)> setup;
  // The log is cleared between the two dispatches: `first` shows what the running one still
  // delivers, `second` what remains subscribed afterwards.
  Log first;
  Log second;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Failures then show the case's name.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class SignalDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(SignalDispatch, MutationsDuringDispatch) {
  const DispatchCase& c = GetParam();
  Signal<> s;
  Log log;
  std::vector<Connection> conns;
  // The handlers keep references to all three locals, so these must outlive both dispatches.
  c.setup(s, log, conns);
  s.Emit();
  EXPECT_EQ(log, c.first) << "first dispatch";
  log.clear();
  s.Emit();
  EXPECT_EQ(log, c.second) << "second dispatch";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalDispatch,
    ::testing::Values(
        DispatchCase{"connect_during_dispatch_waits_for_next",
                     [](Signal<>& s, Log& log, std::vector<Connection>&) {
                       s.Connect([&] {
                         log.push_back("a");
                         // The size is 1 in the first dispatch and 2 in the second, so "new" is
                         // added just once. It first runs in the second dispatch.
                         if (s.size() == 1) s.Connect([&] { log.push_back("new"); });
                       });
                     },
                     {"a"},
                     {"a", "new"}},
        DispatchCase{"disconnect_later_handler_stops_it_now",
                     [](Signal<>& s, Log& log, std::vector<Connection>& conns) {
                       // Sized up front because the handler reads `conns[1]`, which is filled in
                       // only after that handler is connected but before anything is emitted.
                       conns.resize(2);
                       conns[0] = s.Connect([&] {
                         log.push_back("a");
                         conns[1].Disconnect();
                       });
                       conns[1] = s.Connect([&] { log.push_back("b"); });
                     },
                     {"a"},
                     {"a"}},
        DispatchCase{"disconnect_self_runs_once",
                     [](Signal<>& s, Log& log, std::vector<Connection>& conns) {
                       conns.resize(1);
                       // A handler that removes itself finishes its current call, and b must still
                       // get its turn.
                       conns[0] = s.Connect([&] {
                         log.push_back("a");
                         conns[0].Disconnect();
                       });
                       s.Connect([&] { log.push_back("b"); });
                     },
                     {"a", "b"},
                     {"b"}},
        DispatchCase{"disconnect_earlier_handler_keeps_current_dispatch",
                     [](Signal<>& s, Log& log, std::vector<Connection>& conns) {
                       conns.resize(1);
                       conns[0] = s.Connect([&] { log.push_back("a"); });
                       // The removed handler sits before the running one. Dropping it must not
                       // shift positions and make the dispatch skip c.
                       s.Connect([&] {
                         log.push_back("b");
                         conns[0].Disconnect();
                       });
                       s.Connect([&] { log.push_back("c"); });
                     },
                     {"a", "b", "c"},
                     {"b", "c"}},
        DispatchCase{"clear_during_dispatch_stops_the_rest",
                     [](Signal<>& s, Log& log, std::vector<Connection>&) {
                       // b is still waiting when the list is cleared, so it does not run, and the
                       // second dispatch finds nothing at all.
                       s.Connect([&] {
                         log.push_back("a");
                         s.Clear();
                       });
                       s.Connect([&] { log.push_back("b"); });
                     },
                     {"a"},
                     {}},
        DispatchCase{"nested_emit_runs_inner_dispatch_in_full",
                     [](Signal<>& s, Log& log, std::vector<Connection>&) {
                       // Shared by value because the setup function returns before the first emit;
                       // a plain local would be gone by then.
                       auto depth = std::make_shared<int>(0);
                       s.Connect([&, depth] {
                         log.push_back("a" + std::to_string(*depth));
                         if (*depth == 0) {
                           // The depth goes up for the inner emit and back down after it. That
                           // yields a0, then a1 and b1 from the inner dispatch, then b0 from the
                           // outer one, and the same again next time.
                           ++*depth;
                           s.Emit();
                           --*depth;
                         }
                       });
                       s.Connect([&, depth] { log.push_back("b" + std::to_string(*depth)); });
                     },
                     {"a0", "a1", "b1", "b0"},
                     {"a0", "a1", "b1", "b0"}},
        DispatchCase{"disconnect_in_nested_dispatch_reaches_outer",
                     [](Signal<>& s, Log& log, std::vector<Connection>& conns) {
                       conns.resize(1);
                       // Never reset, so only the first dispatch nests. The second one runs a
                       // alone, as b has left for good.
                       auto nested = std::make_shared<bool>(false);
                       s.Connect([&, nested] {
                         log.push_back("a");
                         if (!*nested) {
                           *nested = true;
                           s.Emit();
                         }
                       });
                       conns[0] = s.Connect([&] {
                         log.push_back("b");
                         conns[0].Disconnect();
                       });
                     },
                     // The inner dispatch runs b, which leaves; the outer one then skips it.
                     {"a", "a", "b"},
                     {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Signal, HandlerMayDestroyTheSignal) {
  auto s = std::make_unique<Signal<>>();
  Log log;
  s->Connect([&] {
    log.push_back("a");
    // Destroys the signal while this very handler is running. The log line is written before it,
    // and `Emit` must then return without running b.
    s.reset();
  });
  s->Connect([&] { log.push_back("b"); });
  Connection c = s->Connect([&] {});
  s->Emit();
  EXPECT_EQ(log, Log{"a"});
  EXPECT_FALSE(c.connected());
  c.Disconnect();  // the signal is gone: nothing happens
}

// The signal goes away inside a nested dispatch: the dispatches below it stop once they get back,
// nothing runs on the old state afterwards, and its connections are ended (and safe to use).
struct GoneInNestedDispatchCase {
  const char* name;
  // Both variants end the old handlers and connections, but after an assignment the Signal object
  // still exists and can be emitted again.
  bool replace;  // assigned over instead of destroyed
};

class SignalGoneInNestedDispatch : public ::testing::TestWithParam<GoneInNestedDispatchCase> {};

TEST_P(SignalGoneInNestedDispatch, OuterDispatchStopsAndConnectionsEnd) {
  auto s = std::make_unique<Signal<int>>();
  Log log;
  // With depth 0 this logs a0 and emits again, which logs a1 and then b1. There b removes the
  // signal, so c1 is never logged, and back in the outer dispatch neither b0 nor c0 follows.
  Connection outer = s->Connect([&](int depth) {
    log.push_back("a" + std::to_string(depth));
    if (depth == 0) s->Emit(1);
  });
  s->Connect([&](int depth) {
    log.push_back("b" + std::to_string(depth));
    // Acts in the inner dispatch only, so that an outer one is still in progress when the signal
    // goes.
    if (depth != 1) return;
    if (GetParam().replace) *s = Signal<int>();
    else s.reset();
  });
  Connection last = s->Connect([&](int depth) { log.push_back("c" + std::to_string(depth)); });
  s->Emit(0);
  EXPECT_EQ(log, (Log{"a0", "a1", "b1"}));
  EXPECT_FALSE(outer.connected());
  EXPECT_FALSE(last.connected());
  last.Disconnect();
  // Null when the signal was destroyed, still set when it was assigned over.
  if (s) {
    s->Emit(0);  // the new state has no handlers
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(s->empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Signal, SignalGoneInNestedDispatch,
                         ::testing::Values(GoneInNestedDispatchCase{"destroyed", false},
                                           GoneInNestedDispatchCase{"assigned_over", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Signal, OwnerKeysRemoveMostRecentOrAll) {
  Signal<> s;
  Log log;
  // Only the addresses matter, as keys; the values are not used.
  int owner_a = 0, owner_b = 0;
  s.Connect(&owner_a, [&] { log.push_back("a1"); });
  s.Connect(&owner_b, [&] { log.push_back("b"); });
  s.Connect(&owner_a, [&] { log.push_back("a2"); });

  // Removes one subscription, the newest under this key. a2 goes and a1 stays.
  s.Disconnect(static_cast<const void*>(&owner_a));  // the latest of owner a
  s.Emit();
  EXPECT_EQ(log, (Log{"a1", "b"}));

  s.Connect(&owner_a, [&] { log.push_back("a3"); });
  // Removes everything under the key, here a1 and a3, and leaves b alone.
  s.DisconnectOwner(&owner_a);
  log.clear();
  s.Emit();
  EXPECT_EQ(log, Log{"b"});
}

TEST(Signal, ScopedConnectionEndsWithItsScope) {
  Signal<int> s;
  int sum = 0;
  {
    ScopedConnection scoped = s.Connect([&](int v) { sum += v; });
    s.Emit(1);
    // Moving hands over the duty to disconnect, so there is still one subscription and it ends
    // with `moved`. The sum is 1 + 10 = 11, and the later 100 is missed.
    ScopedConnection moved = std::move(scoped);
    s.Emit(10);
    EXPECT_EQ(s.size(), 1u);
  }
  s.Emit(100);
  EXPECT_EQ(sum, 11);
  EXPECT_EQ(s.size(), 0u);

  Connection kept;
  {
    ScopedConnection scoped = s.Connect([&](int v) { sum += v; });
    // After a release the scope's end no longer disconnects, so the next emit brings the sum to 11
    // + 1000 = 1011.
    kept = scoped.Release();
  }
  s.Emit(1000);
  EXPECT_EQ(sum, 1011);
  EXPECT_TRUE(kept.connected());
}

TEST(Signal, ScopedConnectionOutlivingSignalIsSafe) {
  // Declared outside the block so that its destructor runs after the signal's.
  ScopedConnection scoped;
  {
    Signal<> s;
    scoped = s.Connect([] {});
    EXPECT_TRUE(scoped.connected());
  }
  EXPECT_FALSE(scoped.connected());
}

TEST(Signal, MoveKeepsConnectionsWorking) {
  Signal<int> a;
  int sum = 0;
  Connection c = a.Connect([&](int v) { sum += v; });
  Signal<int> b = std::move(a);
  b.Emit(2);
  a.Emit(1000);  // the moved-from signal is empty but usable
  EXPECT_EQ(sum, 2);
  // The connection was made on `a` but follows the handlers into `b`, so disconnecting it empties
  // `b`.
  c.Disconnect();
  b.Emit(5);
  EXPECT_EQ(sum, 2);
  EXPECT_EQ(b.size(), 0u);
}

TEST(Signal, ArgumentsReachEveryHandlerUnchanged) {
  Signal<const std::string&, int> s;
  Log log;
  s.Connect([&](const std::string& text, int n) { log.push_back(text + std::to_string(n)); });
  s.Connect([&](const std::string& text, int n) { log.push_back(text + std::to_string(n * 2)); });
  // The call operator emits like `Emit`. The second handler doubles its own use of the number: 21
  // gives "x21" and "x42".
  s("x", 21);
  EXPECT_EQ(log, (Log{"x21", "x42"}));
}

}  // namespace
}  // namespace orv
