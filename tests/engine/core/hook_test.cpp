/*
 * Tests a hook: a named slot that holds at most one function and can be called like it. Install
 * fills an empty slot and returns a handle whose end frees it again, while a plain assignment
 * replaces whatever is there. Most tests share one static hook, so the fixture empties it before
 * and after them and collects log lines to tell loud operations from silent ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/platform/log.h"

namespace orv {
namespace {

struct Hooks {
  static inline Hook<int(int)> Scale{"Hooks::Scale"};
};

class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Emptied before the sink is set, so lines starts without anything this might log.
    Hooks::Scale = nullptr;
    log::SetSink([this](log::Level, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this, so it has to go before the fixture is destroyed.
    log::SetSink({});
    Hooks::Scale = nullptr;
  }
  std::vector<std::string> lines;
};

TEST_F(HookTest, TheOwnersHandleHoldsTheSlotAndItsEndFreesIt) {
  {
    HookHandle owner = Hooks::Scale.Install([](int v) { return v * 2; });
    ASSERT_TRUE(owner.connected());
    EXPECT_TRUE(Hooks::Scale.Installed());
    EXPECT_EQ(Hooks::Scale(21), 42);
  }
  EXPECT_FALSE(Hooks::Scale);
  EXPECT_TRUE(lines.empty());
}

TEST_F(HookTest, ASecondInstallIsRefusedLoudlyAndTheFirstStays) {
  HookHandle first = Hooks::Scale.Install([](int v) { return v * 2; });
  HookHandle second = Hooks::Scale.Install([](int v) { return v * 3; });
  EXPECT_FALSE(second.connected());
  EXPECT_EQ(Hooks::Scale(1), 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Hooks::Scale"), std::string::npos) << lines[0];
  // The refused handle's end leaves the first installation alone.
  second.Disconnect();
  EXPECT_EQ(Hooks::Scale(1), 2);
}

TEST_F(HookTest, AnAssignmentOverridesLoudlyAndTheOwnersEndLeavesTheOverride) {
  HookHandle owner = Hooks::Scale.Install([](int v) { return v * 2; });
  Hooks::Scale = [](int v) { return v + 100; };
  EXPECT_EQ(lines.size(), 1u);
  // Overriding cuts the owner's link to the slot, so its later Disconnect can't remove the newer
  // function.
  EXPECT_FALSE(owner.connected());
  owner.Disconnect();
  ASSERT_TRUE(Hooks::Scale);
  EXPECT_EQ(Hooks::Scale(1), 101);
  // Clearing is silent; a fresh install then succeeds.
  Hooks::Scale = {};
  HookHandle again = Hooks::Scale.Install([](int v) { return -v; });
  EXPECT_TRUE(again.connected());
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(HookTest, HandlesMoveAndDropTogether) {
  Hook<int()> a{"a"}, b{"b"};
  {
    HookHandles held;
    held += a.Install([] { return 1; });
    HookHandle moved = b.Install([] { return 2; });
    HookHandle target = std::move(moved);
    // The move leaves its source empty; otherwise two handles would claim the slot of b.
    EXPECT_FALSE(moved.connected());
    held += std::move(target);
    EXPECT_EQ(held.size(), 2u);
    EXPECT_EQ(a() + b(), 3);
  }
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(HookTest, ReadersTakeThePlainFunction) {
  // Bound before the install, yet the call below reaches the new function, so this refers to the
  // slot itself and not to a copy.
  const std::function<int(int)>& plain = Hooks::Scale;
  EXPECT_FALSE(plain);
  HookHandle owner = Hooks::Scale.Install([](int v) { return v - 1; });
  EXPECT_EQ(plain(5), 4);
  std::function<int(int)> copy = Hooks::Scale.function();
  owner.Disconnect();
  EXPECT_EQ(copy(5), 4);  // a copy outlives the installation
}

}  // namespace
}  // namespace orv
