// Settings from flags, environment and the settings file; the signing key's first start.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/state/remote_config_keys.h"
#include "server/settings/remote_config.h"
#include "server/settings/settings.h"
#include "test_server.h"

namespace orv::server {
namespace {

using testing::TempDir;

// Runs LoadSettings with chosen flags, a fake environment and temporary files, then checks the
// merged settings, the error text and the state of the file afterwards. Env stands in for the
// process environment, WriteFile prepares a settings file with a known mode, and ReadJson shows
// what loading wrote back. A load reports failure through a non-empty error, so tests check error
// before they read settings. The last test drives RemoteConfig instead, which picks up changes to
// its file between calls to Answer.
struct Env {
  std::map<std::string, std::string> vars;
  // A name not in vars gives nullopt, which is distinct from a variable set to an empty string.
  std::optional<std::string> operator()(const std::string& name) const {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
};

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0600) {
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // mode is set and before a load opens it. An existing file is truncated, and the explicit chmod
  // makes the mode independent of the umask and of the mode it had.
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

TEST(Settings, LaterSourcesWin) {
  TempDir dir;
  const std::string file = dir.File("s.json");
  const std::string key = codec::Base64Encode(Bytes(32, 1));
  WriteFile(file, nlohmann::json{{"listen", "127.0.0.1:1000"},
                                 {"threads", 3},
                                 {"default_country", "DE"},
                                 {"public_url", "https://file.example/"},
                                 {"token_signing_key", key},
                                 {"some_future_member", 1}}
                      .dump());
  Env env{{{"ORVANTIS_LISTEN", "127.0.0.1:2000"}, {"ORVANTIS_DEFAULT_COUNTRY", "FR"}}};
  // The listen address is given in all three sources with ports 1000, 2000 and 3000, so the port
  // that survives names the winner. The flags also cover both spellings, a separate value and one
  // after an equals sign.
  auto r = LoadSettings({"--settings", file, "--listen", "0.0.0.0:3000", "--db=sqlite:/tmp/x.db"}, env);
  // The file holds some_future_member as well, so an unknown top-level member does not stop a
  // load.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.settings.listen_host, "0.0.0.0");  // flag over environment over file
  EXPECT_EQ(r.settings.listen_port, 3000);
  EXPECT_EQ(r.settings.default_country, "FR");    // environment over file
  EXPECT_EQ(r.settings.threads, 3);               // file over default
  // The slash at the end of the file's value is dropped.
  EXPECT_EQ(r.settings.public_url, "https://file.example");
  EXPECT_EQ(r.settings.database, "sqlite:/tmp/x.db");
  EXPECT_EQ(r.settings.token_key, Bytes(32, 1));
  EXPECT_FALSE(r.generated_key);
}

TEST(Settings, FirstStartGeneratesAKeyStoredOwnerOnlyAndKeepsIt) {
  TempDir dir;
  const std::string file = dir.File("s.json");
  // The file starts without a key and readable by others, so the load has to add the key, keep
  // threads and narrow the mode in one go.
  WriteFile(file, R"({"threads": 4})", 0644);
  auto first = LoadSettings({"--settings", file}, Env{});
  ASSERT_EQ(first.error, "");
  EXPECT_TRUE(first.generated_key);
  EXPECT_EQ(first.settings.token_key.size(), 32u);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto j = ReadJson(file);
  EXPECT_EQ(j.value("threads", 0), 4) << "other members are kept";
  // The file holds the key as Base64. Comparing the decoded bytes with those in use shows that a
  // restart will get the same key.
  EXPECT_EQ(codec::Base64Decode(j.value("token_signing_key", "")), first.settings.token_key);

  auto second = LoadSettings({"--settings", file}, Env{});
  ASSERT_EQ(second.error, "");
  EXPECT_FALSE(second.generated_key);
  // A new key on each start would make the tokens signed before it fail to verify.
  EXPECT_EQ(second.settings.token_key, first.settings.token_key);

  for (const auto& line : DescribeSettings(second.settings))
    EXPECT_EQ(line.find(j.value("token_signing_key", "")), std::string::npos) << line;
  // The key must not leak through the startup notes either, including those of the load that
  // generated it.
  for (const auto& line : first.notes) EXPECT_EQ(line.find(j.value("token_signing_key", "")), std::string::npos);
}

TEST(Settings, AKeyFileReadableByOthersIsTightened) {
  TempDir dir;
  const std::string file = dir.File("s.json");
  // This file already has its key, so nothing needs generating and the mode is narrowed for the
  // key's sake alone. The key is 40 bytes, so a length above 32 is accepted.
  WriteFile(file, nlohmann::json{{"token_signing_key", codec::Base64Encode(Bytes(40, 9))}}.dump(), 0644);
  auto r = LoadSettings({"--settings", file}, Env{});
  ASSERT_EQ(r.error, "");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The change of mode is reported in the notes, not as an error.
  EXPECT_FALSE(r.notes.empty());
}

TEST(Settings, KeyFromEnvironmentNeedsNoFileAndWithoutEitherLivesInMemory) {
  auto from_env = LoadSettings({}, Env{{{"ORVANTIS_TOKEN_KEY", codec::Base64Encode(Bytes(32, 5))}}});
  ASSERT_EQ(from_env.error, "");
  EXPECT_EQ(from_env.settings.token_key, Bytes(32, 5));
  // With neither file nor variable there is nowhere to keep a key; the load still succeeds and
  // generated_key tells the caller that it is a fresh one.
  auto ephemeral = LoadSettings({}, Env{});
  ASSERT_EQ(ephemeral.error, "");
  EXPECT_TRUE(ephemeral.generated_key);
  EXPECT_EQ(ephemeral.settings.token_key.size(), 32u);
}

TEST(Settings, BadInputIsRefusedWithAReason) {
  TempDir dir;
  const std::string broken = dir.File("broken.json");
  WriteFile(broken, "{not json");
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* what;
  };
  // Each row breaks one thing, through flags, a file or the environment; port 99999, for example,
  // is above 65535, the largest a port can be.
  const std::vector<Case> cases = {
      {{"--listen", "nohost"}, {}, "listen without port"},
      {{"--listen", "h:99999"}, {}, "port out of range"},
      {{"--threads", "0"}, {}, "no threads"},
      {{"--bogus"}, {}, "unknown flag"},
      {{"--listen"}, {}, "flag without value"},
      {{"--default-country", "germany"}, {}, "country code form"},
      {{"--settings", broken}, {}, "settings file not JSON"},
      {{}, {{"ORVANTIS_TOKEN_KEY", "c2hvcnQ="}}, "key too short"},
      {{}, {{"ORVANTIS_SMTP_URL", "http://mail"}}, "smtp url scheme"},
  };
  for (const auto& c : cases) {
    auto r = LoadSettings(c.args, Env{c.env});
    EXPECT_NE(r.error, "") << c.what;
  }
  // The broken file was not replaced by a generated key.
  std::ifstream in(broken);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration; the empty braces are the end iterator.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "{not json");
}

TEST(Settings, RateLimitsAndListsFromTheFile) {
  TempDir dir;
  const std::string file = dir.File("s.json");
  WriteFile(file, nlohmann::json{{"token_signing_key", codec::Base64Encode(Bytes(32, 2))},
                                 {"trusted_proxies", {"10.0.0.1", "10.0.0.2"}},
                                 {"rate_limits", {{"saves_per_account", {{"capacity", 2}, {"per_second", 0.25}}}}}}
                      .dump());
  auto r = LoadSettings({"--settings", file}, Env{{{"ORVANTIS_TRUSTED_PROXIES", "10.0.0.3, 10.0.0.4"}}});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.settings.rates.saves_per_account.capacity, 2);
  EXPECT_EQ(r.settings.rates.saves_per_account.per_second, 0.25);
  // The variable's list replaces the file's instead of being added to it, and the space after the
  // comma is not part of the address.
  EXPECT_EQ(r.settings.trusted_proxies, (std::vector<std::string>{"10.0.0.3", "10.0.0.4"}));

