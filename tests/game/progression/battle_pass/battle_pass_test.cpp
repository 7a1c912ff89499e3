// The battle pass over a fresh save: tier keys, the catalogue's checks, the ladder and its
// repetition, reached tiers, claims on both sides, the premium grant and the saved record. The
// store's purchase of the pass is tested with the purchases (monetisation/purchases_contract_test).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/mining/owed_completion.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {
namespace {

using progression::BattlePassConfig;
using progression::BattlePassConfigData;
using progression::BattlePassReward;
using progression::BattlePassRewards;
using progression::BattlePassRewardType;
using progression::BattlePassSystem;
using progression::BattlePassTier;
using T = BattlePassRewardType;

BattlePassRewards Gems(int n) { return {{T::Gems, n}}; }

// Galaxy 1 planets 1, 5, 10 and galaxy 2 planets 1, 5, 10, the last three repeating.
std::shared_ptr<BattlePassConfig> TwoGalaxies(int loop = 3) {
  auto c = std::make_shared<BattlePassConfig>();
  // Free pays 10 gems per planet number and premium ten times that, so planet 5 pays 50 and 500.
  // The claim test counts on these amounts.
  for (int g : {1, 2})
    for (int p : {1, 5, 10}) c->Tiers.push_back(BattlePassTier::Make(g, p, Gems(10 * p), Gems(100 * p)));
  c->LoopTierCount = loop;
  // The ladder is built up to the highest unlocked galaxy plus this number. A fresh save with
  // galaxy 1 unlocked gets galaxies 1 to 6 at three tiers each, 18 in all.
  c->LookaheadGalaxies = 5;
  return c;
}

// Reduces a ladder to its positions, so two ladders can be compared for order and extent without
// looking at their rewards.
std::vector<std::pair<int, int>> Places(const std::vector<BattlePassTier>& tiers) {
  std::vector<std::pair<int, int>> out;
  for (const auto& t : tiers) out.emplace_back(t.Galaxy, t.Planet);
  return out;
}

// BattlePassSystem is reached through static calls, so its config, cached record and hooks outlive
// a test. The fixture resets all three before and after the body.
class BattlePassTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // Runs after the base fixture has prepared the save: a record cached by an earlier test would
    // otherwise answer in place of the fresh one.
    BattlePassSystem::DropCache();
    BattlePassSystem::Installed = {};
    config = TwoGalaxies();
    BattlePassSystem::SetConfig(config);
  }
  void TearDown() override {
    BattlePassSystem::DropCache();
    BattlePassSystem::SetConfig(nullptr);
    // Hooks installed by a test capture its locals by reference, so they must be gone before
    // another test can trigger them.
    BattlePassSystem::Installed = {};
    RunTest::TearDown();
  }
  // Reads the record straight from the store instead of asking the system, which shows what was
  // really written. The parse result is dereferenced at once, so a readable record has to exist by
  // the time this is called.
  static Json Saved() { return *ParseJson(Prefs().GetString(BattlePassSystem::kPrefsKey)); }

  std::shared_ptr<BattlePassConfig> config;
};

TEST(BattlePassKey, GalaxyAndPlanetGiveOneKeyThatNeitherOverflowsNorCollides) {
  // The key is galaxy x 10000 + planet: galaxy 3, planet 5 gives 30005. Planets stop at 9999, so
  // the highest key of galaxy 1, 19999, stays below the first of galaxy 2, 20001.
  const std::vector<std::tuple<int, int, std::int64_t>> cases = {
      {3, 5, 30005},
      {1, 1, 10001},
      {1, 9999, 19999},
      {2, 1, 20001},
      // The largest galaxy and planet a save can hold: past 32 bits, still exact.
      {INT_MAX, 9999, static_cast<std::int64_t>(INT_MAX) * 10000 + 9999},
  };
  for (const auto& [g, p, key] : cases) EXPECT_EQ(BattlePassTier::Make(g, p, {}, {}).Key(), key) << g << "/" << p;
}

