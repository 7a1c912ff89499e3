/*
 * Drives one run's economy, gem wallet, upgrades and shop through the fixture shared with the
 * field tests. Tests set up a situation by writing to `state`, then act and read through `run`,
 * whose parts work on that same state. An upgrade level written straight to state has to be
 * followed by `upgrades.Invalidate()` before a multiplier is read, because computed values are
 * kept between reads. `Economy` and `Gems` are two names for the same fixture, so they differ in
 * the test names and not in the setup.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "asteroid_test_fixture.h"
#include "engine/platform/random.h"

namespace orv::events {
namespace {

using K = AsteroidUpgradeKind;
using Economy = AsteroidRunTest;

// Each award multiplies the cell's HP by its kind and by what the run has bought. With nothing
// bought, 1000 HP pays 1000 for a normal cell and 10000 for gold. The upgrade's first level gives
// 1.25, so the final 50000 leaves a factor of 4 for the boost and bundle A together.
TEST_F(Economy, CellPayoutsCombineEveryMultiplier) {
  EXPECT_DOUBLE_EQ(run->economy.Award(1000, BlockKind::Normal).ToDouble(), 1000);
  EXPECT_DOUBLE_EQ(run->economy.Award(1000, BlockKind::Gold).ToDouble(), 10000);

  state->SetUpgradeLevel(K::AcrMultiplier, 1);
  // The level was set in state and not through `TryBuy`, so the kept multiplier would still be the
  // old one without this call.
  run->upgrades.Invalidate();
  state->SetAsteroidGems(150, 0);
  ASSERT_TRUE(run->boosts.TryUse(false));
  run->shop.GrantToRun(AsteroidShop::kBundleA);
  EXPECT_DOUBLE_EQ(run->economy.Award(1000, BlockKind::Gold).ToDouble(), 50000);

  // Connected after the three paying awards, so the counter sees just the zero and negative ones,
  // which must not raise the signal.
  int awarded = 0;
  run->AcrAwarded.Connect([&](const BigDouble&) { ++awarded; });
  EXPECT_TRUE(run->economy.Award(0, BlockKind::Gold).IsZero());
  EXPECT_TRUE(run->economy.Award(-5, BlockKind::Normal).IsZero());
  EXPECT_EQ(awarded, 0);
  // 1000 + 10000 + 50000: the refused awards add nothing, and the wallet equals the earned total
  // because no ACR has been spent.
  EXPECT_DOUBLE_EQ(state->Run().Earned.ToDouble(), 61000);
  EXPECT_DOUBLE_EQ(run->economy.Wallet().ToDouble(), 61000);
}

// The steps build on each other, since each price depends on what was bought before. Ship 0 starts
// with two slots and sells its third for 25. The first purchase for ship 1 costs 75 and brings the
// ship with one slot, and the next two add a slot each.
TEST_F(Economy, ShipsAndSlotsSellInOrder) {
  EXPECT_EQ(run->economy.ShipSlots(0), 2);
  EXPECT_FALSE(run->economy.IsShipOwned(1));
  state->SetAsteroidGems(100000, 0);
  struct Step {
    std::int32_t ship;
    std::int64_t price;
    std::int32_t slots_after;
  };
  for (Step s : {Step{0, 25, 3}, Step{1, 75, 1}, Step{1, 200, 2}, Step{1, 600, 3}, Step{2, 1500, 1}}) {
    EXPECT_EQ(run->economy.ShipNextCost(s.ship), s.price) << s.ship;
    const std::int64_t before = run->gems.Balance();
    ASSERT_TRUE(run->economy.TryBuyShip(s.ship));
    EXPECT_EQ(before - run->gems.Balance(), s.price);
    EXPECT_EQ(run->economy.ShipSlots(s.ship), s.slots_after);
  }
  EXPECT_TRUE(run->economy.IsShipMaxed(0));
  EXPECT_FALSE(run->economy.TryBuyShip(0));
  // An index with no ship behind it is answered with the unpayable price and a refused purchase,
  // not with a failure.
  EXPECT_EQ(run->economy.ShipNextCost(7), kAsteroidUnpayable);
  EXPECT_FALSE(run->economy.TryBuyShip(-1));

  // Ten gems are too few for ship 2's next slot. A refused purchase must leave both the slot count
  // and the balance as they were.
  state->SetAsteroidGems(10, 0);
  EXPECT_FALSE(run->economy.TryBuyShip(2));
  EXPECT_EQ(run->economy.ShipSlots(2), 1);
  EXPECT_EQ(run->gems.Balance(), 10);
}

// With one ship there is a single ladder of seven prices, whose first five are the ones the fleet
// test pays across three ships. It ends at nine slots.
TEST_F(Economy, SoloShipSellsTheMergedSlots) {
  StartRun("solo", true);
  ASSERT_EQ(run->economy.ShipCount(), 1);
  state->SetAsteroidGems(1'000'000, 0);
  for (std::int64_t price : {25, 75, 200, 600, 1500, 4000, 10000}) {
    EXPECT_EQ(run->economy.ShipNextCost(0), price);
    ASSERT_TRUE(run->economy.TryBuyShip(0));
  }
  EXPECT_EQ(run->economy.ShipSlots(0), 9);
  EXPECT_TRUE(run->economy.IsShipMaxed(0));
}

// The price belongs to the step, not to the weapon: weapon 0 holds step 1 from the start, so
// whichever weapon is unlocked next becomes step 2 and costs the step 2 price. The second argument
// of `TryUnlock` is the ship that gets the weapon.
TEST_F(Economy, UnlockTakesTheNextStepAndItsPrice) {
  EXPECT_TRUE(run->economy.IsWeaponOwned(0));
  EXPECT_EQ(run->economy.NextStep(), 2);
  const BigDouble price = Balance::UnlockCost(2, 1);
  EXPECT_EQ(run->economy.NextUnlockCost(), price);
  EXPECT_FALSE(run->economy.TryUnlock(5, 0));  // no ACR

  // Ten times the price, so the two refusals that follow come from the ship and the ownership, not
  // from lack of ACR.
  state->AddAcr(price * 10);
  EXPECT_FALSE(run->economy.TryUnlock(5, 1));  // ship 1 not owned
  EXPECT_FALSE(run->economy.TryUnlock(0, 0));  // owned
  std::vector<std::int32_t> unlocked;
  run->WeaponUnlocked.Connect([&](std::int32_t w) { unlocked.push_back(w); });
  ASSERT_TRUE(run->economy.TryUnlock(5, 0));
  EXPECT_EQ(run->economy.WeaponStep(5), 2);
  EXPECT_EQ(run->economy.WeaponShip(5), 0);
  // Weapon 0 is owned too but takes no slot. That is why weapons 5 and 7 both fit into ship 0's
  // two slots and weapon 8 finds none.
  EXPECT_EQ(run->economy.WeaponsOn(0), 1);
  EXPECT_EQ(unlocked, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(run->economy.Wallet(), price * 10 - price);
  ASSERT_TRUE(run->economy.TryUnlock(7, 0));
  EXPECT_FALSE(run->economy.HasFreeSlot(0));
  EXPECT_FALSE(run->economy.TryUnlock(8, 0));
}

TEST_F(Economy, EveryShipWeaponIgnoresTheShipAndSlots) {
  AsteroidEventConfigData d;
  d.Weapons[0].OnEveryShip = false;
  d.Weapons[2].OnEveryShip = true;
  d.Weapons[3].OnEveryShip = true;
  // The config is replaced before `StartRun`, because the weapon owned at the start is chosen from
  // it when the run begins.
  config = AsteroidEventConfig(d);
  StartRun("w2");
  EXPECT_EQ(run->economy.OwnedWeaponCount(), 1);  // only the first such weapon starts owned
  EXPECT_TRUE(run->economy.IsWeaponOwned(2));
  state->AddAcr(BigDouble(1e30));
  // Ship 2 has not been bought, yet the unlock succeeds: for such a weapon the ship asked for is
  // ignored, ship 0 is recorded and no slot is used.
  ASSERT_TRUE(run->economy.TryUnlock(3, 2));
  EXPECT_EQ(run->economy.WeaponShip(3), 0);
  EXPECT_EQ(run->economy.WeaponsOn(0), 0);
}

TEST_F(Economy, LevelUpPaysEachMilestoneStarOnce) {
  const std::int32_t milestone = Balance::MilestoneLevelAt(0);
  ASSERT_GT(milestone, 1);
  // One level below the first milestone with no stars paid yet, so a single level-up crosses it.
  // The third argument is the number of stars already paid.
  state->SetWeaponLevel(0, milestone - 1, 0);
  state->AddAcr(BigDouble(1e300));
  std::vector<std::int64_t> paid;
  run->StarsEarned.Connect([&](std::int32_t, std::int32_t stars, std::int64_t gems) {
    paid.push_back(stars);
    paid.push_back(gems);
  });
  ASSERT_TRUE(run->economy.TryLevelUp(0));
  // The list holds stars and gems in turn: one star, two gems.
  EXPECT_EQ(paid, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(run->gems.Balance(), 2);

  // Stars already paid (a level lost and regained) are not paid again, but the level still rises.
  state->SetWeaponLevel(0, milestone - 1, 1);
  int changed = 0;
  run->Changed.Connect([&] { ++changed; });
  ASSERT_TRUE(run->economy.TryLevelUp(0));
  EXPECT_EQ(run->gems.Balance(), 2);
  EXPECT_EQ(paid.size(), 2u);
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(run->economy.TryLevelUp(4));  // not owned
}

// The damage upgrade raises the base DPS by 1.25 per level, so level 2 gives 1.5625. Attack speed
// is left out of `WeaponDps` and appears in `WeaponLiveDps`, as 1.1 at level 1.
TEST_F(Economy, DpsComesFromTheBalanceAndTheUpgrades) {
  EXPECT_DOUBLE_EQ(run->economy.WeaponDps(0), Balance::WeaponDamage(1, 1, 1.0));
  EXPECT_DOUBLE_EQ(run->economy.DpsAtStep(3, 0), 0);
  state->SetUpgradeLevel(K::DamageMultiplier, 2);
  state->SetUpgradeLevel(K::AttackSpeed, 1);
  run->upgrades.Invalidate();
  EXPECT_DOUBLE_EQ(run->economy.WeaponDps(0), Balance::WeaponDamage(1, 1, 1.0) * 1.25 * 1.25);
  EXPECT_NEAR(run->economy.WeaponLiveDps(0), run->economy.WeaponDps(0) * 1.1, 1e-6 * run->economy.WeaponDps(0));
}

TEST_F(Economy, PicksOfferTheRemainingWeapons) {
  EngineRandom::InitState(7);
  // Seven of the ten weapons are owned, so an offer of three has to be 7, 8 and 9 whatever the
  // random draw. The order is still random, hence the sort, and no other weapon is left for a
  // reroll to show.
  for (std::int32_t w : {0, 1, 2, 3, 4, 5, 6}) state->OwnWeapon(w, w + 1, 0);
  auto picks = run->economy.GetOrRollPicks(3);
  std::sort(picks.begin(), picks.end());
  EXPECT_EQ(picks, (std::vector<std::int32_t>{7, 8, 9}));
  EXPECT_FALSE(run->economy.CanReroll());
  EXPECT_EQ(run->economy.GetOrRollPicks(3).size(), 3u);  // kept while valid
}

TEST_F(Economy, RerollShowsOtherWeaponsThenTopsUp) {
  EngineRandom::InitState(11);
  for (std::int32_t w : {0, 2, 3, 5, 8}) state->OwnWeapon(w, w + 1, 0);  // unowned: 1, 4, 6, 7, 9
  state->SetPendingPicks({1, 4, 6}, false);
  ASSERT_TRUE(run->economy.CanReroll());
  auto picks = run->economy.RerollPicks(3);
  std::sort(picks.begin(), picks.end());
  // Weapons not yet shown come first, which gives 7 and 9. The third place is filled from the old
  // offer, and weapon 1 is the one this seed draws, so a change in the order of random draws can
  // change this result.
  EXPECT_EQ(picks, (std::vector<std::int32_t>{1, 7, 9}));
  EXPECT_FALSE(run->economy.CanReroll());
  // The offer's one reroll is used up, so a second call returns the picks already held.
  EXPECT_EQ(run->economy.RerollPicks(3), state->Run().PendingPicks);

  state->OwnWeapon(7, 7, 0);  // a shown pick was bought elsewhere: the offer is drawn again
  EXPECT_EQ(run->economy.GetOrRollPicks(2).size(), 2u);
  // A newly drawn offer gets its reroll back.
  EXPECT_FALSE(state->Run().PendingRerolled);
}

using Gems = AsteroidRunTest;

// Bundle A multiplies gem income by 1.5. The first gem becomes 1.5: one is paid and 0.5 is kept.
// The next becomes 1.5 + 0.5 = 2, paid in full with nothing left over. Dropping the fraction would
// pay 1 each time.
TEST_F(Gems, IncomeKeepsItsFraction) {
  run->shop.GrantToRun(AsteroidShop::kBundleA);
  state->SetAsteroidGems(0, 0);
  EXPECT_EQ(run->gems.AwardIncome(1, "t"), 1);
  EXPECT_DOUBLE_EQ(state->AsteroidGemFraction(), 0.5);
  EXPECT_EQ(run->gems.PreviewIncome(1), 2);
  EXPECT_EQ(run->gems.AwardIncome(1, "t"), 2);
  EXPECT_DOUBLE_EQ(state->AsteroidGemFraction(), 0);
  int changed = 0;
  run->gems.Changed.Connect([&] { ++changed; });
  EXPECT_EQ(run->gems.AwardIncome(0, "t"), 0);
  EXPECT_EQ(run->gems.AwardIncome(-4, "t"), 0);
  EXPECT_EQ(changed, 0);
  // Spending zero succeeds and still raises the signal, unlike the zero income above.
  EXPECT_TRUE(run->gems.TrySpend(0, "t"));
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(run->gems.TrySpend(-1, "t"));
  EXPECT_FALSE(run->gems.TrySpend(kAsteroidUnpayable, "t"));
  EXPECT_EQ(run->gems.Balance(), 3);

  run->gems.AwardDirect(kAsteroidUnpayable, "t");  // saturates instead of wrapping
  EXPECT_GT(run->gems.Balance(), 0);
}

TEST_F(Gems, StarsPayThroughTheBundles) {
  run->shop.GrantToRun(AsteroidShop::kBundleA);
  run->shop.GrantToRun(AsteroidShop::kBundleB);
  state->SetAsteroidGems(0, 0);
  // A star pays two gems without bundles, as the level-up test shows, and six here, so the two
  // bundles together multiply star income by three.
  EXPECT_EQ(run->gems.OnWeaponStars(1), 6);
  EXPECT_EQ(run->gems.OnWeaponStars(0), 0);
  EXPECT_TRUE(AsteroidGems(*run).CanAfford(0));
}

TEST_F(Gems, FormatUsesTheConfiguredGlyph) {
  AsteroidEventConfigData d;
  d.GemSpriteIndex = 3;
  // No new run is started, so the glyph has to be read from the config as it stands when `Format`
  // is called.
  config = AsteroidEventConfig(d);
  EXPECT_EQ(run->gems.Format(1250), "<sprite=3>1250");
}

TEST_F(Gems, UpgradesPriceAndCap) {
  state->SetAsteroidGems(1'000'000, 0);
  // Starting from zero also requires the first price to be positive.
  std::int64_t last = 0;
  for (int i = 0; i < 5; ++i) {
    const std::int64_t cost = run->upgrades.NextCost(K::DamageMultiplier);
    EXPECT_GT(cost, last);
    last = cost;
    ASSERT_TRUE(run->upgrades.TryBuy(K::DamageMultiplier));
  }
  // Five levels of 1.25 each, about 3.05. `TryBuy` refreshes the kept value itself, so no
  // `Invalidate` is needed here.
  EXPECT_DOUBLE_EQ(run->upgrades.Value(K::DamageMultiplier), 1.25 * std::pow(1.25, 4));

  // Level 10 is the cap for attack speed. Past it the price is the unpayable value, and a purchase
  // is refused although plenty of gems remain.
  state->SetUpgradeLevel(K::AttackSpeed, 10);
  EXPECT_TRUE(run->upgrades.IsMaxed(K::AttackSpeed));
  EXPECT_EQ(run->upgrades.NextCost(K::AttackSpeed), kAsteroidUnpayable);
  EXPECT_FALSE(run->upgrades.TryBuy(K::AttackSpeed));

  state->SetAsteroidGems(10, 0);
  EXPECT_FALSE(run->upgrades.TryBuy(K::FlightSpeed));
  EXPECT_EQ(run->upgrades.Level(K::FlightSpeed), 0);
}

TEST_F(Gems, UpgradeValuesStartOverWithANewRun) {
  state->SetAsteroidGems(1000, 0);
  ASSERT_TRUE(run->upgrades.TryBuy(K::AcrMultiplier));
  // This read also stores the value 1.25, so the last check would see it again if the change of
  // run went unnoticed.
  EXPECT_DOUBLE_EQ(run->upgrades.Value(K::AcrMultiplier), 1.25);
  active_key = "w2";
  state->EnsureRunFor("w2", &config, false);  // no invalidation: the run key alone refreshes
  EXPECT_DOUBLE_EQ(run->upgrades.Value(K::AcrMultiplier), 1);
}

}  // namespace
}  // namespace orv::events
