// Two installs of the real client program, each on its own data directory, against one real
// server program on a loopback port, driven through the screens with timed taps and typing:
// the first signs up, names itself and syncs; the second signs in, takes the account's save,
// renames itself and syncs; the first makes progress without a connection and meets the conflict
// question at its next start, which is answered each of the three ways. The nickname is the
// marker of whose save is where: the server's stored summary and each install's user record are
// read after the programs have ended.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/http.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "server/cloudsave/cloud_save_store.h"
#include "server/server_schema.h"
#include "server/storage/sql_db.h"
#include "server/storage/storage.h"
#include "tests/support/server_process.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A free loopback port: bound, read, released.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Screen points of the 720x1280 frame (from the top-left), as the screens lay them out.
constexpr const char* kOpenSettings = "tap 60 288";  // the gear heading the HUD's icon column
constexpr const char* kSettingsAccount = "tap 360 848";  // "Sign in" for a guest, "Sync now" when linked
constexpr const char* kSettingsNickname = "tap 480 628";
constexpr const char* kFormSwitchToSignIn = "tap 360 752";
constexpr const char* kFormSignUpEmail = "tap 360 568";
constexpr const char* kFormSignUpPassword = "tap 360 656";
constexpr const char* kFormSignInEmail = "tap 360 500";
constexpr const char* kFormSignInPassword = "tap 360 588";
constexpr const char* kFormSubmit = "tap 508 994";
constexpr const char* kNicknameField = "tap 360 623";
constexpr const char* kNicknameConfirm = "tap 497 784";
constexpr const char* kConflictKeep = "tap 360 943";
constexpr const char* kConflictUseCloud = "tap 207 1094";
constexpr const char* kConflictLogOut = "tap 513 1094";
constexpr const char* kConfirmYes = "tap 497 784";

// B's name: its form starts with the account's "Alpha".
constexpr const char* kBravo = "AlphaBravo";

// One world: a server directory and two installs' data directories.
class World {
 public:
  explicit World(std::string root) : root_(std::move(root)) {
    fs::create_directories(root_ + "/server");
    fs::create_directories(root_ + "/a");
    fs::create_directories(root_ + "/b");
  }
  ~World() { StopServer(); }
  const std::string& root() const { return root_; }

  void StartServer() {
    port_ = FreePort();
    if (!server_.Start(port_, {"sqlite:" + root_ + "/server/db.sqlite", root_ + "/server/settings.json",
                               root_ + "/server/log.txt", ""}))
      ADD_FAILURE() << "the server did not answer: " << ReadFile(root_ + "/server/log.txt");
  }
  void StopServer() { server_.Stop(); }
  std::string Address() const { return server_.Address(); }

  // Runs the client on an install's directory for `seconds` of game time with the script. The
  // exit status.
  int Play(const std::string& install, double seconds, const std::string& script) {
    const std::string dir = root_ + "/" + install;
    {
      std::ofstream f(dir + "/input.txt");
      f << script;
    }
    const std::string cmd = "ORVANTIS_DATA_DIR=" + dir + " ORVANTIS_SERVER=" + Address() +
                            " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 " + ORV_BINARY_DIR +
                            "/orvantis --headless --log --seconds " + std::to_string(seconds) + " --input " + dir +
                            "/input.txt --screenshot " + dir + "/last.png 2>>" + dir + "/log.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void ClearPlanets(const std::string& install, int planets) {
    auto store = SqlitePreferenceStore::Open(root_ + "/" + install + "/prefs.db");
    ASSERT_TRUE(store);
    store->SetInt("orvantis.sector.best", planets);
    store->SetInt("orvantis.sector", planets + 1);
    ASSERT_TRUE(store->Save());
  }
  std::string Log(const std::string& install) const { return ReadFile(root_ + "/" + install + "/log.txt"); }

