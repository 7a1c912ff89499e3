// The gear model: level and profit tables, salvage experience, sub-stats and their totals, best
// gear, blueprint progress and crafts, and the shipped catalogue.
#include <gtest/gtest.h>

#include <set>

#include "game/items/blueprint_system.h"
#include "game/items/inventory_auto_equip.h"
#include "game/items/item_stat_calculator.h"
#include "game/localization/localization.h"
#include "tests/game/items/items_fixture.h"

namespace orv::test {
namespace {

using items::BlueprintSystem;
using items::InventoryAutoEquip;
using items::ItemLevelTable;
using items::ItemStatCalculator;
using items::ItemSubStatType;
using R = ItemRarity;
using T = InventoryItemType;

// Levels outside the table read its nearest row. Required experience has its last row at 49, the
// step into level 50, so level 50 reads 1392 again; Epic level 0 reads the level 1 cost of 25.
TEST(ItemTables, RequiredXpAndProfitReadClampedRows) {
  const ItemLevelTable table;
  struct Case {
    R rarity;
    int level, xp;
  };
  for (const Case& c : {Case{R::Common, 1, 5}, Case{R::Ultimate, 49, 1392}, Case{R::Ultimate, 50, 1392},
                        Case{R::Epic, 0, 25}, Case{R::Rare, 15, 76}, Case{R::Legendary, 16, 427}})
    EXPECT_EQ(table.GetRequiredXP(static_cast<int>(c.rarity), c.level), c.xp) << static_cast<int>(c.rarity) << " L" << c.level;
  struct Profit {
    R rarity;
    int level;
    float pct;
  };
  // Profit is clamped to levels 1 to 50: Rare 60 reads the level 50 row and Epic -3 reads the
  // level 1 row.
  for (const Profit& c : {Profit{R::Common, 1, 3}, Profit{R::Ultimate, 50, 2654}, Profit{R::Rare, 60, 118},
                          Profit{R::Epic, -3, 27}})
    EXPECT_EQ(ItemStatCalculator::GetMiningProfit(static_cast<int>(c.rarity), c.level), c.pct);
  EXPECT_EQ(table.MaxLevel, 50);
}

// Salvage gives back a base for the rarity plus the experience spent on each level climbed;
// experience is rounded to whole points with halves going to the even number.
TEST(ItemTables, SalvageExperienceFromBaseAndClimbedLevels) {
  ItemLevelTable defaults;
  EXPECT_EQ(defaults.GetSalvageXP(0, 1), 10);  // no rarity list: base 10 for all
  EXPECT_EQ(defaults.GetSalvageXP(4, 1), 10);
  EXPECT_EQ(defaults.GetSalvageXP(0, 3), 20);  // 10 + 5 + 5
  // Without a rarity list, blueprints have no fallback base as items do, so they yield nothing.
  EXPECT_EQ(defaults.GetBlueprintSalvageXP(3), 0);
  struct Case {
    float base;
    int xp;
  };
  // 2.5 goes down to 2 and 3.5 up to 4, which tells half-to-even apart from rounding halves up;
  // 0.4 shows that a small base may yield 0.
  for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{0.4f, 0}}) {
    ItemLevelTable t;
    // The only entry is for Rare, with the same base for items and blueprints, so one expected
    // value serves all three checks below.
    t.RarityConfigs = {{R::Rare, c.base, c.base}};
    EXPECT_EQ(t.GetSalvageXP(1, 1), c.xp) << c.base;
    EXPECT_EQ(t.GetBlueprintSalvageXP(1), c.xp) << c.base;
    EXPECT_EQ(t.GetSalvageXP(3, 1), c.xp) << "an unlisted rarity reads the first entry";
  }
  // A level past the top sums only the levels that exist.
  EXPECT_EQ(defaults.GetSalvageXP(4, 1000000), defaults.GetSalvageXP(4, 50));
}

class ItemModelTest : public ItemsTest {};

