// Weapon ownership, unlock picks and rerolls, levels, stars and the prestige reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "state_fixture.h"

namespace orv::test {
namespace {

// Adds a current planet that each test can choose. The hook reads planet_ on every call, so a
// change made after SetUp still takes effect.
class WeaponTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    SectorProgressHooks::CurrentPlanetHandler = [this] { return planet_; };
  }
  // Grants far more than any price used here, so a refusal after it must have another reason than
  // credits.
  void Rich() { PlayerData::GrantStartingCredits(BigDouble::FromParts(1, 9000)); }
  std::int32_t planet_ = 1;
};

bool Has(const std::vector<AttackKind>& v, AttackKind k) { return std::find(v.begin(), v.end(), k) != v.end(); }

// A repeated name makes the insert fail, which reports the offending kind. A kind without a name
// would put an empty string in the set, which the next check catches. The unused value 8 and the
// first value past the range both give an empty name.
TEST(AttackKindNames, EveryKindHasItsOwnNameAndUnusedValuesNone) {
  std::set<std::string_view> seen;
  for (const AttackKind k : kAllAttackKinds) EXPECT_TRUE(seen.insert(AttackKindName(k)).second) << static_cast<int>(k);
  EXPECT_FALSE(seen.contains(""));
  EXPECT_EQ(AttackKindName(AttackKind::TreeLightning), "TreeLightning");
  EXPECT_EQ(AttackKindName(static_cast<AttackKind>(8)), "");
  EXPECT_EQ(AttackKindName(static_cast<AttackKind>(kMaxAttackKindValue + 1)), "");
}

// The starter takes one of the three slots, so two unlocks fill them and the third is refused
// although the credits would cover it. The owned list follows the unlock step, which makes
// ChainArc third.
TEST_F(WeaponTest, NewPlayerFillsThreeSlots) {
  EXPECT_EQ(PlayerData::WeaponSlotCap(), 3);
  EXPECT_FALSE(PlayerData::WeaponSlotsFull());
  Rich();
  EXPECT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  EXPECT_TRUE(PlayerData::TryUnlock(AttackKind::ChainArc));
  EXPECT_TRUE(PlayerData::WeaponSlotsFull());
  EXPECT_FALSE(PlayerData::TryUnlock(AttackKind::Shuriken));
  const auto owned = PlayerData::GetOwnedAttacksOrdered();
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(owned[1].Kind, AttackKind::Mortar);
  EXPECT_EQ(owned[2].Kind, AttackKind::ChainArc);
  EXPECT_EQ(owned[2].UnlockStep, 3);
}

// The base of 3 plus bonuses of 4 and 2 gives 9. Lowering MaxAttacks to 8 then cuts the sum, so
// the limit applies after the bonuses.
TEST_F(WeaponTest, SlotCapTakesTheBonusesUpToMaxAttacks) {
  PrestigeEffects::Installed.weapon_slot_bonus = [] { return 4; };
  SupernovaEffectHooks::WeaponSlotBonusHandler = [] { return 2; };
  EXPECT_EQ(PlayerData::WeaponSlotCap(), 9);
  PlayerData::MaxAttacks = 8;
  EXPECT_EQ(PlayerData::WeaponSlotCap(), 8);
}

TEST_F(WeaponTest, UnlockIsPricedByTheNextStepAtTheCostPlanet) {
  planet_ = 5;
  PlayerData::GrantStartingCredits(BigDouble(1000));
  // Read before the unlock, because afterwards the same call would price step 3.
  const BigDouble cost = PlayerData::UnlockCost();
  EXPECT_EQ(cost, Balance::UnlockCost(2, 5));
  Recorder<BigDouble> spent(PlayerData::CreditsSpent);
  Recorder<AttackKind> unlocked(PlayerData::AttackUnlocked);
  std::vector<std::pair<int, int>> reported;
  GameTracking::Installed.weapon_unlocked = [&](int k, int i) { reported.emplace_back(k, i); };
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Shuriken));
  EXPECT_EQ(PlayerData::Credits(), BigDouble(1000) - cost);
  EXPECT_EQ(std::get<0>(spent.calls.at(0)), cost);
  EXPECT_EQ(std::get<0>(unlocked.calls.at(0)), AttackKind::Shuriken);
  // The report holds the numeric kind, 11 for Shuriken, and the unlock step, 2.
  EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{11, 2}}));
  // Its levels are priced on tier 2, whatever its kind.
  EXPECT_EQ(PlayerData::UpgradeCostFor(2, 1), Balance::LevelCost(2, 1, 5));
}

