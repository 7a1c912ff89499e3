// Credits, energy, gems, the offline stamp and the event economy overlay.
#include <gtest/gtest.h>

#include "state_fixture.h"

namespace orv::test {
namespace {

using WalletTest = StateTest;

// Changed carries the new balance and awarded the amount added, so the second award of 50 logs
// changed 300 and then awarded 50. With a scheduler attached, an award only marks the record
// pending and the scheduler dirty; the store sees no write.
TEST_F(WalletTest, AwardRaisesChangedThenAwardedAndDefersTheSave) {
  SaveScheduler::Attach([] { return 0.0; });
  std::vector<std::string> order;
  // Both handlers hold a reference to order, which is declared first so that it outlives the two
  // connections.
  ScopedConnection a = PlayerData::CreditsChanged.Connect([&](BigDouble v) { order.push_back("changed " + v.ToString()); });
  ScopedConnection b = PlayerData::CreditsAwarded.Connect([&](BigDouble v) { order.push_back("awarded " + v.ToString()); });
  PlayerData::Award(BigDouble(250));
  PlayerData::Award(BigDouble(50));
  EXPECT_EQ(order, (std::vector<std::string>{"changed " + BigDouble(250).ToString(), "awarded " + BigDouble(250).ToString(),
                                             "changed " + BigDouble(300).ToString(), "awarded " + BigDouble(50).ToString()}));
  EXPECT_EQ(PlayerData::Credits(), BigDouble(300));
  EXPECT_EQ(PlayerData::CreditsThisPrestige(), BigDouble(300));
  EXPECT_TRUE(PlayerData::HasPendingWrite());
  EXPECT_TRUE(SaveScheduler::IsDirty());
  EXPECT_EQ(store_->save_count(), 0);
}

// A refused amount must leave no trace at all: no signal, no balance, no pending write and no
// dirty scheduler. Zero is refused by both entry points, Award and GrantStartingCredits.
TEST_F(WalletTest, NonPositiveAwardsAreIgnored) {
  SaveScheduler::Attach([] { return 0.0; });
  Recorder<BigDouble> changed(PlayerData::CreditsChanged);
  for (const BigDouble& amount : {BigDouble(0), BigDouble(-5), BigDouble::FromParts(-1, 40)}) PlayerData::Award(amount);
  PlayerData::GrantStartingCredits(BigDouble(0));
  EXPECT_EQ(changed.count(), 0u);
  EXPECT_TRUE(PlayerData::Credits().IsZero());
  EXPECT_FALSE(PlayerData::HasPendingWrite());
  EXPECT_FALSE(SaveScheduler::IsDirty());
}

// Granted credits can be spent like earned ones but do not count as earned in this prestige, so
// the two totals differ: 1000 against 0.
TEST_F(WalletTest, StartingCreditsGoToTheMainWalletAndSaveAtOnce) {
  PlayerData::GrantStartingCredits(BigDouble(1000));
  EXPECT_EQ(PlayerData::Credits(), BigDouble(1000));
  EXPECT_TRUE(PlayerData::CreditsThisPrestige().IsZero());
  EXPECT_EQ(store_->save_count(), 1);
  // The overlay views read the stored record even before anything loaded it.
  PlayerData::DropCache();
  EXPECT_EQ(PlayerData::Wallet(), BigDouble(1000));
  PlayerData::DropCache();
  // This call comes straight after a drop, so it has to load the record itself. With no boost
  // stored there is nothing to prune and it returns false.
  EXPECT_FALSE(PlayerData::PruneExpiredBoosts(0));
}

TEST_F(WalletTest, EnergySpendsAndAwards) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.Energy = 40;
  });
  Recorder<std::int64_t> spent(PlayerData::EnergySpent);
  // With 40 stored, 0 is no valid spend, 41 is more than the balance, and exactly 40 is allowed
  // and leaves zero. Only the successful spend raises EnergySpent, with the amount and not the
  // balance.
  EXPECT_FALSE(PlayerData::TrySpendEnergy(0));
  EXPECT_FALSE(PlayerData::TrySpendEnergy(41));
  EXPECT_TRUE(PlayerData::TrySpendEnergy(40));
  EXPECT_EQ(PlayerData::Energy(), 0);
  EXPECT_EQ(spent.calls, (std::vector<std::tuple<std::int64_t>>{{40}}));

  // One award: the stored energy, the cap, the amount, the expected balance, and whether
  // EnergyChanged fires. The signal follows a real change of balance, so a full bar stays silent
  // while 250 cut down to 100 is reported.
  struct Case {
    std::int64_t start, cap, amount, want;
    bool raised;
  };
  // In the first row 98 + 5 gives 103, which is cut to 100. A cap of zero or less means no limit,
  // and there the sum stops at the largest 64-bit value instead of wrapping to a negative one.
  const std::vector<Case> cases = {
      {98, 100, 5, 100, true},
      {100, 100, 5, 100, false},
      {250, 100, 5, 100, true},  // above a lowered cap an award sets the cap
      {5, 0, 1000, 1005, true},  // no cap
      {5, -1, 10, 15, true},
      {5, 100, 0, 5, false},
      {5, 100, -3, 5, false},
      {9223372036854775800LL, 0, 100, 9223372036854775807LL, true},  // saturates
  };
  for (const auto& c : cases) {
    PlayerData::DropCache();
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      d.Energy = c.start;
    });
    PlayerData::MaxEnergy = c.cap;
    // Connected only after the record is stored, so the count covers nothing but the award.
    Recorder<std::int64_t> changed(PlayerData::EnergyChanged);
    PlayerData::AwardEnergy(c.amount);
    EXPECT_EQ(PlayerData::Energy(), c.want) << c.start << " + " << c.amount;
    EXPECT_EQ(changed.count(), c.raised ? 1u : 0u) << c.start << " + " << c.amount;
  }
}