TEST(BattlePassCatalogue, TiersOutsideTheKeyRangeAndUnknownRewardsAreLeftOut) {
  BattlePassConfigData data;
  // Galaxies count from 1 and planets from 1 to 9999. Of these five only 1/1 and 2/4 qualify;
  // planet 10000 of galaxy 1 would give 10000 + 10000 = 20000.
  data.Tiers = {{1, 1, Gems(5), {}},
                {1, 10000, Gems(5), {}},  // would share the key of galaxy 2, planet 0
                {0, 3, Gems(5), {}},
                {2, 0, Gems(5), {}},
                {2, 4, {{T::Gems, 7}, {static_cast<T>(42), 1}}, {}}};
  // Negative counts are raised to 0, which means no repetition and no galaxies beyond the unlocked
  // one.
  data.LoopTierCount = -3;
  data.LookaheadGalaxies = -1;
  const BattlePassConfig c = progression::BattlePassConfigFrom(data);
  EXPECT_EQ(Places(c.Tiers), (std::vector<std::pair<int, int>>{{1, 1}, {2, 4}}));
  // An unknown reward type costs the tier just that entry: 2/4 stays in the ladder with its 7
  // gems.
  EXPECT_EQ(*c.Tiers[1].FreeRewards, Gems(7));
  EXPECT_EQ(c.LoopTierCount, 0);
  EXPECT_EQ(c.LookaheadGalaxies, 0);
}

TEST(BattlePassCatalogue, ShippedFileLoadsWithTheFirstTierOnTheFirstPlanet) {
  const BattlePassConfig c = progression::LoadBattlePassConfig(ORV_SOURCE_DIR "/assets");
  ASSERT_GE(c.Tiers.size(), 10u);
  EXPECT_EQ(c.Tiers[0].Galaxy, 1);
  EXPECT_EQ(c.Tiers[0].Planet, 1);
  EXPECT_GT(c.LoopTierCount, 0);
  // A repeating block larger than the ladder would be cut to the whole ladder, so the shipped
  // count has to fit for it to mean what it says.
  EXPECT_LE(static_cast<std::size_t>(c.LoopTierCount), c.Tiers.size());
  std::set<std::int64_t> keys;
  for (std::size_t i = 0; i < c.Tiers.size(); ++i) {
    const BattlePassTier& t = c.Tiers[i];
    // The set's insert reports false in second when the key is already present, which here means
    // two tiers on the same planet.
    EXPECT_TRUE(keys.insert(t.Key()).second) << "duplicate tier " << i;
    EXPECT_FALSE(t.FreeRewards->empty()) << "tier " << i;
    EXPECT_FALSE(t.PremiumRewards->empty()) << "tier " << i;
    for (const auto* side : {t.FreeRewards.get(), t.PremiumRewards.get()})
      for (const BattlePassReward& r : *side) {
        EXPECT_GT(r.Amount, 0);
        // The rewards are drawn from their type's visual, so a type used by the ladder but absent
        // from the visuals fails here.
        EXPECT_NE(c.GetVisual(r.Type), nullptr) << "no visual for type " << static_cast<int>(r.Type);
      }
    // Ladder order: galaxy by galaxy, planets rising.
    if (i > 0) {
      // Comparing keys is enough for both parts of the order, as a planet number never reaches
      // 10000 and so cannot outweigh a galaxy step.
      EXPECT_LT(c.Tiers[i - 1].Key(), t.Key()) << "tier " << i;
    }
  }
}

TEST(BattlePassCatalogue, MissingFileGivesAnEmptyLadder) {
  // A missing file is not an error for the caller: the load returns normally, with no tiers.
  EXPECT_TRUE(progression::LoadBattlePassConfig("/nonexistent").Tiers.empty());
}

