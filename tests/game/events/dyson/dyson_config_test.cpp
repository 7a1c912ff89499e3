/*
 * Pins down how the Dyson event's settings are looked up, overridden and bounded, and that the
 * shipped assets agree with the server's tables. JSON text enters by two routes held to the same
 * rules: ApplyOverrides changes a config in place and returns whether it took the text, while
 * ReadDysonConfig returns a new config or nothing. A wrong type refuses the whole text, whereas a
 * number out of range is moved into it. The last two tests load the config from the source tree's
 * assets folder, so editing those files can fail them.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/events/dyson/dyson_config.h"
#include "game/events/dyson/dyson_shop.h"
#include "tests/support/shipped_bands.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

TEST(DysonConfig, BuiltInTablesAndLookups) {
  const DysonEventConfig c;
  EXPECT_EQ(c.GeneratorCount(), 10);
  EXPECT_EQ(c.Generator(9)->Name, "Stellar Engine");
  EXPECT_EQ(c.Generator(10), nullptr);
  EXPECT_EQ(c.Generator(-1), nullptr);
  struct StarCase {
    std::int32_t number;
    const char* name;
  };
  // Star numbers count from 1 and are clamped at both ends, so 0 gives the first star and 1000 the
  // last. Generators are indexed from 0 instead and give null outside the list.
  for (const StarCase s : {StarCase{0, "Red Dwarf"}, StarCase{1, "Red Dwarf"}, StarCase{5, "Blue-White Star"},
                           StarCase{13, "Hypergiant"}, StarCase{1000, "Hypergiant"}}) {
    EXPECT_EQ(c.Star(s.number)->Name, s.name) << s.number;
  }
  EXPECT_EQ(c.Upgrade(1), nullptr);  // no kind has the value 1
  EXPECT_EQ(c.Upgrade(DysonUpgradeKind::Storage)->MaxLevel, 40);
  EXPECT_EQ(c.RewardIconFor("Gem"), "");
  const auto bands = c.PreviewBands();
  ASSERT_EQ(bands.size(), 7u);
  EXPECT_EQ(bands[3].id, "top10");
  EXPECT_EQ(bands[6].rewards[1].type, "ChestSmall");
  EXPECT_EQ(bands[0].rewards, (std::vector<Reward>{{"Gem", 800}, {"ChestTournament", 1}}));
  EXPECT_DOUBLE_EQ(c.Ladder().CostAt(3, 0).ToDouble(), 8'640);
  // Display names: a star number below 1 reads as the first; past the twelfth the ring goes round
  // the last star again, which carries its number; no list gives the fallback.
  EXPECT_EQ(c.StarName(0), c.StarName(1));
  EXPECT_NE(c.StarName(1), c.StarName(12));
  struct Case {
    std::int32_t star;
    std::string name;
  };
  const std::string last = c.StarName(12);
  // Past the twelfth, the number shown is the star's number less 11: 13 gives 2 and 99 gives 88.
  // The twelfth itself carries none.
  for (const Case& k : {Case{12, last}, Case{13, last + " 2"}, Case{14, last + " 3"}, Case{99, last + " 88"}}) {
    SCOPED_TRACE(k.star);
    EXPECT_EQ(c.StarName(k.star), k.name);
  }
  EXPECT_NE(c.StarName(13), c.StarName(14)) << "stars past the twelfth are told apart";
  EXPECT_FALSE(c.GeneratorName(9).empty());
  EXPECT_FALSE(c.UpgradeDescription(DysonUpgradeKind::Storage).empty());
  DysonEventConfig none;
  // A list that is present but empty is a valid override and clears the built-in one, so lookups
  // must cope with having no stars at all.
  ASSERT_TRUE(none.ApplyOverrides(R"({"Stars":[],"Upgrades":[]})"));
  EXPECT_EQ(none.Star(1), nullptr);
  EXPECT_EQ(none.StarName(1), "Star");
}

TEST(DysonConfig, OverridesReplaceListsAndKeepTheRest) {
  DysonEventConfig c;
  ASSERT_TRUE(c.ApplyOverrides(
      R"({"PlanetHeights":[3,5,7],"Generators":[{"Name":"Only","BaseCost":2}],"GainScaler":50,
          "RewardIcons":[{"Type":"Gem","Icon":"gem_a"},{"Type":"Gem","Icon":"gem_b"}]})"));
  EXPECT_EQ(c->PlanetHeights, (std::vector<std::int32_t>{3, 5, 7}));  // not [4, 3, 5, 7]
  ASSERT_EQ(c.GeneratorCount(), 1);
  EXPECT_EQ(c.Generator(0)->Name, "Only");
  EXPECT_DOUBLE_EQ(c.Generator(0)->CostGrowth, 1.07);  // absent members keep the defaults
  // The ladder follows the overridden generator list; a count still at 10 would mean it kept the
  // built-in one.
  EXPECT_EQ(c.Ladder().Count(), 1);
  EXPECT_DOUBLE_EQ(c->GainScaler, 50);
  EXPECT_EQ(c->Upgrades.size(), 4u);
  // When a type is listed twice, the first entry wins.
  EXPECT_EQ(c.RewardIconFor("Gem"), "gem_a");
  // An empty generator list.
  ASSERT_TRUE(c.ApplyOverrides(R"({"Generators":[]})"));
  // The same config is overridden a second time here, so the empty list removes the generator set
  // by the first text.
  EXPECT_EQ(c.GeneratorCount(), 0);
  EXPECT_EQ(c.Generator(0), nullptr);
}

TEST(DysonConfig, UnreadableOverridesChangeNothing) {
  // The last text puts a valid GainScaler before the malformed Stars. It must still read 100
  // afterwards, which shows that nothing is applied from a text refused part way. Numbers in
  // quotes and a colour of two channels are refused too.
  for (const char* text : {"", "not json", "[1,2]", R"({"BucketSize":"many"})", R"({"PlanetHeights":4})",
                           R"({"Generators":[{"BaseCost":"4"}]})", R"({"MyCellColor":[1,0.5]})",
                           R"({"GainScaler":50,"Stars":{"Name":"x"}})"}) {
    DysonEventConfig c;
    EXPECT_FALSE(c.ApplyOverrides(text)) << text;
    EXPECT_DOUBLE_EQ(c->GainScaler, 100) << text;
    EXPECT_EQ(c.GeneratorCount(), 10) << text;
    EXPECT_FALSE(ReadDysonConfig(text).has_value()) << text;
  }
}

// A refused text says which member is at fault, for the server's overrides and the file alike.
TEST(DysonConfig, ARefusedTextNamesTheMemberAtFault) {
  // The path in the message counts list entries from 0, so Generators[1] is the second object, the
  // one holding the quoted number.
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {R"({"BucketSize":"many"})", "the member BucketSize has the wrong type"},
      {R"({"Generators":[{},{"BaseCost":"4"}]})", "the member Generators[1].BaseCost has the wrong type"},
      {R"({"Stars":{"Name":"x"}})", "the member Stars has the wrong type"},
      {"[1,2]", "it is not a JSON object"},
  };
  for (const Case& c : cases) {
    std::string why;
    DysonEventConfig config;
    EXPECT_FALSE(config.ApplyOverrides(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    // Cleared so that the next check can't pass on the message ApplyOverrides left behind.
    why.clear();
    EXPECT_FALSE(ReadDysonConfig(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

TEST(DysonConfig, ValuesAreBounded) {
  // A hundred empty objects are valid generators, each taking the defaults. The text is accepted
  // and the list cut to at most 32, not refused.
  std::string many = R"({"Generators":[)";
  for (int i = 0; i < 100; ++i) many += std::string(i ? "," : "") + "{}";
  many += "]}";
  auto c = ReadDysonConfig(many);
  ASSERT_TRUE(c);
  EXPECT_LE(c->GeneratorCount(), 32);

  // Every value here has the right type but lies out of range, so the read succeeds and each is
  // corrected: hour 40 becomes 23, a duration of -3 becomes 1.
  c = ReadDysonConfig(R"({"StartHourUtc":40,"DurationHours":-3,"PlanetHeights":[],"GainScaler":0.2,
      "Generators":[{"CycleSeconds":-1,"CostGrowth":1e308,"UnlockCells":-5}],
      "Upgrades":[{"Kind":1},{"Kind":9},{"Kind":4,"MaxLevel":-2}],"MyCellColor":[2,-1,0.5,1],
      "BoostX2Multiplier":0.1,"BucketSize":0})");
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)->StartHourUtc, 23);
  EXPECT_EQ((*c)->DurationHours, 1);
  // Unlike generators or stars, the heights may not end up empty: an empty list reads as the
  // single height 4.
  EXPECT_EQ((*c)->PlanetHeights, (std::vector<std::int32_t>{4}));
  EXPECT_DOUBLE_EQ((*c)->GainScaler, 1);
  EXPECT_GT(c->Generator(0)->CycleSeconds, 0);
  EXPECT_LE(c->Generator(0)->CostGrowth, 1000);
  EXPECT_EQ(c->Generator(0)->UnlockCells, 0);
  // Kinds 1 and 9 go, and kind 4 stays with its MaxLevel of -2 raised to 0.
  ASSERT_EQ((*c)->Upgrades.size(), 1u);  // the unknown kinds are dropped
  EXPECT_EQ((*c)->Upgrades[0].MaxLevel, 0);
  // Each channel is clamped to 0 to 1, so 2 becomes 1 and -1 becomes 0.
  EXPECT_EQ((*c)->MyCellColor, (DysonColor{1, 0, 0.5f, 1}));
  EXPECT_FLOAT_EQ((*c)->BoostX2Multiplier, 1);
  EXPECT_EQ((*c)->BucketSize, 1);
}

// The reward table shown before the server's bands are cached is what the server pays: the
// shipped preview is the server's shipped bands.
TEST(DysonConfig, TheShippedPreviewIsWhatTheServerPays) {
  // Changing the reward bands on one side alone fails here; the preview and the server's bands
  // have to be edited together.
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets";
  testing::ExpectSameBands(LoadDysonConfig(dir).PreviewBands(), testing::ShippedServerBands(EventModeId::Dyson));
}

// The server bounds a score by the warps the account bought at the hours the shipped store pays.
TEST(DysonConfig, TheServersTimeWarpsAreTheShopsAtTheShippedHours) {
  const auto config = LoadDysonConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  const auto& d = config.data();
  const auto& warps = ModeDescriptors::Of(EventModeId::Dyson).warps;
  // Rows are compared with the descriptor's warps by index, so they must keep its order, small to
  // large, with one row for each warp.
  const std::pair<const char*, double> shop[] = {
      {DysonShop::kWarpSmall, d.TimeWarpSmallHours},
      {DysonShop::kWarpMedium, d.TimeWarpMediumHours},
      {DysonShop::kWarpLarge, d.TimeWarpLargeHours}};
  for (std::size_t i = 0; i < warps.size(); ++i) {
    // Stops the test before a null id reaches std::string, whose construction from null is
    // undefined.
    ASSERT_NE(warps[i].id, nullptr);
    EXPECT_EQ(std::string(warps[i].id), shop[i].first);
    EXPECT_EQ(warps[i].hours, shop[i].second);
  }
}

}  // namespace
}  // namespace orv::events
