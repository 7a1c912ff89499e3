// The gates event's configuration read as text: members over the values in force (colours,
// vectors and bands in their forms), a wrong type refusing the whole text with the member named,
// the bounds of read values, completion curves that pay nothing refused, the shipped file (every
// member, read as the built-in values) and what the game runs on without it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/platform/json_record.h"
#include "game/events/gates/gates_config_io.h"
#include "tests/support/temp_dir.h"

namespace orv::gates {
namespace {

TEST(GatesConfigText, MembersReadOverTheValuesInForce) {
  const GatesEventConfig base = DefaultGatesEventConfig();
  std::string why;
  // The text mixes the forms a value can take: a colour as hex or as a list of numbers, a vector
  // as a list, an enum as its number, and nested objects that name only some of their members.
  const auto c = ReadGatesEventConfig(R"({
    "Retired": true, "MaxTokens": 7,
    "DeluxeBundle": {"Gems": 900},
    "Gameplay": {"FieldWidth": 20, "GateBlue": "#FF000080", "DroneColor": [0.5, 0.25, 1],
                 "Weapons": [{"Style": 2, "BulletSize": [0.3, 0.6]}]},
    "RankRewardsPreview": [{"Id": "top", "Rank": 1, "Rewards": [{"Type": "Gem", "Amount": 50}]}]
  })", base, &why);
  ASSERT_TRUE(c) << why;
  EXPECT_TRUE(c->Retired);
  EXPECT_EQ(c->MaxTokens, 7);
  EXPECT_EQ(c->DeluxeBundle.Gems, 900);
  EXPECT_EQ(c->DeluxeBundle.Tokens, 100) << "members the text lacks keep the values in force";
  EXPECT_EQ(c->StartTokens, base.StartTokens);
  EXPECT_FLOAT_EQ(c->Gameplay.FieldWidth, 20);
  EXPECT_FLOAT_EQ(c->Gameplay.FieldHeight, base.Gameplay.FieldHeight);
  // Eight hex digits carry the alpha last: FF, 00, 00, 80 give 1, 0, 0 and 128 / 255, about half
  // opaque.
  EXPECT_EQ(c->Gameplay.GateBlue, Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(c->Gameplay.DroneColor, Color(0.5f, 0.25f, 1, 1)) << "three numbers: opaque";
  ASSERT_EQ(c->Gameplay.Weapons.size(), 1u) << "a list given replaces the list";
  EXPECT_EQ(c->Gameplay.Weapons[0].Style, GatesShotStyle::Scatter);
  EXPECT_FLOAT_EQ(c->Gameplay.Weapons[0].BulletSize.y, 0.6f);
  ASSERT_EQ(c->RankRewardsPreview.size(), 1u);
  EXPECT_EQ(c->RankRewardsPreview[0].id, "top");
  EXPECT_EQ(c->RankRewardsPreview[0].rewards, (std::vector<events::Reward>{{"Gem", 50}}));

  // What is written reads back the same.
  const std::string text = ToJsonText(*c);
  // The second read starts from the defaults, where Retired is false, so the true set above can
  // come back only by way of the written text.
  const auto again = ReadGatesEventConfig(text, DefaultGatesEventConfig(), &why);
  ASSERT_TRUE(again) << why;
  EXPECT_EQ(ToJsonText(*again), text);
}

TEST(GatesConfigText, AWrongTypeRefusesTheWholeTextNamingTheMember) {
  struct Case {
    const char* text;
    const char* member;
  };
  // Not every case is a wrong JSON type: "#GG0000" is a string without valid hex digits, and [1,
  // 0] is one number short of a colour. In the Weapons case the empty first entry is accepted, so
  // the index in the message must be 1.
  for (const Case& k : {
           Case{R"({"MaxTokens": "many"})", "MaxTokens"},
           Case{R"({"Gameplay": {"GateRed": 5}})", "Gameplay.GateRed"},
           Case{R"({"Gameplay": {"Accent": "#GG0000"}})", "Gameplay.Accent"},
           Case{R"({"Gameplay": {"Accent": [1, 0]}})", "Gameplay.Accent"},
           Case{R"({"Gameplay": {"Weapons": [{}, {"BulletSize": [1, "x"]}]}})", "Gameplay.Weapons[1].BulletSize"},
           Case{R"({"RankRewardsPreview": [{"Rewards": [{"Amount": "lots"}]}]})",
                "RankRewardsPreview[0].Rewards[0].Amount"},
           Case{R"({"CheapBundle": 3})", "CheapBundle"},
       }) {
    // A new string for each case, so that a message left by the one before cannot satisfy the
    // search for the member.
    std::string why;
    EXPECT_FALSE(ReadGatesEventConfig(k.text, DefaultGatesEventConfig(), &why)) << k.text;
    EXPECT_NE(why.find(k.member), std::string::npos) << k.text << ": " << why;
  }
  std::string why;
  // Valid JSON, but the root is a list. There is no member to name here, so only a non-empty
  // message is asked for.
  EXPECT_FALSE(ReadGatesEventConfig("[1, 2]", DefaultGatesEventConfig(), &why));
  EXPECT_FALSE(why.empty());
}

TEST(GatesConfigText, ReadValuesAreBounded) {
  std::string why;
  // Out-of-range values are not refused like wrong types: the text is still read and each value is
  // brought into its range. MaxTokens goes from -5 up to 1, StartTokens from 99999999 down to
  // 10000, and CompletionGemExponent from 50 down to 4.
  const auto c = ReadGatesEventConfig(R"({
    "MaxTokens": -5, "TokenRegenMinutes": 0, "StartTokens": 99999999, "LoseRewardShare": 7,
    "CheapBundle": {"GateGemMultiplier": 0.2, "Tokens": -3},
    "CompletionGemExponent": 50,
    "RankRewardsPreview": [{"Rank": -4, "ToPercent": 400, "Rewards": [{"Type": "Gem", "Amount": -9}]}],
    "Gameplay": {"TimeLimit": 1e9, "BossTime": 5000, "Heroes": [], "RockRadii": [0, 500],
                 "Accent": [1e20, -3, 0.5, 1], "UpgradeCap": 0, "FireMode": 9,
                 "Weapons": [{"Kind": 999, "Style": -1, "Rays": 0}]}
  })", DefaultGatesEventConfig(), &why);
  ASSERT_TRUE(c) << why;
  EXPECT_EQ(c->MaxTokens, 1);
  EXPECT_EQ(c->TokenRegenMinutes, 1);
  EXPECT_EQ(c->StartTokens, 10000);
  EXPECT_FLOAT_EQ(c->LoseRewardShare, 1);
  EXPECT_DOUBLE_EQ(c->CheapBundle.GateGemMultiplier, 1);
  EXPECT_EQ(c->CheapBundle.Tokens, 0);
  EXPECT_FLOAT_EQ(c->CompletionGemExponent, 4);
  EXPECT_EQ(c->RankRewardsPreview[0].rank, 0);
  EXPECT_FLOAT_EQ(c->RankRewardsPreview[0].to_percent, 100);
  EXPECT_EQ(c->RankRewardsPreview[0].rewards[0].amount, 0);
  EXPECT_FLOAT_EQ(c->Gameplay.TimeLimit, 600);
  EXPECT_FLOAT_EQ(c->Gameplay.BossTime, 600) << "the boss comes within the time limit";
  EXPECT_FALSE(c->Gameplay.Heroes.empty()) << "an empty list the runner indexes takes the built-in one";
  // List entries are bounded one by one and the list keeps its length: 0 becomes 1 and 500 becomes
  // 64. The colour below is treated alike, with 1e20 cut to 64 and -3 raised to 0, while 0.5 and 1
  // pass unchanged.
  EXPECT_EQ(c->Gameplay.RockRadii, (std::vector<int>{1, 64}));
  EXPECT_EQ(c->Gameplay.Accent, Color(64, 0, 0.5f, 1));
  EXPECT_EQ(c->Gameplay.UpgradeCap, 1);
  // A number that names no enum value must not reach the game as a cast integer: 9 reads as
  // Projectile, and below 999 reads as Basic and -1 as Single.
  EXPECT_EQ(c->Gameplay.FireMode, GatesFireMode::Projectile);
  ASSERT_EQ(c->Gameplay.Weapons.size(), 1u);
  EXPECT_EQ(c->Gameplay.Weapons[0].Kind, AttackKind::Basic);
  EXPECT_EQ(c->Gameplay.Weapons[0].Style, GatesShotStyle::Single);
  EXPECT_EQ(c->Gameplay.Weapons[0].Rays, 1);
}

TEST(GatesConfigText, CompletionCurvesThatPayNothingAreRefused) {
  struct Case {
    const char* text;
    bool read;
  };
  // A growth of 1 in a single curve is enough to be accepted. The last case zeroes only the gem
  // curve; the satellite members it leaves out keep their built-in values, which still pay, so it
  // is read too.
  for (const Case& k : {
           Case{R"({"CompletionGemBase": 0, "CompletionGemGrowth": 0, "CompletionSatelliteBase": 0,
                    "CompletionSatelliteGrowth": 0})", false},
           Case{R"({"CompletionGemBase": -5, "CompletionGemGrowth": 0, "CompletionSatelliteBase": 0.4,
                    "CompletionSatelliteGrowth": -1})", false},
           Case{R"({"CompletionGemBase": 0, "CompletionGemGrowth": 1, "CompletionSatelliteBase": 0,
                    "CompletionSatelliteGrowth": 0})", true},
           Case{R"({"CompletionGemBase": 0, "CompletionGemGrowth": 0})", true},
       }) {
    std::string why;
    const auto c = ReadGatesEventConfig(k.text, DefaultGatesEventConfig(), &why);
    EXPECT_EQ(c.has_value(), k.read) << k.text << ": " << why;
    if (!k.read) { EXPECT_NE(why.find("zero"), std::string::npos) << why; }
  }
}

