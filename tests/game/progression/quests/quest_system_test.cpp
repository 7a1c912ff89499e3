/*
 * Checks the rules of the quest system: how a date fixes the day's set, when a task, the bonus or
 * an achievement tier can be claimed, and how claims survive a restart or a cloud restore. Metrics
 * supply the progress, Configure installs the definitions and rolls the set, and a successful
 * claim updates the stored record and the gems together. The system is static, so the order of
 * metric changes, Configure, NotePlayed and clock moves within a case matters. The last case
 * checks the shipped catalogue itself and needs no player state.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/platform/random.h"
#include "tests/game/progression/quests/quest_fixture.h"

namespace orv::test {
namespace {

using progression::AchievementDef;
using progression::QuestConfig;
using progression::QuestSystem;

using Ids = std::vector<std::string>;

TEST_F(QuestTest, TheDateSeedsTheRollOfTheDay) {
  // The digits of the date are read as one number; a text without digits falls back to 1.
  EXPECT_EQ(QuestSystem::DateSeed("2026-12-18"), 20261218);
  EXPECT_EQ(QuestSystem::DateSeed("no digits"), 1);
  // The shuffle of a pool of six takes five bounded draws.
  SubtractiveRandom rng(20261218);
  // A braced list is evaluated from left to right, so the draws come in the order written.
  const int draws[] = {rng.Next(6), rng.Next(5), rng.Next(4), rng.Next(3), rng.Next(2)};
  EXPECT_EQ(std::vector<int>(std::begin(draws), std::end(draws)), (std::vector<int>{5, 1, 3, 0, 0}));

  auto cfg = SixPool();
  // The draws 5, 1, 3, 0, 0 swap from the end of a b c d e f: f stays, e swaps with b, d stays, c
  // swaps with a, then e swaps with c. The pool becomes e c a d b f and its first three are taken.
  EXPECT_EQ(QuestSystem::RollDailySet(*cfg, "2026-12-18"), (Ids{"login", "ads_watched", "e", "c", "a"}));
  // Without a definition a fixed id is skipped; the pool still leaves it out.
  auto no_ads = SixPool();
  // SixPool adds ads_watched second, directly after login.
  no_ads->DailyQuests.erase(no_ads->DailyQuests.begin() + 1);
  EXPECT_EQ(QuestSystem::RollDailySet(*no_ads, "2026-12-18"), (Ids{"login", "e", "c", "a"}));
  // A pool smaller than the extra count gives all of it; a negative count gives none.
  cfg->ExtraDailyQuestCount = 40;
  // Two fixed tasks and the whole pool of six.
  EXPECT_EQ(QuestSystem::RollDailySet(*cfg, "2026-12-18").size(), 8u);
  cfg->ExtraDailyQuestCount = -2;
  EXPECT_EQ(QuestSystem::RollDailySet(*cfg, "2026-12-18"), (Ids{"login", "ads_watched"}));
}

TEST_F(QuestTest, ConfigureRollsTodayAndTheNextDayRollsAgain) {
  // The metrics tick once on the 18th, so the tick after the clock moves is the one that meets the
  // day change.
  Metrics::Tick();
  QuestSystem::Configure(SixPool());
  EXPECT_EQ(QuestSystem::TodayDailyTaskIds(), (Ids{"login", "ads_watched", "e", "c", "a"}));
  EXPECT_EQ(QuestSystem::Record().DailyDateUtc, "2026-12-18");
  // Stored: another device (or a restart) reads the same set.
  QuestSystem::DropCache();
  // Read after the cache is dropped, so the five ids come from the store.
  EXPECT_EQ(QuestSystem::Record().DailyTaskIds.size(), 5u);

  // NotePlayed sets today_login to 1, which meets the login task.
  QuestSystem::NotePlayed();
  ASSERT_TRUE(QuestSystem::ClaimDaily("login"));
  SetNowMs(kQuestDayMs + 86400000LL);
  Metrics::Tick();  // the day change resets "today_" and rolls the quests
  EXPECT_EQ(QuestSystem::Record().DailyDateUtc, "2026-12-19");
  EXPECT_TRUE(QuestSystem::Record().DailyClaimed.empty());
  // The test does not call NotePlayed on the second day: the day change itself notes the day and
  // extends the streak.
  EXPECT_EQ(Metrics::Get("login_streak_days"), 2);
  EXPECT_EQ(Metrics::Get("distinct_days_played"), 2);
  EXPECT_TRUE(QuestSystem::GetDailyView("login").Claimable);
}

TEST_F(QuestTest, LoginStreakCountsConsecutiveDays) {
  QuestSystem::Configure(SixPool());
  struct Step { std::int64_t day; double streak; };
  // Day 0 twice counts once, days 1 and 2 extend the streak, and the gap at day 3 makes day 4
  // start again at 1.
  const Step steps[] = {{0, 1}, {0, 1}, {1, 2}, {2, 3}, {4, 1}};
  for (const Step& s : steps) {
    SetNowMs(kQuestDayMs + s.day * 86400000LL);
    QuestSystem::NotePlayed();
    EXPECT_EQ(Metrics::Get("login_streak_days"), s.streak) << s.day;
    // The check-in is a flag and not a sum: a second visit on the same day leaves it at 1.
    EXPECT_EQ(Metrics::Get("today_login"), 1) << s.day;
  }
  // Days 0, 1, 2 and 4; the repeated day adds nothing.
  EXPECT_EQ(Metrics::Get("distinct_days_played"), 4);
}

TEST_F(QuestTest, ClaimGuards) {
  // Every id below is met: only the claims differ.
  Metrics::Add("today_blocks_destroyed", 1000);
  Metrics::Add("today_ads_watched", 1);
  QuestSystem::Configure(SixPool());
  // Claimed up front, so that the table can try it a second time.
  ASSERT_TRUE(QuestSystem::ClaimDaily("e"));
  // Takes the check-in back, which leaves login in the set but unmet.
  Metrics::SetValue("today_login", 0);
  struct Case { const char* id; const char* why; };
  const Case refused[] = {
      {"b", "met, but not in today's set"},
      {"e", "already claimed"},
      {"login", "in the set, not met"},
      {"zz", "no definition"},
      {"complete_all_dailies", "bonus before every task is claimed"},
  };
  // Taken after the claim of e, so any change from here on would come from a refused claim.
  const std::int64_t gems = PlayerData::Gems();
  for (const Case& c : refused) {
    EXPECT_FALSE(QuestSystem::ClaimDaily(c.id)) << c.why;
  }
  EXPECT_EQ(PlayerData::Gems(), gems);
  EXPECT_EQ(QuestSystem::Record().DailyClaimed, (Ids{"e"}));
  // The view itself rests on the definition only.
  EXPECT_TRUE(QuestSystem::GetDailyView("b").Claimable);

  // The reset drops the configuration; claims and queries must then answer false and not read a
  // missing definition.
  QuestSystem::ResetForTests();
  EXPECT_FALSE(QuestSystem::ClaimDaily("c")) << "no configuration";
  EXPECT_FALSE(QuestSystem::AnyDailyClaimable());
}

// Keeps what a flush wrote, as a kill after any flush would leave it.
class SnapshotStore : public MemoryPreferenceStore {
 public:
  // Both values are read at the same moment, before the base class saves, so each pair shows what
  // that one flush writes: the quest record first, the player record second.
  bool Save() override {
    flushed.push_back({GetString(QuestSystem::kKey), GetString(PlayerData::kKey)});
    return MemoryPreferenceStore::Save();
  }
  std::vector<std::pair<std::string, std::string>> flushed;
};

TEST_F(QuestTest, AClaimAndItsGemsReachTheStoreInOneFlush) {
  auto store = std::make_unique<SnapshotStore>();
  // The raw pointer stays good after the move, because only ownership passes to the preferences
  // and the object stays in place.
  SnapshotStore* s = store.get();
  SetPrefs(std::move(store));
  QuestSystem::Configure(SixPool());
  QuestSystem::NotePlayed();
  const std::int64_t before = PlayerData::Gems();
  // Drops the flushes of the setup, so those left belong to the claim.
  s->flushed.clear();
  ASSERT_TRUE(QuestSystem::ClaimDaily("login"));
  EXPECT_EQ(PlayerData::Gems(), before + 5);
  // An assert, because front() is read below and needs at least one entry.
  ASSERT_FALSE(s->flushed.empty());
  // Each flush holds both the claim and the gems, or neither.
  for (const auto& [quests, player] : s->flushed) {
    const bool claimed = FromJsonText<progression::QuestRecord>(quests)->DailyClaimed.size() == 1;
    // The player record may not parse, so it is tested before its gems are compared.
    const auto rec = FromJsonText<PlayerDataDto>(player);
    const bool paid = rec && rec->Gems == before + 5;
    EXPECT_EQ(claimed, paid);
  }
  // Without this, a first flush holding neither claim nor gems would pass the loop above.
  EXPECT_TRUE(FromJsonText<progression::QuestRecord>(s->flushed.front().first)->DailyClaimed.size() == 1);
}

TEST_F(QuestTest, CompleteAllAndThePerfectDay) {
  Metrics::Add("today_blocks_destroyed", 1000);
  Metrics::Add("today_ads_watched", 1);
  QuestSystem::Configure(SixPool());
  QuestSystem::NotePlayed();
  int changed = 0;
  // Connected after Configure and NotePlayed, so only the claims are counted.
  ScopedConnection c = QuestSystem::DailyChanged.Connect([&] { ++changed; });
  const auto ids = QuestSystem::TodayDailyTaskIds();
  // Claims all but the last id; i + 1 < size() also holds up for an empty list, where size() - 1
  // would wrap around.
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) ASSERT_TRUE(QuestSystem::ClaimDaily(ids[i]));
  EXPECT_FALSE(QuestSystem::GetDailyView("complete_all_dailies").Claimable);
  EXPECT_EQ(Metrics::Get("perfect_days"), 0);
  ASSERT_TRUE(QuestSystem::ClaimDaily(ids.back()));
  // The perfect day is counted with the last task's claim, before the bonus is taken.
  EXPECT_EQ(Metrics::Get("perfect_days"), 1);
  EXPECT_EQ(Metrics::Get("lifetime_daily_tasks_completed"), 5);
  const auto bonus = QuestSystem::GetDailyView("complete_all_dailies");
  EXPECT_TRUE(bonus.Claimable);
  EXPECT_EQ(bonus.Current, 5);
  // SixPool authors no bonus, so its 25 gems come from the defaults.
  EXPECT_EQ(bonus.Def->GemReward, 25);
  const std::int64_t gems = PlayerData::Gems();
  ASSERT_TRUE(QuestSystem::ClaimDaily("complete_all_dailies"));
  EXPECT_EQ(PlayerData::Gems(), gems + 25);
  // Both ways of claiming the bonus share one guard: after ClaimDaily with its id, this call is
  // refused.
  EXPECT_FALSE(QuestSystem::ClaimCompleteAll());
  EXPECT_EQ(Metrics::Get("perfect_days"), 1);
  EXPECT_EQ(Metrics::Get("lifetime_daily_tasks_completed"), 5);
  // Five tasks and one bonus; the refused second claim raises no notice.
  EXPECT_EQ(changed, 6);
  EXPECT_FALSE(QuestSystem::AnyDailyClaimable());

  // The next day the bonus can be earned again.
  SetNowMs(kQuestDayMs + 86400000LL);
  // The tick must come before the Adds, because the day change sets the "today_" metrics back to
  // 0.
  Metrics::Tick();
  Metrics::Add("today_blocks_destroyed", 1000);
  Metrics::Add("today_ads_watched", 1);
  for (const auto& id : QuestSystem::TodayDailyTaskIds()) ASSERT_TRUE(QuestSystem::ClaimDaily(id)) << id;
  EXPECT_TRUE(QuestSystem::ClaimCompleteAll());
  EXPECT_EQ(Metrics::Get("perfect_days"), 2);
}

TEST_F(QuestTest, AnEmptySetNeverCompletes) {
  auto cfg = std::make_shared<QuestConfig>();
  cfg->DailyQuests.push_back(Daily("solo", "today_login", 1, 1));
  // The list has default entries, so it must be emptied; solo then has a definition but belongs to
  // no set.
  cfg->FixedDailyTaskIds.clear();
  cfg->ExtraDailyQuestCount = 0;
  QuestSystem::Configure(cfg);
  EXPECT_TRUE(QuestSystem::TodayDailyTaskIds().empty());
  // None of none must not count as all, or an empty day would pay the bonus.
  EXPECT_FALSE(QuestSystem::GetDailyView("complete_all_dailies").Complete);
  EXPECT_FALSE(QuestSystem::ClaimCompleteAll());
}

// Adds two achievement groups to the small pool: blocks with three tiers and a hidden gold with
// one. The switch is turned on after Configure, as claims are refused without it.
class AchievementTest : public QuestTest {
 protected:
  void SetUp() override {
    QuestTest::SetUp();
    auto cfg = SixPool();
    AchievementDef a;
    a.GroupId = "blocks";
    a.MetricKey = "lifetime_blocks_destroyed";
    // Each tier holds its number, two texts, the threshold and the gem reward.
    a.Tiers = {{1, "", "", 10, 5}, {2, "", "", 100, 10}, {3, "", "", 1000, 20}};
    cfg->Achievements.push_back(a);
    a.GroupId = "gold";
    a.MetricKey = "lifetime_gold_blocks";
    // push_back copied the blocks group already, so reusing the variable hides only gold.
    a.Hidden = true;
    a.Tiers = {{1, "", "", 1, 3}};
    cfg->Achievements.push_back(a);
    QuestSystem::Configure(cfg);
    QuestSystem::AchievementsEnabled = true;
  }
  // The pointer leads into the installed configuration, so one must be in place when this is
  // called.
  static const AchievementDef* Def(const char* id) { return QuestSystem::Config()->FindAchievement(id); }
};

TEST_F(AchievementTest, TiersAreClaimedInOrderUntilFullyComplete) {
  Metrics::Add("lifetime_blocks_destroyed", 150);
  const std::int64_t gems = PlayerData::Gems();
  struct Step { bool claims; std::int32_t claimed_after; std::int32_t active_after; };
  // 150 blocks meet the thresholds 10 and 100 but not 1000, so the third claim fails. ClaimedTier
  // counts from 1 and ActiveTierIndex from 0: after the first claim both read 1, and the index
  // means the second tier.
  const Step steps[] = {{true, 1, 1}, {true, 2, 2}, {false, 2, 2}};
  for (const Step& s : steps) {
    EXPECT_EQ(QuestSystem::ClaimAchievement("blocks"), s.claims);
    const auto v = QuestSystem::GetAchievementView(Def("blocks"));
    EXPECT_EQ(v.ClaimedTier, s.claimed_after);
    EXPECT_EQ(v.ActiveTierIndex, s.active_after);
  }
  // 5 for the first tier and 10 for the second.
  EXPECT_EQ(PlayerData::Gems(), gems + 15);
  Metrics::Add("lifetime_blocks_destroyed", 1000);
  EXPECT_TRUE(QuestSystem::AnyAchievementClaimable());
  ASSERT_TRUE(QuestSystem::ClaimAchievement("blocks"));
  const auto done = QuestSystem::GetAchievementView(Def("blocks"));
  EXPECT_TRUE(done.FullyComplete);
  // With no tier left the index is -1 and the pointer is null, so callers must check before using
  // either.
  EXPECT_EQ(done.ActiveTierIndex, -1);
  EXPECT_EQ(done.ActiveTier, nullptr);
  EXPECT_FALSE(done.Claimable);
  EXPECT_FALSE(QuestSystem::ClaimAchievement("blocks"));
  // The claims are stored.
  QuestSystem::DropCache();
  EXPECT_EQ(QuestSystem::GetClaimedTier("blocks"), 3);
}

TEST_F(AchievementTest, HiddenAndSwitchedOff) {
  EXPECT_FALSE(QuestSystem::GetAchievementView(Def("gold")).Visible);
  Metrics::Add("lifetime_gold_blocks", 1);
  // A hidden group appears once its tier is met, and it stays visible after the claim.
  EXPECT_TRUE(QuestSystem::GetAchievementView(Def("gold")).Visible);
  ASSERT_TRUE(QuestSystem::ClaimAchievement("gold"));
  EXPECT_TRUE(QuestSystem::GetAchievementView(Def("gold")).Visible);

  // 50 blocks meet the first tier of 10, so the refusals below come from the switch alone.
  Metrics::Add("lifetime_blocks_destroyed", 50);
  QuestSystem::AchievementsEnabled = false;
  EXPECT_FALSE(QuestSystem::GetAchievementView(Def("blocks")).Visible);
  EXPECT_FALSE(QuestSystem::AnyAchievementClaimable());
  EXPECT_FALSE(QuestSystem::ClaimAchievement("blocks"));
  // The stored claims stay.
  EXPECT_EQ(QuestSystem::GetClaimedTier("gold"), 1);
  EXPECT_FALSE(QuestSystem::ClaimAchievement("nope"));
}

TEST_F(QuestTest, RemoteConfigurationSwitchesAchievements) {
  struct Case { const char* json; bool enabled; };
  // The flag may be a boolean, the text "true" or the number 1, at the top level or under
  // "values". Where it is absent the switch stays as it was.
  const Case cases[] = {
      {R"({"achievements_enabled":true})", true},   {R"({"achievements_enabled":false})", false},
      {R"({"achievements_enabled":"true"})", true}, {R"({"achievements_enabled":1})", true},
      {R"({"success":true,"values":{"achievements_enabled":true}})", true},
      {R"({"success":true,"values":{}})", false},
      {R"({"other":true})", false},
  };
  for (const Case& c : cases) {
    // Starting from off, a row that ends on was switched by its own text.
    QuestSystem::AchievementsEnabled = false;
    QuestSystem::ApplyRemoteConfig(*ParseJson(c.json));
    EXPECT_EQ(QuestSystem::AchievementsEnabled, c.enabled) << c.json;
  }
}

TEST_F(QuestTest, ACloudRestoreKeepsTodaysLocalClaims) {
  const std::string today = "2026-12-18";
  progression::QuestRecord local;
  local.DailyDateUtc = today;
  local.DailyTaskIds = {"login", "a", "b"};
  local.DailyClaimed = {"a", "login"};
  local.CompleteAllClaimedDate = today;
  local.LastPlayedDateUtc = today;
  struct Case {
    const char* what;
    progression::QuestRecord incoming;
    Ids claimed;
    Ids tasks;
  };
  progression::QuestRecord older;
  older.DailyDateUtc = "2026-12-17";
  older.DailyTaskIds = {"login", "c", "d"};
  older.DailyClaimed = {"c"};
  older.LastPlayedDateUtc = "2026-12-17";
  older.AchGroupIds = {"blocks"};
  older.AchClaimedTier = {2};
  // The same record dated today: its tasks login, c, d differ from the local login, a, b, so the
  // local set wins.
  progression::QuestRecord other_set = older;
  other_set.DailyDateUtc = today;
  progression::QuestRecord same_set;
  same_set.DailyDateUtc = today;
  // The local ids in another order, which still counts as the same set.
  same_set.DailyTaskIds = {"b", "a", "login"};
  same_set.DailyClaimed = {"b"};
  // With the same set the claims are joined: the incoming b first, then the local a and login, and
  // the tasks keep the incoming order. In the other two rows the local tasks and claims replace
  // the incoming ones.
  const Case cases[] = {
      {"earlier date", older, {"a", "login"}, {"login", "a", "b"}},
      {"other set today", other_set, {"a", "login"}, {"login", "a", "b"}},
      {"same set", same_set, {"b", "a", "login"}, {"b", "a", "login"}},
  };
  const std::string local_text = ToJsonText(local);
  for (const Case& c : cases) {
    const auto out = FromJsonText<progression::QuestRecord>(
        QuestSystem::MergeTodayClaims(ToJsonText(c.incoming), local_text, today));
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(out->DailyClaimed, c.claimed) << c.what;
    EXPECT_EQ(out->DailyTaskIds, c.tasks) << c.what;
    // No incoming record carries this date, so it can only come from the local one.
    EXPECT_EQ(out->CompleteAllClaimedDate, today) << c.what;
    EXPECT_EQ(out->LastPlayedDateUtc, today) << c.what;
    // Achievement claims are not part of the merge and stay as they came.
    EXPECT_EQ(out->AchGroupIds, c.incoming.AchGroupIds) << c.what;
  }
  // A local set from another day, or an unreadable incoming record, leaves the incoming as it came.
  EXPECT_EQ(QuestSystem::MergeTodayClaims("{x", local_text, today), "{x");
  // Seen from the 19th, the local claims of the 18th are out of date.
  EXPECT_EQ(QuestSystem::MergeTodayClaims(ToJsonText(older), local_text, "2026-12-19"), ToJsonText(older));
  // No incoming record: today's local claims are kept.
  const auto fresh = FromJsonText<progression::QuestRecord>(QuestSystem::MergeTodayClaims("", local_text, today));
  EXPECT_EQ(fresh->DailyClaimed, (Ids{"a", "login"}));

  // Installed, the state library's merge runs it.
  QuestSystem::InstallHooks();
  EXPECT_EQ(::orv::QuestMergeHooks::MergeTodayClaims("{x", local_text, today), "{x");
  // A result that is not empty shows that the hook reaches the real merge.
  EXPECT_NE(::orv::QuestMergeHooks::MergeTodayClaims("", local_text, today), "");
}

TEST_F(QuestTest, NoAdsCompletesTheAdTasks) {
  QuestSystem::Configure(SixPool());
  EXPECT_FALSE(QuestSystem::GetDailyView("ads_watched").Complete);
  // No ad is counted here: the grant alone completes the task, and the view shows its progress as
  // full.
  PlayerData::GrantNoAds();
  const auto v = QuestSystem::GetDailyView("ads_watched");
  EXPECT_TRUE(v.Claimable);
  EXPECT_EQ(v.Current, v.Target);
}

// Runs without a fixture, because loading the file and rolling from a given configuration use no
// installed quest state.
TEST(QuestCatalogue, TheShippedFileLoadsAndEveryFreshDayStartsClaimable) {
  auto cfg = progression::LoadQuestConfig(ORV_SOURCE_DIR "/assets");
  ASSERT_TRUE(cfg);
  ASSERT_TRUE(cfg->FindDaily("login"));
  EXPECT_EQ(cfg->FindDaily("login")->MetricKey, "today_login");
  // The pool must cover the extra count, or the sets checked at the end would come out short.
  EXPECT_GE(static_cast<int>(cfg->DailyPool().size()), cfg->ExtraDailyQuestCount);
  std::map<std::string, int> seen;
  for (const auto& d : cfg->DailyQuests) {
    // A new key starts at 0 and reads 1 here, so a repeated id shows up as 2.
    EXPECT_EQ(++seen[d.TaskId], 1) << d.TaskId;
    EXPECT_FALSE(d.MetricKey.empty()) << d.TaskId;
    EXPECT_GT(d.Threshold, 0) << d.TaskId;
    EXPECT_GT(d.GemReward, 0) << d.TaskId;
  }
  ASSERT_FALSE(cfg->Achievements.empty());
  for (const auto& a : cfg->Achievements) {
    // The prefix keeps group ids apart from task ids in the shared map.
    EXPECT_EQ(++seen["ach." + a.GroupId], 1) << a.GroupId;
    ASSERT_FALSE(a.Tiers.empty()) << a.GroupId;
    for (std::size_t i = 1; i < a.Tiers.size(); ++i) {
      // Thresholds must rise strictly, while neighbouring tiers may pay the same.
      EXPECT_GT(a.Tiers[i].Threshold, a.Tiers[i - 1].Threshold) << a.GroupId;
      EXPECT_GE(a.Tiers[i].GemReward, a.Tiers[i - 1].GemReward) << a.GroupId;
    }
  }
  // Every day's set holds the check-in, which a first launch meets at once.
  for (const char* day : {"2026-12-18", "2027-01-01", "2027-06-30"}) {
    const auto set = progression::QuestSystem::RollDailySet(*cfg, day);
    EXPECT_EQ(set.size(), 2u + static_cast<std::size_t>(cfg->ExtraDailyQuestCount)) << day;
    EXPECT_EQ(set.front(), "login") << day;
  }
}

}  // namespace
}  // namespace orv::test
