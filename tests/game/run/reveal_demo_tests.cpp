// The special block demonstration's loop: its view sizes, the shots that break the special block,
// the aftermath and the fresh disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/run/screens/reveal_demo.h"

namespace orv::test {
namespace {

using run::SpecialBlockDemoStage;
using Phase = SpecialBlockDemoStage::Phase;

// The width stays 512 and the height is 512 / aspect, so 1.8 gives 284.4 and is cut to 284.
// Aspects 10 and 0.1 give the same view as 4 and 0.5, the two ends of the accepted range. The half
// heights fit 7.5 / aspect with a floor of 4.1: 7.5 / 0.5 = 15, while 7.5 / 4 = 1.875 is raised to
// 4.1.
TEST(DemoStageTest, ViewSizeAndHalfHeightFollowTheAspect) {
  struct Case {
    float aspect;
    int height;
    float half;
  };
  for (const Case& c : {Case{4, 128, 4.1f}, Case{0.5f, 1024, 15}, Case{10, 128, 4.1f}, Case{0.1f, 1024, 15},
                        Case{1.8f, 284, 4.1666665f}}) {
    SCOPED_TRACE(c.aspect);
    const auto v = SpecialBlockDemoStage::ViewFor(c.aspect);
    EXPECT_EQ(v.width, 512);
    EXPECT_EQ(v.height, c.height);
    EXPECT_FLOAT_EQ(v.half_height_cells, c.half);
  }
}

// Writes the stage's three signals into one list, so a test can check their order across signals.
// The handlers hold this object's address, so it must stay in place while the stage is ticked.
struct Recorder {
  std::vector<std::string> events;
  void Attach(SpecialBlockDemoStage& s) {
    s.Shot.Connect([this] { events.push_back("shot"); });
    s.SpecialDestroyed.Connect([this] { events.push_back("destroyed"); });
    s.LoopRestarted.Connect([this] { events.push_back("restart"); });
  }
};

TEST(DemoStageTest, ThreeShotsBreakTheSpecialBlockThenTheDiscComesBack) {
  for (BlockKind kind : {BlockKind::Energy, BlockKind::Explosive, BlockKind::Gold}) {
    SCOPED_TRACE(static_cast<int>(kind));
    SpecialBlockDemoStage s(kind, 0);
    Recorder r;
    r.Attach(s);
    const int disc = s.grid().SolidCount();
    EXPECT_EQ(s.grid().GetKind(12, 12), kind);
    EXPECT_EQ(s.grid().GetKind(11, 12), BlockKind::Normal);
    // Tick takes the time on the stage's clock, not the step since the last call. The shots fall
    // at 0.7, 1.2 and 1.7, and each check just before a moment proves that nothing comes early.
    s.Tick(0.69f);
    EXPECT_TRUE(r.events.empty());
    s.Tick(0.7f);
    EXPECT_EQ(r.events, (std::vector<std::string>{"shot"}));  // the first shot as soon as firing starts
    s.Tick(1.69f);
    EXPECT_EQ(r.events.size(), 2u);
    EXPECT_TRUE(s.grid().IsSolid(12, 12));
    s.Tick(1.7f);
    EXPECT_EQ(r.events, (std::vector<std::string>{"shot", "shot", "shot", "destroyed"}));
    EXPECT_EQ(s.phase(), Phase::Aftermath);
    EXPECT_FALSE(s.grid().IsSolid(12, 12));
    // At this tick only the special cell is gone, for the explosive kind as well.
    EXPECT_EQ(s.grid().SolidCount(), disc - 1);
    const float restart = 1.7f + s.aftermathSeconds();
    s.Tick(restart - 0.01f);
    EXPECT_EQ(r.events.size(), 4u);
    s.Tick(restart);
    EXPECT_EQ(r.events.back(), "restart");
    EXPECT_EQ(s.phase(), Phase::Prelude);
    EXPECT_EQ(s.grid().SolidCount(), disc);
    EXPECT_EQ(s.grid().GetKind(12, 12), kind);
  }
}

TEST(DemoStageTest, ALongFramePassesEveryStepInOrder) {
  SpecialBlockDemoStage s(BlockKind::Gold, 0);
  Recorder r;
  r.Attach(s);
  // A gold loop lasts 3.8 s, so this single tick goes to 7.61 s. The third loop's first shot is
  // due at 8.3 s and must not appear.
  s.Tick(2 * (0.7f + 1.0f + 2.1f) + 0.01f);  // two whole loops and the start of a third
  const std::vector<std::string> loop = {"shot", "shot", "shot", "destroyed", "restart"};
  std::vector<std::string> expected = loop;
  expected.insert(expected.end(), loop.begin(), loop.end());
  EXPECT_EQ(r.events, expected);
}

TEST(DemoStageTest, TheDiscIsTheCellsWithinItsRadius) {
  SpecialBlockDemoStage s(BlockKind::Energy, 0);
  int solid = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // The limit is on the squared distance: an offset of (3, 1) gives 10 and is in the disc, (3,
      // 2) gives 13 and is out.
      const int d2 = (x - 12) * (x - 12) + (y - 12) * (y - 12);
      EXPECT_EQ(s.grid().IsSolid(x, y), d2 <= 11) << x << "," << y;
      solid += d2 <= 11;
    }
  EXPECT_EQ(s.grid().SolidCount(), solid);
}

}  // namespace
}  // namespace orv::test
