// Reading creative files: every bad field is refused with its name, good files keep their values.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "creatives/config.h"

namespace orv::creatives {
namespace {

// Shared by the creative and the template tables; both keep bare pointers, so the text must live
// until the tests have run.
struct BadCase {
  const char* text;
  const char* error;  // the start of the expected message
};

class BadCreativeField : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCreativeField, IsRefusedNamingTheField) {
  const CreativeReadResult r = ReadCreative(GetParam().text);
  EXPECT_FALSE(r.config.has_value());
  // rfind with position 0 tests for a prefix, so a row can leave out the tail of a message, such
  // as the exact limit. The whole message is printed when the check fails.
  EXPECT_EQ(r.error.rfind(GetParam().error, 0), 0u) << r.error;
}

// 65 empty entries, one more than the 64 allowed. The comma goes before each entry but the first,
// since JSON takes no trailing comma.
std::string ManyGates() {
  std::string s = R"({"Gates":[)";
  for (int i = 0; i < 65; ++i) s += i ? ",{}" : "{}";
  return s + "]}";
}
// Kept at namespace scope because its row stores just the pointer from c_str(); the characters of
// a temporary string would be gone when the test reads them.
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
        BadCase{R"({"CreativeName":["x"]})", "CreativeName: expected text"},
        // A picture is named inside the creative's folder: nothing that could reach outside it.
        BadCase{R"({"Player":{"InsideSprite":"/etc/passwd"}})", "Player.InsideSprite: an absolute path is not followed"},
        BadCase{R"({"Player":{"OutsideSprite":"../other/hull.png"}})", "Player.OutsideSprite: a step up"},
        BadCase{R"({"Player":{"CustomSkinPrefab":"skins/../../x.png"}})", "Player.CustomSkinPrefab: a step up"},
        BadCase{R"({"Player":{"CustomSkinPrefab":"skins/.."}})", "Player.CustomSkinPrefab: a step up"},
        BadCase{R"({"Gates":[{},{"Sprite":"C:gate.png"}]})", "Gates[1].Sprite: a colon is not followed"},
        BadCase{R"({"Gates":[{"Sprite":"..\\gate.png"}]})", "Gates[0].Sprite: a backslash is not followed"},
        BadCase{R"({"Gates":[{"Sprite":"gate\u0001.png"}]})", "Gates[0].Sprite: a control character"},
        BadCase{R"({"Gates":[{"Sprite":7}]})", "Gates[0].Sprite: expected text"}));

// A suite of its own over the same row type, because these rows go through ReadRuntimeAssets
// rather than ReadCreative.
class BadTemplateField : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTemplateField, IsRefusedNamingTheField) {
  const RuntimeAssetsReadResult r = ReadRuntimeAssets(GetParam().text);
  EXPECT_FALSE(r.assets.has_value());
  EXPECT_EQ(r.error.rfind(GetParam().error, 0), 0u) << r.error;
}

// 17 empty muzzles, one more than a template may have. The closing brackets end the list, the
// template, the Shooters object and the file, in that order.
std::string ManyMuzzles() {
  std::string s = R"({"Shooters":{"Hedgehog":{"Muzzles":[)";
  for (int i = 0; i < 17; ++i) s += i ? ",{}" : "{}";
  return s + "]}}}";
}
// Lives as long as the program, for the same reason as kManyGates: the table keeps a pointer into
// it.
const std::string kManyMuzzles = ManyMuzzles();

