/*
 * Checks the event's settings from three sides: the values computed from them, the reading of the
 * JSON text, and their agreement with the shipped files. Formula tests run on the built-in values,
 * so they need no settings file. Reading has two outcomes: a bad value is replaced or bounded,
 * while text of the wrong shape is refused. The last tests tie the client's reward table and gem
 * packs to the server's, so changing a price or reward on one side alone fails here.
 */
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/asteroid/asteroid_shop.h"
#include "game/events/framework/config_file.h"
#include "tests/support/shipped_bands.h"

#include "wire/events/events_config.h"
#include "wire/events/mode_descriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/localization/localization.h"

namespace orv::events {
namespace {

// Built once on first use and shared by reference, so it is const; a test that changes settings
// makes its own config.
const AsteroidEventConfig& Defaults() {
  static const AsteroidEventConfig c{AsteroidEventConfigData{}};
  return c;
}

TEST(AsteroidConfig, UpgradeCostsAndValues) {
  const AsteroidUpgradeDef& damage = *Defaults().Upgrade(AsteroidUpgradeKind::DamageMultiplier);
  struct Case {
    std::int32_t level;
    std::int64_t cost;
  };
  // Each level costs 1.5 times the one before, computed from the base and rounded to nearest with
  // halves to even: 90 x 1.5^2 = 202.5 gives 202, and 90 x 1.5^3 = 303.75 gives 304. Rounding
  // level by level would give 303. Level 0 is priced as level 1.
  for (Case c : {Case{0, 90}, Case{1, 90}, Case{2, 135}, Case{3, 202}, Case{4, 304}})
    EXPECT_EQ(damage.CostOfLevel(c.level), c.cost) << c.level;
  // At this level the price no longer fits the integer, so a fixed unpayable price stands in for
  // an overflowed one.
  EXPECT_EQ(damage.CostOfLevel(400), kAsteroidUnpayable);
  const AsteroidUpgradeDef cheap{AsteroidUpgradeKind::AttackSpeed, AsteroidUpgradeCurve::Geometric, 1, 1, 0, 0, 0.5};
  for (std::int32_t level : {1, 2, 10}) EXPECT_EQ(cheap.CostOfLevel(level), 1);

  const AsteroidUpgradeDef& speed = *Defaults().Upgrade(AsteroidUpgradeKind::AttackSpeed);
  const AsteroidUpgradeDef& flight = *Defaults().Upgrade(AsteroidUpgradeKind::FlightSpeed);
  // Level 0 means no upgrade, a factor of 1. Growth counts from level 1, so level 10 has nine
  // steps on the geometric curve and level 8 has seven on the linear one: 1.1 + 0.129 x 7 = 2.003.
  EXPECT_DOUBLE_EQ(speed.ValueAt(0), 1);
  EXPECT_DOUBLE_EQ(speed.ValueAt(10), 1.1 * std::pow(1.117, 9));
  EXPECT_DOUBLE_EQ(flight.ValueAt(8), 1.1 + 0.129 * 7);
  EXPECT_TRUE(speed.IsMaxed(10));
  EXPECT_FALSE(speed.IsMaxed(9));
  EXPECT_FALSE(damage.IsMaxed(1000));
}

TEST(AsteroidConfig, FieldsByNumber) {
  const AsteroidEventConfig& c = Defaults();
  ASSERT_EQ(c.FieldCount(), 10);
  EXPECT_EQ(c.FieldDef(1)->Name, "Itokawa");
  EXPECT_EQ(c.FieldDef(10)->Name, "Ceres");
  // Fields count from 1. Numbers outside the list on either side get the deep template, yet only
  // those above 10 are deep fields; 0 and -3 are not.
  for (std::int32_t f : {0, -3, 11, 50}) EXPECT_EQ(c.FieldDef(f)->Name, "Deep Field") << f;
  EXPECT_FALSE(c.IsDeepField(0));
  EXPECT_FALSE(c.IsDeepField(10));
  EXPECT_TRUE(c.IsDeepField(11));
  EXPECT_EQ(c.DeepFieldStage(12), 2);
  EXPECT_EQ(c.DeepFieldStage(3), 0);

  EXPECT_DOUBLE_EQ(c.FieldTotalHp(1).ToDouble(), 12000);
  // Total hit points triple with each deep stage from a base of 2.9e11: stage 1 is x 3 = 8.7e11
  // and stage 3, field 13, is x 27.
  EXPECT_DOUBLE_EQ(c.FieldTotalHp(11).ToDouble(), 8.7e11);
  EXPECT_NEAR(c.FieldTotalHp(13).ToDouble(), 2.9e11 * 27, 1e3);
  EXPECT_EQ(c.FieldCells(1), 1313);
  EXPECT_EQ(c.FieldCells(11), 10000);
  EXPECT_FLOAT_EQ(c.FieldCoreToEdge(1), 8);
}

// A file's cell count is not taken as it stands: 10 is raised to 60 and 50000 cut to 12000.
TEST(AsteroidConfig, CellTargetsAreBounded) {
  AsteroidEventConfigData d;
  d.Fields = {AsteroidFieldDef{}, AsteroidFieldDef{}};
  d.Fields[0].Cells = 10;
  d.Fields[1].Cells = 50000;
  const AsteroidEventConfig c(d);
  EXPECT_EQ(c.FieldCells(1), 60);
  EXPECT_EQ(c.FieldCells(2), 12000);
}

TEST(AsteroidConfig, EmptyListsFallBack) {
  AsteroidEventConfigData d;
  d.Fields.clear();
  d.HasDeepField = false;
  const AsteroidEventConfig c(d);
  // With neither a field list nor a deep template there is no definition to point to, so callers
  // must expect null. The size and hit point queries still answer with fixed fallbacks.
  EXPECT_EQ(c.FieldDef(1), nullptr);
  EXPECT_EQ(c.FieldCells(1), 600);
  EXPECT_FLOAT_EQ(c.FieldCoreToEdge(1), 3.3f);
  EXPECT_DOUBLE_EQ(c.FieldTotalHp(1).ToDouble(), 10000);

  AsteroidEventConfigData noDeep;
  noDeep.HasDeepField = false;
  // Without the deep template, numbers past the end reuse the last listed field.
  EXPECT_EQ(AsteroidEventConfig(noDeep).FieldDef(12)->Name, "Ceres");
}

// Below 1 the deep template's own name (no key names field 0); beyond the list the deep stages in
// Roman numerals up to XXXIX, then in digits.
TEST(AsteroidConfig, DeepFieldNames) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  struct Case {
    std::int32_t field;
    const char* name;
  };
  // The stage is the field number less the 10 listed fields: field 49 is stage 39, the last in
  // Roman numerals, and field 50 is stage 40.
  for (Case c : {Case{0, "Deep Field"}, Case{-3, "Deep Field"}, Case{11, "Deep Field I"}, Case{12, "Deep Field II"},
                 Case{49, "Deep Field XXXIX"}, Case{50, "Deep Field 40"}, Case{10, "Ceres"}})
    EXPECT_EQ(Defaults().FieldName(c.field), c.name) << c.field;
}

TEST(AsteroidConfig, RomanNumerals) {
  struct Case {
    std::int32_t n;
    const char* text;
  };
  for (Case c : {Case{1, "I"}, Case{4, "IV"}, Case{9, "IX"}, Case{14, "XIV"}, Case{39, "XXXIX"}, Case{40, "40"},
                 Case{0, "0"}, Case{-2, "-2"}})
    EXPECT_EQ(AsteroidEventConfig::ToRoman(c.n), c.text) << c.n;
}

TEST(AsteroidConfig, SoloFleetMergesTheShipsSlots) {
  const auto& solo = Defaults().FleetFor(true);
  ASSERT_EQ(solo.size(), 1u);
  EXPECT_EQ(solo[0].Name, "Pioneer");
  EXPECT_EQ(solo[0].StartSlots, 2);
  // The merged ship starts with 2 slots and has 7 for sale, which gives its maximum of 9.
  EXPECT_EQ(solo[0].SlotCosts, (std::vector<std::int64_t>{25, 75, 200, 600, 1500, 4000, 10000}));
  EXPECT_EQ(solo[0].MaxSlots, 9);
  EXPECT_EQ(solo[0].UnlockCost, 0);
  EXPECT_EQ(Defaults().FleetFor(false).size(), 3u);

  // A ship that costs nothing to unlock adds its starting slots, 2 + 2 = 4, and no price, so only
  // the first ship's 25 remains. A fleet of one ship is returned unchanged.
  AsteroidShipDef free_second;
  free_second.UnlockCost = 0;
  free_second.StartSlots = 2;
  free_second.MaxSlots = 2;
  const auto merged = MergeSoloFleet({AsteroidEventConfigData::DefaultShips()[0], free_second});
  EXPECT_EQ(merged[0].StartSlots, 4);
  EXPECT_EQ(merged[0].SlotCosts, (std::vector<std::int64_t>{25}));

  const std::vector<AsteroidShipDef> one{AsteroidShipDef{}};
  EXPECT_EQ(MergeSoloFleet(one), one);
}

// A solo fleet read once must follow a changed ship list.
TEST(AsteroidConfig, SoloFleetFollowsAChangedShipList) {
  AsteroidEventConfig c{AsteroidEventConfigData{}};
  // This read has to come before SetShips, or a merged fleet kept from earlier could not show up
  // as stale.
  EXPECT_EQ(c.FleetFor(true)[0].MaxSlots, 9);
  auto ships = AsteroidEventConfigData::DefaultShips();
  ships.pop_back();
  c.SetShips(ships);
  EXPECT_EQ(c.FleetFor(true)[0].SlotCosts, (std::vector<std::int64_t>{25, 75, 200, 600}));
}

TEST(AsteroidConfig, ReadsColoursAndBoundsTheFile) {
  // Wrong values don't cost the rest of the file: an unreadable colour becomes clear, an unknown
  // weapon kind or curve falls back to a known one, an interval of -1 becomes 1 and the cell limit
  // stops at 50000.
  auto c = ReadAsteroidConfig(R"({"Ships":[{"Name":"A","Color":"#FF0000"},{"Name":"B","Color":"nope"},
      {"Name":"C","Color":[0.5,0.25,1,0.5]}],"MaxFieldCells":999999,"Weapons":[{"Kind":77,"FireInterval":-1}],
      "Upgrades":[{"Kind":3,"Curve":9}]})");
  ASSERT_TRUE(c);
  ASSERT_EQ((*c)->Ships.size(), 3u);
  EXPECT_EQ((*c)->Ships[0].Color.c, (Color{1, 0, 0, 1}));
  EXPECT_EQ((*c)->Ships[1].Color.c, Color::clear());
  EXPECT_EQ((*c)->Ships[2].Color.c, (Color{0.5f, 0.25f, 1, 0.5f}));
  EXPECT_EQ((*c)->MaxFieldCells, 50000);
  EXPECT_EQ((*c)->Weapons[0].Kind, AsteroidWeaponKind::CutterBeam);
  EXPECT_FLOAT_EQ((*c)->Weapons[0].FireInterval, 1);
  EXPECT_EQ((*c)->Upgrades[0].Curve, AsteroidUpgradeCurve::Geometric);
  EXPECT_EQ(c->FieldCount(), 10);  // absent members keep the built-in values

  // A list given as a number, or text that isn't JSON, refuses the whole config instead of falling
  // back.
  EXPECT_FALSE(ReadAsteroidConfig("{\"Fields\":3}"));
  EXPECT_FALSE(ReadAsteroidConfig("not json"));
}

