// A mode's configuration read as outside input: text over the values in force, refused whole with
// the member at fault named, and a file that falls back to the built-in values.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "game/events/framework/config_file.h"
#include "tests/support/temp_dir.h"

namespace orv::events {
namespace {

// The record types nest so that a fault can sit at any depth: Settings holds a list of Tier, each
// Tier a list of Prize, beside a plain number list, a nested Look and a text-keyed map. The first
// test passes JSON text straight to ReadConfigOver and compares the reason it gives. The second
// wraps Settings in Config and goes through real files and LoadConfigFile, with a log sink
// catching what is said about a fallback.
struct Prize {
  std::string Type = "Gem";
  std::int32_t Amount = 10;
};
ORV_RECORD(Prize, Type, Amount)

struct Tier {
  std::string Id = "first";
  std::vector<Prize> Prizes;
};
ORV_RECORD(Tier, Id, Prizes)

struct Look {
  float Glow = 1;
};
ORV_RECORD(Look, Glow)

struct Settings {
  // The default also marks a fallback in the file test: the one good file there sets 5, so 72 can
  // only come from the built-in values.
  std::int32_t Hours = 72;
  std::vector<std::int32_t> Heights{1, 2};
  std::vector<Tier> Tiers{Tier{}};
  Look Star;
  std::map<std::string, std::int32_t> Icons;
};
ORV_RECORD(Settings, Hours, Heights, Tiers, Star, Icons)

TEST(ConfigText, ReadsOverTheValuesInForceOrIsRefusedWholeNamingTheMember) {
  Settings base;
  // Differs from the default 72, so the check after the loop can tell the values in force from a
  // fresh Settings.
  base.Hours = 48;
  struct Case {
    const char* name;
    std::string text;
    bool read;
    std::string why;  // the reason's text when refused
  } cases[] = {
      {"absent members keep the values in force", R"({"Heights":[5]})", true, ""},
      {"unknown members are ignored", R"({"Other":"x","Hours":12})", true, ""},
      {"a top-level member", R"({"Heights":[5],"Hours":"many"})", false, "the member Hours has the wrong type"},
      {"a list given as a number", R"({"Heights":4})", false, "the member Heights has the wrong type"},
      {"an element of a list", R"({"Heights":[1,"x",3]})", false, "the member Heights[1] has the wrong type"},
      {"deep in a list of records", R"({"Tiers":[{"Id":"a"},{"Prizes":[{"Amount":1},{"Amount":[2]}]}]})", false,
       "the member Tiers[1].Prizes[1].Amount has the wrong type"},
      {"a nested record given as a list", R"({"Star":[1]})", false, "the member Star has the wrong type"},
      {"in a nested record", R"({"Star":{"Glow":"bright"}})", false, "the member Star.Glow has the wrong type"},
      {"in a text-keyed map", R"({"Icons":{"Gem":3,"Chest":"x"}})", false, "the member Icons.Chest has the wrong type"},
      {"not JSON", "{\"Hours\":", false, "it is not JSON"},
      {"not an object", "[1,2]", false, "it is not a JSON object"},
      {"empty text", "", false, "it is not JSON"},
      {"too long", "{\"Icons\":{\"a\":1}" + std::string(kMaxConfigTextBytes, ' ') + "}", false,
       "it is longer than 1048576 bytes"},
  };
  // A refusal is checked by its exact text, and a successful read must leave the reason empty.
  // Indexes in the reason count from 0, so Tiers[1].Prizes[1] is the second prize of the second
  // tier. The too long text would be valid JSON, as its padding is only spaces, so length alone
  // refuses it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const auto read = ReadConfigOver(c.text, base, &why);
    ASSERT_EQ(read.has_value(), c.read) << why;
    EXPECT_EQ(why, c.why);
  }
  // The reason pointer may be left out. Heights goes from {1, 2} to {5}, not {5, 2}: lists are not
  // merged element by element.
  const auto read = ReadConfigOver(R"({"Heights":[5]})", base);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Hours, 48) << "over the values in force, not the defaults";
  EXPECT_EQ(read->Heights, (std::vector<std::int32_t>{5})) << "a list replaces the one in force";
}

// A configuration made of the settings, as a mode's is.
struct Config {
  Settings data;
  // True by default, so the Config{} made by the fallback is marked built-in; ReadConfig clears it
  // after a successful read.
  bool built_in = true;
};
// The reader handed to LoadConfigFile. On a refusal the reason from ReadConfigOver passes through
// unchanged and ends up in the brackets of the log line.
std::optional<Config> ReadConfig(std::string_view text, std::string* why) {
  auto d = ReadConfigOver(text, Settings{}, why);
  if (!d) return std::nullopt;
  return Config{std::move(*d), false};
}

TEST(ConfigFile, FallsBackToTheBuiltInValuesAndSaysWhy) {
  test::TempDir dir;
  std::vector<std::string> lines;
  // The sink holds a reference to the local lines, so it has to be removed before this test
  // returns.
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  const auto write = [&](const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps the byte count exact, which the length case depends on.
    std::ofstream(dir.File(name), std::ios::binary) << text;
    return dir.File(name);
  };
  struct Case {
    const char* name;
    std::string path;
    // Decides only whether a missing file is logged; the two none.json cases differ in this flag
    // and in the expected line, and both load 72.
    bool log_absent;
    std::int32_t hours;  // what the loaded configuration holds
    std::string line;    // the log line (empty: none)
  } cases[] = {
      {"a good file", write("good.json", R"({"Hours":5})"), false, 5, ""},
      {"an absent file, quietly", dir.File("none.json"), false, 72, ""},
      {"an absent file, told", dir.File("none.json"), true, 72,
       "[Test] The test configuration is not at " + dir.File("none.json") + "; the built-in one applies."},
      {"a member of the wrong type", write("bad.json", R"({"Hours":5,"Tiers":[{"Id":7}]})"), false, 72,
       "[Test] The test configuration at " + dir.File("bad.json") +
           " cannot be read (the member Tiers[0].Id has the wrong type); the built-in one applies."},
      {"a file too long to be one", write("long.json", std::string(kMaxConfigTextBytes + 1, ' ')), false, 72,
       "[Test] The test configuration at " + dir.File("long.json") +
           " cannot be read (it is longer than 1048576 bytes); the built-in one applies."},
      {"a folder where the file belongs", (std::filesystem::create_directory(dir.File("dir.json")), dir.File("dir.json")),
       false, 72, "[Test] The test configuration at " + dir.File("dir.json") +
                      " cannot be read (it cannot be opened); the built-in one applies."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by the cases, and the whole list is compared below, so a leftover or
    // extra line would fail the check.
    lines.clear();
    const Config got = LoadConfigFile<Config>(c.path, "Test", "The test configuration", ReadConfig,
                                              [] { return Config{}; }, c.log_absent);
    // For bad.json this expects 72 although its Hours of 5 is readable: one bad member discards
    // the whole file.
    EXPECT_EQ(got.data.Hours, c.hours);
    EXPECT_EQ(got.built_in, c.hours == 72);
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
  // The loop uses EXPECT, which does not return on failure, so this is reached after a failed
  // check too.
  log::SetSink(nullptr);
}

}  // namespace
}  // namespace orv::events
