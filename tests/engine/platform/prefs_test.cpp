#include "engine/platform/prefs.h"

#include "engine/platform/main_thread.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// ---- behaviour shared by both stores ----------------------------------------------------------

struct StoreMaker {
  const char* name;
  std::function<std::unique_ptr<PreferenceStore>(const TempDir&)> make;
  friend void PrintTo(const StoreMaker& m, std::ostream* os) { *os << m.name; }
};

class PreferenceStoreContract : public ::testing::TestWithParam<StoreMaker> {
 protected:
  TempDir dir_;
};

TEST_P(PreferenceStoreContract, TypedValuesFallbacksAndDeletion) {
  auto store = GetParam().make(dir_);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetString("a", "fb"), "fb");
  EXPECT_EQ(store->GetInt("a", -4), -4);
  EXPECT_EQ(store->GetFloat("a", 2.5f), 2.5f);

  store->SetInt("a", 7);
  EXPECT_TRUE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", 0), 7);
  // Another type under the key answers the fallback.
  EXPECT_EQ(store->GetString("a", "fb"), "fb");
  EXPECT_EQ(store->GetFloat("a", 1.0f), 1.0f);

  // Setting another type replaces the value.
  store->SetString("a", "text");
  EXPECT_EQ(store->GetString("a"), "text");
  EXPECT_EQ(store->GetInt("a", 3), 3);
  store->SetFloat("a", -0.25f);
  EXPECT_EQ(store->GetFloat("a"), -0.25f);

  store->SetString("empty", "");
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "fb"), "");

  store->DeleteKey("a");
  store->DeleteKey("never-there");
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->Keys(), std::vector<std::string>{"empty"});

  store->SetInt("x", 1);
  store->DeleteAll();
  EXPECT_TRUE(store->Keys().empty());
  EXPECT_TRUE(store->Save());
}

TEST_P(PreferenceStoreContract, KeysInOrdinalUtf16Order) {
  auto store = GetParam().make(dir_);
  // U+FF21 sorts after U+1F600 by UTF-16 code units (0xFF21 > 0xD83D), before it by UTF-8 bytes.
  const std::string fullwidth_a = "\xEF\xBC\xA1";
  const std::string emoji = "\xF0\x9F\x98\x80";
  for (const auto& k : {std::string("b"), std::string("B"), std::string("a.b"), std::string("a"), fullwidth_a, emoji,
                        std::string("")}) {
    store->SetInt(k, 1);
  }
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"", "B", "a", "a.b", "b", emoji, fullwidth_a}));
}

// A text set to be produced later reads, lists and deletes like any text, and a later set wins.
TEST_P(PreferenceStoreContract, TextsProducedLaterReadLikeTexts) {
  auto store = GetParam().make(dir_);
  ASSERT_TRUE(store);
  store->SetStringFrom("late", [] { return std::string("made"); });
  store->SetInt("int", 2);
  EXPECT_TRUE(store->HasKey("late"));
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"int", "late"}));
  EXPECT_EQ(store->GetInt("late", 9), 9);
  EXPECT_EQ(store->GetString("late"), "made");
  EXPECT_EQ(store->GetString("late"), "made");

  store->SetStringFrom("late", [] { return std::string("again"); });
  store->SetString("late", "plain");
  EXPECT_EQ(store->GetString("late"), "plain");
  store->SetInt("int", 3);
  store->SetStringFrom("int", [] { return std::string("text now"); });
  EXPECT_EQ(store->GetInt("int", -1), -1);
  EXPECT_EQ(store->GetString("int"), "text now");

  store->SetStringFrom("gone", [] { return std::string("x"); });
  store->DeleteKey("gone");
  EXPECT_FALSE(store->HasKey("gone"));
  store->SetStringFrom("cleared", [] { return std::string("x"); });
  store->DeleteAll();
  EXPECT_TRUE(store->Keys().empty());
  EXPECT_TRUE(store->Save());
}