// The path includes the template's own name, as in Shooters.Ship.Aim. A number is not taken as a
// flag, so ForwardOnly 0 is refused. LifeMax is measured against the LifeMin beside it, which is
// why 0.2 is reported as below 0.5. The top-level Player and Spark name defaults, and a name that
// its section does not define is an error at reading time.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTemplateField,
    ::testing::Values(
        BadCase{"[]", "(file): expected an object"},
        BadCase{R"({"Shooters":[]})", "Shooters: expected an object of named templates"},
        BadCase{R"({"Shooters":{"Ship":null}})", "Shooters.Ship: expected a template object"},
        BadCase{R"({"Shooters":{"Ship":{"Aim":3}}})", "Shooters.Ship.Aim: 3 is not one of 0 to 2"},
        BadCase{R"({"Shooters":{"Ship":{"Aim":"nearest"}}})", "Shooters.Ship.Aim: expected a number"},
        BadCase{R"({"Shooters":{"Ship":{"Hull":-1}}})", "Shooters.Ship.Hull: -1 is not one of 0 to 2"},
        BadCase{R"({"Shooters":{"Ship":{"FrontProbe":-0.5}}})", "Shooters.Ship.FrontProbe: -0.5 is below 0"},
        BadCase{R"({"Shooters":{"Ship":{"Target":[1]}}})", "Shooters.Ship.Target: expected a vector"},
        BadCase{R"({"Shooters":{"Ship":{"UseTarget":"yes"}}})", "Shooters.Ship.UseTarget: expected true or false"},
        BadCase{R"({"Shooters":{"Ship":{"Muzzles":{}}}})", "Shooters.Ship.Muzzles: expected a list"},
        BadCase{R"({"Shooters":{"Ship":{"Muzzles":[{},null]}}})", "Shooters.Ship.Muzzles[1]: expected an entry"},
        BadCase{R"({"Shooters":{"Ship":{"Muzzles":[{"Position":[0,"up"]}]}}})",
                "Shooters.Ship.Muzzles[0].Position: expected a vector"},
        BadCase{R"({"Shooters":{"Ship":{"Muzzles":[{"Position":[30,0]}]}}})",
                "Shooters.Ship.Muzzles[0].Position: farther than 20"},
        BadCase{kManyMuzzles.c_str(), "Shooters.Hedgehog.Muzzles: more than 16 muzzles"},
        BadCase{R"({"Gates":{"Gate":{"ForwardOnly":0}}})", "Gates.Gate.ForwardOnly: expected true or false"},
        BadCase{R"({"Sparks":{"Embers":{"Burst":0}}})", "Sparks.Embers.Burst: 0 is below 1"},
        BadCase{R"({"Sparks":{"Embers":{"Burst":2.5}}})", "Sparks.Embers.Burst: expected a whole number"},
        BadCase{R"({"Sparks":{"Embers":{"LifeMin":0.5,"LifeMax":0.2}}})", "Sparks.Embers.LifeMax: 0.2 is below 0.5"},
        BadCase{R"({"Sparks":{"Embers":{"Drag":100}}})", "Sparks.Embers.Drag: 100 is above 60"},
        BadCase{R"({"UI":{"Finger":1}})", "UI.Finger: expected true or false"},
        BadCase{R"({"Player":"Ship"})", "Player: no shooter template named \"Ship\""},
        BadCase{R"({"Sparks":{"Embers":{}},"Spark":"Dust"})", "Spark: no spark template named \"Dust\""}));

TEST(TemplatesRead, TheShippedTemplatesReadAndEveryCreativesNamesResolve) {
  // The source directory is built into the test, so the result does not depend on where it is
  // started from.
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets/creatives";
  const RuntimeAssetsReadResult t = LoadRuntimeAssets(dir + "/templates/runtime_assets.json");
  ASSERT_TRUE(t.assets) << t.error;
  // The default ship is the built-in one: its six muzzles where the built-in ship has them.
  const ShooterTemplate ship = t.assets->ShooterFor(CreativeConfig{});
  // ASSERT, because the loop below uses one index for both lists and would run past the end of a
  // shorter one.
  ASSERT_EQ(ship.Muzzles.size(), BuiltInMuzzles().size());
  for (std::size_t i = 0; i < ship.Muzzles.size(); ++i) {
    // Positions may differ by a hundredth of a unit, while the angles have to be equal.
    EXPECT_NEAR(ship.Muzzles[i].Position.x, BuiltInMuzzles()[i].Position.x, 0.01f) << i;
    EXPECT_NEAR(ship.Muzzles[i].Position.y, BuiltInMuzzles()[i].Position.y, 0.01f) << i;
    EXPECT_EQ(ship.Muzzles[i].AngleDeg, BuiltInMuzzles()[i].AngleDeg) << i;
  }
  // The walk does not go into subfolders, so the template file under templates/ is not read as a
  // creative.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".json") continue;
    const CreativeReadResult r = LoadCreative(e.path().string());
    // Stops the test at a file that cannot be read, since the next line dereferences the config.
    ASSERT_TRUE(r.config) << r.error;
    // An empty string means that each template the creative names was found.
    EXPECT_EQ(CheckTemplates(*r.config, *t.assets), "") << e.path();
  }
}

