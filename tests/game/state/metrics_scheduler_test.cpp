// The metrics store and the save scheduler.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "game/core/perf_probe.h"
#include "state_fixture.h"

namespace orv::test {
namespace {

// Milliseconds in a day: 24 * 3600 * 1000. The midnight test adds half of it to kNowMs, which puts
// the fixture's start time at noon UTC on 2024-03-10.
constexpr std::int64_t kDayMs = 86400000LL;

using MetricsTest = StateTest;

// The kind decides how a key's writes combine, so a wrong row here would show up as sums where
// maxima are wanted or the reverse. Weapon keys are a prefix plus the number of an attack kind: 21
// is a defined kind and gives HighWaterBig, while 8 is not and gets Accumulator, the same answer
// as for a name the registry does not know.
TEST_F(MetricsTest, RegistryKinds) {
  struct Case {
    const char* key;
    MetricKind kind;
  };
  const std::vector<Case> cases = {
      {"today_login", MetricKind::Accumulator},
      {"perfect_days", MetricKind::Accumulator},
      {"lifetime_credits_earned", MetricKind::AccumulatorBig},
      {"max_weapon_level", MetricKind::HighWater},
      {"peak_credit_balance", MetricKind::HighWaterBig},
      {"distinct_weapons_unlocked", MetricKind::Collection},
      {"weapon_meta_unlocked", MetricKind::LiveState},
      {"weapon_lifetime_damage_10", MetricKind::AccumulatorBig},
      {"weapon_best_hit_21", MetricKind::HighWaterBig},
      {"weapon_blocks_destroyed_0", MetricKind::Accumulator},
      {"weapon_best_hit_8", MetricKind::Accumulator},  // kind 8 is not defined: unregistered
      {"something_else", MetricKind::Accumulator},
      {"", MetricKind::Accumulator},
  };
  for (const auto& c : cases) EXPECT_EQ(MetricRegistry::KindOf(c.key), c.kind) << c.key;
  EXPECT_EQ(MetricKeys::WeaponBestHit(AttackKind::TreeLightning), "weapon_best_hit_10");
  EXPECT_EQ(MetricKeys::WeaponBlocksDestroyed(static_cast<AttackKind>(9)), "");
  EXPECT_EQ(MetricKeys::WeaponLifetimeDamage(static_cast<AttackKind>(99)), "");
}

// Walks through the write calls on one store and shows that the key's kind, not just the call,
// decides the result: AddBig sums on a lifetime total but keeps the larger value on a best hit.
TEST_F(MetricsTest, AddsObservesAndCollections) {
  Metrics::Add("today_blocks_destroyed", 3);
  Metrics::Add("today_blocks_destroyed", 2.5);
  EXPECT_EQ(Metrics::Get("today_blocks_destroyed"), 5.5);
  Metrics::Add("lifetime_credits_earned", 1e20);
  // 1e400 lies beyond the range of a double, so this total has to be held as a BigDouble. The
  // expected value is built with the same addition, so the check does not depend on how much of
  // the 1e20 survives the rounding.
  Metrics::AddBig("lifetime_credits_earned", BigDouble::FromParts(1, 400));
  EXPECT_EQ(Metrics::GetBig("lifetime_credits_earned"), BigDouble::FromParts(1, 400) + BigDouble(1e20));
  // The best hit keeps the larger value instead of summing.
  const auto& best = MetricKeys::WeaponBestHit(AttackKind::Mortar);
  Metrics::AddBig(best, BigDouble(500));
  Metrics::AddBig(best, BigDouble(200));
  EXPECT_EQ(Metrics::GetBig(best), BigDouble(500));
  Metrics::Add("max_weapon_level", 40);
  // An observation below the stored mark changes nothing: 12 against 40 leaves 40.
  Metrics::Observe("max_weapon_level", 12);
  EXPECT_EQ(Metrics::Get("max_weapon_level"), 40);
  // Each call sets one bit of a 64-bit mask, and Get returns the number of set bits. Bits 0, 2 and
  // 3 count once each, the repeated 3 adds nothing, and 64 and -1 fall outside 0..63 and are
  // dropped, so the result is 3.
  Metrics::MarkDistinct("distinct_block_kinds_destroyed", 0);
  Metrics::MarkDistinct("distinct_block_kinds_destroyed", 2);
  Metrics::MarkDistinct("distinct_block_kinds_destroyed", 3);
  Metrics::MarkDistinct("distinct_block_kinds_destroyed", 3);
  Metrics::MarkDistinct("distinct_block_kinds_destroyed", 64);
  Metrics::MarkDistinct("distinct_block_kinds_destroyed", -1);
  EXPECT_EQ(Metrics::Get("distinct_block_kinds_destroyed"), 3);
  // Bit 63 is the highest one accepted and the sign bit of the stored std::int64_t mask. The count
  // must still be 1, which a count based on signed shifts or comparisons could get wrong.
  Metrics::MarkDistinct("distinct_weapons_unlocked", 63);
  EXPECT_EQ(Metrics::Get("distinct_weapons_unlocked"), 1);
  // SetValue replaces the value outright, so it can lower a high-water key, here from 40 to 5,
  // where Observe could not.
  Metrics::SetValue("max_weapon_level", 5);
  EXPECT_EQ(Metrics::Get("max_weapon_level"), 5);
}

// Writes that cannot change anything must not mark the store dirty, or they would cause needless
// change events and saves. The four kinds tried are a zero amount, an Add to a live key, an Add to
// a collection key and an observation below the current value.
TEST_F(MetricsTest, IgnoredWritesLeaveTheStoreClean) {
  Metrics::Tick();  // settles the load
  Metrics::Add("today_login", 0);
  Metrics::Add("skills_owned", 4);
  Metrics::Add("distinct_weapons_unlocked", 4);
  Metrics::Observe("peak_gems_held", -5);  // an absent key reads as 0
  EXPECT_FALSE(Metrics::IsDirty());
  EXPECT_EQ(Metrics::Get("peak_gems_held"), 0);
  EXPECT_EQ(Metrics::Get("skills_owned"), 0);  // live key without provider
  Metrics::RegisterLiveProvider("skills_owned", [] { return 7.0; });
  // A provider that throws is contained inside Get, which then reads as 0 just as it does when no
  // provider is registered.
  Metrics::RegisterLiveProvider("skills_equipped", [] () -> double { throw std::runtime_error("broken"); });
  EXPECT_EQ(Metrics::Get("skills_owned"), 7);
  EXPECT_EQ(Metrics::Get("skills_equipped"), 0);
}

// Writes only set flags; Tick turns them into one Changed event and one mark on the scheduler, and
// the metrics are put into the store when the scheduler flushes.
TEST_F(MetricsTest, ManyChangesInOneFrameRaiseOneChangeAndOneSave) {
  // A clock that stands still keeps the save pending until the explicit Flush. With no clock
  // attached a mark flushes at once, and the pending checks below would fail.
  SaveScheduler::Attach([] { return 0.0; });
  // Uses up the change that loading reports, so that the recorder connected next counts just the
  // one caused by the adds.
  Metrics::Tick();
  Recorder<> changed(Metrics::Changed);
  for (int i = 0; i < 50; ++i) Metrics::Add("lifetime_blocks_destroyed", 1);
  Metrics::Tick();
  // The second tick has nothing new to report, so the count must stay at 1.
  Metrics::Tick();
  EXPECT_EQ(changed.count(), 1u);
  EXPECT_TRUE(Metrics::HasPendingPersist());
  EXPECT_TRUE(SaveScheduler::IsDirty());
  SaveScheduler::Flush();
  const auto stored = FromJsonText<MetricsDto>(store_->GetString(Metrics::kKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->NumKeys, std::vector<std::string>{"lifetime_blocks_destroyed"});
  EXPECT_EQ(stored->NumValues, std::vector<double>{50});
  EXPECT_FALSE(Metrics::HasPendingPersist());
}

// The record is loaded on first access, so the old save has to be in the prefs before any metric
// is read. Its date is one day behind the fixture's clock, which makes the load itself do the
// daily reset: the today_ values go to zero, while lifetime totals and collections stay.
TEST_F(MetricsTest, YesterdaysSaveLoadsWithTodayValuesZeroed) {
  MetricsDto old;
  old.DateUtc = "2024-03-09";
  old.NumKeys = {"today_login", "lifetime_playtime_sec", "today_gems_spent"};
  old.NumValues = {1, 3600, 40};
  old.BigKeys = {"today_credits_big"};
  old.BigValues = {BigDouble(9)};
  old.ColKeys = {"distinct_weapons_unlocked"};
  // Mask 5 is binary 101, bits 0 and 2, hence the expected count of 2.
  old.ColMasks = {5};
  Prefs().SetString(Metrics::kKey, ToJsonText(old));
  // Connected before the first read, so it would catch an event raised during the load. None is
  // expected: the event stands for a day that ends while the game runs.
  Recorder<> rolled(Metrics::DailyRolledOver);
  EXPECT_EQ(Metrics::Get("today_login"), 0);
  EXPECT_EQ(Metrics::Get("lifetime_playtime_sec"), 3600);
  EXPECT_TRUE(Metrics::GetBig("today_credits_big").IsZero());
  EXPECT_EQ(Metrics::Get("distinct_weapons_unlocked"), 2);
  EXPECT_EQ(Metrics::Record().DateUtc, "2024-03-10");
  EXPECT_EQ(rolled.count(), 0u);
  EXPECT_EQ(store_->save_count(), 1);  // written at once
  EXPECT_EQ(FromJsonText<MetricsDto>(store_->GetString(Metrics::kKey))->DateUtc, "2024-03-10");
}

TEST_F(MetricsTest, CrossingMidnightRollsOverOnceThenReportsTheChange) {
  Metrics::Add("today_login", 1);
  Metrics::Add("lifetime_playtime_sec", 10);
  Metrics::MarkDistinct("distinct_weapons_unlocked", 4);
  // Reports the changes made above now, so that the events recorded later come from the rollover
  // alone.
  Metrics::Tick();
  std::vector<std::string> order;
  // Both connections are declared after the vector their callbacks write to, so they go out of
  // scope before it does.
  ScopedConnection a = Metrics::DailyRolledOver.Connect([&] { order.push_back("rolled"); });
  ScopedConnection b = Metrics::Changed.Connect([&] { order.push_back("changed"); });
  SetNowMs(kNowMs + kDayMs / 2);  // 2024-03-11 00:00 UTC
  Metrics::Tick();
  // The date was already moved on by the first tick, so this one must add neither event to the
  // list.
  Metrics::Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"rolled", "changed"}));
  EXPECT_EQ(Metrics::Get("today_login"), 0);
  EXPECT_EQ(Metrics::Get("lifetime_playtime_sec"), 10);
  EXPECT_EQ(Metrics::Get("distinct_weapons_unlocked"), 1);
  EXPECT_EQ(Metrics::UtcDay(), "2024-03-11");
}

