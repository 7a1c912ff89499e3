// The terraform configuration: the built-in route and its frontier, lookups past the lists, the
// economy's formulas on the authored values, and overrides read as outside input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/json_record.h"
#include "game/events/terraform/terraform_config.h"
#include "tests/support/shipped_bands.h"
#include "game/events/terraform/terraform_window.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

TEST(TerraformConfig, TheRouteRepeatsItsLastPlanetsPastTheAuthoredOnes) {
  const TerraformEventConfig c;
  ASSERT_EQ(c.PlanetCount(), 22);
  struct Case {
    std::int32_t planet;
    std::int32_t art;
    const char* name;
    std::int32_t gems;
  };
  // The last 12 of the 22 authored planets repeat. Planet 35 is 24 past planet 11, two whole laps,
  // so it shows planet 11 again on its third lap, "III"; planet 34 is the end of the second. Only
  // authored planets go without a numeral. Numbers below 1 read as planet 1.
  const Case cases[] = {
      {1, 1, "Tessa b", 10},       {10, 10, "Aurel Prime", 100}, {11, 11, "Rosk-93 e", 0},
      {22, 22, "Quell-32 g", 0},   {23, 11, "Rosk-93 e II", 0},  {34, 22, "Quell-32 g II", 0},
      {35, 11, "Rosk-93 e III", 0}, {0, 1, "Tessa b", 10},       {-5, 1, "Tessa b", 10},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.ArtPlanet(k.planet), k.art) << k.planet;
    EXPECT_EQ(c.PlanetName(k.planet), k.name) << k.planet;
    EXPECT_EQ(c.PlanetGemReward(k.planet), k.gems) << k.planet;
  }
  // The 22 authored planets less the 12 that repeat.
  EXPECT_EQ(c.RouteCount(), 10);
}

// The shipped configuration names its planet art under the asset folder, where an installed game
// carries it, not as a path of the machine that built it.
TEST(TerraformConfig, TheShippedArtIsNamedUnderTheAssets) {
  const TerraformEventConfig shipped = LoadTerraformConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  EXPECT_EQ(shipped->PlanetArt, "events/terraform/planets.tfa");
}