TEST_F(WalletTest, EnergyRegeneration) {
  struct Case {
    const char* name;
    std::int64_t start;
    float rate;
    std::vector<float> frames;
    std::int64_t want;
    float fraction;
  };
  const std::vector<Case> cases = {
      {"three frames of 0.4 s award one unit", 10, 1.0f, {0.4f, 0.4f, 0.4f}, 11, 0.2f},
      {"two frames are not enough", 10, 1.0f, {0.4f, 0.4f}, 10, 0.8f},
      {"a long frame awards the whole part", 10, 2.5f, {1.0f}, 12, 0.5f},
      {"stops at the cap and keeps the remainder", 99, 1.0f, {5.25f}, 100, 0.25f},
      {"a full bar resets the fraction", 100, 1.0f, {0.7f}, 100, 0.0f},
      {"zero rate does nothing", 10, 0.0f, {10.0f}, 10, 0.0f},
      {"negative time does nothing", 10, 1.0f, {-1.0f}, 10, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row expects to start with no carried fraction. If the 0.2 of the first row survived to
    // here, the second row would reach a whole unit instead of ending at 0.8.
    PlayerData::DropCache();
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      d.Energy = c.start;
    });
    PlayerData::EnergyRegenPerSecond = c.rate;
    for (float dt : c.frames) PlayerData::TickEnergyRegen(dt);
    EXPECT_EQ(PlayerData::Energy(), c.want);
    // The fraction is a sum of floats such as 0.4, which are not exact, so it is compared with a
    // tolerance.
    EXPECT_NEAR(PlayerData::EnergyFraction(), c.fraction, 1e-5);
  }
}

// Time spent at a full bar must not be banked. If the 0.5 tick at the cap were added to the
// carried 0.1, the last tick would reach 1.2 and the energy would be 91, not 90.
TEST_F(WalletTest, RegenerationAfterAFullBarStartsFromAnEmptyFraction) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.Energy = 99;
  });
  PlayerData::TickEnergyRegen(0.9f);  // 0.9 carried
  PlayerData::TickEnergyRegen(0.2f);  // 1.1: one unit, bar full, 0.1 carried
  EXPECT_EQ(PlayerData::Energy(), 100);
  PlayerData::TickEnergyRegen(0.5f);  // at the cap: fraction reset
  EXPECT_EQ(PlayerData::EnergyFraction(), 0.0f);
  // The spend makes room below the cap; without it the last tick would only reset the fraction
  // again.
  ASSERT_TRUE(PlayerData::TrySpendEnergy(10));
  PlayerData::TickEnergyRegen(0.6f);
  EXPECT_EQ(PlayerData::Energy(), 90);
}