// Keys and values are stored as parallel lists, and a damaged save may hold lists of different
// lengths or a key twice. Loading must still pair each usable key with its own value: x is 2.0 *
// 10^1 = 20, and the second a, with its 3, is passed over.
TEST_F(MetricsTest, MismatchedListsAndDuplicateKeys) {
  Prefs().SetString(Metrics::kKey,
                    R"({"DateUtc":"2024-03-10","NumKeys":["a","b","a"],"NumValues":[1,2,3,4],)"
                    R"("BigKeys":["x","y"],"BigValues":[{"mantissa":2.0,"exponent":1}]})");
  EXPECT_EQ(Metrics::Get("a"), 1);  // the first position wins
  EXPECT_EQ(Metrics::Get("b"), 2);
  EXPECT_TRUE(Metrics::GetBig("y").IsZero());  // a key without a value reads 0
  Metrics::AddBig("lifetime_credits_earned", BigDouble(5));
  // NumValues came with a fourth value that has no key. If c were simply appended as the fourth
  // key it would start from that leftover 4 and read 13; the expected 9 shows that it starts from
  // zero.
  Metrics::Add("c", 9);
  EXPECT_EQ(Metrics::Get("c"), 9);
  EXPECT_EQ(Metrics::GetBig("lifetime_credits_earned"), BigDouble(5));
  // Adding a new big key must not shift the existing pairs, although y had no value of its own.
  EXPECT_EQ(Metrics::GetBig("x"), BigDouble(20));
}

