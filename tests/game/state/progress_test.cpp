// Progress flags, prestige, the supernova reset and the exotic weapon state.
#include <gtest/gtest.h>

#include "state_fixture.h"

namespace orv::test {
namespace {

// Turns the tracking and economy hooks into plain counters and strings, so a test can check what
// was reported as well as what was stored.
class ProgressTest : public StateTest {
 protected:
  void SetUp() override {
    // The base goes first because it installs the empty store behind store_ and drops the cached
    // records that EnsureLoaded below fills again.
    StateTest::SetUp();
    GameTracking::Installed.onboarding_progress_changed = [this] { ++progress_reports_; };
    GameEvents::OnEarn = [this](const std::string& c, std::int64_t a, const std::string& s, std::int64_t b) {
      // Each entry reads "currency amount source balance", with the amount before the balance.
      earns_.push_back(c + " " + std::to_string(a) + " " + s + " " + std::to_string(b));
    };
    GameEvents::OnSpend = [this](const std::string& c, std::int64_t a, const std::string& s, std::int64_t b,
                                 const std::optional<std::string>& up, std::int32_t lvl, const std::optional<std::string>&) {
      // Adds the upgrade id, or "-" when there is none, and the level, as in "dark_matter 30 shop
      // 0 w 1". The balance is the one left after the spend. The last hook argument is not
      // recorded.
      spends_.push_back(c + " " + std::to_string(a) + " " + s + " " + std::to_string(b) + " " + up.value_or("-") + " " +
                        std::to_string(lvl));
    };
    PlayerData::EnsureLoaded();
  }
  // Counts flushes of the store, not writes of a key, so StoreRecord does not move it. Tests
  // compare against a value taken just before the step they check.
  int Saves() const { return store_->save_count(); }
  int progress_reports_ = 0;
  std::vector<std::string> earns_, spends_;
};

TEST_F(ProgressTest, OnboardingStageOnlyRises) {
  PlayerData::SetOnboardingStage(static_cast<int>(OnboardingStage::SkillsRevealed));
  const int saves = Saves();
  // A lower stage than the stored 4 must be dropped entirely: no change, no save and no second
  // progress report.
  PlayerData::SetOnboardingStage(static_cast<int>(OnboardingStage::BoostRevealed));
  EXPECT_EQ(PlayerData::OnboardingStage(), 4);
  EXPECT_EQ(Saves(), saves);
  EXPECT_EQ(progress_reports_, 1);
}

TEST_F(ProgressTest, WriteOnceFlagsSaveOnce) {
  struct Case {
    void (*set)();
    bool (*get)();
    // Whether the first set also fires onboarding_progress_changed; the last three flags only
    // save.
    bool reported;
  };
  const std::vector<Case> cases = {
      {PlayerData::SetOnboardingQuestsRevealed, PlayerData::OnboardingQuestsRevealed, true},
      {PlayerData::SetOnboardingTournamentRevealed, PlayerData::OnboardingTournamentRevealed, true},
      {PlayerData::SetOnboardingBattlePassRevealed, PlayerData::OnboardingBattlePassRevealed, true},
      {PlayerData::SetOnboardingDronesRevealed, PlayerData::OnboardingDronesRevealed, true},
      {PlayerData::SetOnboardingInvChestOpened, PlayerData::OnboardingInvChestOpened, true},
      {PlayerData::SetOnboardingFreeSummonUsed, PlayerData::OnboardingFreeSummonUsed, false},
      {PlayerData::SetOnboardingSkillActivated, PlayerData::OnboardingSkillActivated, false},
      {PlayerData::SetPrestigeBadgeDismissed, PlayerData::PrestigeBadgeDismissed, false},
  };
  for (const auto& c : cases) {
    const int saves = Saves(), reports = progress_reports_;
    // The cases share one record, so this also fails if an earlier setter raised a later flag.
    EXPECT_FALSE(c.get());
    c.set();
    // The repeat is the point of the test: the two calls together may add one save and at most one
    // report.
    c.set();
    EXPECT_TRUE(c.get());
    EXPECT_EQ(Saves(), saves + 1);
    EXPECT_EQ(progress_reports_, reports + (c.reported ? 1 : 0));
  }
}

// Covers three ways progress is kept: a counter that saves on every call, bit masks where marking
// a set bit again is silent, and a climb that only rises.
TEST_F(ProgressTest, CountersMasksAndClimb) {
  const int saves = Saves();
  PlayerData::IncrementOnboardingWeaponHintShows();
  PlayerData::IncrementOnboardingWeaponHintShows();
  EXPECT_EQ(PlayerData::OnboardingWeaponHintShows(), 2);
  EXPECT_EQ(Saves(), saves + 2);

  Recorder<> seen(PlayerData::OfferSeenChanged);
  PlayerData::MarkOfferSeen(4);
  PlayerData::MarkOfferSeen(4);
  EXPECT_EQ(seen.count(), 1u);
  EXPECT_TRUE(PlayerData::HasSeenOffer(4));
  EXPECT_TRUE(PlayerData::HasSeenOffer(36));  // bits take the index modulo 32

  PlayerData::MarkSpecialIntroSeen(BlockKind::Gold);
  EXPECT_TRUE(PlayerData::HasSeenSpecialIntro(BlockKind::Gold));
  EXPECT_FALSE(PlayerData::HasSeenSpecialIntro(BlockKind::Energy));
  PlayerData::MarkTabOpened(31);
  EXPECT_TRUE(PlayerData::HasOpenedTab(31));
  // With tab 31 set the mask is negative, so a bit test has to compare with zero for inequality;
  // "greater than zero" would miss this tab.
  EXPECT_LT(PlayerData::Record().OpenedTabsMask, 0);  // bit 31 is the sign bit

  Recorder<> climb(PlayerData::TournamentOfferClimbChanged);
  PlayerData::RaiseTournamentOfferClimb(3);
  // A climb of 2 after 3 neither lowers the value nor emits the signal.
  PlayerData::RaiseTournamentOfferClimb(2);
  EXPECT_EQ(PlayerData::TournamentOfferClimb(), 3);
  EXPECT_EQ(climb.count(), 1u);

  PlayerData::MarkRateUsTriggerUsed(RateUsTrigger::PrestigeGain);
  EXPECT_FALSE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::EpicEquip));
  EXPECT_TRUE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::PrestigeGain));
}