// The hull's 50 movement speed lies beyond its count of 1 and has to stay out of the totals.
// Mining damage is 5 + 7.5 = 12.5 percent, a multiplier of 1.125, and movement speed is the
// thruster's 10 alone, 1.10.
TEST_F(ItemModelTest, SubStatsCountOnlyTheCountedEntriesAndSumIntoTheRunsBonuses) {
  // This reference is used again after two more Def calls, so the catalogue must not move its
  // items when it grows.
  auto& a = Def("hull_a", T::Hull, R::Epic, {{ItemSubStatType::MiningDamage, 5}, {ItemSubStatType::MovementSpeed, 50}});
  a.SubStatCount = 1;
  Def("reactor_a", T::Reactor, R::Rare, {{ItemSubStatType::MiningDamage, 7.5f}});
  Def("thruster_a", T::Thruster, R::Common, {{ItemSubStatType::MovementSpeed, 10}});
  EXPECT_EQ(ItemStatCalculator::GetSubStatValue(&a, 1), 0.0f);
  EXPECT_EQ(ItemStatCalculator::BuildSubStatText(&a), "+5.00% mining damage");
  PlayerData::SetEquippedItem(T::Hull, Own("hull_a", 2), "manual");
  PlayerData::SetEquippedItem(T::Reactor, Own("reactor_a", 1), "manual");
  PlayerData::SetEquippedItem(T::Thruster, Own("thruster_a", 1), "manual");
  items::RecomputeInventoryStats(catalog.get());
  EXPECT_FLOAT_EQ(InventoryStats::DamageMultiplier, 1.125f);
  EXPECT_FLOAT_EQ(InventoryStats::MoveSpeedMultiplier, 1.10f);
  // Main stats by rarity and level: Epic at 2 gives 28, Rare at 1 gives 9 and Common at 1 gives 3.
  EXPECT_EQ(ItemStatCalculator::GetTotalMiningProfitBonus(catalog.get()), 28 + 9 + 3);
  // A null catalogue puts the multipliers back to neutral even though the gear is still equipped.
  items::RecomputeInventoryStats(nullptr);
  EXPECT_EQ(InventoryStats::DamageMultiplier, 1.0f);
  EXPECT_EQ(ItemStatCalculator::FormatMainStat(27), "+27.00% credit profit");
}

TEST_F(ItemModelTest, EnergySubStatsRoundHalfToEvenAndMoveTheRunsEnergyWhenGearChanges) {
  // A negative total is held at 0, so gear cannot lower the maximum through the bonus.
  const struct {
    float max_energy;
    std::int64_t bonus;
  } rounding[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {-3, 0}};
  int n = 0;
  for (const auto& c : rounding) {
    // A fresh id for each case; equipping it replaces the previous hull, so the bonus comes from
    // one item only.
    const std::string id = "hull_x" + std::to_string(n++);
    Def(id, T::Hull, R::Rare, {{ItemSubStatType::MaxEnergy, c.max_energy}});
    PlayerData::SetEquippedItem(T::Hull, Own(id, 1), "manual");
    items::RecomputeInventoryStats(catalog.get());
    EXPECT_EQ(InventoryStats::MaxEnergyBonus, c.bonus) << c.max_energy;
  }
  // In the run: a maximum of 100 with regeneration 1 takes the change of the bonuses at once.
  Def("reactor_e", T::Reactor, R::Epic, {{ItemSubStatType::MaxEnergy, 12}, {ItemSubStatType::EnergyRegen, 0.5f}});
  // An empty id clears the slot. The recompute then brings the recorded bonuses to zero, the
  // starting point from which the in-run steps below measure their change.
  PlayerData::SetEquippedItem(T::Hull, "", "manual");
  items::RecomputeInventoryStats(catalog.get());
  // These values are static and outlive the test, so they are put back at the end.
  const std::int64_t saved_max = PlayerData::MaxEnergy;
  const float saved_regen = PlayerData::EnergyRegenPerSecond;
  PlayerData::MaxEnergy = 100;
  PlayerData::EnergyRegenPerSecond = 1;
  const std::string reactor = Own("reactor_e", 1);
  PlayerData::SetEquippedItem(T::Reactor, reactor, "manual");
  // The in-run variant adds the difference between the new and the previously recorded bonuses: 0
  // to 12 lifts 100 to 112, and 0 to 0.5 lifts regeneration to 1.5. Adding the whole bonus each
  // time would make the repeated call below give 124.
  items::RecomputeInventoryStatsInRun(catalog.get());
  EXPECT_EQ(PlayerData::MaxEnergy, 112);
  EXPECT_FLOAT_EQ(PlayerData::EnergyRegenPerSecond, 1.5f);
  items::RecomputeInventoryStatsInRun(catalog.get());
  EXPECT_EQ(PlayerData::MaxEnergy, 112) << "a second recompute adds nothing";
  PlayerData::SetEquippedItem(T::Reactor, "", "manual");
  items::RecomputeInventoryStatsInRun(catalog.get());
  EXPECT_EQ(PlayerData::MaxEnergy, 100);
  EXPECT_FLOAT_EQ(PlayerData::EnergyRegenPerSecond, 1);
  // No cap stays no cap.
  PlayerData::MaxEnergy = 0;
  PlayerData::SetEquippedItem(T::Reactor, reactor, "manual");
  items::RecomputeInventoryStatsInRun(catalog.get());
  // A maximum of 0 means no cap; adding the reactor's 12 would turn it into a cap of 12.
  EXPECT_EQ(PlayerData::MaxEnergy, 0);
  PlayerData::MaxEnergy = saved_max;
  PlayerData::EnergyRegenPerSecond = saved_regen;
  // The reactor is still equipped, so its bonuses are cleared from the shared stats here.
  InventoryStats::Reset();
}