// Dropping the cache also drops the unsaved change, so there is nothing left to write. The
// standing clock matters here, since it keeps the change pending up to that point.
TEST_F(MetricsTest, DropCacheReloadsAndReportsAChangeNextTick) {
  SaveScheduler::Attach([] { return 0.0; });
  Metrics::Add("today_login", 1);
  Metrics::Tick();
  Metrics::DropCache();
  EXPECT_FALSE(Metrics::HasPendingPersist());
  EXPECT_FALSE(Metrics::WritePendingToPrefs());
  // Connected after the first tick, so the one event counted belongs to the reload and not to the
  // Add.
  Recorder<> changed(Metrics::Changed);
  Metrics::Tick();
  EXPECT_EQ(changed.count(), 1u);
}

// A handle writes and reads what its key would, also after the record was loaded again with its
// values at other positions.
TEST_F(MetricsTest, AHandleWritesWhatItsKeyWouldAcrossReloads) {
  // The keys mix kinds on purpose: plain and big accumulators, high-water marks, a live key, a
  // collection and an unregistered name. Handles must accept or refuse a write exactly as the key
  // would.
  const std::vector<std::string> keys = {"today_blocks_destroyed",    "lifetime_credits_earned",
                                         "max_weapon_level",          "max_credits_single_planet",
                                         "weapon_meta_unlocked",      "distinct_weapons_unlocked",
                                         "not_a_registered_key"};
  // The handles are made once and reused for every layout. A position remembered from one record
  // would point at another key's value in the next, which is the mistake this test would expose.
  std::vector<MetricHandle> handles;
  for (const auto& k : keys) handles.emplace_back(k);
  // Holds copies, because Record() gives a reference into the store and the next run replaces that
  // record.
  struct Snapshot {
    std::vector<std::string> num_keys, big_keys;
    std::vector<double> num_values;
    std::vector<BigDouble> big_values;
    std::vector<double> reads;
    bool dirty;
  };
  // Starts a fresh record laid out by `first` (written before the keys under test), then applies
  // the same writes to every key, by key or by handle, reading each before and after.
  auto run = [&](const std::vector<std::string>& first, bool by_handle) {
    // Both steps are needed for a fresh start. Without the delete the old text would be loaded
    // again, and without the drop the record in memory would stay in use.
    Prefs().DeleteKey(Metrics::kKey);
    Metrics::DropCache();
    // The amount must not be zero, since a zero add is ignored and would claim no position in the
    // lists.
    for (const auto& k : first) Metrics::AddBig(k, BigDouble(1));
    // Clears the dirty flag, so the one in the snapshot reflects just the writes under test.
    Metrics::Tick();
    std::vector<double> reads;
    const auto read = [&](std::size_t i) {
      reads.push_back(by_handle ? Metrics::Get(handles[i]) : Metrics::Get(keys[i]));
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Reading first lets a handle look up a key that may not exist yet; the writes that follow
      // then create it, and the handle has to notice.
      read(i);
      const auto add = [&](double v) { by_handle ? Metrics::Add(handles[i], v) : Metrics::Add(keys[i], v); };
      const auto add_big = [&](BigDouble v) { by_handle ? Metrics::AddBig(handles[i], v) : Metrics::AddBig(keys[i], v); };
      const auto observe_big = [&](BigDouble v) {
        by_handle ? Metrics::ObserveBig(handles[i], v) : Metrics::ObserveBig(keys[i], v);
      };
      // Zero and NaN amounts sit between real ones so that ignored writes are compared as well. No
      // results are spelled out, because the run by key serves as the reference for the run by
      // handle.
      add(0);
      add_big(BigDouble(0));
      add(3);
      add(std::nan(""));
      add_big(BigDouble(2.5));
      observe_big(BigDouble(4));
      observe_big(BigDouble(1));
      add(1);
      read(i);
    }
    const MetricsDto& d = Metrics::Record();
    return Snapshot{d.NumKeys, d.BigKeys, d.NumValues, d.BigValues, reads, Metrics::IsDirty()};
  };
  // The order and number of entries change from layout to layout. The second reverses the order of
  // three tested keys, the third puts four foreign keys in front, and the last returns to an empty
  // record after the handles have seen others.
  const std::vector<std::vector<std::string>> layouts = {
      {}, {"max_weapon_level", "lifetime_credits_earned", "today_blocks_destroyed"}, {"x", "y", "z", "w"}, {}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.size());
    const Snapshot by_key = run(layout, false);
    const Snapshot by_handle = run(layout, true);
    EXPECT_EQ(by_handle.num_keys, by_key.num_keys);
    EXPECT_EQ(by_handle.num_values, by_key.num_values);
    EXPECT_EQ(by_handle.big_keys, by_key.big_keys);
    EXPECT_EQ(by_handle.big_values, by_key.big_values);
    EXPECT_EQ(by_handle.reads, by_key.reads);
    EXPECT_EQ(by_handle.dirty, by_key.dirty);
  }
}