TEST_F(ProgressTest, PrestigeSaturatesAndSpends) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    // Seven below the 64-bit maximum, so an award of 10 would overflow and must stop at
    // 9223372036854775807.
    d.Prestige = 9223372036854775800LL;
  });
  // SetUp has already loaded a record; without this the award would go to that cached one and not
  // to the text just stored.
  PlayerData::DropCache();
  Recorder<std::int64_t> changed(PlayerData::PrestigeChanged), awarded(PlayerData::PrestigePointsAwarded);
  PlayerData::AwardPrestige(10, "prestige");
  EXPECT_EQ(PlayerData::Prestige(), 9223372036854775807LL);
  EXPECT_EQ(changed.calls, (std::vector<std::tuple<std::int64_t>>{{9223372036854775807LL}}));
  // The award signal carries the 10 that was asked for, not the 7 that fitted.
  EXPECT_EQ(awarded.calls, (std::vector<std::tuple<std::int64_t>>{{10}}));

  const int saves = Saves();
  // A price of zero counts as paid, but nothing is saved or reported.
  EXPECT_TRUE(PlayerData::TrySpendPrestige(0, "upgrade", "u1", 2));
  EXPECT_EQ(Saves(), saves);
  EXPECT_TRUE(spends_.empty());
  EXPECT_TRUE(PlayerData::TrySpendPrestige(7, "upgrade", "u1", 2));
  EXPECT_EQ(spends_, std::vector<std::string>{"prestige 7 upgrade 9223372036854775800 u1 2"});
  PlayerData::ResetCreditsForPrestige();
  // The spend of 7 left the balance 7 short of this price, and a price above the balance is
  // refused.
  EXPECT_FALSE(PlayerData::TrySpendPrestige(9223372036854775807LL, "upgrade", "u1", 3));
}