TEST(BattlePassLadder, RepeatsTheLastTiersUpToTheLookaheadGalaxy) {
  const auto c = TwoGalaxies();
  // The block is the last three tiers, all in galaxy 2, so each copy moves up by one galaxy. Six
  // tiers plus copies for galaxies 3, 4, 5 and 6 make 6 + 4 x 3 = 18. Index 9 is then planet 1 of
  // galaxy 4, a copy of configured tier 3, planet 1 of galaxy 2.
  const auto ladder = progression::BuildLadder(*c, 1 + 5);
  ASSERT_EQ(ladder.size(), 18u);
  std::vector<std::pair<int, int>> expected;
  for (int g = 1; g <= 6; ++g)
    for (int p : {1, 5, 10}) expected.emplace_back(g, p);
  EXPECT_EQ(Places(ladder), expected);
  // Repeated tiers share the lists of the tier they repeat.
  EXPECT_EQ(ladder[9].FreeRewards.get(), c->Tiers[3].FreeRewards.get());
  // One more unlocked galaxy moves the limit from 6 to 7 and adds one more block of three.
  EXPECT_EQ(progression::BuildLadder(*c, 2 + 5).size(), 21u);
}

TEST(BattlePassLadder, LoopCountsOfNoneAndMoreThanTheLadder) {
  // With a loop count of 0 the ladder stays at the six configured tiers, although the limit of 6
  // lies beyond galaxy 2.
  const auto none = TwoGalaxies(0);
  EXPECT_EQ(Places(progression::BuildLadder(*none, 6)), Places(none->Tiers));
  // A block larger than the ladder repeats the whole ladder (span 2 galaxies).
  const auto all = TwoGalaxies(50);
  // The count of 50 is cut to the six tiers there are. Each copy moves up by the two galaxies the
  // block spans: indices 6 to 11 cover galaxies 3 and 4, indices 12 to 17 cover 5 and 6.
  const auto ladder = progression::BuildLadder(*all, 6);
  ASSERT_EQ(ladder.size(), 18u);
  EXPECT_EQ(ladder[6].Galaxy, 3);
  EXPECT_EQ(ladder[9].Galaxy, 4);
  EXPECT_EQ(ladder[17].Galaxy, 6);
}

TEST(BattlePassLadder, RepetitionStopsAtTheLargestGalaxyAKeyCanName) {
  BattlePassConfig c;
  c.Tiers.push_back(BattlePassTier::Make(INT_MAX - 1, 7, Gems(1), {}));
  c.LoopTierCount = 1;
  // The limit is widened to 64 bits before the addition, since INT_MAX + 5 would overflow an int.
  // The single tier repeats one galaxy higher, at INT_MAX, and the next copy would no longer fit
  // the galaxy field.
  const auto ladder = progression::BuildLadder(c, static_cast<std::int64_t>(INT_MAX) + 5);
  EXPECT_EQ(Places(ladder), (std::vector<std::pair<int, int>>{{INT_MAX - 1, 7}, {INT_MAX, 7}}));
}

TEST_F(BattlePassTest, LadderFollowsTheHighestUnlockedGalaxyAndIsCachedBetween) {
  // The same address on the second call shows that the ladder was kept and not rebuilt. Unlocking
  // galaxy 2 changes the limit from 1 + 5 to 2 + 5, so the next call has 21 tiers.
  const auto* first = &BattlePassSystem::Tiers();
  EXPECT_EQ(first->size(), 18u);
  EXPECT_EQ(&BattlePassSystem::Tiers(), first);
  run::SectorProgress::UnlockGalaxy(2);
  EXPECT_EQ(BattlePassSystem::Tiers().size(), 21u);
  // Without a config the pass is switched off, and a claim is refused instead of indexing into a
  // ladder.
  BattlePassSystem::SetConfig(nullptr);
  EXPECT_FALSE(BattlePassSystem::Enabled());
  EXPECT_FALSE(BattlePassSystem::TryClaim(0, false));
}