// Each refusal has its own cause and raises no signal. The large grant comes before the last three
// attempts so that they fail for their kind and not for the price; two slots are still free as
// well.
TEST_F(WeaponTest, UnlockRefusals) {
  Recorder<BigDouble> changed(PlayerData::CreditsChanged);
  EXPECT_FALSE(PlayerData::TryUnlock(AttackKind::Mortar));  // no credits
  PlayerData::GrantStartingCredits(BigDouble(5));
  EXPECT_FALSE(PlayerData::TryUnlock(AttackKind::Mortar));  // 5 < 100
  Rich();
  EXPECT_FALSE(PlayerData::TryUnlock(AttackKind::Basic));      // owned
  EXPECT_FALSE(PlayerData::TryUnlock(AttackKind::BlackHole));  // supernova weapon not unlocked
  EXPECT_FALSE(PlayerData::TryUnlock(static_cast<AttackKind>(8)));
  EXPECT_EQ(changed.count(), 2u);  // only the two grants
}

// Level 100000 is the highest, so Basic can rise once from 99999 and is then refused. Mortar going
// from 9 to 10 earns its first star, which pays one gem.
TEST_F(WeaponTest, LevelCapAndStarGems) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.AttackStates = {{AttackKind::Basic, true, 1, 99999}, {AttackKind::Mortar, true, 2, 9}};
    d.GlobalUnlockCount = 2;
  });
  Rich();
  // Kept as a baseline, so the later checks measure only what the upgrades add.
  const std::int64_t gems = PlayerData::Gems();
  EXPECT_TRUE(PlayerData::TryUpgrade(AttackKind::Basic));
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, 100000);
  EXPECT_FALSE(PlayerData::TryUpgrade(AttackKind::Basic));
  EXPECT_EQ(PlayerData::Gems(), gems);  // 99999 -> 100000 crosses no milestone

  std::vector<std::string> sources;
  GameEvents::OnEarn = [&](const std::string&, std::int64_t a, const std::string& s, std::int64_t) {
    sources.push_back(s + ":" + std::to_string(a));
  };
  Recorder<std::int32_t> stars(PlayerData::WeaponStarsGained);
  const int saves = store_->save_count();
  EXPECT_TRUE(PlayerData::TryUpgrade(AttackKind::Mortar));  // 9 -> 10: the first star
  EXPECT_EQ(PlayerData::Gems(), gems + 1);
  EXPECT_EQ(sources, std::vector<std::string>{"attack_milestone:1"});
  EXPECT_EQ(stars.calls, (std::vector<std::tuple<std::int32_t>>{{1}}));
  EXPECT_EQ(store_->save_count(), saves + 1);  // the spend and the gems in one write
  EXPECT_FALSE(PlayerData::TryUpgrade(AttackKind::ChainArc));  // not owned
}

// Nine upgrades take Basic from level 1 to 10 and earn one star. In an event that star goes to the
// event handler and pays no gems.
TEST_F(WeaponTest, StarsInsideTheOverlayGoToTheEvent) {
  std::vector<int> event_stars;
  EventRunHooks::OnWeaponStarsHandler = [&](int s) { event_stars.push_back(s); };
  auto economy = std::make_shared<WeaponEconomy>();
  economy->Credits = BigDouble::FromParts(1, 30);
  PlayerData::EnterEventEconomy(economy, 1, 10, nullptr);
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(PlayerData::TryUpgrade(AttackKind::Basic));
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, 10);
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_EQ(event_stars, std::vector<int>{1});
  EXPECT_EQ(PlayerData::Record().AttackStates[0].Level, 1);  // the main arsenal is untouched
}