// A snapshot answers what the store answered when it was taken, whatever is set, deleted or
// cleared afterwards, and reads like the store (types, fallbacks, texts produced later).
TEST_P(PreferenceStoreContract, ASnapshotKeepsTheValuesAsTheyStoodWhenTaken) {
  auto store = GetParam().make(dir_);
  ASSERT_TRUE(store);
  // Enough keys that every bucket holds some, so later writes land in shared buckets.
  for (int i = 0; i < 2000; ++i) store->SetInt("k" + std::to_string(i), i);
  store->SetString("text", "before");
  store->SetFloat("float", 1.5f);
  int made = 0;
  store->SetStringFrom("late", [&made] {
    ++made;
    return std::string("late text");
  });

  const auto snap = store->Snapshot();
  for (int i = 0; i < 2000; i += 2) store->SetInt("k" + std::to_string(i), -i);
  for (int i = 1; i < 2000; i += 4) store->DeleteKey("k" + std::to_string(i));
  store->SetString("text", "after");
  store->SetString("new", "x");
  store->SetStringFrom("late", [] { return std::string("replaced"); });
  const auto mid = store->Snapshot();
  store->DeleteAll();
  store->SetInt("text", 5);

  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(snap->HasKey("k" + std::to_string(i))) << i;
    ASSERT_EQ(snap->GetInt("k" + std::to_string(i), -1), i) << i;
  }
  EXPECT_EQ(snap->GetString("text"), "before");
  EXPECT_EQ(snap->GetInt("text", 7), 7);
  EXPECT_EQ(snap->GetFloat("float"), 1.5f);
  EXPECT_EQ(snap->GetString("float", "fb"), "fb");
  EXPECT_FALSE(snap->HasKey("new"));
  EXPECT_EQ(snap->GetString("new", "fb"), "fb");
  EXPECT_EQ(snap->GetString("late"), "late text");
  EXPECT_EQ(snap->GetString("late"), "late text");
  EXPECT_EQ(made, 1);

  for (int i = 0; i < 2000; ++i) {
    const std::string key = "k" + std::to_string(i);
    if (i % 4 == 1) ASSERT_FALSE(mid->HasKey(key)) << i;
    else ASSERT_EQ(mid->GetInt(key, 1), i % 2 == 0 ? -i : i) << i;
  }
  EXPECT_EQ(mid->GetString("text"), "after");
  EXPECT_EQ(mid->GetString("late"), "replaced");
  EXPECT_TRUE(mid->HasKey("new"));

  EXPECT_EQ(store->Keys(), std::vector<std::string>{"text"});
  EXPECT_EQ(store->GetInt("text"), 5);
}