TEST(GatesConfigText, TheShippedFileAndWhatTheGameRunsOnWithoutIt) {
  const GatesEventConfig d = DefaultGatesEventConfig();
  EXPECT_FALSE(d.Retired) << "a retired default would close the mode to everybody";
  EXPECT_EQ(d.CompletionRewards(11), (std::vector<events::Reward>{{"Gem", 18}, {"SatelliteCurrency", 55}}));
  // Losing at the same level pays about a quarter of the completion rewards above, in whole
  // amounts: 4 of 18 gems and 14 of 55 satellite currency.
  EXPECT_EQ(d.LoseRewards(11), (std::vector<events::Reward>{{"Gem", 4}, {"SatelliteCurrency", 14}}));

  orv::test::TempDir dir;
  const std::string assets = dir.path();
  EXPECT_EQ(ToJsonText(LoadGatesEventConfig(assets)), ToJsonText(d)) << "no file";
  // An ofstream does not create directories, so without this step the writes below would fail
  // silently and the loader would find no file.
  std::filesystem::create_directories(assets + "/events/gates");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the next load. Opening it truncates, so each call replaces the earlier file.
  const auto write = [&](const char* text) { std::ofstream(assets + "/events/gates/gates.json") << text; };
  write(R"({"MaxTokens": 9})");
  EXPECT_EQ(LoadGatesEventConfig(assets).MaxTokens, 9);
  // MaxTokens is valid here, but the wrong type of ShipColor discards it as well: the result is
  // the defaults in full, not a mix.
  write(R"({"MaxTokens": 9, "Gameplay": {"ShipColor": true}})");
  EXPECT_EQ(ToJsonText(LoadGatesEventConfig(assets)), ToJsonText(d)) << "a refused file leaves the defaults";
}

