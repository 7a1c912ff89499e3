// Colour packing, one channel at a time (Color32::FromColor) and four at once (QuantiseColor),
// gives the bytes of clamping and std::lround for every channel value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/color_quantise.h"

namespace orv {
namespace {

TEST(ColorPacking, RoundsAsLroundEverywhere) {
  auto same = [](float v) {
    SCOPED_TRACE(v);
    const Color c(v, v, v, v);
    const auto q = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.0f));
    EXPECT_EQ(Color32::FromColor(c), (Color32{q, q, q, q}));
    EXPECT_EQ(render_detail::QuantiseColor(c), Color32::FromColor(c));
  };
  // A fine sweep across and beyond [0, 1], and every level's rounding edge (k + 0.5) / 255 with
  // its float neighbours, where a naive +0.5 would round differently.
  for (int i = -200; i <= 1200; ++i) same(static_cast<float>(i) / 1000.f);
  for (int k = 0; k < 255; ++k) {
    const float edge = (static_cast<float>(k) + 0.5f) / 255.f;
    same(edge);
    same(std::nextafter(edge, 0.f));
    same(std::nextafter(edge, 1.f));
  }
  for (float v : {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 1e-30f, 0.99999994f})
    same(v);
  // Each channel packs into its own byte.
  EXPECT_EQ(render_detail::QuantiseColor(Color(0.2f, 0.4f, 0.6f, 1.f)), Color32::FromColor(Color(0.2f, 0.4f, 0.6f, 1.f)));
  EXPECT_EQ(render_detail::QuantiseColor(Color(1.f, -1.f, 0.5f / 255.f, 2.f)), (Color32{255, 0, 1, 255}));
  // Not a number packs as nothing rather than whatever the conversion makes of it, in any channel.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Color32::Channel(nan), 0);
  EXPECT_EQ(Color32::FromColor(Color(nan, 1.f, nan, 0.5f)), (Color32{0, 255, 0, 128}));
  EXPECT_EQ(render_detail::QuantiseColor(Color(nan, 1.f, nan, 0.5f)), (Color32{0, 255, 0, 128}));
  EXPECT_EQ(render_detail::QuantiseColor(Color(-0.f, nan, 1.f, nan)), (Color32{0, 0, 255, 0}));
}

}  // namespace
}  // namespace orv