// A reader of a snapshot on another thread while the main thread rewrites every key.
TEST_P(PreferenceStoreContract, ASnapshotReadsOnAnotherThreadWhileTheStoreChanges) {
  auto store = GetParam().make(dir_);
  ASSERT_TRUE(store);
  constexpr int kKeys = 3000;
  for (int i = 0; i < kKeys; ++i) store->SetInt("k" + std::to_string(i), i);
  const auto snap = store->Snapshot();
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    for (int round = 0; round < 5; ++round)
      for (int i = 0; i < kKeys; ++i)
        if (snap->GetInt("k" + std::to_string(i), -1) != i) ++wrong;
  });
  for (int round = 1; round <= 5; ++round) {
    for (int i = 0; i < kKeys; ++i) store->SetInt("k" + std::to_string(i), i + round * kKeys);
    for (int i = 0; i < kKeys; i += 7) store->DeleteKey("k" + std::to_string(i));
    store->Snapshot();  // every bucket shared again
  }
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreContract,
    ::testing::Values(StoreMaker{"Memory", [](const TempDir&) -> std::unique_ptr<PreferenceStore> {
                                   return std::make_unique<MemoryPreferenceStore>();
                                 }},
                      StoreMaker{"Sqlite", [](const TempDir& d) -> std::unique_ptr<PreferenceStore> {
                                   return SqlitePreferenceStore::Open(d.File("prefs.db"));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A copied store (what a kill after a flush leaves, in the relaunch tests) shares its value
// buckets with the original until either writes: each side then sees only its own writes.
TEST(MemoryPreferenceStore, CopiesAreIndependentBothWays) {
  MemoryPreferenceStore original;
  for (int i = 0; i < 1000; ++i) original.SetInt("k" + std::to_string(i), i);
  MemoryPreferenceStore copy(original);
  for (int i = 0; i < 1000; i += 3) original.SetInt("k" + std::to_string(i), -1);
  for (int i = 1; i < 1000; i += 3) copy.DeleteKey("k" + std::to_string(i));
  MemoryPreferenceStore assigned;
  assigned = copy;
  copy.SetString("only-copy", "x");
  for (int i = 0; i < 1000; ++i) {
    const std::string key = "k" + std::to_string(i);
    ASSERT_EQ(original.GetInt(key, 7), i % 3 == 0 ? -1 : i) << i;
    ASSERT_EQ(copy.GetInt(key, 7), i % 3 == 1 ? 7 : i) << i;
    ASSERT_EQ(assigned.GetInt(key, 7), i % 3 == 1 ? 7 : i) << i;
  }
  EXPECT_FALSE(original.HasKey("only-copy"));
  EXPECT_FALSE(assigned.HasKey("only-copy"));
  EXPECT_EQ(original.Keys().size(), 1000u);
  EXPECT_EQ(assigned.Keys().size(), 1000u - 333u);
}

// ---- the SQLite store -----------------------------------------------------------------------

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(SqlitePreferenceStore, ReopenAfterSaveRestoresEveryValueExactly) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  const float floats[] = {0.0f,
                          -0.0f,
                          1.0f / 3.0f,
                          FLT_MIN,
                          std::numeric_limits<float>::denorm_min(),
                          -FLT_MAX,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7fc01234u),  // NaN with a payload
                          std::bit_cast<float>(0xff800001u)};
  const std::int32_t ints[] = {INT32_MIN, INT32_MAX, 0, -1};
  const std::string strings[] = {"", "plain", std::string("nul\0inside", 10), "it's \"quoted\" -- ; DROP TABLE prefs;",
                                 "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80", std::string(100000, 'z')};
  const std::string odd_keys[] = {"", "'", "\"", "key with spaces", "%_*", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A",
                                  std::string("k\0k", 3)};
  {
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    for (std::size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(ints); ++i) store->SetInt("i" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i) store->SetString("s" + std::to_string(i), strings[i]);
    for (std::size_t i = 0; i < std::size(odd_keys); ++i) store->SetInt(odd_keys[i], static_cast<int>(i) + 100);
    EXPECT_TRUE(store->HasPendingChanges());
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasPendingChanges());
  }
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    const std::string k = "f" + std::to_string(i);
    ASSERT_TRUE(store->HasKey(k)) << k;
    EXPECT_EQ(Bits(store->GetFloat(k, 9.0f)), Bits(floats[i])) << k;
  }
  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt("i" + std::to_string(i), 5), ints[i]) << i;
  for (std::size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store->GetString("s" + std::to_string(i), "fb"), strings[i]) << i;
  }
  for (std::size_t i = 0; i < std::size(odd_keys); ++i) {
    EXPECT_EQ(store->GetInt(odd_keys[i], -1), static_cast<int>(i) + 100) << i;
  }
  EXPECT_EQ(store->Keys().size(), std::size(floats) + std::size(ints) + std::size(strings) + std::size(odd_keys));
}

// What another process would read from the file right now.
std::vector<std::string> KeysOnDisk(const std::string& path) {
  auto other = SqlitePreferenceStore::Open(path);
  return other ? other->Keys() : std::vector<std::string>{"<cannot open>"};
}

