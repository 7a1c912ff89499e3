// The drone catalogue: the shipped table, the level formulas, the upgrade-cost rule and the slot
// prices, and what a bad catalogue file gives.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/game/drones/drone_fixture.h"

namespace orv::test {
namespace {

using drones::DroneConfig;
using drones::DroneDefinition;
using drones::DroneOreCost;
using drones::DroneWeaponType;
using O = drones::SpaceOreType;

using DroneCatalogueTest = DroneTest;

TEST_F(DroneCatalogueTest, ShippedCatalogueHoldsTheFifteenDronesWithTheirCurves) {
  ASSERT_EQ(catalogue->Drones.size(), 15u);
  EXPECT_EQ(catalogue->MaxLevel, 50);
  // One drone's expected percentages at both ends of the level range. The rows are a sample from
  // the table, while the count above covers its whole size.
  struct Row {
    const char* id;
    ItemRarity rarity;
    DroneWeaponType weapon;
    float damage1, damage50, credit1, credit50;
  };
  // From level 1 to 50 the legendary and ultimate values grow by a factor of 1.98 (18 to 35.64),
  // the lower rarities by about 1.4 (5 to 7).
  const std::vector<Row> rows = {
      {"drone_common_1", ItemRarity::Common, DroneWeaponType::Beam, 5, 7, 12, 17},
      {"drone_common_3", ItemRarity::Common, DroneWeaponType::Nova, 5.8f, 8.1f, 12, 17},
      {"drone_rare_2", ItemRarity::Rare, DroneWeaponType::Drill, 9.2f, 12.9f, 22, 31},
      {"drone_epic_3", ItemRarity::Epic, DroneWeaponType::Nova, 15, 21, 42, 59},
      {"drone_legendary_1", ItemRarity::Legendary, DroneWeaponType::Beam, 18, 35.64f, 81, 160.38f},
      {"drone_legendary_3", ItemRarity::Legendary, DroneWeaponType::Nova, 22, 43.56f, 81, 160.38f},
      {"drone_ultimate_1", ItemRarity::Ultimate, DroneWeaponType::Beam, 45, 89.1f, 243, 481.14f},
      {"drone_ultimate_3", ItemRarity::Ultimate, DroneWeaponType::Nova, 55, 108.9f, 243, 481.14f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const DroneDefinition* d = Def(r.id);
    // The lines below dereference the definition, so a missing id must stop the test here.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Rarity, r.rarity);
    EXPECT_EQ(d->Weapon, r.weapon);
    EXPECT_NEAR(catalogue->GetDroneDamagePercent(d, 1), r.damage1, 1e-3);
    EXPECT_NEAR(catalogue->GetDroneDamagePercent(d, 50), r.damage50, 1e-3);
    EXPECT_NEAR(catalogue->GetCreditMultPercent(d, 1), r.credit1, 1e-3);
    EXPECT_NEAR(catalogue->GetCreditMultPercent(d, 50), r.credit50, 1e-2);
  }
  const DroneDefinition* ultimate = Def("drone_ultimate_1");
  EXPECT_EQ(ultimate->CraftCost.size(), 5u);
  EXPECT_EQ(ultimate->UpgradeBaseCost.size(), 7u);
  EXPECT_EQ(Def("drone_legendary_3")->SubStats.size(), 2u);
}

TEST_F(DroneCatalogueTest, LevelsOutsideTheRangeAreClampedBeforeTheFormulas) {
  const DroneDefinition* d = Def("drone_legendary_1");
  // Levels 0 and -7 read as level 1, and 5000 and 999 as the cap of 50, so a bad saved level can't
  // push a percentage off its curve.
  EXPECT_FLOAT_EQ(catalogue->GetDroneDamagePercent(d, 0), catalogue->GetDroneDamagePercent(d, 1));
  EXPECT_FLOAT_EQ(catalogue->GetDroneDamagePercent(d, -7), catalogue->GetDroneDamagePercent(d, 1));
  EXPECT_FLOAT_EQ(catalogue->GetDroneDamagePercent(d, 5000), catalogue->GetDroneDamagePercent(d, 50));
  EXPECT_FLOAT_EQ(catalogue->GetCreditMultPercent(d, 999), catalogue->GetCreditMultPercent(d, 50));
  // Without a definition the percentage is zero, and looking up an empty or unknown id gives null,
  // so callers can pass a failed lookup straight on.
  EXPECT_EQ(catalogue->GetDroneDamagePercent(nullptr, 3), 0.0f);
  EXPECT_EQ(catalogue->Get(""), nullptr);
  EXPECT_EQ(catalogue->Get("drone_missing"), nullptr);
}

TEST_F(DroneCatalogueTest, UpgradeCostRotatesTheLowerOres) {
  const DroneDefinition* d = Def("drone_ultimate_1");
  // Row i is the cost of leaving level i + 1. The top ore comes first and the number of lower ores
  // cycles through 0, 1, 2 and 3. The Lumite amounts follow 14 x 1.03^(level - 1), rounded up:
  // 14.42 gives 15 at level 2 and 16.23 gives 17 at level 6.
  const std::vector<std::vector<DroneOreCost>> expected = {
      {{O::Lumite, 14}},
      {{O::Lumite, 15}, {O::Pyronium, 37}},
      {{O::Lumite, 15}, {O::Viridium, 38}, {O::Aurium, 38}},
      {{O::Lumite, 16}, {O::Ferrite, 39}, {O::Carbonite, 39}, {O::Basalt, 39}},
      {{O::Lumite, 16}},
      {{O::Lumite, 17}, {O::Viridium, 41}},
  };
  std::vector<DroneOreCost> cost;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // The same vector is passed for every level, so the call has to replace its contents; appended
    // lines would fail the comparison from the second level on.
    catalogue->GetUpgradeCost(d, static_cast<int>(i) + 1, cost);
    EXPECT_EQ(cost, expected[i]);
  }
}

TEST_F(DroneCatalogueTest, UpgradeCostEdgeCases) {
  std::vector<DroneOreCost> cost;
  // A single-ore drone pays the top line alone, compounded by 1.03 and rounded up.
  catalogue->GetUpgradeCost(Def("drone_common_3"), 10, cost);
  EXPECT_EQ(cost, (std::vector<DroneOreCost>{{O::Basalt, 4}}));  // ceil(3 x 1.03^9) = ceil(3.914)
  // No lower ores ever with a period of 1.
  DroneConfig flat = *catalogue;
  // Changed on a copy, so the catalogue that the drone system shares keeps its own value.
  flat.MaxLowerOresPerLevelUp = 0;
  for (int level : {1, 2, 3, 4, 7}) {
    flat.GetUpgradeCost(flat.Get("drone_ultimate_1"), level, cost);
    EXPECT_EQ(cost.size(), 1u) << level;
  }
  // One lower ore and a share of 3 adds it once.
  flat.MaxLowerOresPerLevelUp = 3;
  // Level 4 is the step with the full share of three, but this drone has a single lower ore to
  // give; going round the list again would charge Basalt more than once.
  flat.GetUpgradeCost(flat.Get("drone_rare_1"), 4, cost);
  EXPECT_EQ(cost, (std::vector<DroneOreCost>{{O::Carbonite, 3}, {O::Basalt, 3}}));
  // Far past the cap the level is clamped and the amount stays finite.
  DroneDefinition steep = *Def("drone_common_1");
  steep.UpgradeCostGrowth = 40;
  // The level is cut to the cap first. Even then the growth over 49 steps goes far past the range
  // of int, so the amount stops at its largest value instead of wrapping.
  flat.GetUpgradeCost(&steep, 1000000, cost);
  ASSERT_EQ(cost.size(), 1u);
  EXPECT_EQ(cost[0].Amount, 2147483647);
  // `cost` still holds the line from the call before, so this also shows that a null definition
  // clears the output.
  flat.GetUpgradeCost(nullptr, 3, cost);
  EXPECT_TRUE(cost.empty());
}

TEST_F(DroneCatalogueTest, SlotPricesAndWeapons) {
  // A slot past the end of the list costs as much as the last one, and a negative slot costs as
  // much as the first.
  const std::vector<std::pair<int, int>> prices = {{0, 0}, {1, 500}, {2, 1000}, {5, 1000}, {-3, 0}};
  for (auto [slot, price] : prices) EXPECT_EQ(catalogue->GetSlotGemCost(slot), price) << slot;
  DroneConfig empty;
  empty.SlotGemCosts.clear();
  // With no prices at all there is no last entry to repeat, and the cost is zero.
  EXPECT_EQ(empty.GetSlotGemCost(5), 0);
  // The addresses are compared because the settings are returned by reference: a weapon type
  // outside the enum gets the Beam member itself.
  EXPECT_EQ(&catalogue->GetWeapon(static_cast<DroneWeaponType>(9)), &catalogue->Beam);
  EXPECT_EQ(&catalogue->GetWeapon(DroneWeaponType::Nova), &catalogue->Nova);
  EXPECT_FLOAT_EQ(catalogue->Drill.FireInterval, 1.2f);
}

TEST_F(DroneCatalogueTest, BadCatalogueFilesGiveTheBuiltInSettings) {
  const std::string path = ::testing::TempDir() + "/drone_catalogue_bad.json";
  struct Case {
    const char* text;
    std::size_t drones;
  };
  // The first three files yield no drones: text that isn't JSON, a root that isn't an object, and
  // a field of the wrong type. In the last only the drone with an empty id is dropped, while the
  // out-of-range numbers are brought within bounds.
  const std::vector<Case> cases = {
      {"not json", 0},
      {"[1,2]", 0},
      {R"({"Drones":[{"Id":"x","UpgradeCostGrowth":"x"}]})", 0},
      {R"({"Drones":[{"Id":""},{"Id":"x","DroneDamagePercentBase":-0.5}],"MaxLevel":-4,"SlotCount":99})", 1},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the loader opens the file.
    std::ofstream(path) << c.text;
    const DroneConfig cfg = drones::LoadDroneConfigFile(path);
    EXPECT_EQ(cfg.Drones.size(), c.drones) << c.text;
    EXPECT_GE(cfg.MaxLevel, 1);
    EXPECT_LE(cfg.SlotCount, 8);
    for (const auto& d : cfg.Drones) EXPECT_TRUE(std::isfinite(d.DroneDamagePercentBase));
  }
  // A file that doesn't exist is handled like an unreadable one and gives a config without drones.
  EXPECT_TRUE(drones::LoadDroneConfigFile(path + ".missing").Drones.empty());
}

}  // namespace
}  // namespace orv::test