// The seed is guarded by a flag in the record, not by the balance. The first call fills a new
// record to 100 and raises one change; the second does nothing.
TEST_F(WalletTest, InitialEnergySeedRunsOnce) {
  Recorder<std::int64_t> changed(PlayerData::EnergyChanged);
  PlayerData::SeedInitialEnergy();
  EXPECT_EQ(PlayerData::Energy(), 100);
  PlayerData::SeedInitialEnergy();
  EXPECT_EQ(changed.count(), 1u);

  PlayerData::DropCache();
  // This record holds more than the seed but has no flag set. Seeding must not lower 250 to 100,
  // yet it still sets the flag and saves once, so later calls have nothing to do.
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.Energy = 250;
  });
  // Read after StoreRecord, so the difference counts only the write made by the seed.
  const int before = store_->save_count();
  PlayerData::SeedInitialEnergy();
  EXPECT_EQ(PlayerData::Energy(), 250);
  EXPECT_TRUE(PlayerData::Record().InitialEnergySeeded);
  EXPECT_EQ(store_->save_count(), before + 1);
}

// Each report carries the balance after the change: 120 after the award, 100 after spending 20.
// Refused spends and an award of zero report nothing.
TEST_F(WalletTest, GemsSpendAwardSaturateAndReport) {
  std::vector<std::string> reports;
  GameEvents::OnEarn = [&](const std::string& c, std::int64_t a, const std::string& src, std::int64_t bal) {
    reports.push_back("earn " + c + " " + std::to_string(a) + " " + src + " " + std::to_string(bal));
  };
  // The two optional strings print as a dash when absent and in brackets when present, so an empty
  // string could not pass for a missing one. A plain gem spend leaves both absent and the level at
  // 0.
  GameEvents::OnSpend = [&](const std::string& c, std::int64_t a, const std::string& sink, std::int64_t bal,
                            const std::optional<std::string>& up, std::int32_t lvl, const std::optional<std::string>& res) {
    reports.push_back("spend " + c + " " + std::to_string(a) + " " + sink + " " + std::to_string(bal) + " " +
                      (up ? "[" + *up + "]" : "-") + " " + std::to_string(lvl) + " " + (res ? "[" + *res + "]" : "-"));
  };
  PlayerData::AwardGems(120, "shop");
  EXPECT_FALSE(PlayerData::TrySpendGems(121, "skills"));
  EXPECT_FALSE(PlayerData::TrySpendGems(0, "skills"));
  EXPECT_TRUE(PlayerData::TrySpendGems(20, "skills"));
  PlayerData::AwardGems(0, "none");
  EXPECT_EQ(reports, (std::vector<std::string>{"earn gem 120 shop 120", "spend gem 20 skills 100 - 0 -"}));

  // The balance is 100 here, so adding the largest 64-bit value would overflow; the wallet stops
  // at that maximum. The reports are compared before this step, so they hold only the ordinary
  // amounts.
  PlayerData::AwardGems(9223372036854775807LL, "huge");
  EXPECT_EQ(PlayerData::Gems(), 9223372036854775807LL);
}

// The flag chooses between saving at once and leaving a pending write. A stamp older than the
// stored one is dropped before the flag matters: 900 after 1000 changes nothing and adds no save.
TEST_F(WalletTest, OfflineStampOnlyMovesForward) {
  SaveScheduler::Attach([] { return 0.0; });
  PlayerData::StampOfflineLastSeen(1000, true);
  EXPECT_EQ(store_->save_count(), 1);
  PlayerData::StampOfflineLastSeen(900, true);
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), 1000);
  EXPECT_EQ(store_->save_count(), 1);
  PlayerData::StampOfflineLastSeen(2000, false);
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), 2000);
  EXPECT_TRUE(PlayerData::HasPendingWrite());
  // The debug setter may move the stamp backwards, here from 2000, but a negative time is raised
  // to zero.
  PlayerData::DebugSetOfflineLastSeen(-50);
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), 0);
}

// ---- Event economy overlay

