/*
 * Checks the rules of an event run: timed boosts, the collector, rewards, the shop, shot
 * statistics and the saved state behind them. One fixture serves under several alias names, so the
 * suites are named by subject but share their set-up. The tests steer the run through the
 * fixture's joined flag, active_key and now_ms, and read main-game payouts from its log. What must
 * survive a reload is checked by constructing a second AsteroidState, which reads the same stored
 * text.
 */
#include <gtest/gtest.h>

#include "asteroid_test_fixture.h"

namespace orv::events {
namespace {

using Boosts = AsteroidRunTest;

// The flag picks the boost: false costs 150 gems (1000 to 850), true costs 300 (850 to 550). The
// refused second use takes no gems and leaves PurchaseCount alone, so the count ends at 2.
TEST_F(Boosts, OneOfEachMayRun) {
  state->SetAsteroidGems(1000, 0);
  ASSERT_TRUE(run->boosts.TryUse(false));
  EXPECT_FALSE(run->boosts.TryUse(false));
  EXPECT_EQ(run->gems.Balance(), 850);
  ASSERT_TRUE(run->boosts.TryUse(true));
  EXPECT_EQ(run->gems.Balance(), 550);
  EXPECT_DOUBLE_EQ(run->economy.AcrMultiplier(), 10);
  EXPECT_FLOAT_EQ(run->boosts.SecondsLeft(false), 1800);
  EXPECT_FLOAT_EQ(run->boosts.SecondsLeft(true), 600);
  EXPECT_EQ(state->Run().PurchaseCount, 2);
}

// Three separate reasons to refuse: the window is not joined, the active window is not the run's,
// and 100 gems fall short of the price of 150. The first two must leave the 1000 gems untouched.
TEST_F(Boosts, RefusedOutsideTheJoinedRun) {
  state->SetAsteroidGems(1000, 0);
  joined = false;
  EXPECT_FALSE(run->boosts.TryUse(false));
  joined = true;
  active_key = "another";
  EXPECT_FALSE(run->boosts.TryUse(false));
  EXPECT_EQ(run->gems.Balance(), 1000);
  active_key = "w1";
  state->SetAsteroidGems(100, 0);
  EXPECT_FALSE(run->boosts.TryUse(false));
}

// A tick longer than the time left stops at 0 instead of going to -0.5. Changed is raised as the
// boost ends and not again by ticks that find nothing running.
TEST_F(Boosts, RunDownWithPlayTime) {
  state->Run().BoostX2Seconds = 0.5f;
  int changed = 0;
  run->boosts.Changed.Connect([&] { ++changed; });
  run->boosts.Tick(1);
  EXPECT_FLOAT_EQ(run->boosts.SecondsLeft(false), 0);
  EXPECT_EQ(changed, 1);
  run->boosts.Tick(1);
  run->boosts.Tick(0);
  EXPECT_EQ(changed, 1);
}

TEST_F(Boosts, AdsAddTimeUpToTheCap) {
  struct Case {
    int ads;
    float seconds;
  };
  // Each ad adds 300 seconds, so three give 900; six would give 1800 but stop at the cap of 1500.
  // The last case leaves the boost full, which the checks after the loop rely on.
  for (Case c : {Case{1, 300}, Case{3, 900}, Case{6, 1500}}) {
    state->SetAdBoost(0, 0);
    for (int i = 0; i < c.ads; ++i) run->ad_boost.Grant(2);
    EXPECT_FLOAT_EQ(run->ad_boost.SecondsLeft(), c.seconds) << c.ads;
  }
  EXPECT_TRUE(run->ad_boost.IsFull());
  EXPECT_FLOAT_EQ(run->economy.AttackSpeedMult(), 2);
  EXPECT_FLOAT_EQ(run->economy.FlightSpeedMult(), 2);
  EXPECT_DOUBLE_EQ(run->economy.AcrMultiplier(), 2);

  // A multiplier below 1 is stored as 1, so a grant can't slow the run down.
  run->ad_boost.Grant(0.8f);
  EXPECT_FLOAT_EQ(state->Run().AdBoostAcrMult, 1);
  EXPECT_FLOAT_EQ(run->ad_boost.AcrMultiplier(), 1);

  int changed = 0;
  run->MultiplierChanged.Connect([&] { ++changed; });
  // The ad boost runs on the clock, not on play time, so its Tick takes no elapsed seconds. With
  // at most 1500 seconds left, moving 1501 on ends it; the first Tick announces that and the
  // second finds nothing to do.
  now_ms += 1501 * 1000;
  run->ad_boost.Tick();
  run->ad_boost.Tick();
  EXPECT_EQ(changed, 1);
  EXPECT_FLOAT_EQ(run->economy.AttackSpeedMult(), 1);
}

TEST_F(Boosts, CollectorAccruesOnTheServerClock) {
  const std::int64_t now = now_ms / 1000;
  // In field 1 a gem takes 360 seconds, so 120 seconds add a third to the 0.7 already stored:
  // about 1.033, of which one whole gem can be collected.
  state->SetCollector(true, 0.7, now - 120);
  EXPECT_NEAR(run->collector.Stored(), 0.7 + 120.0 / 360, 1e-9);
  EXPECT_EQ(run->collector.StoredWhole(), 1);
  run->shop.GrantToRun(AsteroidShop::kBundleA);
  // The bundle brings gems of its own. Balance and income fraction are both zeroed, as a fraction
  // of 0.5 left over would turn the 1.5 collected below into 2.
  state->SetAsteroidGems(0, 0);
  EXPECT_EQ(run->collector.Collect(), 1);  // 1 x 1.5, the half kept as the income fraction
  // Collecting takes out only the whole gem, before the income multiplier: 1.033 - 1 leaves 0.033,
  // written here as 120/360 - 0.3. The anchor moves to now so that the same 120 seconds are not
  // counted twice.
  EXPECT_NEAR(state->Run().CollectorStored, 120.0 / 360 - 0.3, 1e-9);
  EXPECT_EQ(state->Run().CollectorAnchor, now);
  EXPECT_EQ(state->Run().CollectCount, 1);
  EXPECT_EQ(run->collector.Collect(), 0);

  // A day would yield 86400 / 360 = 240 gems; the store stops at 40.
  state->SetCollector(true, 0, now - 86400);
  EXPECT_DOUBLE_EQ(run->collector.Stored(), 40);
  EXPECT_TRUE(run->collector.IsFull());
  EXPECT_DOUBLE_EQ(run->collector.SecondsUntilFull(), 0);

  // An anchor in the future counts as no time passed, so the 0.5 already stored is neither lost
  // nor turned negative.
  state->SetCollector(true, 0.5, now + 3600);  // a clock set back
  EXPECT_DOUBLE_EQ(run->collector.Stored(), 0.5);
}

TEST_F(Boosts, CollectorRateRisesWithClearedFields) {
  struct Case {
    std::int32_t field;
    double interval;
  };
  // The intervals fit 360 / (1 + 0.02 x cleared fields): field 11 has 10 cleared, 360 / 1.2 = 300;
  // field 26 has 25 cleared, 360 / 1.5 = 240.
  for (Case c : {Case{1, 360}, Case{11, 300}, Case{26, 240}}) {
    state->Run().Field = c.field;
    EXPECT_NEAR(run->collector.IntervalSeconds(), c.interval, 1e-4) << c.field;
  }
  EXPECT_FALSE(run->collector.Started());
  EXPECT_DOUBLE_EQ(run->collector.Stored(), 0);
  // Nothing accrues until the collector is started. The loop left the run in field 26, so 240
  // seconds make exactly one gem, and Settle moves it from elapsed time into the stored amount.
  run->collector.StartIfNeeded();
  EXPECT_TRUE(run->collector.Started());
  now_ms += 240 * 1000;
  run->collector.Settle();
  EXPECT_NEAR(state->Run().CollectorStored, 1, 1e-6);
}

using Shop = AsteroidRunTest;

// Grant returns the event gems paid, not the number of rewards, so a list of main-game rewards
// gives 0 while the log shows them handed out.
TEST_F(Shop, RewardsGrantByType) {
  EXPECT_EQ(run->rewards.Grant({{"Gem", 800}, {"ChestTournament", 4}, {"SatelliteCurrency", 940}}), 0);
  EXPECT_EQ(log.gems, 800);
  ASSERT_EQ(log.chests.size(), 1u);
  EXPECT_EQ(log.chests[0], (std::pair{ChestType::Tournament, 4}));
  EXPECT_EQ(log.satellite, 940);

  run->shop.GrantToRun(AsteroidShop::kBundleB);
  // With this bundle owned, event gems from rewards are doubled: 10 pays 20.
  EXPECT_EQ(run->rewards.Grant({{"AsteroidGem", 10}}), 20);
  // An unknown type, a zero amount and an empty type are passed over without stopping the list:
  // the 2 Prestige at its end are still paid.
  EXPECT_EQ(run->rewards.Grant({{"Mystery", 5}, {"Prestige", 0}, {"", 3}, {"Prestige", 2}}), 0);
  EXPECT_EQ(log.prestige, 2);
}

// Entries with amount 0 count as absent, so ChestTypeIn skips ChestLarge and ToDTO drops the Gem.
// Repeated types add up in AmountOf: 5 + 7 = 12.
TEST_F(Shop, RewardTexts) {
  EXPECT_EQ(AsteroidEventRewards::ChestTypeIn({{"Gem", 5}, {"ChestLarge", 0}, {"ChestSmall", 1}}), "ChestSmall");
  EXPECT_FALSE(AsteroidEventRewards::ChestTypeIn({{"Gem", 5}}));
  EXPECT_LT(AsteroidEventRewards::DisplayOrder("Gem"), AsteroidEventRewards::DisplayOrder("SatelliteCurrency"));
  EXPECT_LT(AsteroidEventRewards::DisplayOrder("SatelliteCurrency"), AsteroidEventRewards::DisplayOrder("ChestSmall"));
  EXPECT_EQ(AsteroidEventRewards::AmountOf({{"Gem", 5}, {"ChestLarge", 1}, {"Gem", 7}}, "Gem"), 12);
  EXPECT_EQ(AsteroidEventRewards::ToDTO({{"Gem", 0}, {"ChestLarge", 2}}), (std::vector<Reward>{{"ChestLarge", 2}}));
}

// Bundle A pays 300 event gems and bundle B 2100, which makes 2400. The income multipliers combine
// as 1.5 x 2 = 3, but the gems a product brings are not scaled by them: the large pack adds a
// plain 6000.
TEST_F(Shop, BundlesMultiplyWhileOwned) {
  EXPECT_TRUE(run->shop.Grant(AsteroidShop::kBundleA));
  EXPECT_TRUE(run->shop.Grant(AsteroidShop::kBundleB));
  EXPECT_DOUBLE_EQ(run->economy.AcrMultiplier(), 10);
  EXPECT_DOUBLE_EQ(run->gems.IncomeMultiplier(), 3);
  EXPECT_EQ(run->gems.Balance(), 2400);
  EXPECT_EQ(log.gems, 800);
  EXPECT_TRUE(run->shop.Grant(AsteroidShop::kBundleA));  // gems again, the multiplier once
  EXPECT_EQ(run->gems.Balance(), 2700);
  EXPECT_DOUBLE_EQ(run->economy.AcrMultiplier(), 10);
  EXPECT_TRUE(run->shop.Grant(AsteroidShop::kPackLarge));
  EXPECT_EQ(run->gems.Balance(), 8700);
  EXPECT_FALSE(run->shop.Grant("brasko.other"));
}

TEST_F(Shop, PurchasesOutsideAJoinedRunWaitForTheNextEntry) {
  struct Case {
    const char* name;
    std::string window;
    bool joined;
  };
  // Both passes buy the same bundle, and each purchase is carried separately. Hence two main-game
  // payments of 700 at once, and 2 x 2100 = 4200 event gems on entry. Owning the bundle also waits
  // for that entry.
  for (const Case& c : {Case{"no window", "", false}, Case{"not joined", "w1", false}}) {
    SCOPED_TRACE(c.name);
    active_key = c.window;
    joined = c.joined;
    state->SetAsteroidGems(0, 0);
    ASSERT_TRUE(run->shop.Grant(AsteroidShop::kBundleB));
    EXPECT_FALSE(run->shop.OwnsBundle(true));
    EXPECT_EQ(run->gems.Balance(), 0);
  }
  EXPECT_EQ(log.gems, 1400);  // the main game's gems are paid at once
  EXPECT_EQ(state->CarriedGrantCount(), 2);

  StartRun("w2");
  run->shop.ApplyCarriedGrants();
  EXPECT_TRUE(run->shop.OwnsBundle(true));
  EXPECT_EQ(run->gems.Balance(), 4200);
  EXPECT_EQ(state->CarriedGrantCount(), 0);
}

// Purchases outside a window are all paid on entry, however many: 150 event gems a small pack.
TEST_F(Shop, EveryCarriedPurchaseIsPaidOnEntry) {
  // The pack counts lie on both sides of 64, so a limit near there would show up as unpaid packs.
  for (int bought : {63, 64, 65, 70}) {
    SCOPED_TRACE(bought);
    StartRun("before" + std::to_string(bought));
    active_key = "";
    joined = false;
    for (int i = 0; i < bought; ++i) ASSERT_TRUE(run->shop.Grant(AsteroidShop::kPackSmall));
    ASSERT_TRUE(run->shop.Grant(AsteroidShop::kBundleA));
    EXPECT_EQ(state->CarriedGrantCount(), bought + 1);
    // Kept over a reload: the counts are what is saved.
    EXPECT_EQ(AsteroidState().CarriedGrantCount(), bought + 1);

    StartRun("entry" + std::to_string(bought));
    // Starting from zero makes the balance below the carried purchases alone: for 63 packs, 63 x
    // 150 + 300 = 9750. The bundle's income multiplier does not raise the packs, whichever is paid
    // first.
    state->SetAsteroidGems(0, 0);
    run->shop.ApplyCarriedGrants();
    EXPECT_EQ(run->gems.Balance(), 150 * bought + 300);
    EXPECT_TRUE(run->shop.OwnsBundle(false));
    EXPECT_EQ(state->CarriedGrantCount(), 0);
    EXPECT_EQ(AsteroidState().CarriedGrantCount(), 0);
  }
}

using Stats = AsteroidRunTest;

TEST_F(Stats, ShotsAddUpPerWeapon) {
  int changed = 0;
  run->stats.Changed.Connect([&] { ++changed; });
  // A shot that reported nothing is no change, so even Flush stays silent.
  run->stats.Begin(2);
  run->stats.End();
  run->stats.Flush();
  EXPECT_EQ(changed, 0);

  run->stats.ReportDamage(1000);  // no scope
  {
    AsteroidShotScope shot(run->stats, 2);
    run->stats.ReportDamage(300);
    run->stats.ReportCellDestroyed();
  }
  // Reports between Begin and End make up one shot: 200 + 300 is a hit of 500, which beats the
  // scoped 300 as the best, and the weapon's total is 800. The 1000 reported outside a shot
  // belongs to no weapon and is dropped.
  run->stats.Begin(2);
  run->stats.ReportDamage(200);
  run->stats.ReportDamage(300);
  run->stats.Begin(4);  // closes the open one
  // Negative damage is ignored, but the cell destroyed in the same shot still counts.
  run->stats.ReportDamage(-5);
  run->stats.ReportCellDestroyed();
  run->stats.End();
  EXPECT_DOUBLE_EQ(run->stats.Damage(2).ToDouble(), 800);
  EXPECT_DOUBLE_EQ(run->stats.BestHit(2).ToDouble(), 500);
  EXPECT_EQ(run->stats.BlocksDestroyed(2), 1);
  EXPECT_EQ(run->stats.BlocksDestroyed(4), 1);
  EXPECT_DOUBLE_EQ(run->stats.Damage(4).ToDouble(), 0);
  EXPECT_EQ(changed, 1);
}

using State = AsteroidRunTest;

// EnsureRunFor returns true only when it starts a new run. The same key keeps field 2, a new key
// resets the run's own values, and an empty key starts nothing. The pending submit, the joined key
// and carried grants outlive the run; otherwise a score or a purchase would be lost with the old
// window.
TEST_F(State, NewRunKeepsTheFrameworkLayer) {
  state->StagePendingSubmit("w1", EventScore::FromValue(500), 3);
  state->CarryGrant(AsteroidShop::kPackSmall);
  state->Layer().JoinedKey = "w1";
  state->AddAcr(1000);
  state->AdvanceField();
  EXPECT_FALSE(state->EnsureRunFor("w1", &config, false));
  EXPECT_EQ(state->Field(), 2);
  EXPECT_TRUE(state->EnsureRunFor("w2", &config, false));
  EXPECT_EQ(state->Field(), 1);
  EXPECT_TRUE(state->Run().Wallet.IsZero());
  EXPECT_EQ(state->PendingKey(), "w1");
  EXPECT_EQ(state->JoinedKey(), "w1");
  EXPECT_EQ(state->CarriedGrantCount(), 1);
  EXPECT_EQ(state->Run().ShipSlots, (std::vector<std::int32_t>{2, 0, 0}));
  EXPECT_FALSE(state->EnsureRunFor("", &config, false));
}

TEST_F(State, StoredValuesAreBounded) {
  // Text that doesn't parse gives a default state, and the raw text is kept under a second key.
  // That key is deleted before the next case, which checks that a single member of the wrong type
  // doesn't set the save aside.
  Prefs().SetString("orvantis.asteroidevent", "{\"Run\":{\"Field\":3");
  AsteroidState torn;
  EXPECT_EQ(torn.Field(), 1);
  EXPECT_FALSE(Prefs().GetString("orvantis.asteroidevent.unreadable").empty());
  Prefs().DeleteKey("orvantis.asteroidevent.unreadable");
  Prefs().SetString("orvantis.asteroidevent", "{\"Run\":{\"Field\":\"x\",\"AsteroidGems\":12}}");
  AsteroidState typed;
  EXPECT_EQ(typed.Field(), 1) << "the member's default";
  EXPECT_EQ(typed.AsteroidGems(), 12) << "the rest is read";
  EXPECT_FALSE(Prefs().HasKey("orvantis.asteroidevent.unreadable"));

  // Values that parse but lie out of range are pulled to the nearest usable one, each on its own:
  // WeaponLevels [-1,3] reads as 0 and 3, and ship -7 becomes -1. Reading past the end of an
  // array, as WeaponBlocks(3) does, gives 0.
  Prefs().SetString("orvantis.asteroidevent",
                    R"({"Run":{"Field":-4,"AsteroidGems":-9,"AsteroidGemFraction":7,"WeaponLevels":[-1,3],
                        "WeaponShip":[-7],"CollectorStored":-2,"BoostX2Seconds":-1}})");
  AsteroidState odd;
  EXPECT_EQ(odd.Field(), 1);
  EXPECT_EQ(odd.AsteroidGems(), 0);
  EXPECT_LE(odd.AsteroidGemFraction(), 1);
  EXPECT_EQ(odd.WeaponLevel(0), 0);
  EXPECT_EQ(odd.WeaponLevel(1), 3);
  EXPECT_EQ(odd.WeaponShip(0), -1);
  EXPECT_EQ(odd.WeaponBlocks(3), 0);
  EXPECT_EQ(odd.Run().CollectorStored, 0);
}

