// The host loop's frame report: one call a frame, the last included and after its screenshot hook,
// and a statistics file fed from it holds one row a frame of the engine's own figures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/render/frame_stats.h"
#include "engine/render/window.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Opens a small headless window for each test and runs Window::RunLoop with callbacks that record
// what the loop reports. One test logs the order of hook and frame calls along with their timings;
// the other passes the timings to a FrameStatsFile and reads the file back once it is closed. The
// target frame rate is shared by the whole process, so SetUp saves it and TearDown puts it back.
class WindowLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.headless = true;
    o.width = 64;
    o.height = 64;
    ASSERT_TRUE(Window::Open(o)) << "no headless GL context";
    rate_ = Application::targetFrameRate;
    Application::targetFrameRate = 30;
    std::string pattern = (fs::temp_directory_path() / "orv-window-loop-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer.
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    Engine::Reset();
    Application::targetFrameRate = rate_;
    if (Window::IsOpen()) Window::Close();
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
  int rate_ = 0;
};

TEST_F(WindowLoop, EveryFrameIsReportedAfterItsPresentAndTheLastAfterItsHook) {
  std::vector<std::string> calls;
  std::vector<double> present, wall;
  const int frames = Window::RunLoop(
      LoopLimits{4, -1}, [&] { calls.push_back("hook"); },
      [&](double present_cpu, double wall_seconds) {
        calls.push_back("frame");
        present.push_back(present_cpu);
        wall.push_back(wall_seconds);
      });
  EXPECT_EQ(frames, 4);
  // The hook runs once, within the fourth and last frame, and before that frame's report.
  EXPECT_EQ(calls, (std::vector<std::string>{"frame", "frame", "frame", "hook", "frame"}));
  for (std::size_t i = 0; i < present.size(); ++i) {
    EXPECT_GE(present[i], 0) << "frame " << i;
    // The slack of 0.1 ms allows for small differences between the two time measurements.
    EXPECT_GE(wall[i] + 1e-4, present[i]) << "a frame's wall time covers its present";
  }
}

TEST_F(WindowLoop, AStatisticsFileFedFromTheLoopHasARowAFrame) {
  const std::string path = dir_ + "/f.csv";
  FrameStatsFile stats;
  ASSERT_TRUE(stats.Open(path));
  Window::RunLoop(LoopLimits{3, -1}, {}, [&](double present_cpu, double wall) { stats.Record(present_cpu, wall); });
  const std::string summary = stats.Close();
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(summary.rfind("frames 3; ", 0), 0u) << summary;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A header and three rows. The assertion stops the test here if lines are missing, since the
  // checks below index into them.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "frame,wall_ms,simulation_cpu_ms,submission_cpu_ms,gl_cpu_ms,cameras");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[i].rfind(std::to_string(i) + ",", 0), 0u) << lines[i];
  EXPECT_FALSE(fs::exists(FrameStatsFile::MarksPath(path))) << "no marks were handed in";
}

}  // namespace
}  // namespace orv