TEST(SqlitePreferenceStore, OnlySaveWritesAndOnlyChangesAreWritten) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  EXPECT_TRUE(KeysOnDisk(path).empty());
  ASSERT_TRUE(store->Save() && store->WaitForCommits());
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"a", "b"}));

  // A key set and deleted between two saves never reaches the file; a deleted saved key leaves it.
  store->SetInt("temp", 3);
  store->DeleteKey("temp");
  store->DeleteKey("a");
  store->SetString("c", "x");
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(store->Save() && store->WaitForCommits());
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"b", "c"}));

  // DeleteAll clears the file at the next save, keeping what is set after it.
  store->DeleteAll();
  store->SetFloat("d", 1.5f);
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"b", "c"}));
  ASSERT_TRUE(store->Save() && store->WaitForCommits());
  EXPECT_EQ(KeysOnDisk(path), std::vector<std::string>{"d"});
  EXPECT_TRUE(store->Save());  // nothing pending: nothing to do
}

// Saves are acknowledged as queued; a second store opened on the file in this process still reads
// every one of them, held or queued.
TEST(SqlitePreferenceStore, ASecondStoreOnTheFileReadsEverySaveBeforeIt) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  bool hold = true;
  store->HoldSavesWhile([&] { return hold; });
  for (int i = 0; i < 50; ++i) {
    store->SetString("k" + std::to_string(i), std::string(4096, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(store->Save());
    if (i == 25) hold = false;
  }
  auto second = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Keys().size(), 50u);
  EXPECT_EQ(second->GetString("k49"), std::string(4096, static_cast<char>('a' + 49 % 26)));
}

TEST(SqlitePreferenceStore, DestroyingTheStoreFlushesPendingChanges) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  SqlitePreferenceStore::Open(path)->SetString("k", "v");
  auto store = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(store->GetString("k"), "v");
}

TEST(SqlitePreferenceStore, FailedCommitIsRetriedAheadOfLaterSaves) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path, /*busy_timeout_ms=*/20);
  ASSERT_TRUE(store);
  store->SetInt("kept", 1);
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->WaitForCommits());

  // Another connection holds the write lock, so the commit cannot happen.
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("new", 2);
  store->DeleteKey("kept");
  EXPECT_TRUE(store->Save());  // queued
  EXPECT_FALSE(store->WaitForCommits());
  EXPECT_TRUE(store->LastCommitFailed());
  EXPECT_GE(store->FailedCommitCount(), 1);
  EXPECT_EQ(store->GetInt("new"), 2);  // the values in memory are untouched
  EXPECT_FALSE(store->HasKey("kept"));
  // A later save while the failed one waits: both land, the later value winning.
  store->SetInt("new", 3);
  store->SetInt("later", 4);
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->WaitForCommits());
  ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(blocker);
  EXPECT_EQ(KeysOnDisk(path), std::vector<std::string>{"kept"});

  // Once the lock is gone the next save writes the same changes, in order.
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_FALSE(store->LastCommitFailed());
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"later", "new"}));
  auto other = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(other->GetInt("new"), 3);
}

TEST(SqlitePreferenceStore, CommitsRunOnTheWriterInTheOrderSaved) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  // Many saves in a row: each later one overrides, deletes and a clear keep their place.
  for (int i = 0; i < 200; ++i) {
    store->SetInt("count", i);
    store->SetString("text", "v" + std::to_string(i));
    if (i == 100) store->DeleteAll();
    if (i % 2) store->DeleteKey("odd");
    else store->SetInt("odd", i);
    if (i < 100) store->SetInt("before-clear", i);
    ASSERT_TRUE(store->Save());
  }
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(store->CommitsOnThread(std::this_thread::get_id()), 0);
  EXPECT_GE(store->CommitCount(), 1);
  EXPECT_LE(store->CommitCount(), 200);
  auto other = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(other->GetInt("count"), 199);
  EXPECT_EQ(other->GetString("text"), "v199");
  EXPECT_FALSE(other->HasKey("odd"));
  EXPECT_FALSE(other->HasKey("before-clear"));
}

