// Value types: the matrix maths the transforms and the renderer rely on, colour conversions.
#include "engine/base/math_types.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Compares with a tolerance because rotations go through sine and cosine, which do not give exact
// zeros and ones in floating point.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Matrix4x4, TrsMatchesItsFactorsAndInverts) {
  struct Case {
    Vec3 t;
    float rot;
    Vec3 s;
    Vec3 point;
    Vec3 expected;
  };
  // In the last case the point (0,1,1) is scaled to (0,2,2), turned by -90 degrees to (2,0,2), and
  // moved by (1,1,0) to (3,1,2).
  const Case cases[] = {
      {{0, 0, 0}, 0, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
      {{5, -1, 2}, 90, {1, 1, 1}, {1, 0, 0}, {5, 0, 2}},
      {{0, 0, 0}, 180, {2, 3, 1}, {1, 1, 0}, {-2, -3, 0}},
      {{1, 1, 0}, -90, {2, 2, 2}, {0, 1, 1}, {3, 1, 2}},
  };
  for (const Case& c : cases) {
    Matrix4x4 m = Matrix4x4::TRS(c.t, c.rot, c.s);
    // The rightmost factor acts first: scale, then rotation, then translation. TRS must give the
    // same sixteen elements as this product.
    Matrix4x4 f = Matrix4x4::Translate(c.t) * Matrix4x4::RotateZ(c.rot) * Matrix4x4::Scale(c.s);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], f.m[i], 1e-6) << i;
    ExpectNear(m.MultiplyPoint3x4(c.point), c.expected);
    ExpectNear(m.MultiplyPoint(c.point), c.expected);
    ExpectNear(m.Inverse().MultiplyPoint3x4(c.expected), c.point);
    Matrix4x4 id = m * m.Inverse();
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col) EXPECT_NEAR(id(r, col), r == col ? 1 : 0, 1e-5);
  }
}

TEST(Matrix4x4, SingularInverseIsZeroAndVectorsIgnoreTranslation) {
  // A zero scale on one axis flattens space, so no inverse exists. The answer is the zero matrix,
  // not infinities from a division by zero.
  Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(flat.Inverse(), Matrix4x4::Zero());
  Matrix4x4 m = Matrix4x4::TRS({10, 10, 10}, 90, {2, 2, 2});
  // Scaled to (2,0,0) and turned to (0,2,0); the translation of 10 is left out because this is a
  // direction, not a point.
  ExpectNear(m.MultiplyVector({1, 0, 0}), {0, 2, 0});
  EXPECT_EQ(m.Transposed().Transposed(), m);
  // Column-major layout: translation in elements 12..14.
  EXPECT_EQ(m.m[12], 10);
  EXPECT_EQ(m(0, 3), 10);
}

TEST(Matrix4x4, OrthoMapsTheBoxToClipSpace) {
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, -10, 10);
  ExpectNear(o.MultiplyPoint({-4, -3, 0}), {-1, -1, 0});
  ExpectNear(o.MultiplyPoint({4, 3, 0}), {1, 1, 0});
  // Depth runs the other way from x and y: the far end of the positive z axis, 10, lands on -1.
  ExpectNear(o.MultiplyPoint({0, 0, 10}), {0, 0, -1});
}

TEST(Color, ConversionsAndHtmlForms) {
  // Channels are clamped to 0..1 and then rounded: 0.5 * 255 = 127.5 becomes 128, -2 becomes 0 and
  // 3 becomes 255.
  EXPECT_EQ(Color32::FromColor({1, 0.5f, -2, 3}), (Color32{255, 128, 0, 255}));
  EXPECT_EQ(Color32(10, 20, 30, 40).ToColor(), Color(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f));
  struct Case {
    const char* text;
    bool ok;
    Color32 expected;
  };
  // Three and four digits are short forms with each digit doubled, so #F80 reads as FF 88 00, or
  // 255, 136, 0. The fourth digit is alpha. A missing hash or five digits is refused.
  const Case cases[] = {
      {"#FF8000", true, {255, 128, 0, 255}},
      {"#ff800080", true, {255, 128, 0, 128}},
      {"#F80", true, {255, 136, 0, 255}},
      {"#F808", true, {255, 136, 0, 136}},
      {"FF8000", false, {}},
      {"#FF80", true, {255, 255, 136, 0}},
      {"#FF800", false, {}},
      {"#GG0000", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Color out = Color::white();
    EXPECT_EQ(ParseHtmlColor(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(Color32::FromColor(out), c.expected) << c.text;
    } else {
      EXPECT_EQ(out, Color::white()) << c.text;  // untouched on failure
    }
  }
  EXPECT_EQ(ToHtmlRGB(Color(1, 0.5f, 0, 0.5f)), "FF8000");
  EXPECT_EQ(ToHtmlRGBA(Color(1, 0.5f, 0, 0.5f)), "FF800080");
}

TEST(Rect, EdgesAndTests) {
  Rect r(1, 2, 3, 4);
  EXPECT_EQ(r.max(), (Vec2{4, 6}));
  EXPECT_EQ(r.center(), (Vec2{2.5f, 4}));
  EXPECT_TRUE(r.Contains({1, 2}));
  EXPECT_FALSE(r.Contains({4, 6}));  // maximum edges are outside
  EXPECT_TRUE(r.Overlaps(Rect::MinMaxRect(3, 5, 10, 10)));
  EXPECT_FALSE(r.Overlaps(Rect::MinMaxRect(4, 2, 10, 10)));  // touching only
  // A negative size extends towards smaller values: from 5 by -2 gives the span 3..5, and min and
  // Contains work on that span.
  Rect neg(5, 5, -2, -2);
  EXPECT_EQ(neg.min(), (Vec2{3, 3}));
  EXPECT_TRUE(neg.Contains({4, 4}));
}

TEST(Vec, LengthsAndInterpolation) {
  EXPECT_FLOAT_EQ((Vec3{3, 4, 0}).magnitude(), 5);
  // A zero vector has no direction; it stays zero instead of being divided by its length.
  EXPECT_EQ((Vec2{0, 0}).normalized(), Vec2{});
  ExpectNear((Vec3{0, 0, 9}).normalized(), {0, 0, 1});
  // Lerp holds the factor 2 at 1, while LerpUnclamped goes on past the end point.
  EXPECT_EQ(Vec2::Lerp({0, 0}, {10, 20}, 2), (Vec2{10, 20}));
  EXPECT_EQ(Vec2::LerpUnclamped({0, 0}, {10, 20}, 2), (Vec2{20, 40}));
  EXPECT_EQ(Vec3::Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  Vec3 from2(Vec2{1, 2});
  EXPECT_EQ(from2, (Vec3{1, 2, 0}));
}

}  // namespace
}  // namespace orv
