// The exoplanet configuration: its built-in values, the radii of its orbits, and overrides read
// as outside input (bounded; a member of the wrong type refuses the whole text and is named).
#include <gtest/gtest.h>

#include <cmath>

#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/exoplanet_shop.h"
#include "tests/support/shipped_bands.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

// Checks the exoplanet configuration from three sides: the values compiled into a default object,
// the treatment of JSON overrides, and the agreement of the shipped assets with the server's own
// tables. Override tests go through ReadExoplanetConfig, or through ApplyOverrides where the error
// text and the untouched object matter. A wrong type refuses the text, whereas a number out of
// range is pulled to a bound and the rest is kept. The last two tests load the shipped files, so a
// change to the preview bands or warp hours on one side alone fails here.
TEST(ExoplanetConfig, BuiltInPlanetsUpgradesAndBands) {
  const ExoplanetEventConfig c;
  ASSERT_EQ(c.GeneratorCount(), 10);
  struct Planet {
    std::int32_t index;
    const char* name;
    ExoplanetPlanetStyle style;
    bool rings;
    double orbit_cost, base_cost, payout, cycle;
  };
  using S = ExoplanetPlanetStyle;
  // A sample of the ten planets, looked up by index; the first has an orbit cost of 0, and two are
  // ringed.
  for (const Planet p : {Planet{0, "Ember", S::Molten, false, 0, 4, 1.5, 1},
                         Planet{1, "Ferros", S::Rocky, false, 2, 60, 40, 2},
                         Planet{3, "Verdis", S::Ocean, false, 45, 8640, 2880, 8},
                         Planet{7, "Aurelia", S::Banded, true, 18634, 1.79e8, 7466667, 128},
                         Planet{9, "Nyx", S::Banded, true, 25768, 2.58e10, 413866667, 512}}) {
    const ExoplanetGeneratorDef* g = c.Generator(p.index);
    ASSERT_NE(g, nullptr) << p.index;
    EXPECT_EQ(g->Name, p.name);
    EXPECT_EQ(g->Style, p.style) << p.name;
    EXPECT_EQ(g->Rings, p.rings) << p.name;
    EXPECT_DOUBLE_EQ(g->OrbitCost, p.orbit_cost) << p.name;
    EXPECT_DOUBLE_EQ(g->BaseCost, p.base_cost) << p.name;
    EXPECT_DOUBLE_EQ(g->BasePayout, p.payout) << p.name;
    EXPECT_DOUBLE_EQ(g->CycleSeconds, p.cycle) << p.name;
  }
  // Indexes just outside 0 to 9 give null, not the nearest planet.
  EXPECT_EQ(c.Generator(-1), nullptr);
  EXPECT_EQ(c.Generator(10), nullptr);
  // Kind 1 names no upgrade.
  EXPECT_EQ(c.Upgrade(1), nullptr);
  ASSERT_NE(c.Upgrade(ExoplanetUpgradeKind::Storage), nullptr);
  EXPECT_EQ(c.Upgrade(ExoplanetUpgradeKind::Storage)->MaxLevel, 40);
  EXPECT_DOUBLE_EQ(c.Upgrade(ExoplanetUpgradeKind::Output)->Step, 0.3);
  const auto bands = c.PreviewBands();
  ASSERT_EQ(bands.size(), 7u);
  EXPECT_EQ(bands[0].id, "first");
  EXPECT_EQ(bands[6].rewards[1].type, "ChestSmall");
  EXPECT_EQ(c->StarColors.size(), 7u);
  // 3.1 + 1.25 x 9.
  EXPECT_FLOAT_EQ(c.SystemRadius(), 14.35f);
  // A negative index is held at the first orbit, 3.1, while index 2 gives 3.1 + 1.25 x 2 = 5.6.
  EXPECT_FLOAT_EQ(c.OrbitRadius(-2), 3.1f);
  EXPECT_FLOAT_EQ(c.OrbitRadius(2), 5.6f);
}