TEST_F(BattlePassTest, CompletedPlanetsReachTiersOfTheirOwnGalaxyOnly) {
  // With nothing reached, -1 stands for no tier, while the next goal is the first one.
  EXPECT_EQ(BattlePassSystem::LastReachedIndex(), -1);
  EXPECT_EQ(BattlePassSystem::NextGoalIndex(), 0);
  run::SectorProgress::NoteCompletedIn(2, 10);  // while the current galaxy is 1
  const auto& tiers = BattlePassSystem::Tiers();
  for (std::size_t i = 0; i < tiers.size(); ++i)
    EXPECT_EQ(BattlePassSystem::IsReached(tiers[i]), tiers[i].Galaxy == 2) << i;
  // Galaxy 2 holds indices 3 to 5. The next goal is the tier after the last reached one, index 6,
  // even though the tiers of galaxy 1 below it are still unreached.
  EXPECT_EQ(BattlePassSystem::LastReachedIndex(), 5);
  EXPECT_EQ(BattlePassSystem::FirstClaimableIndex(), 3);
  EXPECT_EQ(BattlePassSystem::NextGoalIndex(), 6);
  // Everything reached: the next goal is the last tier.
  for (int g = 1; g <= 6; ++g) run::SectorProgress::NoteCompletedIn(g, 10);
  EXPECT_EQ(BattlePassSystem::NextGoalIndex(), 17);
}

TEST_F(BattlePassTest, EachSideIsClaimedOnceAndPremiumOnlyAfterThePurchase) {
  // Planet 5 reaches indices 0 and 1, for planets 1 and 5, but not index 2 for planet 10.
  run::SectorProgress::NoteCompletedIn(1, 5);
  const std::int64_t gems = PlayerData::Gems();
  EXPECT_FALSE(BattlePassSystem::TryClaim(2, false)) << "planet 10 is not reached";
  // Indices outside the ladder are refused too; with 18 tiers the valid ones are 0 to 17.
  EXPECT_FALSE(BattlePassSystem::TryClaim(-1, false));
  EXPECT_FALSE(BattlePassSystem::TryClaim(18, false));
  EXPECT_TRUE(BattlePassSystem::TryClaim(1, false));
  EXPECT_EQ(PlayerData::Gems(), gems + 50);
  EXPECT_FALSE(BattlePassSystem::TryClaim(1, false));
  EXPECT_FALSE(BattlePassSystem::TryClaim(1, true)) << "premium before the purchase";
  EXPECT_EQ(PlayerData::Gems(), gems + 50);

  // The result tells whether this call changed anything, so a second grant returns false.
  EXPECT_TRUE(BattlePassSystem::GrantPremium());
  EXPECT_FALSE(BattlePassSystem::GrantPremium());
  // Tier 0 was never claimed on its free side, yet its premium side opens: the two sides are
  // tracked apart.
  EXPECT_TRUE(BattlePassSystem::IsClaimable(BattlePassSystem::Tiers()[0], true));
  EXPECT_TRUE(BattlePassSystem::TryClaim(1, true));
  EXPECT_FALSE(BattlePassSystem::TryClaim(1, true));
  EXPECT_EQ(PlayerData::Gems(), gems + 50 + 500);
  EXPECT_TRUE(BattlePassSystem::IsClaimed(BattlePassSystem::Tiers()[1], false));

  // Claims are saved by key and not by ladder index. Index 1 is galaxy 1, planet 5, hence 10005 in
  // both lists.
  const Json saved = Saved();
  EXPECT_EQ(saved["HasPremium"], true);
  EXPECT_EQ(saved["ClaimedFree"], Json::array({10005}));
  EXPECT_EQ(saved["ClaimedPremium"], Json::array({10005}));
}

TEST_F(BattlePassTest, TheClaimIsSavedBeforeItsRewardIsPaid) {
  run::SectorProgress::NoteCompletedIn(1, 1);
  // Filled from inside the gem award. Had the payment come before the save, this snapshot would
  // lack the claim, and a stop between the two steps could leave the reward payable again.
  Json saved_when_paid;
  auto before = PlayerData::Gems();
  // The gem award writes the player record; the claim must already be in the store by then.
  ScopedConnection paid(PlayerData::GemsChanged.Connect([&](std::int64_t) { saved_when_paid = Saved(); }));
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, false));
  EXPECT_GT(PlayerData::Gems(), before);
  EXPECT_EQ(saved_when_paid["ClaimedFree"], Json::array({10001}));
}

