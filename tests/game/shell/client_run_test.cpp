// The client program as a player starts it: scenarios that write screenshots, the refusal to run
// invisibly without a display, and boots against a real server on a loopback port (stopped,
// running, and coming back while the no-connection popup is up).
#include <gtest/gtest.h>
#include <netinet/in.h>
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

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/platform/http.h"

namespace {

namespace fs = std::filesystem;

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Pixel (x, y) from the top-left, as an image viewer shows it.
  std::array<int, 3> At(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

bool LoadPng(const std::string& path, Png& out) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.w, &out.h, &n, 4);
  if (!data) return false;
  out.rgba.assign(data, data + static_cast<std::size_t>(out.w) * out.h * 4);
  stbi_image_free(data);
  return true;
}

// A colour probe with a tolerance per channel.
::testing::AssertionResult Near(const Png& png, int x, int y, std::array<int, 3> want, int tolerance) {
  const auto got = png.At(x, y);
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got[0] << "," << got[1] << ","
                                           << got[2] << ", wanted " << want[0] << "," << want[1] << "," << want[2];
  return ::testing::AssertionSuccess();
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

  void StartServer() {
    ReleasePort();
    const std::string bin = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    const std::string db = "sqlite:" + dir_ + "/server.db";
    const std::string settings = dir_ + "/server-settings.json";
    server_ = ::fork();
    if (server_ == 0) {
      std::freopen((dir_ + "/server.log").c_str(), "a", stderr);
      ::execl(bin.c_str(), bin.c_str(), "--listen", listen.c_str(), "--db", db.c_str(), "--settings",
              settings.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      orv::HttpRequest r;
      r.url = Server() + "/healthz";
      r.options.timeout_seconds = 1;
      if (orv::HttpClient::Send(r).status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the server did not answer: " << ReadFile(dir_ + "/server.log");
  }
  void StopServer() {
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
    server_ = -1;
  }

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
  pid_t server_ = -1;
};

TEST_F(ClientRunTest, AScenarioWritesAScreenshotOfItsScreen) {
  std::string log;
  ASSERT_EQ(RunClient("--headless --scenario loading-screen --seconds 1 --screenshot shot.png", log), 0) << log;
  Png png;
  ASSERT_TRUE(LoadPng(dir_ + "/shot.png", png));
  ASSERT_EQ(png.w, 720);
  ASSERT_EQ(png.h, 1280);
  EXPECT_TRUE(Near(png, 8, 8, {5, 5, 15}, 4)) << "the backdrop";
  EXPECT_TRUE(Near(png, 200, 1020, {77, 217, 255}, 12)) << "the bar's filled start";
  EXPECT_TRUE(Near(png, 540, 1020, {19, 24, 42}, 14)) << "the bar's empty end after 1 s";
  EXPECT_FALSE(fs::exists(dir_ + "/data/prefs.db")) << "a scenario keeps to its throw-away store";
  EXPECT_TRUE(fs::exists(dir_ + "/data/scenarios/loading-screen/prefs.db"));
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
  ASSERT_EQ(RunClient("--headless --log --seconds 3", log), 0) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: True"), std::string::npos) << log;
  EXPECT_NE(log.find("[GameController] State changed to: Playing"), std::string::npos) << log;
  EXPECT_NE(log.find("[User] Session count: 1"), std::string::npos) << log;
  const double begun = StampOf(log, "[User] ");
  const double playing = StampOf(log, "State changed to: Playing");
  EXPECT_GT(begun, 0);
  // Functional, not a speed target: with every answer in, the gate does not wait out its 8 s.
  EXPECT_LT(playing - begun, 6.0) << "the boot waited for the maximum wait";

  ASSERT_EQ(RunClient("--headless --log --seconds 2", log), 0) << log;
  EXPECT_NE(log.find("[User] Session count: 2"), std::string::npos) << log;
}

TEST_F(ClientRunTest, WithTheServerDownTheNoConnectionPopupShowsAndTheGameStartsOnceItIsBack) {
  std::string log;
  ASSERT_EQ(RunClient("--headless --log --seconds 2.5 --screenshot down.png", log), 0) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: False"), std::string::npos) << log;
  EXPECT_EQ(log.find("State changed to: Playing"), std::string::npos) << log;
  Png png;
  ASSERT_TRUE(LoadPng(dir_ + "/down.png", png));
  EXPECT_TRUE(Near(png, 360, 600, {19, 24, 42}, 14)) << "the popup's panel";
  EXPECT_TRUE(Near(png, 260, 775, {77, 217, 255}, 16)) << "its Retry button";

  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    StartServer();
  });
  const int rc = RunClient("--headless --log --seconds 8", log);
  later.join();
  ASSERT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: False"), std::string::npos) << log;
  EXPECT_NE(log.find("Time Fetch Completed - Success: True"), std::string::npos) << log;
  EXPECT_NE(log.find("State changed to: Playing"), std::string::npos) << log;
}

}  // namespace