TEST(AsteroidConfig, ARefusedTextNamesTheMemberAtFault) {
  std::string why;
  EXPECT_FALSE(ReadAsteroidConfig(R"({"Weapons":[{"Kind":1},{"FireInterval":"often"}]})", &why));
  // The path counts list entries from 0, so Weapons[1] is the second weapon.
  EXPECT_EQ(why, "the member Weapons[1].FireInterval has the wrong type");
  EXPECT_FALSE(ReadAsteroidConfig(R"({"Fields":3})", &why));
  EXPECT_EQ(why, "the member Fields has the wrong type");
}

TEST(AsteroidConfig, ShippedFileReadsAsTheBuiltInValues) {
  const auto text = ReadTextFile(std::string(ORV_SOURCE_DIR) + "/assets/events/asteroid/asteroid.json");
  ASSERT_TRUE(text);
  auto shipped = ReadAsteroidConfig(*text);
  ASSERT_TRUE(shipped);
  // Comparing the serialized text covers the members that are written out, so a built-in value and
  // the shipped file have to be changed together.
  EXPECT_EQ(ToJsonText(shipped->data()), ToJsonText(Defaults().data()));
}

// The server pays what the event's reward preview shows: its configured bands are the client's
// table, band by band and reward by reward.
TEST(AsteroidConfig, ServerBandsPayThePreviewedRewards) {
  std::string error;
  const auto server = LoadEventsConfig(std::string(ORV_SOURCE_DIR) + "/assets/server/events.json", &error);
  ASSERT_TRUE(server) << error;
  const auto& bands = server->Of(EventModeId::Asteroid).bands;
  const auto& preview = Defaults().data().RankRewardsPreview;
  // Equal lengths are asserted, not just expected, because the loops index both lists by the
  // preview's length.
  ASSERT_EQ(bands.size(), preview.size());
  for (std::size_t i = 0; i < preview.size(); ++i) {
    EXPECT_EQ(bands[i].id, preview[i].Id);
    EXPECT_EQ(bands[i].rank, preview[i].Rank) << preview[i].Id;
    EXPECT_FLOAT_EQ(bands[i].to_percent, preview[i].ToPercent) << preview[i].Id;
    ASSERT_EQ(bands[i].rewards.size(), preview[i].Rewards.size()) << preview[i].Id;
    for (std::size_t k = 0; k < preview[i].Rewards.size(); ++k)
      EXPECT_EQ(bands[i].rewards[k], (Reward{preview[i].Rewards[k].Type, preview[i].Rewards[k].Amount}))
          << preview[i].Id << " reward " << k;
  }
}