// A legendary hull at level 1 beats an epic one at 40, since level only decides within a rarity.
// On a full tie the earlier owned item wins, even over the one already equipped.
TEST_F(ItemModelTest, EquipBestPrefersRarityThenLevelThenTheEarlierOwned) {
  Def("hull_l", T::Hull, R::Legendary);
  Def("hull_e", T::Hull, R::Epic);
  Def("reactor_e", T::Reactor, R::Epic);
  const auto legendary = Own("hull_l", 1);
  Own("hull_e", 40);
  const auto first = Own("reactor_e", 7);
  const auto second = Own("reactor_e", 7);
  PlayerData::SetEquippedItem(T::Reactor, second, "manual");
  EXPECT_TRUE(InventoryAutoEquip::EquipBest(catalog.get()));
  EXPECT_EQ(PlayerData::GetEquippedItemId(T::Hull), legendary);
  EXPECT_EQ(PlayerData::GetEquippedItemId(T::Reactor), first);
  EXPECT_EQ(PlayerData::GetEquippedItemId(T::Thruster), "") << "no thruster owned: left alone";
  // The result tells whether any slot changed, so a repeat with the best gear already on returns
  // false.
  EXPECT_FALSE(InventoryAutoEquip::EquipBest(catalog.get()));
  EXPECT_FALSE(InventoryAutoEquip::EquipBest(nullptr));
}

// The shared recipe asks for two of "a" and one of "b", which lets the tests tell distinct
// instances from repeated ids. "lonely" is a top item left without a recipe on purpose.
class BlueprintTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    Def("a", T::Hull, R::Epic);
    Def("b", T::Reactor, R::Rare);
    Def("leg", T::Hull, R::Legendary);
    Def("lonely", T::Thruster, R::Ultimate);
    catalog->AddRecipe("leg", {"a", "a", "b"});
    bp = *PlayerData::AddBlueprint("leg");
  }
  // Passes the fixture's own copy of the blueprint, which is not updated when a craft consumes the
  // owned one.
  std::optional<InventoryItemModel> Craft(const std::vector<std::string>& ids) {
    return BlueprintSystem::TryCraft(catalog.get(), &bp, ids);
  }
  LegendaryBlueprintModel bp;
};

TEST_F(BlueprintTest, ProgressCountsOneInstancePerSlot) {
  const auto a1 = Own("a");
  std::vector<std::string> bs{Own("b"), Own("b"), Own("b")};
  // The one "a" fills one of its two slots and one "b" fills the last; the two spare "b" items
  // cannot stand in for the missing "a", so it is 2 of 3.
  EXPECT_EQ(BlueprintSystem::CountSatisfiedSlots(catalog.get(), &bp), 2);
  EXPECT_EQ(BlueprintSystem::RequiredCount(catalog.get(), &bp), 3);
  EXPECT_FALSE(Craft({a1, a1, bs[0]})) << "one instance twice";
  Own("a");
  EXPECT_EQ(BlueprintSystem::CountSatisfiedSlots(catalog.get(), &bp), 3);
}

TEST_F(BlueprintTest, CraftRefusesAnythingButOneOwnedInstancePerSlot) {
  const auto a1 = Own("a"), a2 = Own("a"), b1 = Own("b"), b2 = Own("b");
  struct Case {
    const char* name;
    std::vector<std::string> ids;
  };
  // Each list breaks one rule. "no need left" has the right count and owned, distinct ids, but its
  // second "b" finds no open slot, so a check of count and ownership alone would let it through.
  for (const Case& c : {Case{"one fewer", {a1, b1}}, Case{"one more", {a1, a2, b1, b2}}, Case{"repeated", {a1, a1, b1}},
                        Case{"not owned", {a1, a2, "ghost"}}, Case{"no need left", {a1, b1, b2}}, Case{"empty id", {a1, a2, ""}}}) {
    EXPECT_FALSE(Craft(c.ids)) << c.name;
    // A refusal must leave everything in place, so all ids have to be checked before the first
    // item is consumed.
    EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 4u) << c.name;
    EXPECT_EQ(PlayerData::OwnedBlueprints().size(), 1u) << c.name;
  }
}