TEST(TemplatesRead, ACreativesTemplateNamesAreCheckedAndEmptyOnesTakeTheDefaults) {
  CreativeRuntimeAssets a;
  // Indexing the map creates a template with default values, and the lines after it change what
  // matters here. A default is named for sparks but not for shooters, so both ways of filling an
  // empty name are covered below.
  a.Shooters["Turret"].Aim = AimMode::NearestCell;
  a.Shooters["Turret"].Muzzles.clear();
  a.Sparks["Shards"].Burst = 4;
  a.Spark = "Shards";
  struct Case {
    const char* player;
    const char* gate;
    const char* spark;
    const char* error;
  };
  // An empty name passes for each of the three kinds. An unknown one is reported under the
  // creative's own field, GateTemplate for instance, and not under the section of the assets that
  // was searched.
  for (const Case c : {Case{"Turret", "", "", ""}, Case{"Tank", "", "", "PlayerTemplate: no shooter template named \"Tank\""},
                       Case{"", "Arch", "", "GateTemplate: no gate template named \"Arch\""},
                       Case{"", "", "Dust", "SparkPrefab: no spark template named \"Dust\""}}) {
    CreativeConfig cfg;
    cfg.PlayerTemplate = c.player;
    cfg.GateTemplate = c.gate;
    cfg.SparkPrefab = c.spark;
    EXPECT_EQ(CheckTemplates(cfg, a), c.error);
  }
  CreativeConfig own;
  own.PlayerTemplate = "Turret";
  EXPECT_EQ(a.ShooterFor(own).Aim, AimMode::NearestCell);
  // A named template with no muzzles keeps its empty list; the built-in muzzles come in when no
  // template is named at all, as the next check shows.
  EXPECT_TRUE(a.ShooterFor(own).Muzzles.empty());
  EXPECT_EQ(a.ShooterFor(CreativeConfig{}).Muzzles.size(), BuiltInMuzzles().size()) << "no default named: built in";
  EXPECT_EQ(a.SparkFor(CreativeConfig{}).Burst, 4) << "the assets' default";
  // The assets hold no gate templates here, so this value comes from the built-in gate.
  EXPECT_TRUE(a.GateFor(CreativeConfig{}).ForwardOnly);
}

// Fixes the defaults that a file gets by leaving fields out. A change to one of them changes each
// creative that relies on it.
TEST(CreativeRead, AnEmptyObjectIsAFreshCreative) {
  const CreativeReadResult r = ReadCreative("{}");
  ASSERT_TRUE(r.config) << r.error;
  EXPECT_EQ(r.config->CreativeName, "Yeni Creative");
  EXPECT_EQ(r.config->Field.Style, FieldStyle::Terrain);
  EXPECT_EQ(r.config->Field.Width, 140);
  EXPECT_TRUE(r.config->WeaponPool.empty());
  // The default start weapon matches nothing in an empty Weapons list. The lookup answers with
  // null, which callers must be ready for, and reading still succeeds.
  EXPECT_EQ(r.config->FindWeapon(r.config->StartWeapon), nullptr);
}

TEST(CreativeRead, KeepsAuthoredValuesAndDefaultsTheRest) {
  // Covers colours with and without alpha, enums given as numbers, an empty name in the pool, and
  // a key the reader does not know, which is passed over without an error.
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
  // Three components are enough for a colour, and alpha is then 1; a fourth is kept as written, as
  // the 0.5 in the second band shows.
  EXPECT_EQ(c.Theme.FieldFill, Color(0.1f, 0.2f, 0.3f, 1));
  ASSERT_EQ(c.Theme.FillBands.size(), 2u);
  EXPECT_EQ(c.Theme.FillBands[1].a, 0.5f);
  EXPECT_EQ(c.Field.Style, FieldStyle::BrickRing);
  EXPECT_EQ(c.Field.BrickArc, 0.5f);
  // Not in the file, so it keeps its default even though other fields of the same object were
  // given. The rail's FireRate and the gate's HalfWidth below show the same for named weapons and
  // list entries.
  EXPECT_EQ(c.Field.BrickInnerRadius, 1.6f);
  const WeaponConfig* rail = c.FindWeapon("Rail");
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail->Kind, WeaponKind::Railgun);
  EXPECT_EQ(rail->BeamWidth, 0.3f);
  EXPECT_EQ(rail->FireRate, 4.0f);
  // An empty pool entry is accepted, unlike an unknown name, and it keeps its place in the list
  // while finding no weapon.
  EXPECT_EQ(c.FindWeapon(c.WeaponPool[1]), nullptr);
  ASSERT_EQ(c.Gates.size(), 1u);
  EXPECT_EQ(c.Gates[0].Position, Vec2(1, 3));
  EXPECT_EQ(c.Gates[0].Multiplier, 5);
  EXPECT_EQ(c.Gates[0].HalfWidth, 1.5f);
  EXPECT_EQ(c.Gates[0].Sprite, "");
}