// The server lifts a score's bound by the gems of the packs an account bought, as the shipped
// shop pays them.
TEST(AsteroidConfig, TheServersGemPacksAreTheShopsAtTheShippedGems) {
  const AsteroidEventConfig config = LoadAsteroidConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  const PackProducts& packs = ModeDescriptors::Of(EventModeId::Asteroid).packs;
  // The entries must stand in the server's order, with one for each of its packs, since the loop
  // indexes this array by the server's count.
  const std::pair<const char*, std::int64_t> shop[] = {{AsteroidShop::kPackSmall, config->PackSmall.AsteroidGems},
                                                       {AsteroidShop::kPackMedium, config->PackMedium.AsteroidGems},
                                                       {AsteroidShop::kPackLarge, config->PackLarge.AsteroidGems}};
  for (std::size_t i = 0; i < packs.ids.size(); ++i) {
    ASSERT_NE(packs.ids[i], nullptr);
    EXPECT_EQ(std::string(packs.ids[i]), shop[i].first);
    EXPECT_EQ(packs.gems[i], shop[i].second) << packs.ids[i];
  }
}

// The reward table shown before the server's bands are cached is what the server pays: the
// shipped preview is the server's shipped bands.
TEST(AsteroidConfig, TheShippedPreviewIsWhatTheServerPays) {
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets";
  // Unlike the band test above, which starts from the built-in values, this one reads the preview
  // from the shipped file and converts it to rank bands first.
  testing::ExpectSameBands(ToRankBands(LoadAsteroidConfig(dir)->RankRewardsPreview), testing::ShippedServerBands(EventModeId::Asteroid));
}

}  // namespace
}  // namespace orv::events