  // What an install's store holds once its program ended.
  struct Local {
    std::string nickname;
    bool linked = false;
    int floor = 0;  // the cloud version it last synced
    std::string uid;
  };
  Local LocalOf(const std::string& install) const {
    Local l;
    auto store = SqlitePreferenceStore::Open(root_ + "/" + install + "/prefs.db");
    if (!store) return l;
    if (auto user = ParseJson(store->GetString("current_user"))) l.nickname = user->value("Nickname", "");
    if (auto session = ParseJson(store->GetString("auth.session.user"))) {
      l.linked = !session->value("isAnonymous", true);
      l.uid = session->value("uid", "");
    }
    l.floor = store->GetInt("cloudsave.version", 0);
    return l;
  }
  // The account's save on the server (read with the server stopped).
  struct Stored {
    bool exists = false;
    int version = 0;
    std::string nickname;
  };
  Stored StoredFor(const std::string& uid) {
    Stored s;
    auto database = server::OpenDatabase("sqlite:" + root_ + "/server/db.sqlite", server::ServerSchema());
    server::CloudSaveStore saves(database->OpenSqlDb(1), database->SaveWriter());
    if (auto save = saves.GetCloudSave(uid)) {
      s.exists = true;
      s.version = save->save_version;
      if (auto summary = ParseJson(save->summary_json)) s.nickname = summary->value("nickname", "");
    }
    return s;
  }
  std::string Diagnostics() const { return "A:\n" + Log("a") + "\nB:\n" + Log("b"); }

 private:
  std::string root_;
  int port_ = 0;
  test_support::ServerProcess server_;
};

std::string Script(std::initializer_list<std::pair<double, std::string>> events) {
  std::string out;
  for (const auto& [at, what] : events) out += std::to_string(at) + " " + what + "\n";
  return out;
}

// The name form, from the settings popup; the name goes to the server. The form starts with the
// current name, so what is typed is appended to it.
std::string NameSteps(double t, const std::string& name) {
  return Script({{t, kOpenSettings}, {t + 1, kSettingsNickname}, {t + 1.8, kNicknameField},
                 {t + 2.1, "type " + name}, {t + 2.4, kNicknameConfirm}});
}

class TwoDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "orvantis-devices-XXXXXX").string();
    base_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    ASSERT_FALSE(base_.empty());
  }
  void TearDown() override {
    if (HasFailure()) std::fprintf(stderr, "kept for review: %s\n", base_.c_str());
    else fs::remove_all(base_);
  }

  // Up to the question: A signed up as "Alpha", B signed in and synced as "AlphaBravo", A cleared
  // planets offline. The server is stopped at the end so the world can be copied.
  void PlayUpToTheConflict(World& w) {
    w.StartServer();
    // The boot fades in over about three seconds; taps start after it.
    ASSERT_EQ(w.Play("a", 16, Script({{4, kOpenSettings}, {5, kSettingsAccount}, {6, kFormSignUpEmail},
                                       {6.3, "type pilot@example.com"}, {6.6, kFormSignUpPassword},
                                       {6.9, "type secret-12"}, {7.3, kFormSubmit}})),
              0);
    auto a = w.LocalOf("a");
    ASSERT_TRUE(a.linked) << w.Diagnostics();
    ASSERT_GE(a.floor, 1) << "the sign-up uploaded the guest's save\n" << w.Diagnostics();
    uid_ = a.uid;
    ASSERT_EQ(w.Play("a", 14, NameSteps(4, "Alpha") + Script({{10, kSettingsAccount}})), 0);
    a = w.LocalOf("a");
    ASSERT_EQ(a.nickname, "Alpha") << w.Diagnostics();

    ASSERT_EQ(w.Play("b", 18, Script({{4, kOpenSettings}, {5, kSettingsAccount}, {6, kFormSwitchToSignIn},
                                       {6.5, kFormSignInEmail}, {6.8, "type pilot@example.com"},
                                       {7.1, kFormSignInPassword}, {7.4, "type secret-12"}, {7.8, kFormSubmit}})),
              0);
    auto b = w.LocalOf("b");
    ASSERT_TRUE(b.linked) << w.Diagnostics();
    EXPECT_EQ(b.uid, uid_);
    ASSERT_EQ(b.nickname, "Alpha") << "B took the account's save\n" << w.Diagnostics();
    ASSERT_EQ(w.Play("b", 14, NameSteps(4, "Bravo") + Script({{10, kSettingsAccount}})), 0);
    b = w.LocalOf("b");
    ASSERT_EQ(b.nickname, kBravo) << w.Diagnostics();
    bravo_version_ = b.floor;

    // A plays on without a connection and clears three planets: written into its store as the
    // run writes them (a minute of scripted mining clears none).
    w.StopServer();
    w.ClearPlanets("a", 3);
    const auto stored = w.StoredFor(uid_);
    ASSERT_EQ(stored.version, bravo_version_) << w.Diagnostics();
    ASSERT_EQ(stored.nickname, kBravo);
    ASSERT_LT(w.LocalOf("a").floor, bravo_version_) << "the cloud moved past what A last synced";
  }

  // A copy of the world up to the question, for one answer.
  std::unique_ptr<World> Branch(const World& from, const std::string& name) {
    const std::string to = base_ + "/" + name;
    fs::copy(from.root(), to, fs::copy_options::recursive);
    return std::make_unique<World>(to);
  }

  // A starts against the server, meets the question and taps `answer` (then `then`, if any).
  void Answer(World& w, const char* answer, const char* then = nullptr) {
    w.StartServer();
    std::string script = Script({{3, answer}});
    if (then) script += Script({{4.5, then}});
    ASSERT_EQ(w.Play("a", 12, script), 0);
    const std::string log = w.Log("a");
    ASSERT_NE(log.rfind("-> Ask"), std::string::npos) << "A was asked at start-up\n" << log;
  }

  std::string base_;
  std::string uid_;
  int bravo_version_ = 0;
};