class OverlayTest : public StateTest {
 protected:
  // Starts the overlay on a new, empty economy and sorts its save requests by the immediate flag.
  // Calling it again replaces economy_, so a test that needs the old one has to keep its own
  // pointer.
  void Enter(std::int32_t cost_planet = 4, std::int32_t slot_cap = 10) {
    economy_ = std::make_shared<WeaponEconomy>();
    PlayerData::EnterEventEconomy(economy_, cost_planet, slot_cap, [this](bool immediate) {
      (immediate ? immediate_saves_ : deferred_saves_)++;
    });
  }
  std::shared_ptr<WeaponEconomy> economy_;
  int immediate_saves_ = 0;
  int deferred_saves_ = 0;
};

// The main balance of 777 is hidden while the event runs. Entry raises CreditsChanged with the
// event's zero balance and AttacksReset once, which lets listeners switch to the event's wallet
// and weapons.
TEST_F(OverlayTest, EnteringWithAFreshEconomy) {
  PlayerData::GrantStartingCredits(BigDouble(777));
  Recorder<BigDouble> credits(PlayerData::CreditsChanged);
  Recorder<> reset(PlayerData::AttacksReset);
  Enter();
  EXPECT_TRUE(PlayerData::InEventEconomy());
  EXPECT_TRUE(PlayerData::Credits().IsZero());
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 1);
  const auto owned = PlayerData::GetOwnedAttacksOrdered();
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].Kind, AttackKind::Basic);
  EXPECT_EQ(economy_->AttackStates.size(), 10u);  // kinds 0-7, 10 and 11
  ASSERT_EQ(credits.count(), 1u);
  EXPECT_TRUE(std::get<0>(credits.calls[0]).IsZero());
  EXPECT_EQ(reset.count(), 1u);
}

// Inside the overlay an award adds to both the event's balance and its earned total, and asks for
// a deferred event save. The main record keeps its 100 throughout. Leaving asks for an immediate
// save and raises CreditsChanged with the main balance.
TEST_F(OverlayTest, AwardGrowsTheEventWalletOnly) {
  SaveScheduler::Attach([] { return 0.0; });
  PlayerData::GrantStartingCredits(BigDouble(100));
  Enter();
  PlayerData::Award(BigDouble(500));
  EXPECT_EQ(economy_->Credits, BigDouble(500));
  EXPECT_EQ(economy_->Earned, BigDouble(500));
  EXPECT_EQ(PlayerData::Record().Credits, BigDouble(100));
  EXPECT_TRUE(PlayerData::CreditsThisPrestige().IsZero());
  EXPECT_FALSE(PlayerData::HasPendingWrite());  // the main record is not marked
  EXPECT_EQ(deferred_saves_, 1);
  Recorder<BigDouble> credits(PlayerData::CreditsChanged);
  PlayerData::ExitEventEconomy();
  EXPECT_EQ(immediate_saves_, 1);
  ASSERT_EQ(credits.count(), 1u);
  EXPECT_EQ(std::get<0>(credits.calls[0]), BigDouble(100));
  EXPECT_EQ(PlayerData::Credits(), BigDouble(100));
}

// The value 7 set before entry is not remembered. Inside, a planet below 1 is raised to 1, at
// entry and in the setter alike. The slot cap is held between 1 and MaxAttacks, so 20 gives 15 and
// -4 gives 1.
TEST_F(OverlayTest, CostPlanetAndSlotCap) {
  PlayerData::SetEventCostPlanet(7);  // outside: ignored
  Enter(0, 20);
  EXPECT_EQ(PlayerData::CostPlanet(), 1);
  PlayerData::SetEventCostPlanet(0);
  EXPECT_EQ(PlayerData::CostPlanet(), 1);
  PlayerData::SetEventCostPlanet(6);
  EXPECT_EQ(PlayerData::CostPlanet(), 6);
  EXPECT_EQ(PlayerData::WeaponSlotCap(), 15);  // the event cap, at most MaxAttacks
  PlayerData::SetEventSlotCap(-4);
  EXPECT_EQ(PlayerData::WeaponSlotCap(), 1);
}

// Gems stay on the main record even during an event. Awarding them saves that record, and the save
// passes an immediate request on to the event.
TEST_F(OverlayTest, AMainSaveWhileOverlaidAlsoAsksTheEventToWrite) {
  Enter();
  PlayerData::AwardGems(5, "test");
  EXPECT_EQ(immediate_saves_, 1);
}