TEST(TerraformConfig, RomanLapsOnlyUpTo39) {
  // 39 is the last number written as a numeral; 40 and 0, just outside the range, come back as
  // plain digits.
  const std::pair<std::int32_t, const char*> cases[] = {{1, "I"}, {4, "IV"}, {14, "XIV"}, {39, "XXXIX"}, {40, "40"}, {0, "0"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(TerraformEventConfig::ToRoman(n), text) << n;
}

TEST(TerraformConfig, PlanetOneOpensAtItsStartingPop) {
  const TerraformEventConfig c;
  EXPECT_NEAR(c.CapGrowth(0, 1), 1.063, 5e-4) << "cap 150, doubling every 25";
  // The growth is set so that the whole climb to the cap multiplies the price by the cap times one
  // doubling per 25 levels. A cap of 150 gives 6 doublings, 150 * 64 = 9600, and the 150th root of
  // that is about 1.063.
  EXPECT_NEAR(std::pow(c.CapGrowth(0, 1), 150), 150 * std::exp2(6.0), 1e-6);
  // Exactly the opening price of station 0, so a new run can open its first station and has
  // nothing left over.
  EXPECT_DOUBLE_EQ(c.StartingPop(1), 7);
  // Level 0 asks for the price of opening. The last three are the values CleanPrice gives for 115,
  // 1388 and 16657 in the next test.
  const double opening[] = {7, 200, 1400, 17000};
  for (std::int32_t s = 0; s < 4; ++s) EXPECT_DOUBLE_EQ(c.LevelCost(s, 0, 1), opening[s]) << s;
  EXPECT_DOUBLE_EQ(c.LevelCost(0, 1, 1), 8) << "station 0 from level 1 to 2";
  EXPECT_DOUBLE_EQ(c.BasePayout(0, 1, 1), 1.5);
  // A station at level 0 is not open yet and pays nothing.
  EXPECT_DOUBLE_EQ(c.BasePayout(0, 0, 1), 0);
}

TEST(TerraformConfig, CleanPricesRoundUp) {
  // 115 and 1388 go up to the next hundred and 16657 to the next thousand. A price that is already
  // round, such as 100, is not pushed a step further, and zero or a negative value passes through
  // unchanged.
  const std::pair<double, double> cases[] = {{115, 200}, {1388, 1400}, {16657, 17000}, {100, 100}, {0, 0}, {-3, -3}};
  for (const auto& [v, clean] : cases) EXPECT_DOUBLE_EQ(TerraformEventConfig::CleanPrice(v), clean) << v;
}

TEST(TerraformConfig, FrontierPlanetsCostMoreEachStep) {
  const TerraformEventConfig c;
  // Each planet past the authored 22 triples the cost, so 23 stands at 3 times planet 22 and 24 at
  // 9 times. Comparing with planet 22 keeps its own multiplier out of the check.
  EXPECT_NEAR(c.PlanetCostMult(23) / c.PlanetCostMult(22), 3, 1e-9);
  EXPECT_NEAR(c.PlanetCostMult(24) / c.PlanetCostMult(22), 9, 1e-9);
  // A dearer planet eases its first station's price and adds a fixed extra to its payout.
  // (Planet 2 costs less than planet 1: no ease, no extra.)
  EXPECT_DOUBLE_EQ(c.FirstGeneratorK(2), 1);
  const double k3 = c.FirstGeneratorK(3);
  EXPECT_NEAR(k3, 3.40066 / 1.92795, 1e-6);
  // The ease fades with the station's level. With k3 about 1.764, the price is multiplied by about
  // 0.753 at level 0 and 0.868 at level 25, and from an exponent of -0.5 it has reached 0, a
  // factor of 1, at level 50.
  EXPECT_NEAR(c.FirstGeneratorPriceEase(0, 3), 1 / std::sqrt(k3), 1e-9);
  EXPECT_NEAR(c.FirstGeneratorPriceEase(25, 3), std::pow(k3, -0.25), 1e-9);
  EXPECT_DOUBLE_EQ(c.FirstGeneratorPriceEase(50, 3), 1);
  // The square root of k3 is about 1.328, so the extra is about 0.492 and the first station pays
  // about 1.992 in place of 1.5.
  EXPECT_NEAR(c.BasePayout(0, 1, 3), 1.5 + 1.5 * (std::sqrt(k3) - 1), 1e-9);
  EXPECT_DOUBLE_EQ(c.BasePayout(1, 1, 3), c.BasePayout(1, 1, 1)) << "other stations do not grow with the planet";
}

TEST(TerraformConfig, LookupsPastTheListsHaveSafeValues) {
  const TerraformEventConfig c;
  // Planet 1 has stations 0 to 3, so 4 is the first index past the end. The cap falls back to 1,
  // not 0.
  EXPECT_EQ(c.StationCap(1, 4), 1);
  EXPECT_EQ(c.StationCap(1, -1), 1);
  EXPECT_EQ(c.StationName(1, 4), "");
  // Opaque white, a tint that leaves colours as they are.
  EXPECT_EQ(c.StationColor(1, 99), (TerraformColor{1, 1, 1, 1}));
  EXPECT_EQ(c.StationName(4, 4), "Palm Grove") << "the name stands when no text is found";
  EXPECT_EQ(c.StationCaps(1), (std::vector<std::int32_t>{150, 125, 100, 75}));
  const auto tint = c.StationColor(1, 0);  // 0x3E9A4A
  // Index 1 is the green channel: 0x9A is 154, and 154 / 255 is about 0.604.
  EXPECT_NEAR(tint[1], 0x9A / 255.f, 1e-6);
  EXPECT_NEAR(c.Tier(99).CycleSeconds, 512, 1e-6) << "stations past the tiers use the last";

  // Lists that are given but empty are accepted and replace the built-in ones, so each lookup has
  // to work with nothing behind it. Numbers fall back to usable values, a cost multiplier of 1 and
  // a route of 1 planet among them, while PlanetDef returns null and its callers must check for
  // it.
  auto empty = ReadTerraformConfig(R"({"Tiers":[],"Planets":[]})");
  ASSERT_TRUE(empty);
  EXPECT_DOUBLE_EQ(empty->Tier(3).BaseCost, 4);
  EXPECT_DOUBLE_EQ(empty->Tier(3).BasePayout, 1.5);
  EXPECT_EQ(empty->PlanetDef(1), nullptr);
  EXPECT_EQ(empty->StationCount(1), 0);
  EXPECT_DOUBLE_EQ(empty->PlanetCostMult(5), 1);
  EXPECT_EQ(empty->RouteCount(), 1);
}

// As the server's shipped bands: gems and one chest a band.
TEST(TerraformConfig, DefaultBandsHoldGemsAndOneChestEach) {
  const TerraformEventConfig c;
  ASSERT_EQ(c->RankRewardsPreview.size(), 7u);
  for (const auto& b : c->RankRewardsPreview) {
    ASSERT_EQ(b.Rewards.size(), 2u) << b.Id;
    // The order within a band counts: the gems come first, the single chest second.
    EXPECT_EQ(b.Rewards[0].Type, "Gem");
    EXPECT_EQ(b.Rewards[1].Amount, 1);
  }
  EXPECT_EQ(c->RankRewardsPreview[5].Rewards[1].Type, "ChestLarge");
}

TEST(TerraformConfig, OverridesAreReadOverTheBuiltInValuesAndBounded) {
  std::string why;
  // Every member here has the right type but many values are out of range. Such values are brought
  // into bounds and the text is still accepted, unlike a member of the wrong type, which refuses
  // it all.
  auto c = ReadTerraformConfig(
      R"({"DurationHours":500,"StartHourUtc":30,"JoinCutoffMinutes":-4,"BoostX2Cost":99,)"
      R"("Planets":[{"Name":"Solo","Stations":[{"Name":"Sea","LevelCap":-7,"Kind":42}],"CostMultiplier":-1}],)"
      R"("Upgrades":[{"Kind":9},{"Kind":2,"Curve":7,"First":3}]})",
      &why);
  ASSERT_TRUE(c) << why;
  // 500 hours come down to 168, one week; hour 30 becomes 23, the last of a day, and a negative
  // cutoff becomes 0.
  EXPECT_EQ((*c)->DurationHours, 168);
  EXPECT_EQ((*c)->StartHourUtc, 23);
  EXPECT_EQ((*c)->JoinCutoffMinutes, 0);
  EXPECT_EQ((*c)->BoostX2Cost, 99);
  EXPECT_EQ((*c)->BoostX5Cost, 300) << "members absent keep their values";
  ASSERT_EQ(c->PlanetCount(), 1) << "a list given replaces the list";
  // The cap of -7 is raised to 1, so a station can still be opened.
  EXPECT_EQ(c->StationCap(1, 0), 1);
  // A station with an unknown kind is kept under a fallback kind. An upgrade with an unknown kind
  // is removed, as checked below.
  EXPECT_EQ(c->Station(1, 0)->Kind, TerraformUnitKind::Hydro);
  // A negative multiplier is raised to 0.01, which keeps it above zero for prices and for ratios
  // between planets.
  EXPECT_NEAR(c->PlanetCostMult(1), 0.01, 1e-9);
  ASSERT_EQ((*c)->Upgrades.size(), 1u) << "an unknown kind is dropped";
  EXPECT_EQ((*c)->Upgrades[0].Curve, TerraformUpgradeCurve::Geometric);
  // The given list replaced the built-in one, so an upgrade it leaves out no longer exists and the
  // lookup gives null.
  EXPECT_EQ(c->Upgrade(TerraformUpgradeKind::CycleSpeed), nullptr);
}

TEST(TerraformConfig, AMemberOfTheWrongTypeRefusesTheWholeText) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"BoostX2Cost":99,"DurationHours":"long"})", "DurationHours"},
      {R"({"Planets":[{"Name":"A"},{"Stations":[{"LevelCap":"x"}]}]})", "LevelCap"},
      {R"([1,2])", ""},
      {"not json", ""},
  };
  for (const auto& [text, member] : cases) {
    std::string why;
    EXPECT_FALSE(ReadTerraformConfig(text, &why)) << text;
    // The message has to name the member at fault. An empty name is found in any string, so for
    // the last two texts only the refusal counts.
    EXPECT_NE(why.find(member), std::string::npos) << text << ": " << why;
  }
  TerraformEventConfig c;
  // The valid price stands before the faulty member, so this also shows that nothing is applied
  // until the whole text has been read.
  EXPECT_FALSE(c.ApplyOverrides(R"({"BoostX2Cost":99,"Enabled":3})"));
  EXPECT_EQ(c->BoostX2Cost, 150) << "a refused text changes nothing";
}

