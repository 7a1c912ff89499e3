// The drone system and omnium over a fresh save: crafting and upgrading with omnium cover, slots
// bought with gems, equipping and the ranked quick equip, the stat bonuses, exchanges and tools.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <string>
#include <vector>

#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/game_analytics.h"
#include "wire/save/saved_keys.h"
#include "services/analytics/analytics_service.h"
#include "tests/game/drones/drone_fixture.h"
#include "tests/game/drones/recorded_analytics.h"
#include "game/drones/drone_saved_keys.h"

namespace orv::test {
namespace {

using drones::DroneConfig;
using drones::DroneDefinition;
using drones::DroneMiningSave;
using drones::DroneOmnium;
using drones::DroneOreCost;
using drones::DroneSystem;
using drones::ItemSubStatType;
using O = drones::SpaceOreType;

using DroneSystemTest = DroneTest;

// Three drones whose damage ranks B above A above C (catalogue order A, B, C).
std::shared_ptr<DroneConfig> RankedCatalogue(float a = 10, float b = 30, float c = 5) {
  // Every call builds a separate config, and the order of the pairs is the catalogue order that
  // settles ties in the ranking.
  auto cfg = std::make_shared<DroneConfig>();
  for (auto [id, dmg] : {std::pair{"A", a}, std::pair{"B", b}, std::pair{"C", c}}) {
    DroneDefinition d;
    d.Id = id;
    d.DroneDamagePercentBase = dmg;
    d.CraftCost = {{O::Basalt, 1}};
    cfg->Drones.push_back(d);
  }
  return cfg;
}

// Only unlocked slots are read, so the result has one entry per unlocked slot and comparing it
// with a list also checks the slot count.
std::vector<std::string> Equipped() {
  std::vector<std::string> out;
  for (int s = 0; s < DroneSystem::UnlockedSlotCount(); ++s) out.push_back(DroneSystem::GetEquippedId(s));
  return out;
}

// Each case lays out a set of crafted drones and filled slots, runs the quick equip once, and
// checks both the slots and the returned flag. A drone that belongs among the best keeps its slot;
// only the other slots are refilled, in rank order.
TEST_F(DroneSystemTest, EquipBestKeepsPlacedCandidatesAndFillsGaps) {
  struct Case {
    const char* name;
    std::vector<std::string> crafted;
    std::vector<std::string> before;
    // Base damage percentages of A, B and C for this case.
    float a, b, c;
    std::vector<std::string> after;
    // The expected return value of EquipBest, which tells whether any slot changed.
    bool changed;
  };
  // In the first case all three drones qualify for three slots, so A stays in slot 0, C stays in
  // slot 2 and B takes slot 1, although B has the highest damage. The "already best" case holds
  // the same three drones out of rank order, and that alone is no reason to move them.
  const std::vector<Case> cases = {
      {"gap filled by the best", {"A", "B", "C"}, {"A", "", "C"}, 10, 30, 5, {"A", "B", "C"}, true},
      {"two drones, three slots", {"A", "B"}, {"", "", ""}, 10, 30, 5, {"B", "A", ""}, true},
      {"ties by catalogue order", {"A", "B", "C"}, {"", "", ""}, 7, 7, 7, {"A", "B", "C"}, true},
      {"already best", {"A", "B", "C"}, {"C", "A", "B"}, 10, 30, 5, {"C", "A", "B"}, false},
      {"worse drone replaced", {"A", "B", "C"}, {"", "", ""}, 10, 30, 5, {"B", "A", "C"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the cached record and its saved key must go. With only one of them cleared, drones and
    // slots from the previous case could carry over into this one.
    DroneMiningSave::DropCache();
    Prefs().DeleteKey(DroneSavedKeys::kMining);
    DroneSystem::SetConfig(RankedCatalogue(c.a, c.b, c.c));
    Data().UnlockedDroneSlots = 3;
    for (const auto& id : c.crafted) Own(id);
    // The slots are written straight into the record, so the starting layout does not depend on
    // the equip rules.
    for (int s = 0; s < 3; ++s) Data().SetEquippedDroneId(s, c.before[static_cast<std::size_t>(s)]);
    EXPECT_EQ(DroneSystem::EquipBest(), c.changed);
    EXPECT_EQ(Equipped(), c.after);
  }
  // Without a catalogue there is nothing to rank, so quick equip must report no change even though
  // the last case left crafted drones in the record.
  DroneSystem::SetConfig(nullptr);
  EXPECT_FALSE(DroneSystem::EquipBest());
}

TEST_F(DroneSystemTest, TheRulesReportEquipsByTheirSourceAndTheFirstShortOre) {
  RecordedAnalytics recorded;
  analytics::RecordingAnalytics& service = recorded.service;
  // Rebuilds the list from all events recorded so far, in the order they were sent, so a later
  // call also contains the earlier equips.
  auto equips = [&] {
    std::vector<std::pair<std::string, std::string>> out;  // (drone, source) per report
    for (const auto& e : service.events) {
      if (e.name != "drone_equipped") continue;
      std::string id, source;
      for (const auto& p : e.params) {
        // std::get throws if the parameter does not hold a string, so a change of parameter type
        // fails the test as well.
        if (p.name == "drone_id") id = std::get<std::string>(p.value);
        if (p.name == "source") source = std::get<std::string>(p.value);
      }
      out.emplace_back(id, source);
    }
    return out;
  };
  DroneSystem::SetConfig(RankedCatalogue());
  Data().UnlockedDroneSlots = 3;
  for (const char* id : {"A", "B", "C"}) Own(id);
  // Writing to the record directly sends no equip report, which is why the list checked after the
  // quick equip can be expected to hold B alone.
  Data().SetEquippedDroneId(0, "A");
  Data().SetEquippedDroneId(2, "C");
  // Quick equip reports only the slot it changed.
  ASSERT_TRUE(DroneSystem::EquipBest());
  EXPECT_EQ(equips(), (std::vector<std::pair<std::string, std::string>>{{"B", "auto_best"}}));
  // A already sits in slot 0, so this is a move onto B's slot, and it is still reported as a
  // manual equip.
  ASSERT_TRUE(DroneSystem::EquipAt("A", 1));
  EXPECT_EQ(equips().back(), (std::pair<std::string, std::string>{"A", "manual"}));

  // The first line short of its ore, as a "drone_ore" shortfall; nothing when all are held.
  service.events.clear();
  Give(O::Ferrite, 4);
  // Basalt asks for 0 and is therefore covered, Ferrite has 4 of 10 and is the first short line,
  // and Aurium is short too but comes later, so it is not reported.
  DroneSystem::ReportOreShort("drone_craft", {{O::Basalt, 0}, {O::Ferrite, 10}, {O::Aurium, 5}});
  ASSERT_EQ(service.events.size(), 1u);
  const auto& e = service.events[0];
  EXPECT_EQ(e.name, "currency_short");
  std::map<std::string, analytics::ParamValue> params;
  for (const auto& p : e.params) params[p.name] = p.value;
  // The cost is the full price of the line, 10, not the missing 6. The integers are compared as
  // 64-bit values because the parameter type must match too.
  EXPECT_EQ(params["cost"], analytics::ParamValue(std::int64_t{10}));
  EXPECT_EQ(params["balance"], analytics::ParamValue(std::int64_t{4}));
  EXPECT_EQ(params["resource_id"], analytics::ParamValue(std::string("ferrite")));
  service.events.clear();
  // Holding exactly the price counts as enough: 4 held against 4 asked sends nothing.
  DroneSystem::ReportOreShort("drone_craft", {{O::Ferrite, 4}});
  EXPECT_TRUE(service.events.empty());
}

TEST_F(DroneSystemTest, EquipMovesBetweenSlotsAndNeedsAnUnlockedSlot) {
  Own("drone_epic_1");
  Data().UnlockedDroneSlots = 3;
  EXPECT_FALSE(DroneSystem::EquipAt("drone_rare_1", 0));  // not crafted
  EXPECT_TRUE(DroneSystem::EquipAt("drone_epic_1", 0));
  // A drone occupies one slot at a time, so equipping it in slot 2 also vacates slot 0.
  EXPECT_TRUE(DroneSystem::EquipAt("drone_epic_1", 2));
  EXPECT_EQ(Equipped(), (std::vector<std::string>{"", "", "drone_epic_1"}));
  Data().UnlockedDroneSlots = 2;
  EXPECT_FALSE(DroneSystem::IsEquipped("drone_epic_1"));  // only unlocked slots count
  EXPECT_FALSE(DroneSystem::EquipAt("drone_epic_1", 2));
  // Its old place in slot 2 is now beyond the two unlocked slots, so the drone counts as
  // unequipped and can take slot 0.
  EXPECT_TRUE(DroneSystem::TryEquipFirstFree("drone_epic_1"));
  EXPECT_EQ(DroneSystem::EquippedSlotOf("drone_epic_1"), 0);
  DroneSystem::Unequip("drone_epic_1");
  EXPECT_EQ(DroneSystem::FirstFreeSlot(), 0);
}

TEST_F(DroneSystemTest, CoverSpendsOwnOresFirstThenOmnium) {
  // At 3 omnium per missing Ferrite, a price of 10 with 4 held leaves 6 missing, which costs 18
  // omnium and leaves 12 of the 30.
  mining->OmniumRates = {{O::Ferrite, 3, 1, 1}};
  Give(O::Ferrite, 4);
  Give(O::Omnium, 30);
  std::vector<std::tuple<std::string, std::int64_t, std::string>> spends;
  // Keeps only the currency, amount and sink of each spend; the other arguments do not matter
  // here.
  GameEvents::OnSpend = [&](const std::string& cur, std::int64_t n, const std::string& sink, std::int64_t,
                            const std::optional<std::string>&, std::int32_t,
                            const std::optional<std::string>&) { spends.emplace_back(cur, n, sink); };
  const std::vector<DroneOreCost> cost = {{O::Ferrite, 10}};
  EXPECT_EQ(DroneOmnium::GetCoverCost(cost), 18);
  EXPECT_TRUE(DroneSystem::CanCover(cost));
  // Starts at a value no spend can produce, so the check below proves that the call wrote its
  // result.
  std::int32_t spent = -1;
  ASSERT_TRUE(DroneOmnium::TrySpendWithCover(cost, "drone_craft", spent));
  EXPECT_EQ(spent, 18);
  EXPECT_EQ(Data().GetOreCount(O::Ferrite), 0);
  EXPECT_EQ(Data().GetOreCount(O::Omnium), 12);
  // The 4 Ferrite also leave the stock, but only the omnium part is reported as a spend.
  ASSERT_EQ(spends.size(), 1u);
  EXPECT_EQ(spends[0], std::make_tuple(std::string("omnium"), std::int64_t{18}, std::string("drone_craft")));
}

// The cover is all or nothing: a refusal takes neither ore nor omnium, even when part of the price
// could have been paid.
TEST_F(DroneSystemTest, CoverRefusedChangesNothing) {
  mining->OmniumRates = {{O::Ferrite, 3, 1, 1}};
  struct Case {
    const char* name;
    std::vector<DroneOreCost> cost;
  };
  // In the shared stock case the two Ferrite lines need 16 against 8 held, so 8 are missing and
  // cost 24 omnium. The omnium line adds 1, making 25 against 24 held. Checking each line against
  // the full stock would wrongly find only 1 omnium needed.
  const std::vector<Case> cases = {
      {"ore without a rate", {{O::Basalt, 5}}},
      {"too little omnium", {{O::Ferrite, 100}}},
      // Two lines of one ore draw on the same stock: together they are short.
      {"shared stock", {{O::Ferrite, 8}, {O::Ferrite, 8}, {O::Omnium, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DroneMiningSave::DropCache();
    Prefs().DeleteKey(DroneSavedKeys::kMining);
    Give(O::Ferrite, 8);
    Give(O::Omnium, 24);
    std::int32_t spent = -1;
    EXPECT_FALSE(DroneOmnium::TrySpendWithCover(c.cost, "drone_craft", spent));
    // A refusal also resets the output to 0, so a caller never reads a stale amount.
    EXPECT_EQ(spent, 0);
    EXPECT_EQ(Data().GetOreCount(O::Ferrite), 8);
    EXPECT_EQ(Data().GetOreCount(O::Omnium), 24);
  }
}

TEST_F(DroneSystemTest, CraftAndUpgrade) {
  const DroneDefinition* scout = Def("drone_common_1");  // Basalt 30
  Give(O::Basalt, 20);
  // The refused craft must leave the 20 Basalt alone, since the 10 omnium given next are only just
  // enough for the missing 10.
  EXPECT_FALSE(DroneSystem::TryCraft(scout));
  Give(O::Omnium, 10);  // covers the missing 10 Basalt at 1 each
  // The two checks differ on purpose: CanCraft looks at the drone's own ores, while TryCraft also
  // accepts omnium cover.
  EXPECT_TRUE(DroneSystem::CanCraftWithOmnium(scout));
  EXPECT_FALSE(DroneSystem::CanCraft(scout));
  const int flushes = store_->save_count();
  ASSERT_TRUE(DroneSystem::TryCraft(scout));
  // Crafting has to reach the store at once; how many flushes it takes is left open.
  EXPECT_GT(store_->save_count(), flushes);
  EXPECT_EQ(Data().GetOreCount(O::Basalt), 0);
  EXPECT_EQ(Data().GetOreCount(O::Omnium), 0);
  EXPECT_EQ(DroneSystem::GetLevel(scout->Id), 1);
  EXPECT_FALSE(DroneSystem::IsEquipped(scout->Id));
  EXPECT_FALSE(DroneSystem::TryCraft(scout));  // once only

  Give(O::Basalt, 1);
  ASSERT_TRUE(DroneSystem::TryUpgrade(scout));
  EXPECT_EQ(DroneSystem::GetLevel(scout->Id), 2);
  EXPECT_FALSE(DroneSystem::TryUpgrade(scout));  // 2 Basalt needed, none held
  // The level is set straight to the cap, and the large Basalt stock rules out a lack of ore as
  // the reason for the refusals.
  Data().GetOwnedDrone(scout->Id)->Level = 50;
  Give(O::Basalt, 1000);
  EXPECT_FALSE(DroneSystem::CanUpgradeWithOmnium(scout));
  EXPECT_FALSE(DroneSystem::TryUpgrade(scout));
  std::vector<DroneOreCost> cost;
  // A cost is still returned at the cap, so a non-empty cost does not mean that the drone can be
  // upgraded.
  DroneSystem::GetUpgradeCost(scout, cost);
  EXPECT_FALSE(cost.empty());
}

TEST_F(DroneSystemTest, SlotBoughtWithGemsInOneFlush) {
  EXPECT_EQ(DroneSystem::GetSlotGemCost(5), 1000);
  EXPECT_EQ(DroneSystem::NextLockedSlot(), 1);
  PlayerData::AwardGems(400, "test");
  EXPECT_FALSE(DroneSystem::TryUnlockNextSlot());
  EXPECT_EQ(DroneSystem::UnlockedSlotCount(), 1);
  // With the refused attempt taking nothing, the balance is 600, and the second slot's price of
  // 500 leaves 100.
  PlayerData::AwardGems(200, "test");
  const int flushes = store_->save_count();
  ASSERT_TRUE(DroneSystem::TryUnlockNextSlot());
  // Exactly one flush carries both the gem payment and the new slot, so an interruption cannot
  // save one without the other.
  EXPECT_EQ(store_->save_count(), flushes + 1);
  EXPECT_EQ(PlayerData::Gems(), 100);
  // What the store holds after that one flush restores both halves.
  DroneMiningSave::DropCache();
  PlayerData::DropCache();
  EXPECT_EQ(DroneSystem::UnlockedSlotCount(), 2);
  EXPECT_EQ(PlayerData::Gems(), 100);
  // A slot priced 0 can never be bought.
  auto free = std::make_shared<DroneConfig>(*catalogue);
  // The zero prices go into a copy, so the fixture's own catalogue keeps its prices.
  free->SlotGemCosts = {0, 0, 0};
  DroneSystem::SetConfig(free);
  EXPECT_FALSE(DroneSystem::TryUnlockNextSlot());
  EXPECT_EQ(DroneSystem::UnlockedSlotCount(), 2);
}

TEST_F(DroneSystemTest, StatsSumTheEquippedDrones) {
  Data().UnlockedDroneSlots = 3;
  for (const char* id : {"drone_common_2", "drone_rare_3", "drone_epic_2"}) Own(id);
  DroneSystem::EquipAt("drone_common_2", 0);  // MaxEnergy 10
  DroneSystem::EquipAt("drone_rare_3", 1);    // MaxEnergy 25
  EXPECT_EQ(DroneStats::MaxEnergyBonus, 35);
  Own("drone_common_3");
  // Both earlier drones are replaced here, and the max energy bonus has to fall back from 35 to 0.
  // The sums are therefore rebuilt from the current slots, not added to.
  DroneSystem::EquipAt("drone_common_3", 0);  // EnergyRegen 0.5
  DroneSystem::EquipAt("drone_epic_2", 1);    // EnergyRegen 1.5, MovementSpeed 8
  EXPECT_FLOAT_EQ(DroneStats::EnergyRegenBonus, 2.0f);
  EXPECT_FLOAT_EQ(DroneStats::MoveSpeedMultiplier, 1.08f);
  EXPECT_EQ(DroneStats::MaxEnergyBonus, 0);
  // Suspending clears the bonuses but leaves the drones equipped, so lifting it restores 0.5 + 1.5
  // without equipping again.
  DroneSystem::SetStatsSuspended(true);
  EXPECT_FLOAT_EQ(DroneStats::EnergyRegenBonus, 0.0f);
  DroneSystem::SetStatsSuspended(false);
  EXPECT_FLOAT_EQ(DroneStats::EnergyRegenBonus, 2.0f);
}

TEST_F(DroneSystemTest, DamageAndCreditOfTheEquippedDrones) {
  Own("drone_legendary_1", 50);
  Data().UnlockedDroneSlots = 2;
  DroneSystem::EquipAt("drone_legendary_1", 1);
  EXPECT_NEAR(DroneSystem::GetDroneDamagePercent(Def("drone_legendary_1")), 35.64, 1e-3);
  // The damage of 1000 times 35.64 percent gives 356.4; the unlocked but empty slot 0 adds
  // nothing.
  EXPECT_NEAR(DroneSystem::GetEquippedDronesDps(1000), 356.4, 1e-2);
  EXPECT_NEAR(DroneSystem::GetTotalCreditMultPercent(), 160.38, 1e-2);
  // Not crafted: scored at level 1.
  EXPECT_NEAR(DroneSystem::GetDroneDamagePercent(Def("drone_legendary_2")), 20, 1e-4);
}

TEST_F(DroneSystemTest, OmniumExchangesAndOfferMultipliers) {
  // A configured price of 0 is treated as 1 gem per omnium, so the exchange is never free and
  // never divides by zero.
  mining->ExchangeGemsPerOmnium = 0;
  PlayerData::AwardGems(25, "test");
  EXPECT_EQ(DroneOmnium::GemsPerStep(), 1);
  ASSERT_TRUE(DroneOmnium::TryExchangeGems(5));
  EXPECT_EQ(PlayerData::Gems(), 20);
  EXPECT_EQ(DroneOmnium::Count(), 5);
  EXPECT_FALSE(DroneOmnium::TryExchangeGems(0));
  // One more than the 20 gems left: the exchange is refused whole, not cut down to what can be
  // paid.
  EXPECT_FALSE(DroneOmnium::TryExchangeGems(21));
  EXPECT_EQ(DroneOmnium::Count(), 5);
  mining->ExchangeGemsPerOmnium = 10;
  PlayerData::AwardGems(5, "test");
  // Steps are rounded down: 25 gems at 10 each make 2, with 5 gems left over.
  EXPECT_EQ(DroneOmnium::MaxGemSteps(), 2);

  Give(O::Basalt, 9);  // 4 Basalt per omnium
  EXPECT_EQ(DroneOmnium::MaxOreSteps(O::Basalt), 2);
  // Two steps take 8 of the 9 Basalt and bring omnium from 5 to 7; the last Basalt is too little
  // for another step.
  ASSERT_TRUE(DroneOmnium::TryExchangeOre(O::Basalt, 2));
  EXPECT_EQ(Data().GetOreCount(O::Basalt), 1);
  EXPECT_EQ(DroneOmnium::Count(), 7);
  EXPECT_FALSE(DroneOmnium::TryExchangeOre(O::Basalt, 1));
  EXPECT_FALSE(DroneOmnium::TryExchangeOre(O::Regolith, 1));

  mining->SmallOfferOreMultiplier = 2;
  mining->LargeOfferOreMultiplier = 3;
  EXPECT_EQ(DroneOmnium::OreMultiplier(), 1);
  PlayerData::GrantLargeDroneMiningOffer();
  EXPECT_EQ(DroneOmnium::OreMultiplier(), 3);
  PlayerData::GrantDroneMiningOffer();
  // The offers multiply rather than replace each other: 2 for the small one times 3 for the large
  // one.
  EXPECT_EQ(DroneOmnium::OreMultiplier(), 6);
  mining->OmniumSpriteIndex = 3;
  EXPECT_EQ(DroneOmnium::Glyph(), "<sprite=3>");
}

TEST_F(DroneSystemTest, OfferOmniumIsPaidOncePerOffer) {
  PlayerData::GrantLargeDroneMiningOffer();
  DroneOmnium::ReconcileOfferOmnium(true);
  EXPECT_EQ(DroneOmnium::Count(), 3000);
  // A repeated call pays nothing more for the large offer, so the next total rises from 3000 by
  // the small offer's 500 alone.
  DroneOmnium::ReconcileOfferOmnium(true);
  PlayerData::GrantDroneMiningOffer();
  DroneOmnium::ReconcileOfferOmnium(true);
  EXPECT_EQ(DroneOmnium::Count(), 3500);
  // Reading the count again after dropping the cache shows that the payments were saved, not just
  // held in memory.
  DroneMiningSave::DropCache();
  EXPECT_EQ(DroneOmnium::Count(), 3500);
  DroneOmnium::Award(0, "x", true);
  EXPECT_EQ(DroneOmnium::Count(), 3500);
}

TEST_F(DroneSystemTest, ToolsAndBadges) {
  EXPECT_FALSE(DroneSystem::TryBuyTool(drones::DroneMiningToolType::Laser));
  PlayerData::AwardGems(60, "test");
  ASSERT_TRUE(DroneSystem::TryBuyTool(drones::DroneMiningToolType::DrillMissile));
  EXPECT_EQ(PlayerData::Gems(), 10);
  EXPECT_EQ(DroneSystem::GetToolCount(drones::DroneMiningToolType::DrillMissile), 1);
  EXPECT_FALSE(DroneSystem::TryBuyTool(drones::DroneMiningToolType::NovaBeam));
  // A negative amount is ignored: the missile count stays at 1 instead of falling to -3.
  DroneSystem::GrantToolBundle(3, -4, 2);
  EXPECT_EQ(Data().Laser, 3);
  EXPECT_EQ(Data().DrillMissile, 1);
  EXPECT_EQ(Data().NovaBeam, 2);

  EXPECT_TRUE(DroneSystem::ShouldNotifyMining());  // never entered
  EXPECT_TRUE(DroneSystem::HasAnyNotification()) << "the mining mini-game's own badge counts";
  DroneSystem::MarkMiningEntered();
  EXPECT_FALSE(DroneSystem::HasAnyNotification()) << "entered, lasers not full";
  // The lasers fill up again: the badge comes back until the mini-game is entered.
  Data().Laser = DroneSystem::GetMaxLaserCount();
  EXPECT_TRUE(DroneSystem::HasAnyNotification());
  DroneSystem::MarkMiningEntered();
  EXPECT_FALSE(DroneSystem::HasAnyNotification());
  const DroneDefinition* scout = Def("drone_common_1");
  Give(O::Basalt, 30);
  EXPECT_TRUE(DroneSystem::ShouldNotifyCraftable(scout));
  EXPECT_TRUE(DroneSystem::HasAnyNotification());
  // Marking the drone as seen hides its badge for as long as it stays affordable.
  DroneSystem::MarkCraftableSeen(scout);
  EXPECT_FALSE(DroneSystem::ShouldNotifyCraftable(scout));
  // No longer affordable, then affordable again: the badge comes back.
  Data().TrySpendOre(O::Basalt, 30);
  // This has to run while the Basalt is spent: it is the moment the game can notice that the drone
  // is out of reach and forget that its badge was seen.
  DroneSystem::NotifyOresChanged();
  Give(O::Basalt, 30);
  EXPECT_TRUE(DroneSystem::ShouldNotifyCraftable(scout));
}

}  // namespace
}  // namespace orv::test
