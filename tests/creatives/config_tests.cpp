// Reading creative files: every bad field is refused with its name, good files keep their values.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "creatives/config.h"

namespace orv::creatives {
namespace {

struct BadCase {
  const char* text;
  const char* error;  // the start of the expected message
};

class BadCreativeField : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCreativeField, IsRefusedNamingTheField) {
  const CreativeReadResult r = ReadCreative(GetParam().text);
  EXPECT_FALSE(r.config.has_value());
  EXPECT_EQ(r.error.rfind(GetParam().error, 0), 0u) << r.error;
}

std::string ManyGates() {
  std::string s = R"({"Gates":[)";
  for (int i = 0; i < 65; ++i) s += i ? ",{}" : "{}";
  return s + "]}";
}
const std::string kManyGates = ManyGates();

INSTANTIATE_TEST_SUITE_P(
    Table, BadCreativeField,
    ::testing::Values(
        BadCase{"{", "not valid JSON"}, BadCase{"[1, 2]", "(file): expected an object"},
        BadCase{R"({"Field":{"Width":"wide"}})", "Field.Width: expected a number"},
        BadCase{R"({"Field":{"Width":0}})", "Field.Width: 0 is below 1"},
        BadCase{R"({"Field":{"Width":2000,"Height":2000}})", "Field.Height: 2000 x 2000 cells is more than"},
        BadCase{R"({"Field":{"Style":9}})", "Field.Style: 9 is not one of 0 to 7"},
        BadCase{R"({"Field":{"CellSize":1e300}})", "Field.CellSize: "},
        BadCase{R"({"Field":{"Style":7,"BrickInnerRadius":1,"BrickOuterRadius":500,"BrickBandThickness":0.05}})",
                "Field.BrickOuterRadius: more than 400 bands"},
        BadCase{R"({"Field":7})", "Field: expected an object"},
        BadCase{R"({"Theme":{"FieldFill":[1,2]}})", "Theme.FieldFill: expected a colour"},
        BadCase{R"({"Theme":{"FillBands":[[1,1,1],"red"]}})", "Theme.FillBands[1]: expected a colour"},
        BadCase{R"({"CameraPosition":[1,"up"]})", "CameraPosition: expected a vector"},
        BadCase{R"({"StartOnKey":1})", "StartOnKey: expected true or false"},
        BadCase{R"({"StartKey":"Space"})", "StartKey: expected one letter or digit"},
        BadCase{R"({"Player":{"MuzzleCount":2.5}})", "Player.MuzzleCount: expected a whole number"},
        BadCase{R"({"Player":{"Move":6}})", "Player.Move: 6 is not one of 0 to 5"},
        BadCase{R"({"Gates":{}})", "Gates: expected a list"},
        BadCase{R"({"Gates":[{},{"Multiplier":1000}]})", "Gates[1].Multiplier: 1000 is above 32"},
        BadCase{R"({"Gates":[null]})", "Gates[0]: expected an entry"},
        BadCase{kManyGates.c_str(), "Gates: more than 64 entries"},
        BadCase{R"({"WeaponPool":["Laser"]})", "WeaponPool[0]: no weapon named \"Laser\" in Weapons"},
        BadCase{R"({"WeaponPool":[3]})", "WeaponPool[0]: expected text"},
        BadCase{R"({"Weapons":[]})", "Weapons: expected an object of named weapons"},
        BadCase{R"({"Weapons":{"Gun":{"Kind":12}}})", "Weapons.Gun.Kind: 12 is not one of 0 to 8"},
        BadCase{R"({"Weapons":{"Gun":{"FireRate":"fast"}}})", "Weapons.Gun.FireRate: expected a number"},
        BadCase{R"({"Weapons":{"Bolt":{"LightningBranches":9}}})", "Weapons.Bolt.LightningBranches: 9 is above 4"},
        BadCase{R"({"Weapons":{"Gun":{}},"Progression":[{"Weapon":"Gun"},{"Weapon":"Beam"}]})",
                "Progression[1].Weapon: no weapon named \"Beam\""},
        BadCase{R"({"Weapons":{"Gun":{"Icon":"skull"}}})", "Weapons.Gun.Icon: \"skull\" is not an icon"},
        BadCase{R"({"Progression":[{"Overrides":{"Icon":"Star"}}]})", "Progression[0].Overrides.Icon: \"Star\" is not"},
        BadCase{R"({"Progression":[{"SlotMode":3}]})", "Progression[0].SlotMode: 3 is not one of 0 to 2"},
        BadCase{R"({"Picks":{"ChoicesPerPanel":0}})", "Picks.ChoicesPerPanel: 0 is below 1"},
        BadCase{R"({"CreativeName":["x"]})", "CreativeName: expected text"}));

TEST(CreativeRead, AnEmptyObjectIsAFreshCreative) {
  const CreativeReadResult r = ReadCreative("{}");
  ASSERT_TRUE(r.config) << r.error;
  EXPECT_EQ(r.config->CreativeName, "Yeni Creative");
  EXPECT_EQ(r.config->Field.Style, FieldStyle::Terrain);
  EXPECT_EQ(r.config->Field.Width, 140);
  EXPECT_TRUE(r.config->WeaponPool.empty());
  EXPECT_EQ(r.config->FindWeapon(r.config->StartWeapon), nullptr);
}

TEST(CreativeRead, KeepsAuthoredValuesAndDefaultsTheRest) {
  const CreativeReadResult r = ReadCreative(R"({
    "Theme": {"FieldFill": [0.1, 0.2, 0.3], "FillBands": [[1, 0, 0, 1], [0, 1, 0, 0.5]]},
    "Field": {"Style": 7, "BrickArc": 0.5},
    "Weapons": {"Rail": {"Kind": 4, "DisplayName": "Rail", "BeamWidth": 0.3}},
    "WeaponPool": ["Rail", ""],
    "Gates": [{"Position": [1, 3], "Multiplier": 5}],
    "Unknown": 12
  })");
  ASSERT_TRUE(r.config) << r.error;
  const CreativeConfig& c = *r.config;
  EXPECT_EQ(c.Theme.FieldFill, Color(0.1f, 0.2f, 0.3f, 1));
  ASSERT_EQ(c.Theme.FillBands.size(), 2u);
  EXPECT_EQ(c.Theme.FillBands[1].a, 0.5f);
  EXPECT_EQ(c.Field.Style, FieldStyle::BrickRing);
  EXPECT_EQ(c.Field.BrickArc, 0.5f);
  EXPECT_EQ(c.Field.BrickInnerRadius, 1.6f);
  const WeaponConfig* rail = c.FindWeapon("Rail");
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail->Kind, WeaponKind::Railgun);
  EXPECT_EQ(rail->BeamWidth, 0.3f);
  EXPECT_EQ(rail->FireRate, 4.0f);
  EXPECT_EQ(c.FindWeapon(c.WeaponPool[1]), nullptr);
  ASSERT_EQ(c.Gates.size(), 1u);
  EXPECT_EQ(c.Gates[0].Position, Vec2(1, 3));
  EXPECT_EQ(c.Gates[0].Multiplier, 5);
  EXPECT_EQ(c.Gates[0].HalfWidth, 1.5f);
}