// A save of the older form (one id per purchase) reads to the same counts; counts are bounded.
TEST_F(State, CarriedGrantsReadFromEitherForm) {
  std::string list;
  for (int i = 0; i < 70; ++i) list += std::string(i ? "," : "") + "\"" + AsteroidShop::kPackSmall + "\"";
  struct Case {
    const char* name;
    std::string json;
    std::int64_t small, medium, total;
  };
  // 70 small packs, one medium and an empty id read as 71, since an empty id is dropped. Where
  // both forms are present they add up: 1 listed + 69 counted = 70.
  const std::string old_form = "{\"CarriedGrants\":[" + list + ",\"" + AsteroidShop::kPackMedium + "\",\"\"]}";
  for (const Case& c : {
           Case{"old list", old_form, 70, 1, 71},
           Case{"counts", R"({"CarriedCounts":{"brasko.asteroidgems1":70,"brasko.asteroidgems2":1}})", 70, 1, 71},
           Case{"both", R"({"CarriedGrants":["brasko.asteroidgems1"],"CarriedCounts":{"brasko.asteroidgems1":69}})", 70, 0, 70},
           Case{"out of bounds", R"({"CarriedCounts":{"brasko.asteroidgems1":-4,"brasko.asteroidgems2":99999999,"":5}})", 0,
                CarriedGrants::kMaxCount, CarriedGrants::kMaxCount},
           Case{"beyond the integer range: no count", R"({"CarriedCounts":{"brasko.asteroidgems1":3,"brasko.asteroidgems2":1e30}})",
                3, 0, 3},
       }) {
    SCOPED_TRACE(c.name);
    Prefs().SetString("orvantis.asteroidevent", c.json);
    AsteroidState s;
    EXPECT_EQ(s.CarriedGrantCount(), c.total);
    const CarriedGrantCounts& counts = s.Record().CarriedCounts;
    EXPECT_EQ(counts.count(AsteroidShop::kPackSmall) ? counts.at(AsteroidShop::kPackSmall) : 0, c.small);
    EXPECT_EQ(counts.count(AsteroidShop::kPackMedium) ? counts.at(AsteroidShop::kPackMedium) : 0, c.medium);
    // The list is emptied once folded into the counts; kept, its purchases could be counted again
    // at the next load.
    EXPECT_TRUE(s.Record().CarriedGrants.empty());
  }
  // The older form's 70 packs pay all 70 on entry.
  Prefs().SetString("orvantis.asteroidevent", old_form);
  // The fixture's state still holds its own copy in memory; without dropping it, the text just
  // stored would not be read.
  state->DropCache();
  StartRun("w9");
  state->SetAsteroidGems(0, 0);
  run->shop.ApplyCarriedGrants();
  EXPECT_EQ(run->gems.Balance(), 70 * 150 + 1000);
}