  // Unlike an unknown top-level member, an unknown name inside rate_limits is refused, so a
  // misspelt limit does not silently leave the default in force.
  WriteFile(file, nlohmann::json{{"rate_limits", {{"no_such_limit", {{"capacity", 2}, {"per_second", 1}}}}}}.dump());
  EXPECT_NE(LoadSettings({"--settings", file}, Env{}).error, "");
}

// The analytics lane's threads and bound come from the file, within their ranges.
TEST(Settings, TheAnalyticsLaneIsSizedFromTheFile) {
  TempDir dir;
  const std::string file = dir.File("s.json");
  const std::string key = codec::Base64Encode(Bytes(32, 1));
  WriteFile(file, nlohmann::json{{"analytics_threads", 6}, {"analytics_queue", 100}, {"token_signing_key", key}}.dump());
  auto r = LoadSettings({"--settings", file}, Env{{}});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.settings.analytics_threads, 6);
  EXPECT_EQ(r.settings.analytics_queue, 100);
  // The thread counts 0 and 257 are refused where 6 was taken above; a queue of 0 is refused too.
  for (const auto& bad : {nlohmann::json{{"analytics_threads", 0}}, nlohmann::json{{"analytics_threads", 257}},
                          nlohmann::json{{"analytics_queue", 0}}}) {
    WriteFile(file, bad.dump());
    EXPECT_NE(LoadSettings({"--settings", file}, Env{{}}).error, "") << bad.dump();
  }
}