TEST_F(BattlePassTest, PremiumBoughtLateOpensEveryReachedPremiumSideAndKeepsFreeClaims) {
  auto c = std::make_shared<BattlePassConfig>();
  // Planet p sits at index p - 1, so completing planet 10 reaches indices 0 to 9 and leaves 10 and
  // 11 locked.
  for (int p = 1; p <= 12; ++p) c->Tiers.push_back(BattlePassTier::Make(1, p, Gems(1), Gems(2)));
  BattlePassSystem::SetConfig(c);
  run::SectorProgress::NoteCompletedIn(1, 10);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(BattlePassSystem::TryClaim(i, false));
  // All reached free sides are taken and the premium sides do not count as claimable before the
  // purchase.
  EXPECT_FALSE(BattlePassSystem::AnyClaimable());
  ASSERT_TRUE(BattlePassSystem::GrantPremium());
  const auto& tiers = BattlePassSystem::Tiers();
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(BattlePassSystem::IsClaimable(tiers[static_cast<std::size_t>(i)], true), i < 10) << i;
    EXPECT_EQ(BattlePassSystem::IsClaimed(tiers[static_cast<std::size_t>(i)], false), i < 10) << i;
  }
  // A tier is claimable when either side is, so the search goes back to index 0 for its premium
  // reward.
  EXPECT_EQ(BattlePassSystem::FirstClaimableIndex(), 0);
}

TEST_F(BattlePassTest, ChestRewardsGrantOneChestPerUnitWithTheSideAsSource) {
  auto c = std::make_shared<BattlePassConfig>();
  // An amount of 2 has to appear as two separate entries in the chest queue. The 0 gems next to it
  // must not stop the claim from succeeding.
  c->Tiers.push_back(BattlePassTier::Make(1, 1, {{T::SmallChest, 2}, {T::Gems, 0}}, {{T::LargeChest, 1}, {T::TournamentChest, 1}}));
  BattlePassSystem::SetConfig(c);
  run::SectorProgress::NoteCompletedIn(1, 1);
  const std::int64_t gems = PlayerData::Gems();
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, false));
  BattlePassSystem::GrantPremium();
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, true));
  EXPECT_EQ(PlayerData::Gems(), gems) << "a reward of 0 pays nothing";
  // The queue is emptied into this list, so its order is checked as well: the free claim's chests
  // first, then the premium ones in the order of their rewards.
  std::vector<std::pair<ChestType, std::string>> chests;
  ChestType type{};
  std::string source;
  std::vector<std::string> items;
  while (PlayerData::TryDequeueChest(type, source, items)) chests.emplace_back(type, source);
  EXPECT_EQ(chests, (std::vector<std::pair<ChestType, std::string>>{{ChestType::Small, "battle_pass_free"},
                                                                     {ChestType::Small, "battle_pass_free"},
                                                                     {ChestType::Large, "battle_pass_premium"},
                                                                     {ChestType::Tournament, "battle_pass_premium"}}));
}

TEST_F(BattlePassTest, ToolRewardsGoToTheDroneMiningBundle) {
  auto c = std::make_shared<BattlePassConfig>();
  c->Tiers.push_back(BattlePassTier::Make(1, 1, {{T::Laser, 3}, {T::DrillMissile, 2}, {T::NovaBeam, 1}}, {}));
  BattlePassSystem::SetConfig(c);
  // The rewards are paid one by one, each as its own bundle with the other two counts at 0, and
  // not merged into a single 3, 2, 1. The claim is reported as one used feature, however many
  // rewards it holds.
  std::vector<std::tuple<int, int, int>> bundles;
  std::vector<std::string> features;
  BattlePassSystem::Installed.grant_tool_bundle = [&](int l, int m, int n) { bundles.emplace_back(l, m, n); };
  BattlePassSystem::Installed.feature_used = [&](const std::string& f) { features.push_back(f); };
  run::SectorProgress::NoteCompletedIn(1, 1);
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, false));
  EXPECT_EQ(bundles, (std::vector<std::tuple<int, int, int>>{{3, 0, 0}, {0, 2, 0}, {0, 0, 1}}));
  EXPECT_EQ(features, std::vector<std::string>{"battle_pass_claim"});
  EXPECT_FALSE(BattlePassSystem::IsClaimable(c->Tiers[0], true)) << "a side without rewards";
}