TEST(CarriedGrantCounts, AddStaysWithinItsBounds) {
  CarriedGrantCounts counts;
  EXPECT_FALSE(CarriedGrants::Add(counts, ""));
  EXPECT_FALSE(CarriedGrants::Add(counts, std::string(CarriedGrants::kMaxIdLength + 1, 'p')));
  EXPECT_FALSE(CarriedGrants::Add(counts, "p", 0));
  EXPECT_TRUE(CarriedGrants::Add(counts, "p", CarriedGrants::kMaxCount - 1));
  // Adding 5 to a count one below the limit still succeeds, because it grows by 1 before it is cut
  // off. Once it stands at the limit, Add returns false.
  EXPECT_TRUE(CarriedGrants::Add(counts, "p", 5));
  EXPECT_FALSE(CarriedGrants::Add(counts, "p"));
  EXPECT_EQ(counts.at("p"), CarriedGrants::kMaxCount);
  // Product "p" already fills one place, so the loop adds kMaxProducts - 1 new ids of one each,
  // which is the sum in the total below.
  for (std::size_t i = counts.size(); i < CarriedGrants::kMaxProducts; ++i)
    EXPECT_TRUE(CarriedGrants::Add(counts, "q" + std::to_string(i)));
  EXPECT_FALSE(CarriedGrants::Add(counts, "one too many"));
  EXPECT_EQ(CarriedGrants::Total(counts), CarriedGrants::kMaxCount + std::int64_t(CarriedGrants::kMaxProducts) - 1);
}

