// The --frame-stats writer: its CSV rows (columns, units, camera names that cannot break a row),
// the GL share, the summary's nearest-rank percentiles, and a file that cannot be written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/shell/frame_stats.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class FrameStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orv-frame-stats-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    FrameCpu::measure = false;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> Lines(const std::string& path) const {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string dir_;
};

TEST_F(FrameStatsTest, WritesOneRowPerFrameAndSummarisesEachColumn) {
  const std::string path = dir_ + "/f.csv";
  FrameStatsWriter w;
  ASSERT_TRUE(w.Open(path));
  EXPECT_TRUE(FrameCpu::measure) << "an open writer turns the engine's measuring on";
  using C = Renderer::CameraCpu;
  // Seconds in; milliseconds with four decimals out.
  const std::vector<C> two = {{"Main", 0.001}, {"UI,\"Overlay\"=|", 0.0005}};
  const std::vector<C> one = {{"Main", 0.0012}};
  w.RecordFrame(0.001, 0.003, two, 0.002, 0.016);
  // A render phase shorter than its measured submission gives GL no negative share.
  w.RecordFrame(0.002, 0.001, one, 0.0001, 0.017);
  w.RecordFrame(0.0005, 0, {}, 0, 0.020);
  const std::string summary = w.Close();
  EXPECT_FALSE(FrameCpu::measure);
  EXPECT_EQ(Lines(path), (std::vector<std::string>{
                             "frame,wall_ms,simulation_cpu_ms,submission_cpu_ms,gl_cpu_ms,cameras",
                             "1,16.0000,1.0000,1.5000,3.5000,Main=1.0000|UI__Overlay___=0.5000",
                             "2,17.0000,2.0000,1.2000,0.1000,Main=1.2000",
                             "3,20.0000,0.5000,0.0000,0.0000,",
                         }));
  // Nearest rank over three frames: p50 is the second smallest, p99 the largest; a camera's
  // figures are over the frames it drew in.
  EXPECT_EQ(summary,
            "frames 3; ms of main-thread CPU: simulation p50 1.0000 p99 2.0000 max 2.0000; "
            "submission (all cameras) p50 1.2000 p99 1.5000 max 1.5000; Main p50 1.0000 p99 1.2000 max 1.2000; "
            "UI__Overlay___ p50 0.5000 p99 0.5000 max 0.5000; gl p50 0.1000 p99 3.5000 max 3.5000; "
            "wall p50 17.0000 p99 20.0000 max 20.0000");
  EXPECT_EQ(w.Close(), "") << "closing twice reports nothing more";
}

TEST_F(FrameStatsTest, AFileThatCannotBeWrittenRecordsNothingAndAnEmptyRunHasNoSummary) {
  FrameStatsWriter bad;
  EXPECT_FALSE(bad.Open(dir_ + "/no/such/dir/f.csv"));
  EXPECT_FALSE(bad.IsOpen());
  EXPECT_FALSE(FrameCpu::measure);
  bad.RecordFrame(1, 1, {}, 1, 1);
  EXPECT_EQ(bad.Close(), "");

  FrameStatsWriter empty;
  ASSERT_TRUE(empty.Open(dir_ + "/empty.csv"));
  EXPECT_EQ(empty.Close(), "");
  EXPECT_EQ(Lines(dir_ + "/empty.csv").size(), 1u) << "the header alone";
}

TEST(FrameStatsPercentile, NearestRank) {
  std::vector<double> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(101 - i);  // unsorted on purpose
  const struct {
    std::vector<double> values;
    double p;
    double want;
  } cases[] = {
      {{}, 50, 0}, {{7}, 0, 7}, {{7}, 99, 7}, {hundred, 0, 1}, {hundred, 50, 50}, {hundred, 99, 99},
      {hundred, 100, 100}, {{3, 1, 2}, 50, 2}, {{3, 1, 2}, 99, 3}, {{4, 1, 3, 2}, 50, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Percentile(c.values, c.p), c.want) << c.values.size() << " values, p" << c.p;
}

}  // namespace
}  // namespace orv