TEST_F(BattlePassTest, ClaimsSurviveAReloadAndAnUnreadableRecordStartsAfresh) {
  run::SectorProgress::NoteCompletedIn(1, 5);
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, false));
  // Dropping the cache forces the next question to read the store, so the claim can only come from
  // the saved record.
  BattlePassSystem::DropCache();
  EXPECT_TRUE(BattlePassSystem::IsClaimed(BattlePassSystem::Tiers()[0], false));
  EXPECT_FALSE(BattlePassSystem::TryClaim(0, false));

  Prefs().SetString(BattlePassSystem::kPrefsKey, "{not json");
  BattlePassSystem::DropCache();
  EXPECT_FALSE(BattlePassSystem::IsClaimed(BattlePassSystem::Tiers()[0], false));
  EXPECT_FALSE(BattlePassSystem::HasPremium());
  // The unreadable text is copied to a key of its own when the record is loaded, so starting
  // afresh does not lose it.
  EXPECT_EQ(Prefs().GetString("orvantis.battlepass.unreadable"), "{not json");
}

TEST_F(BattlePassTest, ChangedIsRaisedOnClaimsPremiumAndNewBestPlanets) {
  Recorder<> changed(BattlePassSystem::Changed());
  run::SectorProgress::NoteCompletedIn(1, 1);
  EXPECT_EQ(changed.count(), 1u);
  BattlePassSystem::TryClaim(0, false);
  EXPECT_EQ(changed.count(), 2u);
  BattlePassSystem::GrantPremium();
  EXPECT_EQ(changed.count(), 3u);
  BattlePassSystem::TryClaim(0, false);  // refused: nothing changes
  EXPECT_EQ(changed.count(), 3u);
  // A reload subscribes once more, never twice.
  BattlePassSystem::DropCache();
  (void)BattlePassSystem::HasPremium();
  // Planet 2 has no tier in this ladder, yet it is a new best planet and raises the signal. A
  // second subscription would have taken the count to 5.
  run::SectorProgress::NoteCompletedIn(1, 2);
  EXPECT_EQ(changed.count(), 4u);
}

TEST_F(BattlePassTest, AFreshSaveMeetsTheShippedFirstTierOnItsFirstClearedPlanet) {
  // Replaces the fixture's two-galaxy ladder with the shipped one.
  BattlePassSystem::Install(ORV_SOURCE_DIR "/assets");
  Recorder<> changed(BattlePassSystem::Changed());
  EXPECT_TRUE(BattlePassSystem::Enabled());
  // Tier 0 stands on planet 1, which a fresh save has not completed.
  EXPECT_FALSE(BattlePassSystem::AnyClaimable());
  // The run's completion path: the reward is owed when the planet is cleared and granted when its
  // popup closes, which records the best planet.
  run::OwedCompletion::Owe(1, 1, true);
  ASSERT_TRUE(run::OwedCompletion::Grant());
  EXPECT_EQ(changed.count(), 1u);
  EXPECT_EQ(BattlePassSystem::FirstClaimableIndex(), 0);
  EXPECT_TRUE(BattlePassSystem::TryClaim(0, false));
}

TEST_F(BattlePassTest, ThePurchasesGrantLeavesTheFlushToItsCallerAndACloudSaveDropsTheRecord) {
  BattlePassSystem::Install(ORV_SOURCE_DIR "/assets");
  // Counted after the install, so only a commit made by the grant itself could change the number.
  const int flushes = store_->save_count();
  // The value is already readable under its key, but the store is not committed; that step belongs
  // to the caller.
  ASSERT_TRUE(BattlePassSystem::GrantPremium(/*flush=*/false));
  EXPECT_EQ(Saved()["HasPremium"], true) << "written under its key";
  EXPECT_EQ(store_->save_count(), flushes) << "committed by the purchase's own flush";
  EXPECT_FALSE(BattlePassSystem::GrantPremium(false));
  // A cloud save replacing the local one drops the cached record.
  Prefs().SetString(BattlePassSystem::kPrefsKey, R"({"HasPremium":false})");
  LocalSave::DropCaches();
  EXPECT_FALSE(BattlePassSystem::HasPremium());
}

}  // namespace
}  // namespace orv::test
