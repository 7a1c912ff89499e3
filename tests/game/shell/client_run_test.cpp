// The client program as a player starts it: scenarios that write screenshots, the refusal to run
// invisibly without a display, and boots against a real server on a loopback port (stopped,
// running, and coming back while the no-connection popup is up).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/http.h"
#include "engine/platform/prefs.h"
#include "wire/save/saved_keys.h"
#include "game/online/online_saved_keys.h"
#include "game/progression/battle_pass/battle_pass_saved_keys.h"
#include "game/progression/offline_saved_keys.h"
#include "game/progression/quests/quest_saved_keys.h"
#include "game/mining/run_saved_keys.h"
#include "game/shell/shell_saved_keys.h"
#include "services/auth/auth_service.h"
#include "tests/support/image_compare.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;

using orv::test_support::Image;
using orv::test_support::Probe;

// Probes given as an image viewer shows the file (y from the top); the helper counts from the
// bottom row, as the screen does.
Probe At(std::string name, const Image& img, int x, int y_from_top, std::array<int, 3> rgb, int tolerance) {
  return Probe{std::move(name), x, img.height - 1 - y_from_top,
               orv::Color32{static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                            static_cast<std::uint8_t>(rgb[2]), 255},
               tolerance};
}

// A loopback port bound but not listening: connections to it are refused and no other process
// can take it until the socket is closed.
int HoldPort(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // not inherited by the programs run
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// For runs whose checks read only the log and the stores: frames of a tiny surface are cheap, so
// the game time a loaded machine's frames lag behind the clock (and the run's length) stays small.
constexpr const char* kSmall = " --width 90 --height 160";

class ClientRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "orvantis-client-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    ASSERT_FALSE(dir_.empty());
    port_ = HoldPort(holder_);
  }
  void TearDown() override {
    ReleasePort();
    StopServer();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Server() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void ReleasePort() {
    if (holder_ >= 0) ::close(holder_);
    holder_ = -1;
  }

  void StartServer(const std::string& config = {}) {
    ReleasePort();
    if (!server_.Start(port_, {"sqlite:" + dir_ + "/server.db", dir_ + "/server-settings.json", dir_ + "/server.log", config}))
      FAIL() << "the server did not answer: " << ReadFile(dir_ + "/server.log");
  }
  void StopServer() { server_.Stop(); }

  // Runs the client to its end; the exit status, with its stderr in `log`.
  int RunClient(const std::string& args, std::string& log, const std::string& env = {}) {
    const std::string out = dir_ + "/client.log";
    const std::string cmd = "cd " + dir_ + " && ORVANTIS_DATA_DIR=" + dir_ + "/data ORVANTIS_SERVER=" + Server() +
                            " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " timeout 120 " +
                            std::string(ORV_BINARY_DIR) + "/orvantis " + args + " 2>" + out;
    const int status = std::system(cmd.c_str());
    log = ReadFile(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The real seconds the log gives a line containing `text`, or -1.
  static double StampOf(const std::string& log, const std::string& text) {
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.find(text) != std::string::npos) return std::atof(line.c_str());
    return -1;
  }

  std::string dir_;
  int port_ = 0;
  int holder_ = -1;
  orv::test_support::ServerProcess server_;
};

TEST_F(ClientRunTest, AScenarioWritesAScreenshotOfItsScreen) {
  std::string log;
  ASSERT_EQ(RunClient("--headless --scenario loading-screen --seconds 1 --screenshot shot.png", log), 0) << log;
  const auto shot = orv::test_support::LoadPng(dir_ + "/shot.png");
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 720);
  ASSERT_EQ(shot->height, 1280);
  const Probe probes[] = {At("the backdrop", *shot, 8, 8, {5, 5, 15}, 4),
                          At("the bar's filled start", *shot, 200, 1020, {77, 217, 255}, 12),
                          At("the bar's empty end after 1 s", *shot, 540, 1020, {19, 24, 42}, 14)};
  const auto probed = orv::test_support::CheckProbes(*shot, probes, dir_ + "/shot_probes.png");
  EXPECT_TRUE(probed) << probed.message;
  EXPECT_FALSE(fs::exists(dir_ + "/data/prefs.db")) << "a scenario keeps to its throw-away store";
  EXPECT_TRUE(fs::exists(dir_ + "/data/scenarios/loading-screen/prefs.db"));
}