// A number the JSON record cannot hold must not cost the other statistics at the next load.
// The same for the collections: a handle marks the bits its key would, at the record's own
// positions after each reload, and a bit already set leaves the store clean.
TEST_F(MetricsTest, AHandleMarksWhatItsKeyWouldAcrossReloads) {
  const std::vector<std::string> keys = {"distinct_block_kinds_destroyed", "distinct_weapons_unlocked",
                                         "not_a_registered_key"};
  std::vector<MetricHandle> handles;
  for (const auto& k : keys) handles.emplace_back(k);
  struct Snapshot {
    std::vector<std::string> col_keys;
    std::vector<std::int64_t> col_masks;
    bool dirty, dirty_after_repeat;
  };
  auto run = [&](const std::vector<std::string>& first, bool by_handle) {
    Prefs().DeleteKey(Metrics::kKey);
    Metrics::DropCache();
    // Bit 5 is also the last bit marked below, so in a layout that already contains a tested
    // collection that mark is a repeat.
    for (const auto& k : first) Metrics::MarkDistinct(k, 5);
    Metrics::Tick();
    const auto mark = [&](std::size_t i, std::int32_t bit) {
      by_handle ? Metrics::MarkDistinct(handles[i], bit) : Metrics::MarkDistinct(keys[i], bit);
    };
    // -1 and 64 are out of range and 3 comes twice, so a collection ends with bits 0, 3, 5 and 63
    // set whether or not the layout had set bit 5 beforehand.
    for (std::size_t i = 0; i < keys.size(); ++i)
      for (const std::int32_t bit : {-1, 64, 3, 3, 63, 0, 5}) mark(i, bit);
    const bool dirty = Metrics::IsDirty();
    // Clears the dirty flag, so that marking bit 3 again can show whether a repeat sets it.
    Metrics::Tick();
    for (std::size_t i = 0; i < keys.size(); ++i) mark(i, 3);
    const MetricsDto& d = Metrics::Record();
    return Snapshot{d.ColKeys, d.ColMasks, dirty, Metrics::IsDirty()};
  };
  const std::vector<std::vector<std::string>> layouts = {
      {}, {"distinct_weapons_unlocked", "x", "distinct_block_kinds_destroyed"}, {"y", "z"}, {}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.size());
    const Snapshot by_key = run(layout, false);
    const Snapshot by_handle = run(layout, true);
    EXPECT_EQ(by_handle.col_keys, by_key.col_keys);
    EXPECT_EQ(by_handle.col_masks, by_key.col_masks);
    EXPECT_EQ(by_handle.dirty, by_key.dirty);
    EXPECT_EQ(by_handle.dirty_after_repeat, by_key.dirty_after_repeat);
    // Comparing the two runs is not enough here, as they would also agree if both went dirty.
    EXPECT_FALSE(by_handle.dirty_after_repeat);
  }
}

