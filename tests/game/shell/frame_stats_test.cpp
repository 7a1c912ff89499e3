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
#include "game/core/perf_probe.h"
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

// A frame that carried a prestige, a travel, a planet build or a save can be read alone: its row in
// the marks file has that frame's figures, and the summary names each mark's costliest frame.
// The frame rows themselves keep their columns; marks are kept only while a writer is open.
TEST_F(FrameStatsTest, MarkedFramesAreWrittenAsideAndSummarisedByMark) {
  PerfProbe::MarkFrame("prestige");
  EXPECT_TRUE(PerfProbe::FrameMarks.empty()) << "no writer, nothing kept";

  const std::string path = dir_ + "/f.csv";
  FrameStatsWriter w;
  ASSERT_TRUE(w.Open(path));
  using C = Renderer::CameraCpu;
  const std::vector<C> one = {{"Main", 0.0005}};
  const std::vector<std::string> prestige_and_save = {"prestige", "save"}, save = {"save"}, odd = {"a,b"};
  w.RecordFrame(0.001, 0.001, one, 0, 0.016);
  w.RecordFrame(0.004, 0.001, one, 0, 0.030, prestige_and_save);
  w.RecordFrame(0.002, 0.001, one, 0, 0.016, save);
  w.RecordFrame(0.001, 0.001, one, 0, 0.016, odd);
  PerfProbe::MarkFrame("travel");
  EXPECT_EQ(PerfProbe::TakeFrameMarks(), std::vector<std::string>{"travel"}) << "kept while a writer is open";
  EXPECT_TRUE(PerfProbe::FrameMarks.empty()) << "taken once";
  const std::string summary = w.Close();
  EXPECT_FALSE(PerfProbe::CollectFrameMarks);

  EXPECT_EQ(Lines(path).size(), 5u);
  EXPECT_EQ(Lines(path)[2], "2,30.0000,4.0000,0.5000,0.5000,Main=0.5000");
  EXPECT_EQ(Lines(FrameStatsWriter::MarksPath(path)), (std::vector<std::string>{
                                                          "frame,mark,wall_ms,simulation_cpu_ms,submission_cpu_ms,gl_cpu_ms",
                                                          "2,prestige,30.0000,4.0000,0.5000,0.5000",
                                                          "2,save,30.0000,4.0000,0.5000,0.5000",
                                                          "3,save,16.0000,2.0000,0.5000,0.5000",
                                                          "4,a_b,16.0000,1.0000,0.5000,0.5000",
                                                      }));
  EXPECT_NE(summary.find("; prestige x1 max 4.5000 (frame 2); save x2 max 4.5000 (frame 2); a_b x1 max 1.5000 (frame 4)"),
            std::string::npos)
      << summary;

  // A run without marks writes no marks file.
  FrameStatsWriter quiet;
  ASSERT_TRUE(quiet.Open(dir_ + "/q.csv"));
  quiet.RecordFrame(0.001, 0.001, one, 0, 0.016);
  EXPECT_EQ(quiet.Close().find(" x1 "), std::string::npos);
  EXPECT_FALSE(fs::exists(FrameStatsWriter::MarksPath(dir_ + "/q.csv")));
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