// Stopped by a SIGTERM before its last frame, the client takes no picture of an earlier moment and
// says so, naming where none went; it still ends as a failure.
TEST_F(ClientRunTest, ARunStoppedBeforeItsLastFrameSaysNoScreenshotWasTaken) {
  const std::string out = dir_ + "/client.log";
  const std::string cmd = "cd " + dir_ + " && ORVANTIS_DATA_DIR=" + dir_ +
                          "/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s TERM 4 " +
                          std::string(ORV_BINARY_DIR) + "/orvantis --headless --scenario loading-screen --seconds 60" +
                          kSmall + " --screenshot stopped.png 2>" + out;
  const int status = std::system(cmd.c_str());
  const std::string log = ReadFile(out);
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 124) << "stopped by the signal: " << log;
  EXPECT_NE(log.find("stopped from outside"), std::string::npos) << log;
  EXPECT_NE(log.find("nothing was written to " + dir_ + "/stopped.png"), std::string::npos) << log;
  EXPECT_EQ(log.find("could not be written"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir_ + "/stopped.png"));
}

TEST_F(ClientRunTest, HeadlessFramesArePacedToRealTimeUnlessUnpaced) {
  auto wall = [&](const std::string& args) {
    std::string log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunClient("--headless --log --scenario loading-screen " + args, log), 0) << log;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The frame loop's own span: from the scenario opening to the last line.
    return std::make_pair(t, StampOf(log, "Opening scenario"));
  };
  // A tiny surface keeps frames cheap, so the unpaced bound holds on a loaded machine or under
  // the sanitizers: twenty game seconds unpaced must not take the twenty a paced run would.
  const auto paced = wall("--width 90 --height 160 --seconds 2");
  const auto unpaced = wall("--width 90 --height 160 --seconds 20 --unpaced");
  EXPECT_GE(paced.first - paced.second, 1.9) << "two game seconds take two real seconds";
  EXPECT_LT(unpaced.first - unpaced.second, 19.0) << "unpaced frames do not wait for the clock";
}

// The release build's profile is taken on this scenario, so each of its moments must happen, in
// turn: the planet cleared and the next one built, a travel, a prestige and a travel back.
TEST_F(ClientRunTest, TheMomentsScenarioClearsTravelsAndPrestigesInTurn) {
  std::string log;
  ASSERT_EQ(RunClient(std::string("--headless --unpaced --log --frames 1250 --seed 7 --scenario run-all-kinds-moments") + kSmall, log), 0)
      << log;
  std::size_t at = 0;
  for (const char* built : {"Galaxy 1 Planet 9:", "Galaxy 1 Planet 10:", "Galaxy 2 Planet 1:", "Galaxy 2 Planet 1:",
                            "Galaxy 1 Planet 1:"}) {
    at = log.find(built, at);
    ASSERT_NE(at, std::string::npos) << "no " << built << " where it was due\n" << log;
    ++at;
  }
}

