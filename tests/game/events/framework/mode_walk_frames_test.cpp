// Walking into each event mode from the live gameplay scene, timed: the release client's own
// frame stats of the tap on the event button, the entry popup, the entry and the first seconds
// inside, each frame's simulation and submission within the frame budget. Timing means nothing in
// a debug or sanitizer build, so the walks run the release client (build/release/orvantis, or the
// one ORV_TIMED_CLIENT names) and skip without it. Label wallclock: run on a quiet machine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kFrameBudgetMs = 2.0;
// The scene's load takes the first frames; the walk taps the event button at the fourth.
constexpr int kFirstWalkFrame = 4;
constexpr int kFrames = 300;  // five seconds at 60 frames a second
constexpr int kRuns = 3;      // a frame's figure is its quietest run: a loaded machine only adds

std::string Client() {
  if (const char* c = std::getenv("ORV_TIMED_CLIENT"); c && *c) return c;
  return std::string(ORV_SOURCE_DIR) + "/build/release/orvantis";
}

// Frame number to simulation + submission milliseconds, from a --frame-stats file.
std::map<int, double> ReadFrames(const std::string& path) {
  std::map<int, double> frames;
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);  // the header
  while (std::getline(f, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
    if (cols.size() < 4) continue;
    frames[std::atoi(cols[0].c_str())] = std::atof(cols[2].c_str()) + std::atof(cols[3].c_str());
  }
  return frames;
}

class ModeWalkFramesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ModeWalkFramesTest, NoFrameOfTheWalkOverTheBudget) {
  const std::string client = Client();
  if (!fs::exists(client)) GTEST_SKIP() << "no release client at " << client << " (cmake --preset release; build orvantis)";
  std::string tmpl = (fs::temp_directory_path() / "orvantis-walk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl;
  std::map<int, double> best;
  for (int run = 0; run < kRuns; ++run) {
    const std::string stats = dir + "/frames-" + std::to_string(run) + ".csv";
    fs::remove_all(dir + "/data");
    const std::string cmd = "ORVANTIS_DATA_DIR=" + dir + "/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 " +
                            client + " --headless --unpaced --seed 7 --scenario " + GetParam() + " --frames " +
                            std::to_string(kFrames) + " --frame-stats " + stats + " >" + dir + "/client.log 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const std::map<int, double> frames = ReadFrames(stats);
    ASSERT_GE(frames.size(), static_cast<std::size_t>(kFrames - 1)) << stats;
    for (const auto& [frame, ms] : frames)
      if (auto [it, fresh] = best.emplace(frame, ms); !fresh) it->second = std::min(it->second, ms);
  }
  for (const auto& [frame, ms] : best)
    if (frame >= kFirstWalkFrame) EXPECT_LE(ms, kFrameBudgetMs) << GetParam() << " frame " << frame;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeWalkFramesTest, ::testing::Values("dyson-live", "solar-live"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