TEST_F(ProgressTest, UpgradeListsGrowAndClampAsStated) {
  PlayerData::SetPrestigeUpgradeLevel(5, 3);
  // Writing index 5 of an empty list fills indexes 0 to 4 with zeros.
  EXPECT_EQ(PlayerData::Record().PrestigeUpgradeLevels, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 3}));
  PlayerData::SetPrestigeUpgradeLevel(1, -1);
  EXPECT_EQ(PlayerData::GetPrestigeUpgradeLevel(1), -1);  // stored unclamped
  // A negative index is ignored on writing; reading a negative index or one past the end gives 0.
  PlayerData::SetPrestigeUpgradeLevel(-1, 4);
  EXPECT_EQ(PlayerData::GetPrestigeUpgradeLevel(-1), 0);
  EXPECT_EQ(PlayerData::GetPrestigeUpgradeLevel(99), 0);
  // Unlike the prestige list, this one stores a negative level as 0, though it still grows to
  // reach index 2.
  PlayerData::SetSupernovaUpgradeLevel(2, -1);
  EXPECT_EQ(PlayerData::Record().SupernovaUpgradeLevels, (std::vector<std::int32_t>{0, 0, 0}));
  PlayerData::SetWeaponBoughtCount(AttackKind::Mortar, -3);
  EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::Mortar), 0);
  // The count of -3 reads back as 0, yet the call still leaves an entry for the weapon.
  EXPECT_EQ(PlayerData::Record().WeaponUpgradeStates.size(), 1u);
  PlayerData::IncrementWeaponMetaUnlockCount();
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  EXPECT_EQ(PlayerData::WeaponMetaUnlockCount(), 1);
  EXPECT_EQ(PlayerData::PrestigeUpgradeUnlockCount(), 1);
}

TEST_F(ProgressTest, SupernovaResetSplits) {
  struct Case {
    // The gain splits at the counted amount: 100 gained with 80 counted is 80 paid and 20 bonus,
    // while 50 gained with 70 counted is 50 paid and no bonus. A negative gain changes none of the
    // three totals.
    std::int64_t start_dm, gained, counted;
    std::int64_t want_dm, want_paid, want_bonus;
    bool reported;
  };
  const std::vector<Case> cases = {
      {0, 100, 80, 100, 80, 20, true},
      {0, 50, 70, 50, 50, 0, true},
      {0, 0, 0, 0, 0, 0, false},
      {5, -10, 4, 5, 0, 0, false},
      {9223372036854775000LL, 5000, 5000, 9223372036854775807LL, 5000, 0, true},
  };
  for (const auto& c : cases) {
    // Each case must start from its own stored record; a cached one would carry over the last
    // case's totals and its supernova count of 2.
    PlayerData::DropCache();
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      d.DarkMatter = c.start_dm;
      d.Prestige = 44;
      d.PrestigeUpgradeLevels = {1, 2};
      d.PrestigeUpgradeUnlockCount = 2;
      d.WeaponMetaUnlockCount = 3;
      d.SupernovaCount = 1;
      // The reset clears Mortar but leaves BlackHole and Nebula at their counts, so the list needs
      // both kinds.
      d.WeaponUpgradeStates = {{AttackKind::Mortar, 2}, {AttackKind::BlackHole, 3}, {AttackKind::Nebula, 1}};
      d.OnboardingPrestigeChainStarted = true;
    });
    earns_.clear();
    // Declared before the connections, so it is destroyed after them and no handler outlives the
    // list it writes to.
    std::vector<std::string> order;
    ScopedConnection a = PlayerData::PrestigeChanged.Connect([&](std::int64_t) { order.push_back("prestige"); });
    ScopedConnection b = PlayerData::PrestigeUpgradesChanged.Connect([&] { order.push_back("upgrades"); });
    ScopedConnection e = PlayerData::WeaponUpgradesChanged.Connect([&] { order.push_back("weapons"); });
    ScopedConnection f = PlayerData::DarkMatterChanged.Connect([&](std::int64_t) { order.push_back("dm"); });
    PlayerData::ApplySupernovaReset(c.gained, c.counted);
    EXPECT_EQ(PlayerData::DarkMatter(), c.want_dm);
    EXPECT_EQ(PlayerData::DarkMatterPaid(), c.want_paid);
    EXPECT_EQ(PlayerData::DarkMatterPackBonusPaid(), c.want_bonus);
    EXPECT_EQ(PlayerData::SupernovaCount(), 2);
    EXPECT_EQ(PlayerData::Prestige(), 0);
    EXPECT_TRUE(PlayerData::Record().PrestigeUpgradeLevels.empty());
    EXPECT_EQ(PlayerData::WeaponMetaUnlockCount(), 0);
    EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::Mortar), 0);
    EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::BlackHole), 3);
    EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::Nebula), 1);
    EXPECT_TRUE(PlayerData::OnboardingPrestigeChainDone());
    // The order is fixed, and all four signals fire even when nothing was gained.
    EXPECT_EQ(order, (std::vector<std::string>{"prestige", "upgrades", "weapons", "dm"}));
    // A gain is reported once as a whole, even when it splits into paid and bonus; a gain of zero
    // or less is not reported.
    EXPECT_EQ(earns_.size(), c.reported ? 1u : 0u);
  }
}