// The text is produced on the writer, once, and lands in the same commit as what was saved beside it;
// what the main thread reads afterwards is that text, not a second production.
TEST(SqlitePreferenceStore, TextsProducedLaterAreMadeOnTheWriterInTheirSavesCommit) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  bool in_frame = true;
  store->HoldSavesWhile([&] { return in_frame; });
  std::atomic<int> made{0};
  std::thread::id made_on;
  store->SetInt("wallet", 40);
  store->SetStringFrom("run", [&] {
    ++made;
    made_on = std::this_thread::get_id();
    return std::string("holes:40");
  });
  ASSERT_TRUE(store->Save());
  // Held: nothing produced yet.
  EXPECT_EQ(made.load(), 0);
  PumpMainThread();
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(made.load(), 1);
  EXPECT_NE(made_on, std::this_thread::get_id());
  EXPECT_EQ(store->CommitCount(), 1);
  EXPECT_EQ(store->GetString("run"), "holes:40");
  EXPECT_EQ(made.load(), 1);
  auto other = SqlitePreferenceStore::Open(path);
  EXPECT_EQ(other->GetInt("wallet"), 40);
  EXPECT_EQ(other->GetString("run"), "holes:40");

  // Read on the main thread before the writer got to it: produced there, once for both.
  store->SetStringFrom("run", [&] {
    ++made;
    return std::string("holes:41");
  });
  EXPECT_EQ(store->GetString("run"), "holes:41");
  ASSERT_TRUE(store->Save());
  PumpMainThread();
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(made.load(), 2);
  EXPECT_EQ(SqlitePreferenceStore::Open(path)->GetString("run"), "holes:41");
}

// A text that cannot be produced fails the whole commit (its neighbours wait with it) and is
// tried again at the next save.
TEST(SqlitePreferenceStore, ATextThatCannotBeProducedFailsItsCommitAndIsRetried) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  std::atomic<int> attempts{0};
  store->SetInt("wallet", 7);
  store->SetStringFrom("run", [&]() -> std::string {
    if (++attempts == 1) throw std::runtime_error("out of memory");
    return "ok";
  });
  ASSERT_TRUE(store->Save());
  EXPECT_FALSE(store->WaitForCommits());
  EXPECT_TRUE(store->LastCommitFailed());
  EXPECT_TRUE(KeysOnDisk(path).empty());
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(attempts.load(), 2);
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"run", "wallet"}));
}

TEST(SqlitePreferenceStore, HeldSavesOfAFrameBecomeOneCommitAtTheNextPump) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  bool in_frame = true;
  store->HoldSavesWhile([&] { return in_frame; });
  for (int i = 0; i < 5; ++i) {
    store->SetInt("k" + std::to_string(i), i);
    ASSERT_TRUE(store->Save());
  }
  EXPECT_FALSE(store->HasPendingChanges());
  // Nothing reaches the writer before the pump.
  EXPECT_EQ(store->CommitCount(), 0);
  PumpMainThread();
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(store->CommitCount(), 1);
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4"}));

  // Outside a held frame (a pause notification) a save goes to the writer at once.
  in_frame = false;
  store->SetInt("paused", 1);
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(store->CommitCount(), 2);

  // What is held when the store goes is committed by its destructor.
  in_frame = true;
  store->SetInt("at-exit", 1);
  store->Save();
  store.reset();
  EXPECT_EQ(SqlitePreferenceStore::Open(path)->GetInt("at-exit"), 1);
}