// JSON has no notation for infinity or NaN, so one such number could make the whole record
// unreadable. Values too large are held at the limits of double, and a NaN amount is skipped.
TEST_F(MetricsTest, NumbersBeyondTheDoubleRangeKeepTheRecordReadable) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    const char* key;
    std::function<void()> write;
    double want;
  };
  const std::vector<Case> cases = {
      {"big damage added twice saturates", "lifetime_damage_dealt",
       [] {
         // Each amount is 1e400, already past the largest double of about 1.8e308, yet this key
         // reads back as a double, so it stops at that maximum.
         Metrics::AddBig("lifetime_damage_dealt", BigDouble::FromParts(1, 400));
         Metrics::AddBig("lifetime_damage_dealt", BigDouble::FromParts(1, 400));
       },
       kMax},
      {"an infinite high-water mark saturates", "max_weapon_level", [] { Metrics::Observe("max_weapon_level", kInf); },
       kMax},
      {"a negative infinity saturates", "combo_peak", [] { Metrics::SetValue("combo_peak", -kInf); }, -kMax},
      {"a NaN amount is ignored", "today_blocks_destroyed",
       [] {
         Metrics::Add("today_blocks_destroyed", 4);
         Metrics::Add("today_blocks_destroyed", std::nan(""));
       },
       4},
  };
  SaveScheduler::Attach([] { return 0.0; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs().DeleteKey(Metrics::kKey);
    Metrics::DropCache();
    // A bystander value: if the extreme number spoiled the saved text, this 60 would be lost with
    // it.
    Metrics::Add("lifetime_playtime_sec", 60);
    c.write();
    Metrics::Tick();
    // The flush must come before the drop, which discards whatever is unsaved. After both, the
    // reads below come from the stored text and not from memory.
    SaveScheduler::Flush();
    Metrics::DropCache();
    EXPECT_EQ(Metrics::Get(c.key), c.want);
    EXPECT_EQ(Metrics::Get("lifetime_playtime_sec"), 60);
  }
}