// The three Terra Gem packs are named apart in every language; a pack an operator's file renamed
// keeps its name.
TEST(TerraformConfig, PackNamesTellTheSizesApartAndKeepAnOperatorsOwn) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  const TerraformEventConfig built_in;
  // Only the medium pack is renamed; the German cases below show its own name kept at size 1 while
  // size 0 still follows the language.
  auto own = ReadTerraformConfig(R"({"PackMedium": {"Name": "Fistful of Gems", "TerraGems": 900}})");
  ASSERT_TRUE(own);
  struct Case {
    const char* language;
    const TerraformEventConfig* config;
    std::int32_t size;
    std::string name;
  };
  // Sizes run from 0, small, to 2, large; an index on either side gives an empty name.
  const Case cases[] = {
      {"en", &built_in, 0, "Small Terra Gems"}, {"en", &built_in, 2, "Large Terra Gems"},
      {"de", &built_in, 1, "Mittlere Terra-Edelsteine"}, {"ja", &built_in, 2, "テラジェム（大）"},
      {"de", &*own, 1, "Fistful of Gems"}, {"de", &*own, 0, "Kleine Terra-Edelsteine"},
      {"en", &built_in, 3, ""}, {"en", &built_in, -1, ""},
  };
  for (const Case& c : cases) {
    Loc::SetLanguage(c.language);
    EXPECT_EQ(c.config->PackName(c.size), c.name) << c.language << " size " << c.size;
  }
  for (const char* language : {"en", "fr", "ar", "zh-TW"}) {
    Loc::SetLanguage(language);
    EXPECT_NE(built_in.PackName(0), built_in.PackName(1)) << language;
    EXPECT_NE(built_in.PackName(1), built_in.PackName(2)) << language;
  }
  // The language is shared by the whole process, so it is set back to English for the tests that
  // follow.
  Loc::SetLanguage("en");
}

