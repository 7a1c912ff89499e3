// Walking into each event mode from the live gameplay scene and out again, timed: the release
// client's own frame stats of the tap on the event button, the entry popup, the entry, the first
// seconds inside, the tap on the mode's leave button and the main run rebuilt after it, each
// frame's simulation and submission within the frame budget. Timing means nothing in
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
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kFrameBudgetMs = 2.0;
// The scene's load takes the first frames; the walk taps the event button at the fourth.
constexpr int kFirstWalkFrame = 4;
constexpr double kLeaveSeconds = 3.5;  // game time of the tap on the leave button
constexpr int kLeaveFrame = 210;       // the frame that tap falls in, at 60 frames a second
constexpr int kFrames = 330;           // two seconds of the main run after leaving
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

// The frames of a --frame-stats run marked with `mark` (FILE.marks.csv: frame,mark,...).
std::vector<int> MarkedFrames(const std::string& path, const std::string& mark) {
  std::vector<int> frames;
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  while (std::getline(f, line)) {
    std::stringstream ss(line);
    std::string frame, name;
    if (std::getline(ss, frame, ',') && std::getline(ss, name, ',') && name == mark) frames.push_back(std::atoi(frame.c_str()));
  }
  return frames;
}

struct Walk {
  const char* scenario;
  int leave_x, leave_y;  // the mode's leave button at 720 x 1280
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.scenario; }

class ModeWalkFramesTest : public ::testing::TestWithParam<Walk> {};

TEST_P(ModeWalkFramesTest, NoFrameOfTheWalkOverTheBudget) {
  const std::string client = Client();
  if (!fs::exists(client)) GTEST_SKIP() << "no release client at " << client << " (cmake --preset release; build orvantis)";
  std::string tmpl = (fs::temp_directory_path() / "orvantis-walk-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl;
  const Walk walk = GetParam();
  const std::string input = dir + "/leave.txt";
  std::ofstream(input) << kLeaveSeconds << " tap " << walk.leave_x << ' ' << walk.leave_y << '\n';
  std::map<int, double> best;
  for (int run = 0; run < kRuns; ++run) {
    const std::string stats = dir + "/frames-" + std::to_string(run) + ".csv";
    fs::remove_all(dir + "/data");
    const std::string cmd = "ORVANTIS_DATA_DIR=" + dir + "/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 " +
                            client + " --headless --unpaced --seed 7 --width 720 --height 1280 --scenario " + walk.scenario +
                            " --frames " + std::to_string(kFrames) + " --input " + input + " --frame-stats " + stats +
                            " >" + dir + "/client.log 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const std::map<int, double> frames = ReadFrames(stats);
    ASSERT_GE(frames.size(), static_cast<std::size_t>(kFrames - 1)) << stats;
    // Leaving rebuilds the main run's planet: without that mark the tap missed and the walk never left.
    const std::vector<int> built = MarkedFrames(stats + ".marks.csv", "planet");
    ASSERT_TRUE(std::any_of(built.begin(), built.end(), [](int f) { return f >= kLeaveFrame - 2 && f <= kLeaveFrame + 10; }))
        << walk.scenario << ": no planet built after the leave tap at frame " << kLeaveFrame;
    for (const auto& [frame, ms] : frames)
      if (auto [it, fresh] = best.emplace(frame, ms); !fresh) it->second = std::min(it->second, ms);
  }
  for (const auto& [frame, ms] : best)
    if (frame >= kFirstWalkFrame) { EXPECT_LE(ms, kFrameBudgetMs) << walk.scenario << " frame " << frame; }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeWalkFramesTest,
                         ::testing::Values(Walk{"dyson-live", 626, 1225}, Walk{"exoplanet-live", 626, 1225},
                                           Walk{"gates-live", 88, 1206}, Walk{"solar-live", 120, 1206},
                                           Walk{"terraform-live", 598, 1225}),
                         [](const ::testing::TestParamInfo<Walk>& i) {
                           std::string n = i.param.scenario;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