// Writing index 7 grows the levels to 8 entries. Skipped ship entries are filled with -1, not 0,
// as 0 would read as a ship's index. A negative index is ignored on write and reads as 0.
TEST_F(State, ArraysGrowOnWrite) {
  AsteroidState s("test.asteroid", "test.asteroid.field");
  s.SetWeaponLevel(7, 2, 0);
  EXPECT_EQ(s.Run().WeaponLevels.size(), 8u);
  s.OwnWeapon(9, 4, 1);
  EXPECT_EQ(s.WeaponShip(8), -1);
  EXPECT_EQ(s.WeaponShip(9), 1);
  s.SetWeaponLevel(-1, 5, 0);
  EXPECT_EQ(s.WeaponLevel(-1), 0);
}

// A snapshot answers only for the run and field it was stored under, so a new window can't take
// over the old one's cells. Storing writes it to the prefs at once, as the second state shows, and
// storing empty arrays counts as having none.
TEST_F(State, FieldSnapshotBelongsToItsRunAndField) {
  state->StoreField(1, {4, 9}, {10, 0}, {0, 1});
  EXPECT_TRUE(state->HasFieldFor(1));
  EXPECT_FALSE(state->HasFieldFor(2));
  AsteroidState reread;
  EXPECT_TRUE(reread.HasFieldFor(1));
  StartRun("w2");
  EXPECT_FALSE(state->HasFieldFor(1));
  state->StoreField(1, {}, {}, {});
  EXPECT_FALSE(state->HasFieldFor(1));
}

}  // namespace
}  // namespace orv::events
