/*
 * Checks that closing a journal scope returns hook slots to the state they had when it opened. A
 * slot is filled either by plain assignment or by an installation, whose handle empties the slot
 * when it ends, and the two must be put back differently. The slots are static and shared by the
 * tests, so a value left behind would reach the next one.
 */
#include "engine/core/slot_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "engine/platform/log.h"

namespace orv {
namespace {

struct Slots {
  static inline Hook<int()> Value{"Slots::Value"};
  static inline Hook<int()> Other{"Slots::Other"};
};

// The slot's answer, or nothing when empty.
std::optional<int> Read(const Hook<int()>& h) { return h ? std::optional<int>(h()) : std::nullopt; }

class SlotJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Swallows log output during a test. The sink outlives the fixture, so TearDown has to replace
    // it.
    log::SetSink([](log::Level, const std::string&) {});
  }
  void TearDown() override { log::SetSink({}); }
};

TEST_F(SlotJournalTest, ClosingAScopePutsEverySlotBackAsItWasWhenItOpened) {
  enum class Before { kEmpty, kAssigned, kInstalled };
  enum class Change { kAssign, kAssignTwice, kClear, kInstall, kInstallThenDrop };
  struct Case {
    const char* what;
    Before before;
    Change change;
  };
  const Case cases[] = {
      {"an empty slot assigned", Before::kEmpty, Change::kAssign},
      {"an empty slot installed", Before::kEmpty, Change::kInstall},
      {"an empty slot installed and left", Before::kEmpty, Change::kInstallThenDrop},
      {"an assigned slot assigned twice", Before::kAssigned, Change::kAssignTwice},
      {"an assigned slot cleared", Before::kAssigned, Change::kClear},
      {"an installed slot overridden", Before::kInstalled, Change::kAssign},
      {"an installed slot cleared", Before::kInstalled, Change::kClear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HookHandle owner;
    // The value is 1 before the scope and 2, 3 or nothing inside it, so the state after closing
    // cannot be mistaken for a change made within.
    if (c.before == Before::kAssigned) Slots::Value = [] { return 1; };
    if (c.before == Before::kInstalled) owner = Slots::Value.Install([] { return 1; });
    const std::optional<int> was = Read(Slots::Value);

    slot_journal::OpenScope();
    // Lives until the end of the loop pass, so in the `kInstall` case the handle is still held
    // when the scope closes and ends only afterwards.
    HookHandle inner;
    switch (c.change) {
      case Change::kAssign:
        Slots::Value = [] { return 2; };
        break;
      case Change::kAssignTwice:
        // The scope must go back to 1 and not to the 2 in between: what counts is the state at
        // opening.
        Slots::Value = [] { return 2; };
        Slots::Value = [] { return 3; };
        break;
      case Change::kClear:
        Slots::Value = nullptr;
        break;
      case Change::kInstall:
        inner = Slots::Value.Install([] { return 2; });
        break;
      case Change::kInstallThenDrop:
        inner = Slots::Value.Install([] { return 2; });
        inner.Disconnect();
        Slots::Value = [] { return 3; };
        break;
    }
    EXPECT_NE(Read(Slots::Value), was);
    slot_journal::CloseScope();

    EXPECT_EQ(Read(Slots::Value), was);
    EXPECT_EQ(Slots::Value.Installed(), c.before == Before::kInstalled);
    // A put-back installation is still its owner's: the owner's end frees the slot.
    owner.Disconnect();
    // An assigned slot has no owner, so it keeps its 1; an installed one becomes empty.
    EXPECT_EQ(Read(Slots::Value), c.before == Before::kAssigned ? was : std::nullopt);
    // Plain assignments outlast the pass and would spoil the next case.
    Slots::Value = nullptr;
  }
}

TEST_F(SlotJournalTest, ScopesNestAndEachPutsBackOnlyWhatChangedInsideIt) {
  slot_journal::OpenScope();
  Slots::Value = [] { return 1; };
  slot_journal::OpenScope();
  Slots::Value = [] { return 2; };
  Slots::Other = [] { return 5; };
  // Two slots changed in the inner scope, `Value` and `Other`. `Value` returns to the outer
  // scope's 1, not to empty.
  EXPECT_EQ(slot_journal::CloseScope(), 2u);
  EXPECT_EQ(Read(Slots::Value), 1);
  EXPECT_EQ(Read(Slots::Other), std::nullopt);
  slot_journal::CloseScope();
  EXPECT_EQ(Read(Slots::Value), std::nullopt);
}

TEST_F(SlotJournalTest, SlotsMadeInsideAScopeOrGoneBeforeItClosesAreLeftAlone) {
  auto before = std::make_unique<Hook<int()>>();
  slot_journal::OpenScope();
  *before = [] { return 1; };
  Hook<int()> made_inside;
  made_inside = [] { return 2; };
  // The slot was changed inside the scope and is now freed, so closing must not write to it.
  before.reset();
  slot_journal::CloseScope();
  EXPECT_EQ(Read(made_inside), 2);
}

TEST_F(SlotJournalTest, AnOwnerThatEndedWhileOverriddenIsNotPutBack) {
  // Its function may hold what its owner freed.
  auto owner = std::make_unique<HookHandle>(Slots::Value.Install([] { return 1; }));
  slot_journal::OpenScope();
  Slots::Value = [] { return 2; };
  owner.reset();
  slot_journal::CloseScope();
  EXPECT_EQ(Read(Slots::Value), std::nullopt);
  EXPECT_FALSE(Slots::Value.Installed());
}

// The test program's own scopes: whichever of these runs second, it finds the slot empty.
TEST(SlotJournalAcrossTests, ASlotAssignedByOneTestIsEmptyInTheNext) {
  EXPECT_FALSE(Slots::Other);
  Slots::Other = [] { return 7; };
}
TEST(SlotJournalAcrossTests, ASlotInstalledAndKeptByOneTestIsEmptyInTheNext) {
  EXPECT_FALSE(Slots::Other);
  // Static, so the handle outlives the test and its end cannot be what empties the slot.
  static HookHandle kept;
  kept = Slots::Other.Install([] { return 8; });
}

}  // namespace
}  // namespace orv
