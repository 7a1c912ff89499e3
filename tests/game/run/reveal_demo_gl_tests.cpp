// The special block demonstration drawn: the stage's camera films the run's planet renderer into
// its texture, the disc of cells around the special block shows in the run's colours, and the
// explosive block's blast leaves a hole. The frames are written under screenshots/run/.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver_fixture.h"
#include "engine/render/renderer.h"
#include "game/mining/planet_generator.h"
#include "game/run/screens/reveal_demo_scene.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/cell_glint_beat.h"

#include <algorithm>
#include <vector>
#include "tests/support/gl_screen.h"

namespace orv::test {
namespace {

class DemoSceneShotTest : public test_support::HeadlessScreenTest<360, 640, DriverTest> {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    Renderer::Install();
  }
  // The texture's pixel under a world point.
  static Color32 At(const test_support::Image& img, Camera* cam, Vec2 world) {
    const Vec3 vp = cam->WorldToViewportPoint({world.x, world.y, 0});
    const int x = static_cast<int>(vp.x * static_cast<float>(img.width));
    const int y = static_cast<int>(vp.y * static_cast<float>(img.height));
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {};
    return img.pixels[static_cast<std::size_t>(y) * img.width + x];
  }
  static test_support::Image Draw(run::SpecialBlockDemoScene* s, const std::string& name) {
    Renderer::RenderFrame();
    const test_support::Image img =
        test_support::Image::FromPixels(s->Output()->Width(), s->Output()->Height(), s->Output()->ReadPixels());
    const auto dir = std::filesystem::path(ORV_BINARY_DIR) / "screenshots" / "run";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(test_support::SavePng((dir / name).string(), img));
    return img;
  }
};

TEST_F(DemoSceneShotTest, TheExplosiveDemonstrationShowsItsDiscThenTheBlastHole) {
  run::PlanetConfig cfg;
  // Without the idle arcs, whose bolt crosses the cell's centre, the probes read the block itself.
  run::RunFxConfig fx = run::ShippedRunFxConfig();
  fx.EnableSpecialShimmer = false;
  run::SpecialBlockDemoScene* s =
      run::SpecialBlockDemoScene::Spawn(BlockKind::Explosive, &cfg, &fx, {}, true, 548.0f / 300.0f);
  ASSERT_NE(s, nullptr);
  Frames(2);
  EXPECT_EQ(s->Output()->Width(), 512);
  EXPECT_EQ(s->Output()->Height(), 280);
  const int c = run::SpecialBlockDemoStage::kSpecialCell;
  run::PlanetRenderer* planet = s->Planet();
  Camera* cam = s->Cam();

  test_support::Image before = Draw(s, "demo_stage_explosive_whole.png");
  const Color32 special = At(before, cam, planet->CellCenterToWorld(c, c));
  const Color32 want = Color32::FromColor(cfg.ExplosiveColor);
  EXPECT_NEAR(special.r, want.r, 50) << test_support::Describe(special);
  EXPECT_NEAR(special.g, want.g, 50) << test_support::Describe(special);
  EXPECT_GT(special.a, 200);
  // A plain cell of the disc shows the planet's body colour; outside the disc the texture is clear.
  const Color32 rock = At(before, cam, planet->CellCenterToWorld(c + 2, c));
  Color body, flash;
  cfg.GetColorsFor(1, 1, body, flash);
  EXPECT_LT(test_support::ChannelDistance(rock, Color32::FromColor(body)), 60) << test_support::Describe(rock);
  EXPECT_LT(At(before, cam, planet->CellCenterToWorld(c, c + 6)).a, 20);

  // Three shots (0.7 s, then 0.5 s apart) and the rings of the blast.
  Frames(static_cast<int>(2.3 * 60));
  ASSERT_EQ(s->Stage()->phase(), run::SpecialBlockDemoStage::Phase::Aftermath);
  test_support::Image after = Draw(s, "demo_stage_explosive_hole.png");
  for (Vec2 cell : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, -1}, Vec2{-1, 1}}) {
    const int x = c + static_cast<int>(cell.x), y = c + static_cast<int>(cell.y);
    EXPECT_FALSE(s->Stage()->grid().IsSolid(x, y));
    // The blast's own sparks may cross a hole, never a cell of rock.
    EXPECT_GT(test_support::ChannelDistance(At(after, cam, planet->CellCenterToWorld(x, y)), Color32::FromColor(body)),
              40)
        << x << "," << y;
  }
}

// The special cell shimmers in beats drawn by the cell shader; plain cells hold their colour.
TEST_F(DemoSceneShotTest, SpecialCellsShimmerOnTheirOwnBeat) {
  run::PlanetConfig cfg;
  // The fill layer's beat alone (it is off in the shipped tuning, where the pulses and arcs carry
  // the look).
  run::RunFxConfig fx = run::ShippedRunFxConfig();
  fx.EnableSpecialShimmer = false;
  fx.ShimmerShaderBeat = true;
  run::SpecialBlockDemoScene* s = run::SpecialBlockDemoScene::Spawn(BlockKind::Explosive, &cfg, &fx, {}, true, 1.8f);
  ASSERT_NE(s, nullptr);
  Frames(2);
  const int c = run::SpecialBlockDemoStage::kSpecialCell;
  run::PlanetRenderer* planet = s->Planet();
  struct Sample {
    float lift;
    Color32 special, rock;
  };
  std::vector<Sample> samples;
  // Still in the pause before the first shot: no hit flash mixes in.
  for (int i = 0; i < 24; ++i) {
    Frames(1);
    Renderer::RenderFrame();
    const test_support::Image img =
        test_support::Image::FromPixels(s->Output()->Width(), s->Output()->Height(), s->Output()->ReadPixels());
    samples.push_back({run::SpecialShimmer::Lift(2, c, c, Time::time(), planet->ShimmerPeriod, planet->ShimmerStrength),
                       At(img, s->Cam(), planet->CellCenterToWorld(c, c)),
                       At(img, s->Cam(), planet->CellCenterToWorld(c + 2, c))});
  }
  ASSERT_LT(s->Stage()->phase(), run::SpecialBlockDemoStage::Phase::Firing);
  auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(),
                                      [](const Sample& a, const Sample& b) { return a.lift < b.lift; });
  ASSERT_GT(hi->lift - lo->lift, 0.15f);
  // The beat lifts the red block's green and blue toward white by about the lift.
  const float expected = (hi->lift - lo->lift) * (255 - lo->special.g);
  EXPECT_GT(static_cast<float>(hi->special.g - lo->special.g), 0.5f * expected)
      << test_support::Describe(lo->special) << " / " << test_support::Describe(hi->special);
  EXPECT_LE(test_support::ChannelDistance(hi->rock, lo->rock), 3);
}

}  // namespace
}  // namespace orv::test
