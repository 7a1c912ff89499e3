// The satellite rules over a small sky: the unlock, stars and their states, the starter's claim,
// the zenith's prices, equipping and ranking, the bonuses, the offers and the reward gate.
#include <gtest/gtest.h>

#include <limits>

#include "game/events/tournament/tournament.h"
#include "game/satellites/satellite_observatory.h"
#include "game/seams/satellite_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "tests/game/satellites/satellite_fixture.h"

namespace orv::test {
namespace {

using namespace satellites;
using Sys = SatelliteSystem;

TEST_F(SatelliteTest, UnlocksAtTheThirdGalaxyAndStartsTheObservatory) {
  galaxy = 2;
  Sys::EnsureInit();
  EXPECT_FALSE(Sys::IsUnlocked());
  EXPECT_FALSE(SatelliteObservatory::Started());
  galaxy = 3;
  Sys::RefreshUnlock();
  EXPECT_TRUE(Sys::IsUnlocked());
  EXPECT_TRUE(SatelliteObservatory::Started());
  // The clock fixture is in milliseconds, the anchor in seconds.
  EXPECT_EQ(Sys::Data().ObservatoryAnchor, kNowMs / 1000);
  // Written and flushed: a fresh load sees it.
  SatelliteSave::DropCache();
  EXPECT_TRUE(Sys::Data().Unlocked);
}

// A grant before the unlock is lost, not held back: the balance afterwards is 50, not 100.
TEST_F(SatelliteTest, RewardsOfSatelliteCurrencyAreHiddenAndDroppedBeforeTheUnlock) {
  EXPECT_FALSE(Sys::IsRewardVisible("SatelliteCurrency"));
  EXPECT_TRUE(Sys::IsRewardVisible("Gems"));
  Sys::GrantReward(50, "event");
  EXPECT_EQ(Sys::Currency(), 0);
  Unlock(0);
  Sys::GrantReward(50, "event");
  EXPECT_EQ(Sys::Currency(), 50);
}

// The tournament's league rewards pay their satellite currency through the same rule.
TEST_F(SatelliteTest, TheTournamentsSatelliteCurrencyIsPaidOnlyOnceSatellitesUnlock) {
  // The grants are taken while satellites are still locked and used again after the unlock, so the
  // check has to run at payment time and not when the object is made.
  const events::TournamentGrants grants = events::TournamentGrants::Player();
  ASSERT_TRUE(grants.satellite_currency);
  grants.satellite_currency(30);
  EXPECT_EQ(Sys::Currency(), 0);
  Unlock(0);
  grants.satellite_currency(30);
  EXPECT_EQ(Sys::Currency(), 30);
}

TEST_F(SatelliteTest, StarsOpenAlongTheirLinesAndConstellationsAfterTheirPrerequisites) {
  Unlock(1000);
  EXPECT_EQ(Sys::GetState(Star("first.entry")), SkyStarState::Open);
  EXPECT_EQ(Sys::GetState(Star("first.star")), SkyStarState::Locked);
  EXPECT_EQ(Sys::GetState(Star("second.entry")), SkyStarState::Locked);  // "second" waits for "first"
  EXPECT_FALSE(Sys::TryUnlockStar(Star("first.star")));
  EXPECT_TRUE(Sys::TryUnlockStar(Star("first.entry")));
  EXPECT_EQ(Sys::GetState(Star("first.entry")), SkyStarState::Unlocked);
  EXPECT_EQ(Sys::GetState(Star("first.star")), SkyStarState::Open);
  // The entry star costs 10 of the 1000; the refused attempt on the locked star took nothing.
  EXPECT_EQ(Sys::Currency(), 990);
  EXPECT_EQ(Sys::MainStarsUnlocked(Cfg().GetConstellation("first")), 1);
}

TEST_F(SatelliteTest, ShortCurrencyAndAMissingPrerequisiteChangeNothing) {
  Unlock(5);
  EXPECT_FALSE(Sys::TryUnlockStar(Star("first.entry")));
  EXPECT_EQ(Sys::Currency(), 5);
  // An id that names no constellation counts as a prerequisite never met, so "second" stays locked
  // even after "first" is complete.
  data.Constellations[1].OpenedBy = {"nowhere"};
  Apply();
  Sys::AwardCurrency(1000, "test");
  for (const char* s : {".entry", ".star", ".key"}) ASSERT_TRUE(Sys::TryUnlockStar(Star(std::string("first") + s)));
  EXPECT_EQ(Sys::GetState(Star("second.entry")), SkyStarState::Locked);
}

TEST_F(SatelliteTest, StarterKeystoneEquipsItsSatelliteOthersAreMarkedNew) {
  Unlock(1000);
  // Filled in by the purchase that completes a constellation, which here is the keystone's.
  const SkyConstellation* completed = nullptr;
  ASSERT_TRUE(Sys::TryUnlockStar(Star("first.entry")));
  ASSERT_TRUE(Sys::TryUnlockStar(Star("first.star")));
  ASSERT_TRUE(Sys::TryUnlockStar(Star("first.key"), &completed));
  ASSERT_NE(completed, nullptr);
  EXPECT_EQ(completed->Id, "first");
  // Nothing called Equip: buying the starter's keystone put its satellite into the first slot, and
  // that is also why it is not marked new.
  EXPECT_EQ(Sys::GetEquippedId(0), "a");
  EXPECT_FALSE(Sys::IsNew("a"));
  EXPECT_TRUE(Sys::IsFirstSatelliteOwned());
  for (const char* s : {".entry", ".star", ".key"}) ASSERT_TRUE(Sys::TryUnlockStar(Star(std::string("second") + s)));
  EXPECT_TRUE(Sys::IsNew("b"));
  EXPECT_FALSE(Sys::IsEquipped("b"));
  Sys::MarkSeen("b");
  EXPECT_FALSE(Sys::IsNew("b"));
}

TEST_F(SatelliteTest, OnlyTheKeystoneAnnouncesItsCompletedConstellationOnce) {
  Unlock();
  std::vector<std::string> completed;
  // The handler captures a local vector by reference, so it is disconnected before the test ends.
  auto c = Sys::ConstellationCompleted.Connect([&](const SkyConstellation* k) { completed.push_back(k->Id); });
  ASSERT_TRUE(Sys::TryUnlockStar(Star("first.entry")));
  ASSERT_TRUE(Sys::TryUnlockStar(Star("first.star")));
  EXPECT_TRUE(completed.empty());
  ASSERT_TRUE(Sys::TryUnlockStar(Star("first.key")));
  EXPECT_FALSE(Sys::TryUnlockStar(Star("first.key"))) << "bought already";
  EXPECT_EQ(completed, (std::vector<std::string>{"first"}));
  c.Disconnect();
}

TEST_F(SatelliteTest, StarterKeystoneWithEverySlotFullGoesToNewInstead) {
  // Without this, "second" would wait for "first", and its satellite could not take the slot ahead
  // of the starter's.
  data.Constellations[1].OpenedBy.clear();
  Apply();
  Unlock(1000);
  BuyAll("second");
  ASSERT_TRUE(Sys::Equip("b"));  // the one open slot is full
  BuyAll("first");
  EXPECT_EQ(Sys::GetEquippedId(0), "b");
  // The starter's satellite does not push out the one the player equipped; it is only flagged as
  // new.
  EXPECT_TRUE(Sys::IsNew("a"));
}

TEST_F(SatelliteTest, ZenithPricesRoundHalvesUpToTheStepAndSaturate) {
  // These match 285 times 1.08 to the power n, taken to the nearest 5. For n = 1 that is 307.8,
  // giving 310; for n = 2 it is 332.4, giving 330; n = 8 gives about 527.52, just past the
  // midpoint, so 530.
  const std::int64_t expected[] = {285, 310, 330, 360, 390, 420, 450, 490, 530, 570, 615, 665};
  for (int n = 0; n < 12; ++n) {
    Sys::Data().ZenithCount = n;
    EXPECT_EQ(Sys::ZenithCost(), expected[n]) << n;
  }
  struct Case { double growth; int round; int count; std::int64_t cost; };
  // A growth below 1 must not make the price fall under its base of 285, and a step of 0 means no
  // rounding. With 100000 purchases the power is far beyond what a double can hold, so the price
  // stops at a fixed ceiling that still fits in 64 bits.
  for (const Case c : {Case{0.5, 5, 10, 285}, Case{1.0, 0, 3, 285}, Case{1.08, 5, 100000, 9'000'000'000'000'000'000LL}}) {
    data.Zenith.CostGrowth = c.growth;
    data.Zenith.RoundCostTo = c.round;
    Apply();
    Sys::Data().ZenithCount = c.count;
    EXPECT_EQ(Sys::ZenithCost(), c.cost) << c.growth << " " << c.count;
  }
}

TEST_F(SatelliteTest, ZenithOpensAfterItsConstellationAndAddsSatelliteDamage) {
  Unlock(100000);
  BuyAll("first");
  EXPECT_FALSE(Sys::TryBuyZenith());
  BuyAll("second");
  const double before = Sys::SatelliteDamagePercent();
  ASSERT_TRUE(Sys::TryBuyZenith());
  EXPECT_EQ(Sys::ZenithCount(), 1);
  // One purchase adds one percentage point.
  EXPECT_DOUBLE_EQ(Sys::SatelliteDamagePercent(), before + 1);
  // Three stars at 10, three at 20 and the first zenith at 285 leave 99625. The refused attempt
  // before "second" was complete cost nothing.
  EXPECT_EQ(Sys::Currency(), 100000 - 30 - 60 - 285);
}

class EquipTest : public SatelliteTest {
 protected:
  // The stars cost 0, so no currency is needed. The three slots are set directly in the record,
  // which skips their gem price.
  void SetUp() override {
    SatelliteTest::SetUp();
    // Four satellites, all owned through one constellation each, opened by nothing.
    data.Satellites = {Sat("common20", "c0", ItemRarity::Common, 20), Sat("rare10", "c1", ItemRarity::Rare, 10),
                       Sat("rare30", "c2", ItemRarity::Rare, 30), Sat("common5", "c3", ItemRarity::Common, 5)};
    data.Constellations.clear();
    for (int i = 0; i < 4; ++i)
      data.Constellations.push_back(SmallConstellation("c" + std::to_string(i), {}, data.Satellites[i].Id, 0));
    // Replaces the config the base class applied, so the sky is in place before Unlock runs.
    Apply();
    Unlock(0);
    Sys::Data().UnlockedSlots = 3;
  }
  void Own(const std::string& c) { BuyAll(c); }
  std::vector<std::string> Slots() { return {Sys::GetEquippedId(0), Sys::GetEquippedId(1), Sys::GetEquippedId(2)}; }
};

// Rarity comes before share: "rare10" ranks above "common20" with half its share. Within one
// rarity the larger share leads.
TEST_F(EquipTest, RankingIsRarityThenShareThenFlavourThenListOrder) {
  for (const char* c : {"c0", "c1", "c2", "c3"}) Own(c);
  std::vector<std::string> ids;
  for (const auto* s : Sys::RankOwned()) ids.push_back(s->Id);
  EXPECT_EQ(ids, (std::vector<std::string>{"rare30", "rare10", "common20", "common5"}));
}

TEST_F(EquipTest, EquipFillsFreeSlotsThenReplacesTheLowestShareEarliestOnTies) {
  for (const char* c : {"c0", "c1", "c2", "c3"}) Own(c);
  EXPECT_EQ(Slots(), (std::vector<std::string>{"common20", "", ""}));  // the starter's claim
  EXPECT_TRUE(Sys::Equip("common5"));
  EXPECT_TRUE(Sys::Equip("rare10"));
  EXPECT_FALSE(Sys::Equip("rare10"));
  EXPECT_EQ(Slots(), (std::vector<std::string>{"common20", "common5", "rare10"}));
  // All three slots are full with shares 20, 5 and 10, so the 5 in the middle slot gives way.
  EXPECT_TRUE(Sys::Equip("rare30"));
  EXPECT_EQ(Slots(), (std::vector<std::string>{"common20", "rare30", "rare10"}));
  // Moving between slots empties the old one.
  EXPECT_TRUE(Sys::EquipAt("rare10", 0, "manual"));
  EXPECT_EQ(Slots(), (std::vector<std::string>{"rare10", "rare30", ""}));
  // Three slots are open, numbered 0 to 2, so index 3 is refused.
  EXPECT_FALSE(Sys::EquipAt("rare10", 3, "manual"));
  EXPECT_TRUE(Sys::Unequip("rare10"));
  EXPECT_EQ(Slots(), (std::vector<std::string>{"", "rare30", ""}));
}

TEST_F(EquipTest, QuickEquipKeepsWellPlacedSatellitesAndClearsUnownedIds) {
  Own("c0");
  Own("c2");
  // Overwrites the starter's automatic claim with a gap, a well-placed satellite and an id no
  // config entry has. Quick equip fills the gap and drops the unknown id, but leaves "rare30" in
  // slot 1 although it ranks first.
  Sys::Data().EquippedIds = {"", "rare30", "ghost"};
  int changes = 0;
  auto c = Sys::Changed.Connect([&] { ++changes; });
  EXPECT_TRUE(Sys::ShouldNotifyQuickEquip());
  EXPECT_TRUE(Sys::QuickEquip());
  EXPECT_EQ(Slots(), (std::vector<std::string>{"common20", "rare30", ""}));
  // Several slots changed, yet listeners hear of it once. The second call finds nothing to improve
  // and stays silent.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Sys::QuickEquip());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Sys::ShouldNotifyQuickEquip());
  c.Disconnect();
}

TEST_F(EquipTest, BonusesFollowTheEquippedSatellitesAndStarsAndStayNeutralInEvents) {
  data.Satellites[0].Flavour = SatelliteFlavour::ShipDamage;
  data.Satellites[0].FlavourValuePercent = 10;
  data.Satellites[0].CreditMultPercent = 4;
  Apply();
  Own("c0");  // entry +10 % satellite damage, star +5 % ship damage
  // 5 from the star plus 10 from the equipped satellite's flavour.
  EXPECT_DOUBLE_EQ(Sys::ShipDamagePercent(), 15);
  EXPECT_FLOAT_EQ(SatelliteStats::DamageMultiplier, 1.15f);
  // The 20 % share is raised by the entry star's 10 %: 20 x 1.1 = 22. With a base of 100 damage
  // per second, the next figure is 22 as well.
  EXPECT_DOUBLE_EQ(Sys::GetDamagePercent(Cfg().GetSatellite("common20")), 22);
  EXPECT_DOUBLE_EQ(Sys::GetEquippedSatellitesDps(100), 22);
  EXPECT_DOUBLE_EQ(Sys::GetTotalCreditMultPercent(), 4);
  EXPECT_FLOAT_EQ(SatelliteHooks::GetTotalCreditMultPercent(), 0.0f);  // installed by the feature, not here
  PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 1, 10, nullptr);
  // The multiplier is a stored value, so it is recomputed after entering the event before it reads
  // as neutral.
  SatelliteStatsRules::Recompute();
  EXPECT_FLOAT_EQ(SatelliteStats::DamageMultiplier, 1.0f);
  PlayerData::ExitEventEconomy();
}

TEST_F(EquipTest, TheSupernovaFleetFactorIsTheLastFactorOfSatelliteDamage) {
  Own("c0");
  const double plain = Sys::GetEquippedSatellitesDps(100);
  ASSERT_GT(plain, 0);
  // The factor applies only while this handle is connected. It multiplies the finished result, so
  // both the fleet's total and a single satellite's damage grow by exactly 8.
  HookHandle factor = SupernovaEffectHooks::FleetDamageMultHandler.Install([] { return 8.0f; });
  EXPECT_DOUBLE_EQ(Sys::GetEquippedSatellitesDps(100), 8 * plain);
  EXPECT_DOUBLE_EQ(Sys::GetSatelliteDps(Cfg().GetSatellite("common20"), 100),
                   8 * Sys::GetDamagePercent(Cfg().GetSatellite("common20")));
  factor.Disconnect();
  EXPECT_DOUBLE_EQ(Sys::GetEquippedSatellitesDps(100), plain);
}

TEST_F(EquipTest, SlotsOpenForGemsOneAtATime) {
  // The fixture opened three slots; go back to one so there is something to buy.
  Sys::Data().UnlockedSlots = 1;
  EXPECT_EQ(Sys::NextLockedSlot(), 1);
  EXPECT_FALSE(Sys::TryUnlockNextSlot());  // no gems
  PlayerData::AwardGems(600, "test");
  // Counted after the gems are awarded, so that only the purchase's own write is measured.
  const int flushes = store_->save_count();
  EXPECT_TRUE(Sys::TryUnlockNextSlot());
  EXPECT_EQ(store_->save_count(), flushes + 1) << "the gems and the slot reach the store together";
  EXPECT_EQ(PlayerData::Gems(), 100);
  EXPECT_EQ(Sys::UnlockedSlotCount(), 2);
  // The first slot took 500 of the 600 gems, and the 100 left do not cover the next.
  EXPECT_FALSE(Sys::TryUnlockNextSlot());
  // What that one flush left restores both halves.
  SatelliteSave::DropCache();
  // Both records are reloaded. Had only one half been written, either the gems or the slot would
  // come back wrong.
  PlayerData::DropCache();
  EXPECT_EQ(PlayerData::Gems(), 100);
  EXPECT_EQ(Sys::UnlockedSlotCount(), 2);
}

TEST_F(SatelliteTest, AnOfferSetsItsFlagAndGrantsItsCurrencyInOneFlushOnce) {
  Unlock(0);
  EXPECT_TRUE(Sys::GrantOffer(true));
  EXPECT_TRUE(PlayerData::HasLargeSatelliteOffer());
  EXPECT_EQ(Sys::Currency(), 3000);
  EXPECT_EQ(PlayerData::Gems(), 1500);
  // The offer's flag is what stops the second grant, so neither the currency nor the gems are paid
  // twice.
  EXPECT_FALSE(Sys::GrantOffer(true));  // owned: a repeat grants nothing
  EXPECT_EQ(Sys::Currency(), 3000);
  // Both reached the store: fresh loads of both records see them.
  SatelliteSave::DropCache();
  PlayerData::DropCache();
  EXPECT_TRUE(PlayerData::HasLargeSatelliteOffer());
  EXPECT_EQ(Sys::Currency(), 3000);
}

// Galaxy 10 is well past the unlock, but with no config the feature stays locked. Queries still
// answer with plain defaults instead of reading a config that is not there.
TEST_F(SatelliteTest, WithoutConfigurationEverythingIsNeutral) {
  Sys::SetConfig(nullptr);
  galaxy = 10;
  Sys::RefreshUnlock();
  EXPECT_FALSE(Sys::IsUnlocked());
  EXPECT_EQ(Sys::SlotCount(), 3);
  EXPECT_EQ(Sys::ZenithCost(), 0);
  EXPECT_FALSE(Sys::HasAnyOwned());
  EXPECT_EQ(Sys::GetEquippedSatellitesDps(100), 0);
}

}  // namespace
}  // namespace orv::test