// A station's name comes from the current language's table, by its planet's art and its kind; a
// station an operator's file renamed, moved to another kind or added past the built-in planets
// keeps its configured name in every language.
TEST(TerraformConfig, StationNamesFollowTheLanguageAndKeepAnOperatorsOwn) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  const TerraformEventConfig built_in;
  std::string planets;
  // Writes one planet more than the built-in list, 23 in all, each with the same three stations.
  // The comma goes before every entry but the first, as JSON allows none at the end.
  for (int i = 0; i < built_in.PlanetCount() + 1; ++i)
    planets += std::string(i ? "," : "") +
               R"({"Stations":[{"Name":"Woodland","Kind":2},{"Name":"Moss Bank","Kind":6},{"Name":"Lake","Kind":4}]})";
  auto own = ReadTerraformConfig(R"({"LoopPlanets":1,"Planets":[)" + planets + "]}");
  ASSERT_TRUE(own);
  // Planet 23 is authored in the operator's file but has no built-in counterpart to take a
  // translation from.
  const std::int32_t past = built_in.PlanetCount() + 1;
  struct Case {
    const char* language;
    const TerraformEventConfig* config;
    std::int32_t planet, station;
    std::string name;
  };
  // On the operator's planet 1, "Woodland" matches the built-in station in name and kind and is
  // translated. "Moss Bank" has a new name and "Lake" another kind, so both stay as written, as
  // does the same "Woodland" on the added planet.
  const Case cases[] = {
      {"en", &built_in, 1, 0, "Woodland"},
      {"de", &built_in, 1, 0, "Waldland"},
      {"ja", &built_in, 1, 3, "村々"},
      {"ar", &built_in, 5, 4, "سبخة ملحية"},
      {"ru", &built_in, 22, 7, "Мегаполис"},
      {"de", &*own, 1, 0, "Waldland"},
      {"de", &*own, 1, 1, "Moss Bank"},
      {"ja", &*own, 1, 2, "Lake"},
      {"ar", &*own, past, 0, "Woodland"},
  };
  for (const Case& c : cases) {
    Loc::SetLanguage(c.language);
    EXPECT_EQ(c.config->StationName(c.planet, c.station), c.name) << c.language << " " << c.planet << "/" << c.station;
  }
  // A frontier planet repeats its art planet's stations, names included.
  Loc::SetLanguage("de");
  // With the built-in values this is planet 23, which takes its stations from planet 11.
  const std::int32_t frontier = built_in.PlanetCount() + 1;
  ASSERT_TRUE(built_in.IsFrontier(frontier));
  EXPECT_EQ(built_in.StationName(frontier, 0), built_in.StationName(built_in.ArtPlanet(frontier), 0));
  Loc::SetLanguage("en");
}