// ---- Save scheduler

class SchedulerTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    SaveScheduler::Attach([this] { return now_; });
    SaveScheduler::RegisterWriter(SaveScheduler::kFirstOwnerWriter, [this] {
      ++writer_calls_;
      // False tells the scheduler that nothing was put into the prefs. The store is flushed when
      // at least one writer returns true.
      if (!event_pending_) return false;
      event_pending_ = false;
      Prefs().SetString("orvantis.solarevent", "{}");
      return true;
    });
  }
  // The time is set before the tick, so the tick compares the due time with the new frame. A mark
  // made between frames is stamped with the time of the previous one.
  void Frame(double t) {
    now_ = t;
    SaveScheduler::Tick();
  }
  double now_ = 0;
  int writer_calls_ = 0;
  bool event_pending_ = false;
};

TEST_F(SchedulerTest, FrequentAwardsAreWrittenOncePerInterval) {
  std::vector<double> writes;
  int last_count = 0;
  // Credits every frame (60 fps) for ten seconds, then quiet.
  for (int frame = 0; frame <= 900; ++frame) {
    const double t = frame / 60.0;
    // The award comes before the frame, so the one made in the frame that writes is still part of
    // that write. Frames 0 to 599 lie below 10 s, which gives 600 awards and the final 600
    // credits.
    if (t < 10.0) PlayerData::Award(BigDouble(1));
    Frame(t);
    if (store_->save_count() != last_count) {
      last_count = store_->save_count();
      writes.push_back(t);
    }
  }
  // The first mark at 0 s is due at 3 s. The next award after each write opens a new window,
  // giving 6 s and 9 s. The awards after 9 s go out at 12 s, and the quiet rest of the 15 s run
  // adds no write.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_NEAR(writes[0], 3.0, 0.02);
  EXPECT_NEAR(writes[1], 6.0, 0.04);
  EXPECT_NEAR(writes[2], 9.0, 0.06);
  EXPECT_NEAR(writes[3], 12.0, 0.1);  // about 3 s after the last award
  EXPECT_EQ(FromJsonText<PlayerDataDto>(store_->GetString(PlayerData::kKey))->Credits, BigDouble(600));
}

// The due time belongs to the first unsaved change. If the mark at 2.9 s restarted the wait, the
// write would move to 5.9 s, and steady changes could postpone it without end.
TEST_F(SchedulerTest, LaterMarksNeverPushTheWriteAway) {
  Frame(0);
  PlayerData::Award(BigDouble(1));
  Frame(2.9);
  PlayerData::Award(BigDouble(1));
  EXPECT_DOUBLE_EQ(SaveScheduler::DueTime(), 3.0);
  Frame(2.99);
  EXPECT_EQ(store_->save_count(), 0);
  // The due time itself counts as reached.
  Frame(3.0);
  EXPECT_EQ(store_->save_count(), 1);
  // -1 means that no write is scheduled.
  EXPECT_EQ(SaveScheduler::DueTime(), -1);
}