TEST(Settings, SaveDurabilityIsProcessUnlessTheMachineIsAskedFor) {
  TempDir dir;
  const std::string file = dir.File("s.json");
  // With no file and no variable the flag is off, the same result as naming process.
  EXPECT_FALSE(LoadSettings({}, Env{}).settings.saves_flushed);
  struct Case {
    const char* value;
    bool ok;
    bool flushed;
  };
  for (const Case& c : {Case{"process", true, false}, Case{"machine", true, true}, Case{"disk", false, false},
                        Case{"", false, false}}) {
    WriteFile(file, nlohmann::json{{"token_signing_key", codec::Base64Encode(Bytes(32, 2))},
                                   {"save_durability", c.value}}
                        .dump());
    const auto r = LoadSettings({"--settings", file}, Env{});
    EXPECT_EQ(r.error.empty(), c.ok) << c.value;
    // Settings are compared only for accepted values, since a refused load promises nothing about
    // them.
    if (c.ok) {
      EXPECT_EQ(r.settings.saves_flushed, c.flushed) << c.value;
    }
  }
}

// A configuration whose answer the game would not read (above its limit) is refused at load with
// the reason, and the last good one stays served; an answer at the limit is served.
TEST(RemoteConfigFile, AnAnswerOverTheGamesLimitIsNeverServed) {
  TempDir dir;
  const std::string file = dir.File("remote.json");
  const std::size_t limit = RemoteConfigKeys::kMaxAnswerBytes;
  // The object is made before its file exists; the file written next is picked up by the first
  // Answer.
  RemoteConfig config(file);
  WriteFile(file, R"({"achievements_enabled": true})");
  const std::string good = config.Answer();
  EXPECT_EQ(good, R"({"success":true,"values":{"achievements_enabled":true}})");
  EXPECT_EQ(config.LoadError(), "");

  // The answer around an empty pad, 36 bytes long. Each x adds one byte, so a pad of limit - 36
  // gives an answer of exactly the limit and limit - 35 is one byte over.
  const std::string frame = R"({"success":true,"values":{"pad":""}})";
  struct Case {
    std::size_t pad;
    // The refused sizes come first, because each is expected to fall back to the good answer; once
    // the last row is served, that one is no longer the last good answer.
    bool served;
  } cases[] = {{3 * limit, false}, {limit, false}, {limit - frame.size() + 1, false}, {limit - frame.size(), true}};
  for (const Case& c : cases) {
    ::usleep(2000);  // a new modification time
    WriteFile(file, R"({"pad": ")" + std::string(c.pad, 'x') + R"("})");
    const std::string answer = config.Answer();
    EXPECT_LE(answer.size(), limit) << c.pad;
    if (c.served) {
      // Equality, not just staying within the limit, shows that the row really tests the boundary.
      EXPECT_EQ(answer.size(), limit) << c.pad;
      EXPECT_EQ(config.LoadError(), "");
    } else {
      EXPECT_EQ(answer, good) << c.pad;
      const std::string error = config.LoadError();
      EXPECT_NE(error.find("above the game's limit of " + std::to_string(limit)), std::string::npos) << error;
    }
    if (!c.served) continue;
    WriteFile(file, R"({"achievements_enabled": true})");
    ::usleep(2000);
  }
}

}  // namespace
}  // namespace orv::server