// A boot's saves: held across frames and outside them while `keep` answers true, then handed over
// together at the first pump after it answers false; a wait for the commits never leaves them held.
TEST(SqlitePreferenceStore, SavesKeptHeldAcrossFramesBecomeOneCommitWhenTheKeepEnds) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  bool in_frame = false, keep = true;
  store->HoldSavesWhile([&] { return in_frame; });
  store->KeepHeldWhile([&] { return keep; });
  for (int frame = 0; frame < 4; ++frame) {
    in_frame = frame % 2 == 0;  // saves inside frames and between them alike
    store->SetInt("k" + std::to_string(frame), frame);
    ASSERT_TRUE(store->Save());
    PumpMainThread();
  }
  EXPECT_EQ(store->CommitCount(), 0) << "nothing reaches the writer while the keep holds";
  keep = false;
  in_frame = true;
  store->SetInt("last", 1);
  ASSERT_TRUE(store->Save());
  PumpMainThread();
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(store->CommitCount(), 1);
  EXPECT_EQ(KeysOnDisk(path), (std::vector<std::string>{"k0", "k1", "k2", "k3", "last"}));

  // Held again under a keep: a wait for the commits hands them over anyway (quit, tests).
  keep = true;
  store->SetInt("waited", 1);
  ASSERT_TRUE(store->Save());
  ASSERT_TRUE(store->WaitForCommits());
  EXPECT_EQ(store->CommitCount(), 2);
  keep = true;
  store->SetInt("at-exit", 1);
  store->Save();
  store.reset();
  EXPECT_EQ(SqlitePreferenceStore::Open(path)->GetInt("at-exit"), 1) << "the destructor commits what is kept";
}

TEST(SqlitePreferenceStore, UnusableFilesAreRefused) {
  TempDir dir;
  const std::string garbage = dir.File("garbage.db");
  {
    std::ofstream out(garbage, std::ios::binary);
    out << std::string(8192, '\x5a');
  }
  const std::string not_dir = dir.File("file");
  std::ofstream(not_dir) << "x";
  fs::create_directory(dir.File("adir"));
  for (const std::string& path : {dir.File("missing/dir/prefs.db"), garbage, not_dir + "/prefs.db", dir.File("adir")}) {
    EXPECT_EQ(SqlitePreferenceStore::Open(path), nullptr) << path;
  }
}

// A damaged file is moved aside, what still reads of it is kept, and the fresh file persists: the
// player keeps playing on a store whose saves land, and keeps the values that survived.
TEST(SqlitePreferenceStore, AnUnusableFileIsMovedAsideAndAFreshOneKeepsWhatStillReads) {
  struct Damage {
    const char* what;
    std::function<void(const std::string& path)> apply;
    bool some_kept;  // values of the old file survive
  };
  // A file of many pages, each row its own ~1 KB value.
  auto make = [](const std::string& path) {
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    for (int i = 0; i < 200; ++i) store->SetString("row" + std::to_string(1000 + i), std::string(1000, 'a' + i % 26));
    store->SetInt("guest", 7);
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->WaitForCommits());
  };
  auto overwrite = [](const std::string& path, std::uintmax_t at, std::size_t n) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f << std::string(n, '\x5a');
  };
  const Damage cases[] = {
      {"garbage from the first byte", [&](const std::string& p) { overwrite(p, 0, 8192); }, false},
      // SQLite refuses a file shorter than its header says, so nothing of it reads.
      {"truncated to half", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, false},
      {"one bad page in the middle", [&](const std::string& p) { overwrite(p, (fs::file_size(p) / 4096 / 2) * 4096, 4096); }, true},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    make(path);
    d.apply(path);
    ASSERT_EQ(SqlitePreferenceStore::Open(path), nullptr);

    auto opened = SqlitePreferenceStore::OpenOrRecover(path);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.moved_aside, path + ".unreadable");
    EXPECT_TRUE(fs::exists(path + ".unreadable"));
    EXPECT_EQ(opened.kept_values > 0, d.some_kept) << opened.kept_values;
    EXPECT_EQ(opened.store->Keys().size(), opened.kept_values);
    opened.store->SetInt("after", 1);
    ASSERT_TRUE(opened.store->Save());
    EXPECT_TRUE(opened.store->WaitForCommits());
    EXPECT_FALSE(opened.store->LastCommitFailed());
    opened.store.reset();

    auto again = SqlitePreferenceStore::OpenOrRecover(path);
    ASSERT_TRUE(again.store);
    EXPECT_TRUE(again.moved_aside.empty()) << "the fresh file is usable on the next start";
    EXPECT_EQ(again.store->GetInt("after"), 1);
    EXPECT_EQ(again.store->Keys().size(), opened.kept_values + 1);
  }
}