// Leaving the foreground, quitting, changing scene or losing the runner may be the last chance to
// save, so these do not wait for the interval. Coming back is no reason to write.
TEST_F(SchedulerTest, NotificationsFlushAtOnce) {
  struct Case {
    const char* name;
    void (*notify)();
    bool flushes;
  };
  const std::vector<Case> cases = {
      {"pause", [] { SaveScheduler::OnApplicationPause(true); }, true},
      {"resume", [] { SaveScheduler::OnApplicationPause(false); }, false},
      {"focus lost", [] { SaveScheduler::OnApplicationFocus(false); }, true},
      {"focus gained", [] { SaveScheduler::OnApplicationFocus(true); }, false},
      {"quit", [] { SaveScheduler::OnApplicationQuit(); }, true},
      {"scene change", [] { SaveScheduler::OnActiveSceneChanged(); }, true},
      {"runner destroyed", [] { SaveScheduler::OnRunnerDestroyed(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerData::Award(BigDouble(1));
    const int before = store_->save_count();
    c.notify();
    EXPECT_EQ(store_->save_count(), before + (c.flushes ? 1 : 0));
    // Resume and focus gained leave their award unsaved; writing it here lets the next row start
    // with nothing pending.
    SaveScheduler::Flush();
  }
  // Nothing more is written at the old due time unless a new mark came.
  Frame(100);
  const int before = store_->save_count();
  Frame(200);
  EXPECT_EQ(store_->save_count(), before);
}

TEST_F(SchedulerTest, FlushCallsEveryWriterAndFlushesOnlyWhenOneWrote) {
  // The probe's counter is shared and may already have counted other flushes, so the checks use
  // the difference from this starting value.
  const std::int32_t flushes = PerfProbe::FlushCount;
  // Not dirty: nothing at all, not even the writers.
  SaveScheduler::Flush();
  EXPECT_EQ(writer_calls_, 0);
  EXPECT_EQ(PerfProbe::FlushCount, flushes);
  // Dirty but nothing pending: writers called, no store flush; the probe still counts it.
  SaveScheduler::MarkDirty();
  SaveScheduler::Flush();
  EXPECT_EQ(writer_calls_, 1);
  EXPECT_EQ(store_->save_count(), 0);
  EXPECT_EQ(PerfProbe::FlushCount, flushes + 1);
  // Two writers with changes: one flush.
  PlayerData::Award(BigDouble(3));
  // Sets no mark of its own. The award's mark is enough, because a flush asks every writer and not
  // just the one that marked.
  event_pending_ = true;
  SaveScheduler::Flush();
  EXPECT_EQ(writer_calls_, 2);
  EXPECT_EQ(store_->save_count(), 1);
  EXPECT_EQ(PerfProbe::FlushCount, flushes + 2);
  EXPECT_EQ(PerfProbe::LastMainJsonChars, static_cast<std::int32_t>(store_->GetString(PlayerData::kKey).size()));
  EXPECT_TRUE(store_->HasKey("orvantis.solarevent"));
  EXPECT_TRUE(store_->HasKey(PlayerData::kKey));
}

// Discard cancels the scheduled write but not the change: the player data still holds its 3
// credits as unsaved. The next award, marked at 10 s, is due at 13 s and saves 3 + 1 = 4.
TEST_F(SchedulerTest, DiscardForgetsUntilTheNextMark) {
  PlayerData::Award(BigDouble(3));
  SaveScheduler::Discard();
  Frame(10);
  EXPECT_EQ(store_->save_count(), 0);
  EXPECT_TRUE(PlayerData::HasPendingWrite());  // the writer keeps its flag
  PlayerData::Award(BigDouble(1));
  Frame(13);
  EXPECT_EQ(store_->save_count(), 1);
  EXPECT_EQ(FromJsonText<PlayerDataDto>(store_->GetString(PlayerData::kKey))->Credits, BigDouble(4));
}

// With no clock there would be no later tick to do the write, so the mark saves inside Award and
// asks for no runner. Once a clock is attached the write is deferred, and the mark calls
// EnsureRunner.
TEST_F(SchedulerTest, WithoutAFrameLoopAMarkFlushesAtOnce) {
  SaveScheduler::Detach();
  int runners = 0;
  SaveScheduler::EnsureRunner = [&] { ++runners; };
  PlayerData::Award(BigDouble(2));
  EXPECT_EQ(store_->save_count(), 1);
  EXPECT_FALSE(SaveScheduler::IsDirty());
  EXPECT_EQ(runners, 0);
  SaveScheduler::Attach([this] { return now_; });
  PlayerData::Award(BigDouble(2));
  EXPECT_EQ(runners, 1);
}

// The engine's frame loop drives the scheduler through its persistent runner, with no clock of
// our own attached.
class RunnerTest : public StateTest {
 protected:
  void SetUp() override {
    Engine::Reset();
    StateTest::SetUp();
    Application::isPlaying = true;  // as the host or the fixed-step driver sets it
  }
  // The engine is reset while the base fixture's state is still in place, because the destruction
  // of a runner flushes the store.
  void TearDown() override {
    Engine::Reset();
    StateTest::TearDown();
  }
  FixedStepDriver driver_{0.1};
};

// The award at 0 s is due at 3 s. At 2.5 s nothing is written yet, and by 3.5 s one write holds
// both awards, 5 + 1 = 6, because the second joined the window opened by the first.
TEST_F(RunnerTest, FrameLoopDefersTheWriteToTheInterval) {
  PlayerData::Award(BigDouble(5));
  EXPECT_EQ(store_->save_count(), 0);
  ASSERT_NE(SaveScheduler::Runner::Instance(), nullptr);
  GameObject* runner = SaveScheduler::Runner::Instance()->gameObject();
  EXPECT_EQ(runner->name(), "[SaveScheduler]");
  // A runner in an ordinary scene would go away with that scene, and the pending write would lose
  // its ticks.
  EXPECT_EQ(runner->scene(), SceneManager::persistentScene());
  driver_.RunSeconds(2.5);
  PlayerData::Award(BigDouble(1));
  EXPECT_EQ(store_->save_count(), 0);
  driver_.RunSeconds(1.0);
  EXPECT_EQ(store_->save_count(), 1);
  EXPECT_EQ(FromJsonText<PlayerDataDto>(store_->GetString(PlayerData::kKey))->Credits, BigDouble(6));
  // Later marks reuse the same runner.
  PlayerData::Award(BigDouble(1));
  EXPECT_EQ(SaveScheduler::Runner::Instance()->gameObject(), runner);
}

// Slow frames are clamped on the game's clocks, not on the real one: at half a second a frame the
// write still lands one interval after the first change.
TEST_F(RunnerTest, SlowFramesDoNotStretchTheSaveWindow) {
  FixedStepDriver slow{0.5};
  ASSERT_LT(Time::maximumDeltaTime(), 0.5f) << "the clamp this guards against";
  PlayerData::Award(BigDouble(5));
  // Stops half a second, one slow frame, short of the interval. The next second takes the real
  // time past it, whereas a clock summing clamped frames would still lag behind.
  slow.RunSeconds(SaveScheduler::Interval - 0.5);
  EXPECT_EQ(store_->save_count(), 0);
  slow.RunSeconds(1.0);
  EXPECT_EQ(store_->save_count(), 1);
}

// The order of the rows matters. Destroying the runner comes late, and the next award must bring a
// new one for the quit row; Shutdown is last because it ends the engine and leaves no runner.
TEST_F(RunnerTest, RunnerFlushesOnTheEnginesNotifications) {
  SceneManager::Register("Next", [](Scene&) { GameObject::Create("thing"); });
  struct Case {
    const char* name;
    void (*notify)();
    bool flushes;
  };
  const std::vector<Case> cases = {
      {"pause", [] { Engine::NotifyPause(true); }, true},
      {"resume", [] { Engine::NotifyPause(false); }, false},
      {"focus lost", [] { Engine::NotifyFocus(false); }, true},
      {"focus gained", [] { Engine::NotifyFocus(true); }, false},
      {"scene change", [] { SceneManager::LoadScene("Next"); }, true},
      {"runner destroyed", [] { DestroyImmediate(SaveScheduler::Runner::Instance()->gameObject()); }, true},
      {"quit", [] { Engine::Shutdown(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Application::isPlaying = true;
    PlayerData::Award(BigDouble(1));
    // One frame lasts 0.1 s, far less than the 3 s interval, so the award is still unsaved when
    // the notification arrives.
    driver_.RunFrames(1);  // the runner's first frame
    const int before = store_->save_count();
    c.notify();
    EXPECT_EQ(store_->save_count(), before + (c.flushes ? 1 : 0));
    SaveScheduler::Flush();
  }
  EXPECT_EQ(SaveScheduler::Runner::Instance(), nullptr);
}

}  // namespace
}  // namespace orv::test
