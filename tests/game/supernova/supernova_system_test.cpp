/*
 * Runs the supernova layer against a real PlayerData: the dark matter curve, unlocking, remote
 * overrides, the reset and its payout, packs and purchases. The payout rule ties many cases
 * together: lifetime prestige points give a cumulative total, what was already paid is taken off,
 * and packs multiply the rest. Because the paid amount and the pack bonus are counted apart, later
 * gains and pack purchases can be worked out from stored sums. Most cases call Open first, since a
 * locked layer refuses before it looks at anything else.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "tests/game/supernova/supernova_fixture.h"

namespace orv::test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST_F(SupernovaTest, TotalDarkMatterFollowsTheCurve) {
  struct Case { double points; std::int64_t total; };
  // The result is the cumulative total for all lifetime points, rounded down, not the gain of one
  // reset. It grows far more slowly than the points: ten times as many, from 100000 to 1e6, raise
  // it from 180 to 490. Negative and NaN input give 0, and 1e300 stops at the largest integer,
  // since converting a double beyond that range is undefined in C++.
  for (const auto [points, total] :
       {Case{-5, 0}, Case{0, 0}, Case{std::nan(""), 0}, Case{1, 1}, Case{100, 8}, Case{25800, 100},
        Case{100000, 180}, Case{1e6, 490}, Case{1e9, 9884}, Case{1e12, 199202}, Case{1e300, kMax}})
    EXPECT_EQ(SupernovaSystem::TotalDarkMatterFor(points), total) << points;
}

TEST_F(SupernovaTest, ScaleFloorsAndSaturates) {
  struct Case { std::int64_t amount; double mult; std::int64_t out; };
  // A multiplier below 1 counts as 1, so 5 x 0.5 stays 5. Fractions are dropped, so 5 x 2.5 = 12.5
  // gives 12, and a product too large for the type saturates instead of wrapping.
  for (const auto [amount, mult, out] :
       {Case{0, 3, 0}, Case{-4, 3, 0}, Case{5, 0.5, 5}, Case{5, 2.5, 12}, Case{kMax / 2, 6, kMax}})
    EXPECT_EQ(SupernovaSystem::Scale(amount, mult), out) << amount << " x " << mult;
}

TEST_F(SupernovaTest, TheLayerOpensAtItsGalaxyAndWithTheSwitch) {
  EXPECT_FALSE(SupernovaSystem::IsUnlocked());
  EXPECT_FALSE(SupernovaSystem::CanSupernova());
  EXPECT_EQ(SupernovaSystem::OfferedPack(), -1);
  // This hook opens the layer without the galaxy. It is cleared again so that the next check
  // depends on Open alone.
  SupernovaSystem::ShowEverything = [] { return true; };
  EXPECT_TRUE(SupernovaSystem::IsUnlocked());
  SupernovaSystem::ShowEverything = nullptr;
  Open();
  EXPECT_TRUE(SupernovaSystem::IsUnlocked());
  EXPECT_TRUE(SupernovaSystem::HasUnseenUnlock());
  Recorder<> seen(SupernovaSystem::SeenChanged);
  SupernovaSystem::MarkSeen();
  // The second call finds the unlock already seen and raises nothing.
  SupernovaSystem::MarkSeen();
  EXPECT_EQ(seen.count(), 1u);
  EXPECT_FALSE(SupernovaSystem::HasUnseenUnlock());

  Recorder<> flips(SupernovaSystem::EnabledChanged);
  SupernovaSystem::ApplyRemoteOverrides(std::nullopt, nullptr);  // absent reads as on
  EXPECT_EQ(flips.count(), 0u);
  SupernovaSystem::ApplyRemoteOverrides(false, nullptr);
  // EnabledChanged follows the resulting state, not the number of calls, so repeating false is not
  // a second flip.
  SupernovaSystem::ApplyRemoteOverrides(false, nullptr);
  EXPECT_EQ(flips.count(), 1u);
  EXPECT_FALSE(SupernovaSystem::IsUnlocked());
  SupernovaSystem::ApplyRemoteOverrides(std::nullopt, nullptr);
  EXPECT_TRUE(SupernovaSystem::IsUnlocked());
}

TEST_F(SupernovaTest, RemoteNumbersAreMergedIntoACopyAndDroppedWhenEmpty) {
  auto r = std::make_shared<SupernovaConfig::RemoteNumbers>();
  r->WeaponUnlockCosts = std::vector<std::int64_t>{7};
  SupernovaSystem::ApplyRemoteOverrides(true, r);
  EXPECT_EQ(SupernovaSystem::Cfg().WeaponUnlockCosts[0], 7);
  SupernovaConfig own;
  own.WeaponUnlockCosts = {40, 50};
  SupernovaSystem::Config = &own;  // a new base is merged again
  // The remote list has one price, so it replaces 40 and leaves 50. The merged copy made for the
  // previous base must not be reused here.
  EXPECT_EQ(SupernovaSystem::Cfg().WeaponUnlockCosts, (std::vector<std::int64_t>{7, 50}));
  EXPECT_EQ(own.WeaponUnlockCosts[0], 40);
  SupernovaSystem::ApplyRemoteOverrides(true, std::make_shared<SupernovaConfig::RemoteNumbers>());
  // Comparing addresses shows that empty numbers remove the merge altogether: Cfg returns the base
  // itself, not an equal copy.
  EXPECT_EQ(&SupernovaSystem::Cfg(), &own);
}

TEST_F(SupernovaTest, FirstSupernovaPaysTheFloorThenNothingUntilTheCurvePassesIt) {
  Open();
  EXPECT_EQ(SupernovaSystem::TotalDarkMatterPreview(), 0);
  // The curve owes 0 at this point, but the first supernova pays at least 100.
  EXPECT_EQ(SupernovaSystem::BaseGainPreview(), 100);
  ASSERT_TRUE(SupernovaSystem::CanSupernova());
  run::SectorProgress::SetCurrent(2);  // too early for run points: still performed
  Recorder<> performed(SupernovaSystem::SupernovaPerformed);
  ASSERT_TRUE(SupernovaSystem::PerformSupernova());
  EXPECT_EQ(performed.count(), 1u);
  EXPECT_EQ(PlayerData::DarkMatter(), 100);
  EXPECT_EQ(PlayerData::DarkMatterPaid(), 100);
  EXPECT_EQ(PlayerData::SupernovaCount(), 1);
  EXPECT_EQ(run::SectorProgress::Current(), 1);

  // Lifetime points whose cumulative total is 90: nothing owed.
  Metrics::Add("lifetime_prestige_points", 20000);
  // The gain is the cumulative total less what was already paid. Here 89 - 100 is negative, so it
  // is held at 0 and a further supernova is refused until the total passes 100.
  ASSERT_EQ(SupernovaSystem::TotalDarkMatterPreview(), 89);
  EXPECT_EQ(SupernovaSystem::BaseGainPreview(), 0);
  EXPECT_FALSE(SupernovaSystem::CanSupernova());
  EXPECT_FALSE(SupernovaSystem::PerformSupernova());
  EXPECT_EQ(PlayerData::SupernovaCount(), 1);
}

TEST_F(SupernovaTest, SupernovaIsRefusedInsideAnEventEconomy) {
  Open();
  // Makes sure the layer is open and a gain is due, so that the refusals below come from the event
  // economy and nothing else.
  ASSERT_TRUE(SupernovaSystem::CanSupernova());
  PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 1, 10, nullptr);
  EXPECT_FALSE(SupernovaSystem::CanSupernova());
  EXPECT_FALSE(SupernovaSystem::PerformSupernova());
  EXPECT_EQ(PlayerData::SupernovaCount(), 0);
}

TEST_F(SupernovaTest, PackShareOfAGainIsCountedApart) {
  Open();
  // Records 100 as paid and uses up the first supernova, so the floor plays no part in the gain
  // below.
  PlayerData::ApplySupernovaReset(100, 100);  // the first supernova, counted
  PlayerData::SetDarkMatterPackOwned(false, true);
  PlayerData::SetDarkMatterPackOwned(true, true);
  ASSERT_DOUBLE_EQ(SupernovaSystem::PackMultiplier(), 6);
  const std::int64_t dm = PlayerData::DarkMatter();
  // 1e6 points give a total of 490, less 100 paid leaves 390. The packs make that 390 x 6 = 2340.
  // The paid count rises by the bare 390 to 490, and the other 390 x 5 = 1950 go to the pack
  // bonus. Counting the bonus as paid would shrink later gains.
  SupernovaSystem::ApplyReset(1e6, 7, 15);
  EXPECT_EQ(PlayerData::DarkMatter() - dm, 2340);
  EXPECT_EQ(PlayerData::DarkMatterPaid(), 490);
  EXPECT_EQ(PlayerData::DarkMatterPackBonusPaid(), 1950);
}

TEST_F(SupernovaTest, PacksPayTheRetroactiveDifferenceOnce) {
  Open();
  PlayerData::ApplySupernovaReset(500, 500);
  // OfferedPack gives 0 for the first pack, 1 for the second and -1 when there is none to offer.
  EXPECT_EQ(SupernovaSystem::OfferedPack(), 0);
  EXPECT_EQ(SupernovaSystem::PackInstantDarkMatter(false), 500);
  EXPECT_EQ(SupernovaSystem::GrantPack(false), 500);
  EXPECT_EQ(SupernovaSystem::OfferedPack(), 1);
  // A pack also pays for dark matter earned before it was bought. At multiplier 6 the bonus on 500
  // is 500 x 5 = 2500, and the first pack has already paid 500 of it, leaving 2000.
  EXPECT_EQ(SupernovaSystem::PackInstantDarkMatter(true), 2000);
  EXPECT_EQ(SupernovaSystem::GrantPack(true), 2000);
  EXPECT_EQ(PlayerData::DarkMatter(), 3000);
  EXPECT_EQ(SupernovaSystem::OfferedPack(), -1);
  // A pack that is already owned reports -1, which keeps a refused grant apart from a grant that
  // pays 0.
  EXPECT_EQ(SupernovaSystem::GrantPack(true), -1);
  EXPECT_EQ(SupernovaSystem::PackInstantDarkMatter(true), 0);
  EXPECT_EQ(PlayerData::DarkMatter(), 3000);
}

TEST_F(SupernovaTest, DarkMatterSumsSaturate) {
  Open();
  GiveDarkMatter(kMax - 10);
  // The balance is 10 short of the limit, so an unchecked sum would overflow, which is undefined
  // for signed integers and could leave a negative balance.
  PlayerData::ApplySupernovaReset(kMax, kMax);
  EXPECT_EQ(PlayerData::DarkMatter(), kMax);
  EXPECT_EQ(PlayerData::DarkMatterPaid(), kMax);
  // Five times the paid amount is far beyond the type, so the owed bonus has to saturate before
  // the part already paid is taken off.
  EXPECT_GE(SupernovaSystem::PackBonusOwedAt(6), 0);
  SupernovaSystem::ApplyReset(1e300, 3, 15);
  EXPECT_EQ(PlayerData::DarkMatter(), kMax);
}

TEST_F(SupernovaTest, GeneralUpgradeRefusalsEachSayWhy) {
  using R = SupernovaRefusal;
  EXPECT_EQ(SupernovaSystem::UpgradeGeneralRefusal(0), R::Locked);
  Open();
  EXPECT_EQ(SupernovaSystem::UpgradeGeneralRefusal(0), R::NotEnoughDarkMatter);
  // An index outside the list is reported as unknown even though the balance is empty, so this
  // check comes before the price.
  EXPECT_EQ(SupernovaSystem::UpgradeGeneralRefusal(5), R::UnknownItem);
  EXPECT_EQ(SupernovaSystem::UpgradeGeneralRefusal(-1), R::UnknownItem);
  // For an unknown index the price is the largest integer and the upgrade reads as maxed, so code
  // that looks at just one of the two will not offer it.
  EXPECT_EQ(SupernovaSystem::GeneralUpgradeCost(5), SupernovaSystem::kMaxLong);
  EXPECT_TRUE(SupernovaSystem::IsGeneralUpgradeMaxed(5));

  // The exact price of the first two levels, so the balance ends at 0 and the third purchase fails
  // for lack of dark matter.
  GiveDarkMatter(50 + 600);
  R why = R::None;
  EXPECT_TRUE(SupernovaSystem::TryUpgradeGeneral(0, &why));
  EXPECT_EQ(why, R::None);
  EXPECT_EQ(SupernovaSystem::GeneralUpgradeLevel(0), 1);
  // PlayerData stores levels by effect id, while SupernovaSystem takes the position in the upgrade
  // list.
  EXPECT_EQ(PlayerData::GetSupernovaUpgradeLevel(static_cast<std::int32_t>(SupernovaEffectId::PrestigeGainMult)), 1);
  EXPECT_TRUE(SupernovaSystem::TryUpgradeGeneral(0));
  EXPECT_EQ(PlayerData::DarkMatter(), 0);
  EXPECT_FALSE(SupernovaSystem::TryUpgradeGeneral(0, &why));
  EXPECT_EQ(why, R::NotEnoughDarkMatter);

  for (std::int32_t i = 0; i < 5; ++i) PlayerData::SetSupernovaUpgradeLevel(1, 5);
  EXPECT_TRUE(SupernovaSystem::IsGeneralUpgradeMaxed(1));
  EXPECT_EQ(SupernovaSystem::UpgradeGeneralRefusal(1), R::Maxed);
  // Each reason has its own message.
  std::set<std::string> keys;
  for (R r : {R::Locked, R::Maxed, R::UnknownItem, R::AlreadyOwned, R::NotUnlocked, R::OutOfOrder, R::NotEnoughDarkMatter})
    keys.insert(SupernovaRefusalKey(r));
  // A set drops duplicates, so seven keys mean that no two refusals share a message.
  EXPECT_EQ(keys.size(), 7u);
}

TEST_F(SupernovaTest, WeaponUnlocksAndLaddersGoInOrder) {
  using R = SupernovaRefusal;
  Open();
  EXPECT_EQ(SupernovaSystem::UnlockWeaponRefusal(AttackKind::Shuriken), R::UnknownItem);
  EXPECT_EQ(SupernovaSystem::UnlockWeaponRefusal(AttackKind::PhotonCascade), R::UnknownItem);
  EXPECT_EQ(SupernovaSystem::BuyWeaponUpgradeRefusal(AttackKind::Quasar, 0), R::NotUnlocked);
  EXPECT_EQ(SupernovaSystem::WeaponSlotState(AttackKind::Quasar, 0), -1);
  EXPECT_EQ(SupernovaSystem::WeaponDisplayLevel(AttackKind::Quasar), 0);

  // The prices of the first, second and third unlock. They depend on how many weapons are
  // unlocked, not on which, so Quasar costs 350 here because Nebula came first.
  GiveDarkMatter(20 + 350 + 6500);
  ASSERT_TRUE(SupernovaSystem::TryUnlockWeapon(AttackKind::Nebula));
  ASSERT_TRUE(SupernovaSystem::TryUnlockWeapon(AttackKind::Quasar));
  EXPECT_EQ(SupernovaSystem::UnlockWeaponRefusal(AttackKind::Quasar), R::AlreadyOwned);
  EXPECT_EQ(SupernovaSystem::WeaponUnlockCost(), 6500);  // the third unlock, whichever weapon
  ASSERT_TRUE(SupernovaSystem::TryUnlockWeapon(AttackKind::BlackHole));
  EXPECT_EQ(PlayerData::DarkMatter(), 0);
  EXPECT_EQ(SupernovaSystem::WeaponDisplayLevel(AttackKind::Quasar), 1);

  PlayerData::SetWeaponBoughtCount(AttackKind::Quasar, 1);
  struct Slot { std::int32_t index; std::int32_t state; };
  // With one upgrade bought, slot 0 reads 1 for owned, slot 1 reads 0 for next to buy, and slot 3
  // reads -1 because an earlier step is still missing.
  for (const auto [index, state] : {Slot{0, 1}, Slot{1, 0}, Slot{3, -1}})
    EXPECT_EQ(SupernovaSystem::WeaponSlotState(AttackKind::Quasar, index), state) << index;
  // The balance is 0 here as well, so order is checked before price.
  EXPECT_EQ(SupernovaSystem::BuyWeaponUpgradeRefusal(AttackKind::Quasar, 2), R::OutOfOrder);
  PlayerData::SetWeaponBoughtCount(AttackKind::Quasar, 2);
  EXPECT_EQ(SupernovaSystem::NextWeaponUpgradeCost(AttackKind::Quasar), 2000);
  EXPECT_EQ(SupernovaSystem::BuyWeaponUpgradeRefusal(AttackKind::Quasar, 2), R::NotEnoughDarkMatter);
  GiveDarkMatter(2000);
  // The index is that of the step being bought, so it has to equal the current count: step 2 takes
  // the count from 2 to 3.
  EXPECT_TRUE(SupernovaSystem::TryBuyWeaponUpgrade(AttackKind::Quasar, 2));
  EXPECT_EQ(SupernovaSystem::WeaponBoughtCount(AttackKind::Quasar), 3);
  PlayerData::SetWeaponBoughtCount(AttackKind::Quasar, 6);
  EXPECT_EQ(SupernovaSystem::BuyWeaponUpgradeRefusal(AttackKind::Quasar, 6), R::Maxed);
  PlayerData::SetWeaponBoughtCount(AttackKind::Quasar, 40);  // a stored count past the ladder reads 6
  EXPECT_EQ(SupernovaSystem::WeaponBoughtCount(AttackKind::Quasar), 6);
}

TEST_F(SupernovaTest, WeaponMultipliersByBoughtCount) {
  // Each value is the base 1.8 times the config's damage step for that count: three upgrades give
  // 1.8 x 13 = 23.4, six give 1.8 x 178 = 320.4.
  const std::vector<float> damage = {1.8f, 4.32f, 10.08f, 23.4f, 57.6f, 135.0f, 320.4f};
  for (std::int32_t b = 0; b < 7; ++b) {
    EXPECT_NEAR(SupernovaSystem::WeaponDamageAt(b), damage[static_cast<std::size_t>(b)], 1e-3) << b;
    EXPECT_FLOAT_EQ(SupernovaSystem::WeaponAttackSpeedAt(b), 1.0f) << b;
  }
}

TEST_F(SupernovaTest, TheResetKeepsAndClearsWhatItShould) {
  Open();
  PlayerData::Award(BigDouble(1e6));
  run::SectorProgress::SetCurrent(5);
  PlayerData::AwardPrestige(40, "test");
  PlayerData::SetPrestigeUpgradeLevel(0, 3);
  // RotatingStar and Starfall both get a ladder because the reset treats them differently: the
  // first is cleared, while the second, a supernova weapon, keeps its count.
  PlayerData::SetWeaponBoughtCount(AttackKind::RotatingStar, 2);
  PlayerData::UnlockSupernovaWeapon(AttackKind::Starfall);
  PlayerData::SetWeaponBoughtCount(AttackKind::Starfall, 3);
  PlayerData::SetSupernovaUpgradeLevel(1, 2);
  PlayerData::SetDarkMatterPackOwned(false, true);
  GiveDarkMatter(7);
  // Read before the reset, which adds this gain to the paid amount and so changes what the preview
  // returns.
  const std::int64_t paid = SupernovaSystem::GainPreview();
  // With a gain of 0 the balance check at the end could not tell a payout from none.
  ASSERT_GT(paid, 0);

  ASSERT_TRUE(SupernovaSystem::PerformSupernova());

  EXPECT_EQ(PlayerData::Prestige(), 0);
  EXPECT_EQ(PlayerData::GetPrestigeUpgradeLevel(0), 0);
  EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::RotatingStar), 0);
  EXPECT_TRUE(PlayerData::CreditsThisPrestige().IsZero());
  EXPECT_EQ(run::SectorProgress::Current(), 1);
  // Kept: the ladders, the unlocks, the upgrade levels, the packs, the galaxy, the balance plus the gain.
  EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::Starfall), 3);
  EXPECT_TRUE(PlayerData::IsSupernovaWeaponUnlocked(AttackKind::Starfall));
  EXPECT_EQ(PlayerData::GetSupernovaUpgradeLevel(1), 2);
  EXPECT_TRUE(PlayerData::HasDarkMatterPack());
  EXPECT_EQ(run::SectorProgress::HighestUnlockedGalaxy(), 15);
  EXPECT_EQ(PlayerData::DarkMatter(), 7 + paid);
  EXPECT_EQ(PlayerData::SupernovaCount(), 1);
}

TEST_F(SupernovaTest, TheResetReachesTheStoreInOneFlushAfterThePoints) {
  Open();
  PlayerData::Award(BigDouble(1e6));
  run::SectorProgress::SetCurrent(5);
  const Json before = StoredJson();
  // Set inside the handler. Without it the test would also pass if DarkMatterChanged were never
  // raised and the checks in the handler never ran.
  bool checked = false;
  // The handler refers to before and checked, both declared earlier. Locals are destroyed in
  // reverse order, so the connection goes first and the handler cannot outlive them.
  auto c = ScopedConnection(PlayerData::DarkMatterChanged.Connect([&](std::int64_t) {
    // What a process killed in the middle would load: the points, the old balance, the old credits.
    const Json mid = StoredJson();
    EXPECT_GT(mid["Prestige"].get<std::int64_t>(), 0);
    EXPECT_EQ(mid["DarkMatter"], before["DarkMatter"]);
    EXPECT_EQ(mid["CreditsThisPrestige"], before["CreditsThisPrestige"]);
    checked = true;
  }));
  ASSERT_TRUE(SupernovaSystem::PerformSupernova());
  EXPECT_TRUE(checked);
  const Json after = StoredJson();
  EXPECT_EQ(after["Prestige"], 0);
  // The reset as a whole is now stored: the points are spent, and the first supernova has paid its
  // floor of 100.
  EXPECT_EQ(after["DarkMatter"], 100);
  EXPECT_NE(after["CreditsThisPrestige"], before["CreditsThisPrestige"]);
}

}  // namespace
}  // namespace orv::test