TEST(CreativeRead, EveryAuthoredCreativeReads) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORV_SOURCE_DIR) + "/assets/creatives")) {
    if (e.path().extension() != ".json") continue;
    ++files;
    const CreativeReadResult r = LoadCreative(e.path().string());
    EXPECT_TRUE(r.config) << r.error;
  }
  EXPECT_GE(files, 3);
}

TEST(CreativeRead, AMissingFileNamesThePath) {
  const CreativeReadResult r = LoadCreative("/nonexistent/clip.json");
  EXPECT_FALSE(r.config);
  EXPECT_EQ(r.error, "/nonexistent/clip.json: cannot be read");
}

TEST(WeaponOverrides, HasAnyCountsTheValueFlagsOnly) {
  WeaponOverrides o;
  o.Enabled = true;
  EXPECT_FALSE(o.HasAny());
  bool WeaponOverrides::*flags[] = {&WeaponOverrides::OvFireRate, &WeaponOverrides::OvDamage,
                                    &WeaponOverrides::OvColor, &WeaponOverrides::OvProjectileSpeed,
                                    &WeaponOverrides::OvProjectileSize, &WeaponOverrides::OvImpactRadius,
                                    &WeaponOverrides::OvShotCount, &WeaponOverrides::OvPelletCount,
                                    &WeaponOverrides::OvBeamWidth, &WeaponOverrides::OvExplosionRadius,
                                    &WeaponOverrides::OvPulseRadius, &WeaponOverrides::OvDisplay};
  for (auto flag : flags) {
    WeaponOverrides one;
    one.*flag = true;
    EXPECT_TRUE(one.HasAny());
  }
}

TEST(WeaponOverrides, ApplyCopiesFlaggedValuesAndDisplayOnlyWhenGiven) {
  WeaponConfig w;
  WeaponOverrides o;
  o.OvFireRate = true;
  o.FireRate = 9;
  o.Damage = 99;  // not flagged
  o.OvDisplay = true;
  o.Icon = "star";
  w.Price = 25;
  o.ApplyTo(&w);
  EXPECT_EQ(w.FireRate, 9.0f);
  EXPECT_EQ(w.Damage, 10.0f);
  EXPECT_EQ(w.DisplayName, "Gun");  // empty name: kept
  EXPECT_EQ(w.Price, 25);           // price -1: kept
  EXPECT_EQ(w.Icon, "star");
  o.ApplyTo(nullptr);
}

}  // namespace
}  // namespace orv::creatives