// Stored picks are cleaned before they are shown: owned kinds and repeats go, the rest is cut to
// the number of cards, and free cards are filled from the remaining candidates. A negative number
// of cards counts as none.
TEST_F(WeaponTest, PicksAreToppedUpTrimmedAndCleaned) {
  struct Case {
    const char* name;
    std::vector<AttackKind> stored;
    std::vector<AttackKind> owned;
    std::int32_t cards;
    std::size_t want;
  };
  using A = AttackKind;
  // In the second row seven kinds are owned besides the starter, which leaves two of the nine
  // candidates for three cards. In the fourth, Mortar is owned, so it drops out and a new kind
  // takes its card.
  const std::vector<Case> cases = {
      {"fills three cards", {}, {}, 3, 3},
      {"no more than the candidates", {},
       {A::RotatingStar, A::DrillLance, A::Mortar, A::OrbitingSaw, A::ChainArc, A::ScatterBurst, A::ShockwaveNova},
       3, 2},
      {"trims to the cards", {A::Mortar, A::ChainArc, A::Shuriken, A::DrillLance}, {}, 2, 2},
      {"an unlocked pick is replaced", {A::Mortar, A::ChainArc, A::Shuriken}, {A::Mortar}, 3, 3},
      {"duplicates keep the last", {A::Mortar, A::ChainArc, A::Mortar}, {}, 2, 2},
      {"negative cards", {A::Mortar}, {}, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerData::DropCache();
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      d.PendingUnlockPicks = c.stored;
      d.AttackStates.push_back({A::Basic, true, 1, 1});
      // The starter holds step 1, so the others are numbered from 2. After seven of them step
      // stands at 9, and one less is the unlock count of 8.
      int step = 2;
      for (A k : c.owned) d.AttackStates.push_back({k, true, step++, 1});
      d.GlobalUnlockCount = step - 1;
    });
    const auto picks = PlayerData::GetOrRollPendingUnlockPicks(c.cards);
    EXPECT_EQ(picks.size(), c.want);
    // A set drops repeats, so equal sizes prove that the picks are distinct whatever the roll
    // chose.
    std::set<A> distinct(picks.begin(), picks.end());
    EXPECT_EQ(distinct.size(), picks.size());
    for (A k : picks) {
      EXPECT_FALSE(PlayerData::GetAttackState(k).Owned);
      EXPECT_TRUE(PlayerData::IsUnlockable(k));
    }
  }
}

// Of the two ChainArc entries the later one stays, so the stored list becomes Mortar, ChainArc and
// a newly rolled kind is added behind them. A second call returns the same list and does not roll
// again.
TEST_F(WeaponTest, KeptPicksSurviveAndTheirOrderIsKept) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.PendingUnlockPicks = {AttackKind::ChainArc, AttackKind::Mortar, AttackKind::ChainArc};
  });
  const auto picks = PlayerData::GetOrRollPendingUnlockPicks(3);
  ASSERT_EQ(picks.size(), 3u);
  EXPECT_EQ(picks[0], AttackKind::Mortar);
  EXPECT_EQ(picks[1], AttackKind::ChainArc);
  const auto again = PlayerData::GetOrRollPendingUnlockPicks(3);
  EXPECT_EQ(again, picks);  // stable once rolled
}