TEST_F(ProgressTest, CountersHoldAtTheTop) {
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    void (*store)(PlayerDataDto&, std::int32_t);
    void (*count_up)();
    std::int32_t (*read)();
    // Only the first counter loads the 32-bit maximum as it stands, and it must stay there because
    // one more would overflow.
    std::int32_t expected;  // a stored count past the level bound loads at the bound and counts on
  };
  const std::vector<Case> cases = {
      {"prestige upgrades revealed", [](PlayerDataDto& d, std::int32_t v) { d.PrestigeUpgradeUnlockCount = v; },
       PlayerData::IncrementPrestigeUpgradeUnlockCount, PlayerData::PrestigeUpgradeUnlockCount, kTop},
      {"weapon meta-upgrades revealed", [](PlayerDataDto& d, std::int32_t v) { d.WeaponMetaUnlockCount = v; },
       PlayerData::IncrementWeaponMetaUnlockCount, PlayerData::WeaponMetaUnlockCount, PlayerData::kMaxAttackLevel + 1},
      {"supernova resets", [](PlayerDataDto& d, std::int32_t v) { d.SupernovaCount = v; },
       [] { PlayerData::ApplySupernovaReset(0, 0); }, PlayerData::SupernovaCount, PlayerData::kMaxAttackLevel + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      c.store(d, kTop);
    });
    PlayerData::DropCache();
    c.count_up();
    EXPECT_EQ(c.read(), c.expected);
  }
}