TEST(SqlitePreferenceStore, RecoveryLeavesHealthyAndMissingFilesAlone) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    auto opened = SqlitePreferenceStore::OpenOrRecover(path);  // created
    ASSERT_TRUE(opened.store);
    opened.store->SetInt("kept", 3);
  }
  auto opened = SqlitePreferenceStore::OpenOrRecover(path);
  ASSERT_TRUE(opened.store);
  EXPECT_TRUE(opened.moved_aside.empty());
  EXPECT_EQ(opened.store->GetInt("kept"), 3);
  EXPECT_FALSE(fs::exists(path + ".unreadable"));
  // Where no file can be made at all nothing is moved and no store is given.
  auto nowhere = SqlitePreferenceStore::OpenOrRecover(dir.File("missing/dir/prefs.db"));
  EXPECT_FALSE(nowhere.store);
  EXPECT_TRUE(nowhere.moved_aside.empty());
}

TEST(SqlitePreferenceStore, RowsOfUnknownTypeAreSkipped) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    auto store = SqlitePreferenceStore::Open(path);
    store->SetInt("good", 5);
    ASSERT_TRUE(store->Save());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs(key, type, value) VALUES('future', 99, x'00')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Keys(), std::vector<std::string>{"good"});
}

// A key kept as bytes (not as the store writes keys) is the same key to the store: replaced and
// deleted for good, and where the file also holds it as text the store's own row wins.
TEST(SqlitePreferenceStore, KeysKeptAsBytesAreReplacedAndDeletedForGood) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    auto store = SqlitePreferenceStore::Open(path);
    store->SetInt("twin", 1);
    ASSERT_TRUE(store->Save());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs(key, type, value) VALUES(CAST('deleted' AS BLOB), 1, 4), "
                         "(CAST('replaced' AS BLOB), 1, 5), (CAST('twin' AS BLOB), 1, 6)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"deleted", "replaced", "twin"}));
    EXPECT_EQ(store->GetInt("deleted"), 4);
    EXPECT_EQ(store->GetInt("twin"), 1);
    store->DeleteKey("deleted");
    store->SetString("replaced", "new");
    ASSERT_TRUE(store->Save());
  }
  auto store = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"replaced", "twin"}));
  EXPECT_EQ(store->GetString("replaced"), "new");
  EXPECT_EQ(store->GetInt("twin"), 1);
}

// ---- a process killed in the middle of a flush ----------------------------------------------

constexpr int kCrashKeys = 3000;
constexpr std::size_t kCrashValueBytes = 2048;

std::string CrashValue(int generation, int key) {
  std::string v = "gen" + std::to_string(generation) + ":" + std::to_string(key) + ":";
  v.resize(kCrashValueBytes, static_cast<char>('a' + generation % 26));
  return v;
}

// Every third value is produced on the writer, as the largest records are: a kill while they are
// made must leave the old generation like one during the commit.
void WriteGeneration(PreferenceStore& store, int generation) {
  for (int k = 0; k < kCrashKeys; ++k) {
    if (k % 3 == 0)
      store.SetStringFrom("key" + std::to_string(k), [generation, k] { return CrashValue(generation, k); });
    else
      store.SetString("key" + std::to_string(k), CrashValue(generation, k));
  }
  store.SetInt("generation", generation);
}

// Every key must hold the same generation, and that generation must be `old_gen` or `new_gen`.
int ConsistentGeneration(const std::string& path, int old_gen, int new_gen) {
  auto store = SqlitePreferenceStore::Open(path);
  if (!store) return -1;
  const int gen = store->GetInt("generation", -2);
  if (gen != old_gen && gen != new_gen) return -3;
  for (int k = 0; k < kCrashKeys; ++k) {
    if (store->GetString("key" + std::to_string(k)) != CrashValue(gen, k)) return -4;
  }
  return gen;
}

std::uintmax_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