// The limits of the path rules from the accepted side: subfolders and a leading "./" are fine, and
// a name that merely begins with two dots is not a step up. The text is kept as written, without
// being tidied.
TEST(CreativeRead, PicturesNamedInsideTheFolderAreKept) {
  const CreativeReadResult r = ReadCreative(R"({
    "Player": {"OverrideVisuals": true, "InsideSprite": "ship/core.png", "OutsideSprite": "./hull.png",
               "CustomSkinPrefab": "skins/..skin.png"},
    "Gates": [{"Sprite": "gate.jpg"}, {}]
  })");
  ASSERT_TRUE(r.config) << r.error;
  EXPECT_EQ(r.config->Player.InsideSprite, "ship/core.png");
  EXPECT_EQ(r.config->Player.OutsideSprite, "./hull.png");
  EXPECT_EQ(r.config->Player.CustomSkinPrefab, "skins/..skin.png");
  EXPECT_EQ(r.config->Gates[0].Sprite, "gate.jpg");
  EXPECT_EQ(r.config->Gates[1].Sprite, "");
}

TEST(CreativeRead, EveryAuthoredCreativeReads) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORV_SOURCE_DIR) + "/assets/creatives")) {
    if (e.path().extension() != ".json") continue;
    ++files;
    const CreativeReadResult r = LoadCreative(e.path().string());
    // EXPECT rather than ASSERT, so one run reports each file that fails and not just the first.
    EXPECT_TRUE(r.config) << r.error;
  }
  // Without a minimum the test would pass on a folder with no creatives in it, having checked
  // nothing.
  EXPECT_GE(files, 3);
}

TEST(CreativeRead, AMissingFileNamesThePath) {
  const CreativeReadResult r = LoadCreative("/nonexistent/clip.json");
  EXPECT_FALSE(r.config);
  // Compared in full: the path comes first, then the reason, with no field name because nothing
  // was parsed.
  EXPECT_EQ(r.error, "/nonexistent/clip.json: cannot be read");
}

TEST(WeaponOverrides, HasAnyCountsTheValueFlagsOnly) {
  WeaponOverrides o;
  // Enabled by itself changes no value of a weapon, so it does not count as an override.
  o.Enabled = true;
  EXPECT_FALSE(o.HasAny());
  // Pointers to the flag members let one loop cover them all. The list is kept by hand, so a new
  // flag is tested once it is added here.
  bool WeaponOverrides::*flags[] = {&WeaponOverrides::OvFireRate, &WeaponOverrides::OvDamage,
                                    &WeaponOverrides::OvColor, &WeaponOverrides::OvProjectileSpeed,
                                    &WeaponOverrides::OvProjectileSize, &WeaponOverrides::OvImpactRadius,
                                    &WeaponOverrides::OvShotCount, &WeaponOverrides::OvPelletCount,
                                    &WeaponOverrides::OvBeamWidth, &WeaponOverrides::OvExplosionRadius,
                                    &WeaponOverrides::OvPulseRadius, &WeaponOverrides::OvDisplay};
  for (auto flag : flags) {
    // A fresh object for each flag, so that each has to be enough by itself and none is helped by
    // one set earlier.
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
  // Without its flag the 99 is ignored, and the weapon keeps its default damage of 10.
  o.Damage = 99;  // not flagged
  // One flag covers name, price and icon, so each of them has its own value for "not given": empty
  // text for the name and -1 for the price. The icon is the one given here, and so the one that
  // changes.
  o.OvDisplay = true;
  o.Icon = "star";
  w.Price = 25;
  o.ApplyTo(&w);
  EXPECT_EQ(w.FireRate, 9.0f);
  EXPECT_EQ(w.Damage, 10.0f);
  EXPECT_EQ(w.DisplayName, "Gun");  // empty name: kept
  EXPECT_EQ(w.Price, 25);           // price -1: kept
  EXPECT_EQ(w.Icon, "star");
  // A null weapon is accepted and nothing happens; the test passes by getting past this call.
  o.ApplyTo(nullptr);
}

}  // namespace
}  // namespace orv::creatives