TEST_F(WeaponTest, RerollShowsFreshKindsFirstAndOnlyOnce) {
  using A = AttackKind;
  // Four candidates: three shown, one fresh.
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.AttackStates = {{A::Basic, true, 1, 1},       {A::RotatingStar, false, 0, 0}, {A::DrillLance, false, 0, 0},
                      {A::Mortar, false, 0, 0},     {A::OrbitingSaw, false, 0, 0},  {A::ChainArc, true, 2, 1},
                      {A::ScatterBurst, true, 3, 1}, {A::ShockwaveNova, true, 4, 1}, {A::TreeLightning, true, 5, 1},
                      {A::Shuriken, true, 6, 1}};
    d.GlobalUnlockCount = 6;
    d.PendingUnlockPicks = {A::RotatingStar, A::DrillLance, A::Mortar};
  });
  PlayerData::MaxAttacks = 15;
  ASSERT_EQ(PlayerData::GetOrRollPendingUnlockPicks(3).size(), 3u);
  EXPECT_TRUE(PlayerData::CanRerollPendingUnlockPicks());
  ASSERT_TRUE(PlayerData::TryRerollPendingUnlockPicks(3));
  const auto picks = PlayerData::UnlockPicks();
  ASSERT_EQ(picks.size(), 3u);
  // OrbitingSaw is the only candidate not yet shown, so it must come first. The other two cards
  // are refilled from the kinds shown before, because no more fresh ones exist.
  EXPECT_EQ(picks[0], A::OrbitingSaw);
  EXPECT_EQ(std::count(picks.begin(), picks.end(), A::OrbitingSaw), 1);
  // The set remembers that it was rerolled, so a second attempt is refused until a new set is
  // rolled.
  EXPECT_FALSE(PlayerData::CanRerollPendingUnlockPicks());
  EXPECT_FALSE(PlayerData::TryRerollPendingUnlockPicks(3));
  // An unlock empties the set; the next roll brings a new reroll.
  PrestigeEffects::Installed.weapon_slot_bonus = [] { return 10; };
  // Six weapons are owned against a base of three slots. The bonus lifts the cap to 13 and this
  // grant covers the price, so the unlock can go through.
  PlayerData::GrantStartingCredits(BigDouble::FromParts(1, 30));
  ASSERT_TRUE(PlayerData::TryUnlock(picks[1]));
  EXPECT_TRUE(PlayerData::UnlockPicks().empty());
  PlayerData::GetOrRollPendingUnlockPicks(3);
  EXPECT_FALSE(PlayerData::UnlockPicksRerolled());
}

// Asking for 20 cards shows all nine candidates. A reroll would have nothing new to offer, so it
// is not available.
TEST_F(WeaponTest, NoRerollWhenEveryCandidateIsShown) {
  StoreRecord([](PlayerDataDto& d) { d.SaveVersion = 3; });
  const auto picks = PlayerData::GetOrRollPendingUnlockPicks(20);
  EXPECT_EQ(picks.size(), 9u);  // every main kind except the owned starter
  EXPECT_FALSE(PlayerData::CanRerollPendingUnlockPicks());
}

// The two groups open in different ways: a supernova kind through the player record, an exotic
// kind through a hook asked by number. The hook accepts only 20, which opens IonCage and leaves
// PrismLattice closed.
TEST_F(WeaponTest, SupernovaAndExoticKindsNeedTheirUnlocks) {
  EXPECT_FALSE(PlayerData::IsUnlockable(AttackKind::Quasar));
  EXPECT_FALSE(PlayerData::IsUnlockable(AttackKind::IonCage));
  PlayerData::UnlockSupernovaWeapon(AttackKind::Quasar);
  ExoticHooks::IsWeaponUnlockedHandler = [](std::int32_t k) { return k == 20; };
  EXPECT_TRUE(PlayerData::IsUnlockable(AttackKind::Quasar));
  EXPECT_TRUE(PlayerData::IsUnlockable(AttackKind::IonCage));
  EXPECT_FALSE(PlayerData::IsUnlockable(AttackKind::PrismLattice));
  EXPECT_TRUE(Has(PlayerData::GetUnownedAttacks(), AttackKind::Quasar));
}

// The reset undoes everything set up above: the extra weapon falls to unowned at level 0, Basic
// returns to level 1, and the rolled picks are cleared. AttacksReset is raised once for the whole
// reset, not per weapon.
TEST_F(WeaponTest, ResetReturnsToTheStarterOnTheMainRecord) {
  Rich();
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  ASSERT_TRUE(PlayerData::TryUpgrade(AttackKind::Basic));
  PlayerData::GetOrRollPendingUnlockPicks(3);
  Recorder<> reset(PlayerData::AttacksReset);
  PlayerData::ResetAttacksToInitial();
  EXPECT_EQ(reset.count(), 1u);
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 1);
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, 1);
  EXPECT_FALSE(PlayerData::GetAttackState(AttackKind::Mortar).Owned);
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Mortar).Level, 0);
  EXPECT_TRUE(PlayerData::UnlockPicks().empty());
  EXPECT_TRUE(PlayerData::AllAttacksUnlocked() == false);
}

}  // namespace
}  // namespace orv::test