TEST(SqlitePreferenceStoreCrash, KillDuringFlushLeavesOldOrNewValues) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    WriteGeneration(*store, 1);
    ASSERT_TRUE(store->Save());
    ASSERT_TRUE(store->WaitForCommits());
  }
  ASSERT_EQ(ConsistentGeneration(path, 1, 1), 1);

  // Each round kills a child that is flushing generation g + 1 over g, at a different moment:
  // as soon as the write-ahead log starts to grow, part way through it, after a fixed delay, or
  // never (the child finishes). The file must always read as one whole generation.
  struct KillPoint {
    const char* what;
    std::uintmax_t wal_bytes;  // kill once the log has grown past this many bytes (0: ignore)
    int delay_ms;              // or after this delay from the start of the flush (-1: never kill)
  };
  const KillPoint points[] = {
      {"log starts growing", 1, 0},       {"quarter of the log", kCrashKeys * kCrashValueBytes / 4, 0},
      {"most of the log", kCrashKeys * kCrashValueBytes * 9 / 10, 0},
      {"log about complete", kCrashKeys * kCrashValueBytes, 0},
      {"fixed delay", 0, 15},             {"longer delay", 0, 60},
      {"not killed", 0, -1},
  };
  int current = 1;
  int mid_flush_kills = 0;
  for (const auto& point : points) {
    const int next = current + 1;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      auto store = SqlitePreferenceStore::Open(path);
      if (!store) _exit(2);
      WriteGeneration(*store, next);
      const char go = 'g';
      if (write(ready[1], &go, 1) != 1) _exit(3);
      const bool ok = store->Save() && store->WaitForCommits();
      const char done = ok ? 'd' : 'f';
      if (write(ready[1], &done, 1) != 1) _exit(3);
      _exit(ok ? 0 : 1);  // no destructor: leave exactly like a crash would
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << point.what;
    ASSERT_EQ(c, 'g');
    const auto start = std::chrono::steady_clock::now();
    bool killed = false;
    if (point.delay_ms >= 0) {
      // The log is removed when the last connection closes cleanly, so its size counts this flush.
      const std::string wal = path + "-wal";
      for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const bool due = point.wal_bytes ? FileSize(wal) >= point.wal_bytes
                                         : elapsed >= std::chrono::milliseconds(point.delay_ms);
        if (due || elapsed > std::chrono::seconds(20)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(child, SIGKILL);
      killed = true;
    }
    // Whether the child got as far as reporting its outcome tells if the kill hit the flush.
    char outcome = 0;
    const bool reported = read(ready[0], &outcome, 1) == 1;
    close(ready[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killed && !reported) ++mid_flush_kills;
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << point.what;
    }

    const int gen = ConsistentGeneration(path, current, next);
    ASSERT_GT(gen, 0) << point.what << ": torn or unreadable file (" << gen << ")";
    if (reported && outcome == 'd') {
      EXPECT_EQ(gen, next) << point.what << ": a reported save was lost";
    }
    current = gen;
  }
  EXPECT_GT(current, 1);
  EXPECT_GE(mid_flush_kills, 1) << "no kill landed inside a flush; the test did not test anything";
}

// ---- the process-wide store -----------------------------------------------------------------

TEST(ProcessPrefs, DefaultsToMemoryAndCanBeReplaced) {
  SetPrefs(nullptr);
  PreferenceStore& first = Prefs();
  EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(&first), nullptr);
  first.SetInt("a", 1);
  EXPECT_EQ(Prefs().GetInt("a"), 1);

  auto fresh = std::make_unique<MemoryPreferenceStore>();
  MemoryPreferenceStore* raw = fresh.get();
  SetPrefs(std::move(fresh));
  EXPECT_EQ(&Prefs(), raw);
  EXPECT_FALSE(Prefs().HasKey("a"));
  Prefs().Save();
  EXPECT_EQ(raw->save_count(), 1);

  SetPrefs(nullptr);
  EXPECT_FALSE(Prefs().HasKey("a"));
}

}  // namespace
}  // namespace orv