// Outside the event both special kinds are open, one through the record and one through the exotic
// hook. Inside neither is, although both unlocks still hold.
TEST_F(OverlayTest, SeedKeepsExistingStatesAndSpecialKindsAreNeverUnlockable) {
  ExoticHooks::IsWeaponUnlockedHandler = [](std::int32_t) { return true; };
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.SupernovaWeaponsUnlocked = {12};
  });
  EXPECT_TRUE(PlayerData::IsUnlockable(AttackKind::BlackHole));
  EXPECT_TRUE(PlayerData::IsUnlockable(AttackKind::PhotonCascade));
  economy_ = std::make_shared<WeaponEconomy>();
  // The unowned BlackHole entry survives entry at index 0, while value 9, which is no attack kind,
  // is removed even though it is marked owned at level 3. The unlock count of 4 is also kept,
  // since only a fresh economy starts at 1.
  economy_->AttackStates = {{AttackKind::BlackHole, false, 0, 0}, {static_cast<AttackKind>(9), true, 2, 3}};
  economy_->GlobalUnlockCount = 4;
  PlayerData::EnterEventEconomy(economy_, 1, 10, nullptr);
  EXPECT_EQ(PlayerData::FindActiveAttackIndex(AttackKind::BlackHole), 0);  // stays
  EXPECT_EQ(PlayerData::FindActiveAttackIndex(static_cast<AttackKind>(9)), -1);
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 4);
  EXPECT_FALSE(PlayerData::IsUnlockable(AttackKind::BlackHole));
  EXPECT_FALSE(PlayerData::IsUnlockable(AttackKind::PhotonCascade));
  for (AttackKind k : PlayerData::GetUnownedAttacks()) EXPECT_LT(static_cast<int>(k), 12);
}

// Dropping the cache discards the overlay without a save request, unlike ExitEventEconomy, which
// asks for an immediate one.
TEST_F(OverlayTest, DropCacheRemovesTheOverlayWithoutCallingIt) {
  Enter();
  PlayerData::DropCache();
  EXPECT_FALSE(PlayerData::InEventEconomy());
  EXPECT_EQ(immediate_saves_, 0);
  // Entering again over a live overlay replaces it, also without calling the old callback.
  Enter();
  // This copy keeps the old economy alive. Without it the new one could be allocated at the same
  // address, and the comparison below would fail by chance.
  auto first = economy_;
  const int calls = immediate_saves_ + deferred_saves_;
  Enter();
  EXPECT_NE(economy_, first);
  EXPECT_EQ(immediate_saves_ + deferred_saves_, calls);
}

// Unlocks and upgrades made in an event must not reach the tracking of the main game, so neither
// handler may fire.
TEST_F(OverlayTest, UnlocksAndUpgradesInsideUseTheEventSetAndAreNotReported) {
  int reports = 0;
  GameTracking::Installed.weapon_unlocked = [&](int, int) { ++reports; };
  GameTracking::Installed.weapon_upgraded = [&] { ++reports; };
  Enter(3, 10);
  // The overlay shares this object, so credits written here can be spent at once without going
  // through Award.
  economy_->Credits = BigDouble::FromParts(1, 30);
  // One weapon is owned, so the next unlock is step 2, priced here at planet 3.
  const BigDouble cost = PlayerData::UnlockCost();
  EXPECT_EQ(cost, Balance::UnlockCost(2, 3));  // the event's cost planet
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  ASSERT_TRUE(PlayerData::TryUpgrade(AttackKind::Mortar));
  EXPECT_EQ(economy_->GlobalUnlockCount, 2);
  EXPECT_EQ(economy_->AttackStates[PlayerData::FindActiveAttackIndex(AttackKind::Mortar)].Level, 2);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(immediate_saves_, 2);  // each main save asked the event to write as well
  PlayerData::ExitEventEconomy();
  // After the exit the main arsenal shows again: the unlock count is back at 1 and the Mortar
  // bought in the event is not owned.
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 1);
  EXPECT_FALSE(PlayerData::GetAttackState(AttackKind::Mortar).Owned);
}

}  // namespace
}  // namespace orv::test