// The shipped file holds the built-in values for an operator to tune: it reads, and it reads as
// them, whether given as text or found by the loader under the assets.
TEST(TerraformConfig, TheShippedFileReadsAsTheBuiltInValues) {
  const std::string assets = std::string(ORV_SOURCE_DIR) + "/assets";
  const auto text = ReadTextFile(assets + "/events/terraform/terraform.json");
  // Comparing the serialised text covers every member that is written out, so a built-in value
  // changed without the shipped file fails here. When the file cannot be read, the failure prints
  // this text, which is the content expected of it.
  const std::string built_in = ToJsonText(TerraformEventConfig{}.data());
  ASSERT_TRUE(text) << built_in;
  std::string why;
  const auto shipped = ReadTerraformConfig(*text, &why);
  ASSERT_TRUE(shipped) << why;
  EXPECT_EQ(ToJsonText(shipped->data()), built_in);
  EXPECT_EQ(ToJsonText(LoadTerraformConfig(assets).data()), built_in);
}

TEST(TerraformWindow, ClockTexts) {
  // Part seconds round up, so 59.2 shows as a full minute and a running clock does not read zero
  // early. The hours appear only once there is one, and a negative time reads as zero.
  const std::pair<double, const char*> cases[] = {{59.2, "1:00"}, {3600, "1:00:00"}, {-5, "0:00"}, {61, "1:01"}};
  for (const auto& [s, text] : cases) EXPECT_EQ(TerraformWindow::FormatClock(s), text) << s;
}

TEST(TerraformWindow, AKeysEndComesFromTheBoundedSchedule) {
  constexpr std::int64_t kDay = 1'800'230'400;  // 2027-01-18 00:00 UTC
  // The parsed config is dereferenced unchecked, so each case's text must be one the reader
  // accepts.
  const auto text = [](const char* json) { return *ReadTerraformConfig(json); };
  struct Case {
    const char* what;
    const char* config;
    const char* key;
    std::int64_t end;
  };
  // The end is the key's day plus the start hour plus the duration: 0 + 72 hours as built in, 6 +
  // 72 = 78 with a later start, and 168 when 500 is cut to its bound. A key whose day is not
  // written with two-digit months, or an empty one, gives 0.
  const Case cases[] = {
      {"a window key", "{}", "2027-01-18", kDay + 72 * 3600},
      {"a debug key", "{}", "dbg-2027-01-18", kDay + 72 * 3600},
      {"an always-on key ends at the start it names", "{}", "aon-2027-01-18", kDay},
      {"the start hour counts", R"({"StartHourUtc":6})", "2027-01-18", kDay + 78 * 3600},
      {"an authored 500 hours runs 168", R"({"DurationHours":500})", "2027-01-18", kDay + 168 * 3600},
      {"not a day", "{}", "2027-1-18", 0},
      {"empty", "{}", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerraformWindow::Schedule(text(c.config)).EndsAtForKey(c.key), c.end) << c.what;
}

// The reward table shown before the server's bands are cached is what the server pays: the
// shipped preview is the server's shipped bands.
TEST(TerraformConfig, TheShippedPreviewIsWhatTheServerPays) {
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets";
  // The two sets live in separate places, so a change to the bands on one side has to be made on
  // the other as well.
  testing::ExpectSameBands(LoadTerraformConfig(dir).PreviewBands(), testing::ShippedServerBands(EventModeId::Terraform));
}

}  // namespace
}  // namespace orv::events