TEST_F(BlueprintTest, CraftConsumesEquippedIngredientsAndMakesALevelOneItem) {
  const auto a1 = Own("a", 12), a2 = Own("a", 3), b1 = Own("b");
  PlayerData::SetEquippedItem(T::Hull, a1, "manual");
  // The ids are given in another order than the recipe's slots, and one of them is equipped;
  // neither may block the craft.
  const auto crafted = Craft({b1, a2, a1});
  ASSERT_TRUE(crafted);
  EXPECT_EQ(crafted->ItemId, "leg");
  // The ingredients' levels, 12 and 3, do not carry over to the crafted item.
  EXPECT_EQ(crafted->Level, 1);
  EXPECT_EQ(crafted->CurrentXP, 0);
  // Consuming an equipped ingredient also empties its slot, so no id of a vanished item stays
  // equipped.
  EXPECT_EQ(PlayerData::GetEquippedItemId(T::Hull), "");
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 1u);
  EXPECT_TRUE(PlayerData::OwnedBlueprints().empty());
  EXPECT_TRUE(PlayerData::IsItemNew("leg"));
  // A second blueprint of the same item crafts a second instance that is not new again.
  PlayerData::MarkNewItemsViewed({"leg"});
  // The first craft used up its blueprint, so the fixture's copy is replaced by a newly owned one.
  bp = *PlayerData::AddBlueprint("leg");
  const auto again = Craft({Own("a"), Own("a"), Own("b")});
  ASSERT_TRUE(again);
  EXPECT_NE(again->InstanceId, crafted->InstanceId);
  EXPECT_FALSE(PlayerData::IsItemNew("leg"));
}

TEST_F(BlueprintTest, ABlueprintWithoutRecipeShowsNoProgressAndNeverCrafts) {
  LegendaryBlueprintModel none = *PlayerData::AddBlueprint("lonely");
  EXPECT_EQ(BlueprintSystem::CountSatisfiedSlots(catalog.get(), &none), 0);
  EXPECT_EQ(BlueprintSystem::RequiredCount(catalog.get(), &none), 0);
  // An empty list matches the required count of 0, so the missing recipe itself has to cause the
  // refusal; otherwise the item would be made for free.
  EXPECT_FALSE(BlueprintSystem::TryCraft(catalog.get(), &none, {}));
  // The produced item is found through the catalogue, not the recipe, so it can still be shown.
  EXPECT_EQ(BlueprintSystem::ProducedData(catalog.get(), &none), catalog->Data("lonely"));
}

// The shipped content: every slot in every rarity, recipes that make each top item reachable
// from what chests drop, and a name for every item.
TEST(ShippedCatalog, CoversEverySlotAndRarityAndTopRaritiesAreCraftable) {
  const auto cat = items::LoadItemCatalog(std::string(ORV_SOURCE_DIR) + "/assets");
  ASSERT_TRUE(cat);
  EXPECT_GE(cat->AllItems.size(), 15u);
  // Holds each slot and rarity pair once, so several items in one pair cannot hide a gap that the
  // plain item count above would miss.
  std::set<std::pair<int, int>> cells;
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  for (const auto& d : cat->AllItems) {
    cells.emplace(static_cast<int>(d->Type), static_cast<int>(d->Rarity));
    EXPECT_GE(d->SubStatCount, 1) << d->Id << ": a sub-stat that matters in play";
    EXPECT_TRUE(Loc::Has("Content.Item." + d->Id)) << d->Id;
  }
  // Three slots times five rarities.
  EXPECT_EQ(cells.size(), 15u);
  // Reachable: dropped as an item (Epic and below), or crafted from reachable ingredients.
  std::set<std::string> reachable;
  for (const auto& d : cat->AllItems)
    if (d->Rarity <= R::Epic) reachable.insert(d->Id);
  // Repeats passes over the recipes until one adds nothing, so a recipe may use an item that is
  // crafted by a recipe further down the list.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& r : cat->Recipes) {
      // An item already reachable is skipped, so the insert below succeeds whenever it runs and
      // cannot set grew back to false. An empty recipe is skipped because with no ingredient to
      // fail it would count as craftable.
      if (reachable.contains(r.Legendary->Id) || r.RequiredItems.empty()) continue;
      bool ok = true;
      for (const auto* i : r.RequiredItems) ok = ok && reachable.contains(i->Id);
      if (ok) grew = reachable.insert(r.Legendary->Id).second;
    }
  }
  for (const auto& d : cat->AllItems) EXPECT_TRUE(reachable.contains(d->Id)) << d->Id << " cannot be reached";
  // The built-in defaults give 10 for every rarity and 0 for blueprints, so these two checks fail
  // if the shipped configuration has no rarity entries.
  EXPECT_GT(cat->Config.GetSalvageXP(static_cast<int>(R::Epic), 1), cat->Config.GetSalvageXP(0, 1));
  EXPECT_GT(cat->Config.GetBlueprintSalvageXP(static_cast<int>(R::Ultimate)), 0);
}

}  // namespace
}  // namespace orv::test
