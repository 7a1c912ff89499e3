// The terraform scene's plain numbers: the screen band and the framing inside it, the opening zoom
// and the glide, the effects' size, the payout floaters paced per station and the landing budget.
#include "game/events/terraform/scene/terraform_scene_frame.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orv::events {
namespace {

TEST(TerraformScreenBand, ClampsAndKeepsAtLeastAFifthOfATenth) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float bottom, top, want_bottom, want_top;
  } cases[] = {
      {0.39f, 0.88f, 0.39f, 0.88f},  // the configuration's defaults
      {0.6f, 0.3f, 0.6f, 0.65f},     // top below bottom: exactly 0.05
      {-1, 2, 0, 1},                 // both outside [0, 1]
      {1, 1, 1, 1.05f},              // the least band wins over the top of the screen
      {nan, nan, 0, 1},
  };
  for (const Case& c : cases) {
    const TerraformScreenBand b = TerraformScreenBand::From(c.bottom, c.top);
    EXPECT_FLOAT_EQ(b.bottom, c.want_bottom) << c.bottom << " " << c.top;
    EXPECT_FLOAT_EQ(b.top, c.want_top) << c.bottom << " " << c.top;
  }
  const TerraformScreenBand d = TerraformScreenBand::From(0.39f, 0.88f);
  EXPECT_NEAR(d.Height(), 0.49f, 1e-6f);
  EXPECT_NEAR(d.Middle(), 0.635f, 1e-6f);
  // The camera sits 0.27 view halves below the planet's centre, which lands in the band's middle.
  const Vec2 cam = TerraformFraming::CameraAt({{3, 5}, 10}, d);
  EXPECT_FLOAT_EQ(cam.x, 3);
  EXPECT_NEAR(cam.y, 5 - 2.7f, 1e-5f);
}

TEST(TerraformFraming, FitsThePlanetInTheBandOrTheWidthWhicheverIsTighter) {
  const TerraformScreenBand band = TerraformScreenBand::From(0.39f, 0.88f);
  struct Case {
    float half_side, margin, aspect, want_half;
  } cases[] = {
      {20.5f, 8, 720.0f / 1280, 50},        // portrait: the band's height binds, (41 + 8) / 0.49 / 2
      {20.5f, 8, 1280.0f / 720, 50},        // landscape: still the band
      {20.5f, 8, 0.2f, 122.5f},             // a very narrow screen: the width binds, 49 / 0.2 / 2
      {20.5f, 8, 0.0f, 245},                // no aspect counts as 0.1
      {0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const TerraformView v = TerraformFraming::Fit({1, 2}, c.half_side, c.margin, c.aspect, band);
    EXPECT_NEAR(v.half, c.want_half, 1e-3f) << c.aspect;
    EXPECT_FLOAT_EQ(v.centre.x, 1);
    EXPECT_FLOAT_EQ(v.centre.y, 2);
  }
}

TEST(TerraformFraming, ANewPlanetOpensZoomedOutAndGlidesIn) {
  const TerraformView framed{{0, 0}, 40};
  EXPECT_FLOAT_EQ(TerraformFraming::Opening(framed, 1.35f).half, 54);
  EXPECT_FLOAT_EQ(TerraformFraming::Opening(framed, 0.8f).half, 40) << "below 1 never zooms in";
  EXPECT_FLOAT_EQ(TerraformFraming::Opening(framed, std::numeric_limits<float>::infinity()).half, 40);

  TerraformView v = TerraformFraming::Opening(framed, 1.35f);
  const float a = 1 - std::exp(-2.2f * 0.1f);
  // A long frame counts as a tenth of a second.
  v = TerraformFraming::Glide(v, {{10, -10}, 40}, 0.5f);
  EXPECT_NEAR(v.half, 54 - 14 * a, 1e-4f);
  EXPECT_NEAR(v.centre.x, 10 * a, 1e-4f);
  EXPECT_NEAR(v.centre.y, -10 * a, 1e-4f);
  for (int i = 0; i < 600; ++i) v = TerraformFraming::Glide(v, {{10, -10}, 40}, 1.0f / 60);
  EXPECT_NEAR(v.half, 40, 1e-3f);
  const TerraformView still = TerraformFraming::Glide(v, {{99, 99}, 99}, -1);
  EXPECT_FLOAT_EQ(still.half, v.half) << "a negative frame does not move";
}

TEST(TerraformFraming, EffectsKeepTheirSizeOnScreen) {
  // The main game's combat half height: 6 / 0.9.
  EXPECT_NEAR(TerraformFraming::FxScale(20, true, 6, 0.9f), 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(TerraformFraming::FxScale(20, false, 6, 0.9f), 1);
  // A combat height below 1 counts as 1; a zoom of 0 as 0.01.
  EXPECT_FLOAT_EQ(TerraformFraming::FxScale(20, true, 0.5f, 1), 20);
  EXPECT_FLOAT_EQ(TerraformFraming::FxScale(20, true, 6, 0), 20.0f / 600);
}

TEST(TerraformPayoutFloats, CyclesWithinTheIntervalAddUpIntoTheNextFloater) {
  TerraformPayoutFloats f;
  ASSERT_TRUE(f.Due(0, 10.0, 0.35));
  f.Add(0, 5, 0, 0, false);
  EXPECT_DOUBLE_EQ(f.Take(0, 10.0).pop, 5);
  // Within 0.35 s of that floater: silent, summed.
  f.Add(0, 7, 0, 0, false);
  EXPECT_FALSE(f.Due(0, 10.2, 0.35));
  f.Add(0, 8, 1, 0, false);
  EXPECT_FALSE(f.Due(0, 10.34, 0.35));
  ASSERT_TRUE(f.Due(0, 10.36, 0.35));
  const TerraformPayoutFloats::Payout p = f.Take(0, 10.36);
  EXPECT_DOUBLE_EQ(p.pop, 15);
  EXPECT_TRUE(p.lucky) << "a lucky cycle in between marks the floater";
  EXPECT_FALSE(p.instant);
  const TerraformPayoutFloats::Payout next = f.Take(0, 11);
  EXPECT_DOUBLE_EQ(next.pop, 0);
  EXPECT_FALSE(next.lucky) << "the flags go with the floater";
  // Stations are paced apart; one past the first sixteen grows the list.
  EXPECT_TRUE(f.Due(1, 10.36, 0.35));
  f.Add(20, 3, 0, 2, false);
  EXPECT_TRUE(f.Take(20, 12).instant);
}

TEST(TerraformPayoutFloats, AFastStationNeverShowsItsExtras) {
  TerraformPayoutFloats f;
  f.Add(2, 4, 3, 1, true);
  const TerraformPayoutFloats::Payout p = f.Take(2, 1);
  EXPECT_DOUBLE_EQ(p.pop, 4);
  EXPECT_FALSE(p.lucky);
  EXPECT_FALSE(p.instant);
}

TEST(TerraformLandingBudget, ThreeLandingsAFrame) {
  TerraformLandingBudget b;
  int played = 0;
  for (int i = 0; i < 10; ++i) played += b.Take(7) ? 1 : 0;
  EXPECT_EQ(played, 3);
  EXPECT_TRUE(b.Take(8)) << "a new frame, a new budget";
}

}  // namespace
}  // namespace orv::events