TEST_F(ProgressTest, SupernovaWeaponsAndPacks) {
  Recorder<> weapons(PlayerData::SupernovaWeaponsChanged);
  // Ignored without a signal, so of the three calls only the first Starfall one counts.
  PlayerData::UnlockSupernovaWeapon(AttackKind::ChainArc);  // a main weapon
  PlayerData::UnlockSupernovaWeapon(AttackKind::Starfall);
  PlayerData::UnlockSupernovaWeapon(AttackKind::Starfall);
  EXPECT_EQ(weapons.count(), 1u);
  EXPECT_EQ(PlayerData::SupernovaWeaponUnlockCount(), 1);

  Recorder<> packs(PlayerData::DarkMatterPacksChanged);
  // Returns whether ownership changed. The two packs are held apart: owning the epic one does not
  // make HasDarkMatterPack true.
  EXPECT_TRUE(PlayerData::SetDarkMatterPackOwned(true, true));
  EXPECT_FALSE(PlayerData::SetDarkMatterPackOwned(true, true));
  EXPECT_EQ(packs.count(), 1u);
  EXPECT_TRUE(PlayerData::HasEpicDarkMatterPack());
  EXPECT_FALSE(PlayerData::HasDarkMatterPack());

  // The bonus goes into both the spendable balance and the running total of bonuses paid.
  PlayerData::AwardDarkMatterPackBonus(30, "pack");
  EXPECT_EQ(PlayerData::DarkMatter(), 30);
  EXPECT_EQ(PlayerData::DarkMatterPackBonusPaid(), 30);
  // One more than the balance of 30 is refused whole and leaves no entry in spends_.
  EXPECT_FALSE(PlayerData::TrySpendDarkMatter(31, "shop", "w", 1));
  EXPECT_TRUE(PlayerData::TrySpendDarkMatter(30, "shop", "w", 1));
  EXPECT_EQ(spends_, std::vector<std::string>{"dark_matter 30 shop 0 w 1"});
}

TEST_F(ProgressTest, ExoticState) {
  const int saves = Saves();
  PlayerData::SetExoticSeenStars(AttackKind::GravityClaw, 0);  // creates the entry, saves nothing
  EXPECT_NE(PlayerData::FindExotic(AttackKind::GravityClaw, false), nullptr);
  EXPECT_EQ(Saves(), saves);

  PlayerData::SetExoticEvolution(AttackKind::GravityClaw, 0, 3);
  EXPECT_EQ(PlayerData::GetExoticEvolution(AttackKind::GravityClaw, 0), 0);  // 3 is not an option
  PlayerData::SetExoticEvolution(AttackKind::GravityClaw, 1, 2);
  // Slot 5 was never written but answers with the 2 stored in slot 1, where the upgrade lists
  // would give 0. A weapon with no evolution set reads 0.
  EXPECT_EQ(PlayerData::GetExoticEvolution(AttackKind::GravityClaw, 5), 2);
  EXPECT_EQ(PlayerData::GetExoticEvolution(AttackKind::IonCage, 0), 0);

  // This clock stands still, so the save interval never runs out and the deferred write is still
  // pending when checked.
  SaveScheduler::Attach([] { return 0.0; });
  PlayerData::AddExoticShards(AttackKind::IonCage, 5, true);
  EXPECT_TRUE(PlayerData::HasPendingWrite());
  // Adding the maximum to the 5 shards already held must stop at the maximum, not wrap to a
  // negative count.
  PlayerData::AddExoticShards(AttackKind::IonCage, 9223372036854775807LL, false);
  EXPECT_EQ(PlayerData::GetExoticShards(AttackKind::IonCage), 9223372036854775807LL);
  PlayerData::AddExoticShards(AttackKind::IonCage, 0, false);

  EXPECT_TRUE(PlayerData::MarkExoticPackPaid(true));
  EXPECT_FALSE(PlayerData::MarkExoticPackPaid(true));
  EXPECT_TRUE(PlayerData::MarkExoticPackPaid(false));
  // Each pack has its own bit, 1 and 2, so both paid make 3.
  EXPECT_EQ(PlayerData::Record().ExoticPackPaidMask, 3);

  // The value before any week is seen is the lowest 32-bit number, which keeps week 0 distinct
  // from "none yet".
  EXPECT_EQ(PlayerData::ExoticSeenWeek(), std::numeric_limits<std::int32_t>::min());
  const int before = Saves();
  PlayerData::SetExoticSeenWeek(12);
  PlayerData::SetExoticSeenWeek(12);
  EXPECT_EQ(Saves(), before + 1);
}

}  // namespace
}  // namespace orv::test