TEST_F(TwoDevices, TheConflictIsResolvedEachOfTheThreeWays) {
  World start(base_ + "/start");
  ASSERT_NO_FATAL_FAILURE(PlayUpToTheConflict(start));

  {
    SCOPED_TRACE("use the cloud");
    auto w = Branch(start, "cloud");
    ASSERT_NO_FATAL_FAILURE(Answer(*w, kConflictUseCloud));
    ASSERT_EQ(w->Play("a", 4, ""), 0);  // the next start keeps what was taken
    ASSERT_EQ(w->Play("b", 4, ""), 0);
    w->StopServer();
    EXPECT_EQ(w->LocalOf("a").nickname, kBravo) << w->Diagnostics();
    EXPECT_TRUE(w->LocalOf("a").linked);
    EXPECT_EQ(w->LocalOf("b").nickname, kBravo);
    EXPECT_EQ(w->StoredFor(uid_).nickname, kBravo);
  }
  {
    SCOPED_TRACE("keep this device");
    auto w = Branch(start, "keep");
    ASSERT_NO_FATAL_FAILURE(Answer(*w, kConflictKeep, kConfirmYes));
    ASSERT_EQ(w->Play("a", 4, ""), 0);
    ASSERT_EQ(w->Play("b", 6, ""), 0);  // B is clean against its version: it takes A's
    w->StopServer();
    const auto stored = w->StoredFor(uid_);
    EXPECT_GT(stored.version, bravo_version_) << w->Diagnostics();
    EXPECT_EQ(stored.nickname, "Alpha");
    EXPECT_EQ(w->LocalOf("a").nickname, "Alpha");
    EXPECT_EQ(w->LocalOf("b").nickname, "Alpha") << w->Diagnostics();
  }
  {
    SCOPED_TRACE("log out");
    auto w = Branch(start, "logout");
    ASSERT_NO_FATAL_FAILURE(Answer(*w, kConflictLogOut));
    ASSERT_EQ(w->Play("b", 4, ""), 0);
    w->StopServer();
    const auto a = w->LocalOf("a");
    EXPECT_FALSE(a.linked) << w->Diagnostics();
    EXPECT_NE(a.uid, uid_);
    EXPECT_NE(a.nickname, "Alpha") << "this device's progress is given up";
    EXPECT_EQ(w->LocalOf("b").nickname, kBravo);
    // The account keeps B's save (B may have stored its own later play on top).
    const auto stored = w->StoredFor(uid_);
    EXPECT_GE(stored.version, bravo_version_);
    EXPECT_EQ(stored.nickname, kBravo);
  }
}

}  // namespace
}  // namespace orv