TEST_F(ClientRunTest, AScriptedTapOnRetryFetchesAgain) {
  {
    std::ofstream f(dir_ + "/taps.txt");
    f << "# the Retry button of the no-connection popup\n1.0 tap 360 775\n";
  }
  auto failures = [](const std::string& log) {
    int n = 0;
    for (std::size_t at = 0; (at = log.find("Time Fetch Completed - Success: False", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  std::string log;
  ASSERT_EQ(RunClient("--headless --log --scenario no-connection --seconds 1.5", log), 0) << log;
  EXPECT_EQ(failures(log), 1) << log;
  ASSERT_EQ(RunClient("--headless --log --scenario no-connection --seconds 1.5 --input taps.txt", log), 0) << log;
  EXPECT_EQ(failures(log), 2) << "the tap closed the popup and fetched again\n" << log;
}

// A notice about the player's progress stays on screen until it is answered: after 3 s of each
// scenario and after 8 s of one the card is there (its text in the warning colour and its OK
// button), and a tap on OK takes it away.
TEST_F(ClientRunTest, TheSaveNoticesStayOnScreenUntilAnswered) {
  auto warning_pixels = [](const Image& img) {
    int n = 0;
    for (const orv::Color32& c : img.pixels)
      if (std::abs(c.r - 255) < 40 && std::abs(c.g - 115) < 40 && std::abs(c.b - 64) < 40) ++n;
    return n;
  };
  struct Case {
    const char* scenario;
    const char* seconds;
  } cases[] = {{"save-failing", "3"},  {"save-failing-read-only", "3"}, {"save-failing-locked", "3"},
               {"save-remade", "3"},   {"save-restored", "3"},          {"save-nothing-kept", "3"},
               {"save-restored-over-fresh", "3"}, {"save-fresh-kept", "3"}, {"save-failing", "8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " after " + c.seconds + " s");
    std::string log;
    const std::string shot = std::string(c.scenario) + "-" + c.seconds + ".png";
    ASSERT_EQ(RunClient(std::string("--headless --scenario ") + c.scenario + " --seconds " + c.seconds +
                            " --screenshot " + shot,
                        log),
              0)
        << log;
    const auto img = orv::test_support::LoadPng(dir_ + "/" + shot);
    ASSERT_TRUE(img);
    const Probe probes[] = {At("the backdrop", *img, 8, 8, {5, 5, 15}, 4),
                            At("the OK button", *img, 270, 530, {77, 217, 255}, 16)};
    const auto probed = orv::test_support::CheckProbes(*img, probes, dir_ + "/" + shot + "_probes.png");
    EXPECT_TRUE(probed) << probed.message;
    EXPECT_GT(warning_pixels(*img), 400) << "the notice's text";
  }
  {
    std::ofstream f(dir_ + "/taps.txt");
    f << "# OK on the notice card\n1.0 tap 360 530\n";
  }
  std::string log;
  ASSERT_EQ(RunClient("--headless --scenario save-remade --seconds 2 --input taps.txt --screenshot answered.png", log), 0)
      << log;
  const auto img = orv::test_support::LoadPng(dir_ + "/answered.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(warning_pixels(*img), 0) << "OK takes the notice away";
}

TEST_F(ClientRunTest, WithoutADisplayTheClientSaysSoInsteadOfRunningInvisibly) {
  std::string log;
  EXPECT_EQ(RunClient("--seconds 1", log), 1);
  EXPECT_NE(log.find("no display found"), std::string::npos) << log;
  EXPECT_NE(RunClient("--scenario no-such-thing --headless", log), 0);
  EXPECT_NE(log.find("no scenario \"no-such-thing\""), std::string::npos) << log;
}

TEST_F(ClientRunTest, ABootAgainstALiveServerReachesPlayingAndCountsSessions) {
  StartServer();
  std::string log;
  // Five game seconds leave a loaded machine time for the boot's answers and still end before the
  // first credits cover the laser (about fifteen seconds in).
  ASSERT_EQ(RunClient("--headless --log --seconds 5 --screenshot playing.png", log), 0) << log;
  // The gameplay scene a player lands in: the main tab's weapon list with the laser's row, whose
  // cost button is the disabled grey until the first credits cover it.
  const auto shot = orv::test_support::LoadPng(dir_ + "/playing.png");
  ASSERT_TRUE(shot);
  const Probe main_page[] = {At("the weapon list's panel", *shot, 100, 1080, {19, 25, 44}, 14),
                             At("the laser row's cost button", *shot, 600, 760, {118, 118, 118}, 24)};
  const auto on_page = orv::test_support::CheckProbes(*shot, main_page, dir_ + "/playing_probes.png");
  EXPECT_TRUE(on_page) << on_page.message;
  EXPECT_NE(log.find("Time Fetch Completed - Success: True"), std::string::npos) << log;
  EXPECT_NE(log.find("[GameController] State changed to: Playing"), std::string::npos) << log;
  EXPECT_NE(log.find("[User] Session count: 1"), std::string::npos) << log;
  // Every save of the boot, from the first frame to playing, reaches the store as one commit (it
  // was one per frame that saved: four on a fresh boot); only the sign-in's keys go before it, the
  // moment the session arrives, so a crash in the boot cannot lose a rotated token.
  const std::string together = "The boot's saves go to the store together (";
  const double held_until = StampOf(log, together);
  EXPECT_GE(held_until, StampOf(log, "State changed to: Playing")) << log;
  const std::size_t at = log.find(together);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_LE(std::stoi(log.substr(at + together.size())), 1) << "commits before the boot's one: the sign-in's keys only";
  // With every answer in, the gate does not wait out its maximum: eight game seconds, which this
  // run's five cannot hold (game time never runs ahead of the clock, and lags it on a loaded
  // machine, so real seconds between the lines prove nothing). Reaching Playing above shows it.
  EXPECT_EQ(log.find("Maximum wait expired"), std::string::npos) << "the boot waited for the maximum wait\n" << log;

  ASSERT_EQ(RunClient(std::string("--headless --log --seconds 4") + kSmall, log), 0) << log;
  EXPECT_NE(log.find("[User] Session count: 2"), std::string::npos) << log;
}

TEST_F(ClientRunTest, AValueChangedInTheServersConfigurationFileChangesTheGameAtItsNextStart) {
  const std::string config = dir_ + "/remote_config.json";
  auto write = [&](int version, int pct) {
    std::ofstream(config) << R"({"remote_config_version": )" << version
                          << R"(, "ad_test_enabled": true, "ad_test_opt_pct": )" << pct
                          << R"(, "inter_ad_break_sec": 4, "ad_unit_ids_android": "rv_high:0123456789abcdef"})";
  };
  auto stored = [&](const char* key) {
    auto store = orv::SqlitePreferenceStore::Open(dir_ + "/data/prefs.db");
    return store ? store->GetString(key, "<none>") : std::string("<no store>");
  };
  write(3, 30);
  StartServer(config);
  std::string log;
  ASSERT_EQ(RunClient(std::string("--headless --log --seconds 3") + kSmall, log), 0) << log;
  EXPECT_NE(log.find("[RemoteConfig] Applied - version 3"), std::string::npos) << log;
  EXPECT_NE(log.find("ad_break 4s"), std::string::npos) << log;
  EXPECT_EQ(stored("ad_test_config"), "1,30");
  EXPECT_EQ(stored("ads_unit_ids"), "rv_high:0123456789abcdef");

  // The operator's edit reaches the running server; the client takes it at its next start.
  write(4, 70);
  ASSERT_EQ(RunClient(std::string("--headless --log --seconds 3") + kSmall, log), 0) << log;
  EXPECT_NE(log.find("[RemoteConfig] Applied - version 4"), std::string::npos) << log;
  EXPECT_EQ(stored("ad_test_config"), "1,70");
}

TEST_F(ClientRunTest, AStoreWhoseRecordsWereAllCutInHalfStartsAndKeepsEveryCutTextAside) {
  StartServer();
  std::string log;
  ASSERT_EQ(RunClient(std::string("--headless --log --seconds 3") + kSmall, log), 0) << log;
  // Every stored record, as the first run left it or (where it wrote none) as the game would.
  using K = orv::SavedKeys;
  const std::pair<std::string, std::string> records[] = {
      {K::kPlayerData, R"({"Gems":120,"SaveVersion":3})"},
      {K::kInventory, R"({"OwnedInventoryItems":[],"OwnedBlueprints":[]})"},
      {K::kMetrics, R"({"DateUtc":"2026-01-01","NumKeys":["lifetime_x"],"NumValues":[5]})"},
      {orv::QuestSavedKeys::kRecord, R"({"AchGroupIds":["planets"],"AchClaimedTier":[2]})"},
      {orv::BattlePassSavedKeys::kRecord, R"({"HasPremium":true,"ClaimedFree":[10001],"ClaimedPremium":[]})"},
      {orv::RunSavedKeys::kRunState, R"({"HasState":true,"PlanetIndex":1,"GalaxyIndex":1})"},
      {orv::RunSavedKeys::kOwedCompletion, R"({"Galaxy":1,"Planet":1,"FirstClear":true})"},
      {orv::OfflineSavedKeys::kPending, R"({"SecondsAway":3600,"Amount":{"mantissa":5.0,"exponent":2}})"},
      {orv::OnlineSavedKeys::kUser, R"({"Nickname":"Ada","SessionCount":3})"},
      {orv::auth::ServerAuthService::kUserKey, R"({"uid":"u1","email":"","isAnonymous":true})"},
      {orv::ShellSavedKeys::kSettings, R"({"AudioVolume":0.5,"MusicVolume":0.5})"},
  };
  std::vector<std::pair<std::string, std::string>> cut;
  {
    auto store = orv::SqlitePreferenceStore::Open(dir_ + "/data/prefs.db");
    ASSERT_TRUE(store);
    for (const auto& [key, fallback] : records) {
      const std::string text = store->GetString(key, fallback);
      cut.emplace_back(key, text.substr(0, text.size() / 2));
      store->SetString(key, cut.back().second);
    }
    ASSERT_TRUE(store->Save());
  }
  ASSERT_EQ(RunClient(std::string("--headless --log --seconds 3") + kSmall, log), 0) << log;
  EXPECT_NE(log.find("State changed to: Playing"), std::string::npos) << log;
  auto store = orv::SqlitePreferenceStore::Open(dir_ + "/data/prefs.db");
  ASSERT_TRUE(store);
  for (const auto& [key, text] : cut)
    EXPECT_EQ(store->GetString(key + ".unreadable", "<none>"), text) << key << " kept aside\n" << log;
}

// A store that cannot open (here: a plain file where the data folder would be made) keeps
// nothing: the game plays in memory and says so, ends with a failing status, as a store whose
// saves fail does, and makes no guest on the server that the next launch could never reach.
TEST_F(ClientRunTest, AStoreThatCannotOpenSaysSoExitsNonZeroAndMakesNoAccount) {
  StartServer();
  std::ofstream(dir_ + "/data") << "not a folder";
  std::string log;
  EXPECT_EQ(RunClient("--headless --log --seconds 5 --screenshot not-kept.png", log), 1) << log;
  EXPECT_NE(log.find("could not be opened; nothing of this run was kept"), std::string::npos) << log;
  EXPECT_NE(log.find("State changed to: Playing"), std::string::npos) << "it plays on\n" << log;
  EXPECT_NE(log.find("playing signed out instead of starting a guest"), std::string::npos) << log;
  EXPECT_EQ(log.find("Guest session started"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir_ + "/not-kept.png"));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ + "/server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM users", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 0) << "accounts made on the server";
  sqlite3_finalize(count);
  sqlite3_close(db);
}

TEST_F(ClientRunTest, WithTheServerDownTheNoConnectionPopupShowsAndTheGameStartsOnceItIsBack) {
  std::string log;
  ASSERT_EQ(RunClient("--headless --log --seconds 2.5 --screenshot down.png", log), 0) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: False"), std::string::npos) << log;
  EXPECT_EQ(log.find("State changed to: Playing"), std::string::npos) << log;
  const auto down = orv::test_support::LoadPng(dir_ + "/down.png");
  ASSERT_TRUE(down);
  const Probe popup[] = {At("the popup's panel", *down, 360, 600, {19, 24, 42}, 14),
                         At("its Retry button", *down, 260, 775, {77, 217, 255}, 16)};
  const auto probed = orv::test_support::CheckProbes(*down, popup, dir_ + "/down_probes.png");
  EXPECT_TRUE(probed) << probed.message;

  // The server comes back only after the client has seen it fail, however slowly a loaded
  // machine starts the client (the first run's log is gone, so only this run's failure counts).
  std::remove((dir_ + "/client.log").c_str());
  std::thread later([this] {
    for (int i = 0; i < 600 && ReadFile(dir_ + "/client.log").find("Success: False") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StartServer();
  });
  // Room for a loaded machine, where the client can take seconds to boot before its first retry.
  const int rc = RunClient(std::string("--headless --log --seconds 20") + kSmall, log);
  later.join();
  ASSERT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: False"), std::string::npos) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: True"), std::string::npos) << log;
  EXPECT_NE(log.find("State changed to: Playing"), std::string::npos) << log;
}

}  // namespace