// Every member the built-in configuration has, the file names too, so that what ships is read
// from the file and not from the built-in values; nested objects alike, lists by their first
// entry.
void ExpectSameMembers(const Json& file, const Json& built_in, const std::string& path) {
  // Recurses along the built-in side and extends the path as it goes, so a failure reads like
  // ".Gameplay.Weapons[0].Style". Plain values and empty built-in lists end the recursion without
  // a check; the test below compares values. A failed ASSERT leaves only the current call, and the
  // callers go on with their next member.
  if (built_in.is_object()) {
    ASSERT_TRUE(file.is_object()) << path;
    for (auto it = built_in.begin(); it != built_in.end(); ++it) {
      ASSERT_TRUE(file.contains(it.key())) << path << "." << it.key();
      ExpectSameMembers(file.at(it.key()), it.value(), path + "." + it.key());
    }
    // Every built-in member was found above, so equal sizes leave no room for an extra one in the
    // file.
    EXPECT_EQ(file.size(), built_in.size()) << path << ": a member the game does not read";
  } else if (built_in.is_array() && !built_in.empty()) {
    ASSERT_TRUE(file.is_array()) << path;
    // Equal sizes with a non-empty built-in list also make the file's front() valid.
    ASSERT_EQ(file.size(), built_in.size()) << path;
    ExpectSameMembers(file.front(), built_in.front(), path + "[0]");
  }
}

TEST(GatesConfigText, TheShippedFileHoldsTheBuiltInValues) {
  const std::string assets = std::string(ORV_SOURCE_DIR) + "/assets";
  const auto text = ReadTextFile(assets + "/events/gates/gates.json");
  ASSERT_TRUE(text) << "the file ships";
  const GatesEventConfig d = DefaultGatesEventConfig();
  std::string why;
  // Read over the record's own defaults, which differ from the built-in values (retired, the
  // curves), so a value the file lacks or misstates shows.
  const auto shipped = ReadGatesEventConfig(*text, GatesEventConfig{}, &why);
  ASSERT_TRUE(shipped) << why;
  EXPECT_EQ(ToJsonText(*shipped), ToJsonText(d));
  // The loader falls back to the defaults when it refuses a file, so this match alone would not
  // prove that the file was read; the direct read above does.
  EXPECT_EQ(ToJsonText(LoadGatesEventConfig(assets)), ToJsonText(d));
  const auto file = ParseJson(*text);
  ASSERT_TRUE(file);
  // The raw JSON is compared because reading hides a missing member wherever the record's own
  // default equals the built-in value.
  ExpectSameMembers(*file, Json(d), "");
}

}  // namespace
}  // namespace orv::gates