TEST(ExoplanetConfig, AnEmptyPlanetListHasNoGeneratorsAndOneOrbitRadius) {
  // An empty list replaces the ten built-in planets instead of leaving them in place. With no
  // planet to add spacing, the system's radius is the first orbit's own, 4.
  const auto c = ReadExoplanetConfig(R"({"Planets": [], "FirstOrbitRadius": 4})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GeneratorCount(), 0);
  EXPECT_FLOAT_EQ(c->SystemRadius(), 4);
  EXPECT_EQ(c->Ladder().Count(), 0);
}

TEST(ExoplanetConfig, RewardIconsMatchTheTypeExactly) {
  const auto c = ReadExoplanetConfig(R"({"RewardIcons": [{"Type": "Gem", "Icon": "gem.png"}]})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->RewardIconFor("Gem"), "gem.png");
  // The lookup is case-sensitive, and a type without an entry yields an empty name, not another
  // type's icon.
  EXPECT_EQ(c->RewardIconFor("gem"), "");
  EXPECT_EQ(c->RewardIconFor("ChestSmall"), "");
}

TEST(ExoplanetConfig, AWrongTypeRefusesTheWholeTextAndNamesTheMember) {
  struct Case {
    const char* text;
    const char* named;  // in the error; empty: the text is not an object
  };
  // The first case puts a valid BucketSize before the bad GainScaler, so the check for 100 below
  // would catch overrides applied member by member. For a fault inside a list or object, the error
  // has to name the outer member: a bad BaseCost is reported under Planets.
  for (const Case k : {Case{R"({"BucketSize": 50, "GainScaler": "lots"})", "GainScaler"},
                       Case{R"({"Planets": [{"BaseCost": "x"}]})", "Planets"},
                       Case{R"({"BundleA": 3})", "BundleA"},
                       Case{R"({"Upgrades": {"Kind": 2}})", "Upgrades"},
                       Case{R"([1, 2])", ""},
                       Case{"not json", ""}}) {
    // A fresh object for each case, so the built-in values checked below cannot be affected by an
    // earlier text.
    ExoplanetEventConfig c;
    std::string error;
    EXPECT_FALSE(c.ApplyOverrides(k.text, &error)) << k.text;
    EXPECT_NE(error.find(k.named), std::string::npos) << k.text << ": " << error;
    // Nothing of a refused text is taken.
    EXPECT_EQ(c->BucketSize, 100) << k.text;
    EXPECT_EQ(c.GeneratorCount(), 10) << k.text;
  }
}

TEST(ExoplanetConfig, ReadValuesAreBounded) {
  // Each value here has a valid type but lies outside its range, so the text is accepted and
  // corrected: hour 40 becomes 23, the doubling interval -4 becomes 0, and multipliers below 1
  // become 1.
  const auto c = ReadExoplanetConfig(
      R"({"StartHourUtc": 40, "GainScaler": 0, "PayoutDoublingEvery": -4, "BoostX5Multiplier": 0.5,)"
      R"("Planets": [{"CycleSeconds": 0, "CostGrowth": -1, "Style": 17, "Color": [2, -1, 0.5, 1]}],)"
      R"("Upgrades": [{"Kind": 1, "Name": "none"}, {"Kind": 4, "Step": 0.2, "MaxLevel": -3}],)"
      R"("BundleB": {"PrestigeMultiplier": 0.1}})");
  ASSERT_TRUE(c);
  const ExoplanetEventConfigData& d = c->data();
  EXPECT_EQ(d.StartHourUtc, 23);
  EXPECT_DOUBLE_EQ(d.GainScaler, 1);
  EXPECT_EQ(d.PayoutDoublingEvery, 0);
  EXPECT_FLOAT_EQ(d.BoostX5Multiplier, 1);
  ASSERT_EQ(c->GeneratorCount(), 1);
  // Only a cycle above zero is required; the exact lower bound is not fixed by this test.
  EXPECT_GT(c->Generator(0)->CycleSeconds, 0);
  EXPECT_DOUBLE_EQ(c->Generator(0)->CostGrowth, 0);
  // Style 17 matches no planet style and falls back to Rocky instead of refusing the planet.
  EXPECT_EQ(c->Generator(0)->Style, ExoplanetPlanetStyle::Rocky);
  // Colour channels are held to 0 to 1 one by one: 2 becomes 1, -1 becomes 0, and 0.5 stays.
  EXPECT_EQ(c->Generator(0)->Color, (ExoplanetColor{1, 0, 0.5f, 1}));
  // The upgrade of kind 1 is dropped; the other stays.
  ASSERT_EQ(d.Upgrades.size(), 1u);
  // Kind 4 is Speed; its negative MaxLevel becomes 0, yet the upgrade itself is kept.
  EXPECT_EQ(d.Upgrades[0].Kind, ExoplanetUpgradeKind::Speed);
  EXPECT_EQ(d.Upgrades[0].MaxLevel, 0);
  EXPECT_DOUBLE_EQ(d.BundleB.PrestigeMultiplier, 1);
}

// The reward table shown before the server's bands are cached is what the server pays: the
// shipped preview is the server's shipped bands.
TEST(ExoplanetConfig, TheShippedPreviewIsWhatTheServerPays) {
  // Reads the assets from the source tree through a path set at build time, so the files checked
  // in are the ones compared.
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets";
  testing::ExpectSameBands(LoadExoplanetConfig(dir).PreviewBands(), testing::ShippedServerBands(EventModeId::Exoplanet));
}

// The server bounds a score by the warps the account bought at the hours the shipped store pays.
TEST(ExoplanetConfig, TheServersTimeWarpsAreTheShopsAtTheShippedHours) {
  const auto config = LoadExoplanetConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  const auto& d = config.data();
  const auto& warps = ModeDescriptors::Of(EventModeId::Exoplanet).warps;
  // Paired with the server's warps by position, so both must run small, medium, large.
  const std::pair<const char*, double> shop[] = {
      {ExoplanetShop::kWarpSmall, d.TimeWarpSmallHours},
      {ExoplanetShop::kWarpMedium, d.TimeWarpMediumHours},
      {ExoplanetShop::kWarpLarge, d.TimeWarpLargeHours}};
  // The server's table sets the length of the loop, so a warp added there needs a matching row in
  // shop.
  for (std::size_t i = 0; i < warps.size(); ++i) {
    // Stops the test on a null id, from which the string on the next line could not be built.
    ASSERT_NE(warps[i].id, nullptr);
    EXPECT_EQ(std::string(warps[i].id), shop[i].first);
    // Hours are compared exactly, with no tolerance, so both sides must hold the same number.
    EXPECT_EQ(warps[i].hours, shop[i].second);
  }
}

}  // namespace
}  // namespace orv::events
