/*
 * Draws each picture as a mask, computed pixel by pixel from the distance between the pixel's
 * centre and a shape. Coverage between 0 and 1 becomes an alpha byte, the mask becomes a white
 * texture, and all but the bullet's are wrapped in a sprite. The bullet skips the white step
 * because its red channel carries data too. Each getter keeps its picture in a local static, so
 * the first call pays for the drawing and later calls return the same object.
 */
#include "game/events/gates/scene/gates_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/format.h"

namespace orv::gates {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Clamping comes before the narrowing cast, so callers may pass coverage outside 0 to 1, as
// ChevronImage does, without the byte wrapping round. Half coverage is 127.5 and becomes 128.
std::uint8_t Byte(float coverage) { return static_cast<std::uint8_t>(fmt::RoundHalfEven(Clamp01(coverage) * 255.0)); }
float SmoothStep(float x) {
  x = Clamp01(x);
  return x * x * (3 - 2 * x);
}
// Distance from a pixel centre to the image centre, in half widths.
float Radial(int x, int y, int s) {
  // Corners lie beyond 1: in a 64 pixel image the corner pixel gives about 1.39, so callers must
  // cope with values above 1.
  const float c = s / 2.0f;
  return std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
}

Texture2DPtr NewTexture(int s, const char* name, const std::vector<Color32>& pixels) {
  Texture2DPtr t = Texture2D::Create(s, s);
  t->name = name;
  t->SetWrapMode(WrapMode::Clamp);
  t->SetFilterMode(FilterMode::Bilinear);
  t->SetPixels32(pixels);
  t->Apply(false, true);
  return t;
}

// Transparent pixels stay white as well, so filtering between neighbours blends only alpha and
// brings no dark fringe into the edges.
std::vector<Color32> White(const std::vector<std::uint8_t>& alpha) {
  std::vector<Color32> px(alpha.size());
  for (std::size_t i = 0; i < alpha.size(); ++i) px[i] = Color32(255, 255, 255, alpha[i]);
  return px;
}

// Passing the image size as pixels per unit is what makes a 48 pixel drone and a 128 pixel ring
// equally wide in the world. The border is in pixels, the same on all four sides.
SpritePtr NewSprite(int s, const char* name, const std::vector<std::uint8_t>& alpha, float border = 0) {
  return Sprite::Create(NewTexture(s, name, White(alpha)), Rect(0, 0, static_cast<float>(s), static_cast<float>(s)),
                        {0.5f, 0.5f}, static_cast<float>(s), Vec4(border, border, border, border));
}

// The union of convex outlines (corners counter-clockwise, in image units), filled with one
// pixel of anti-aliasing at the edges.
std::vector<std::uint8_t> Polygons(int s, const std::vector<std::vector<Vec2>>& shapes) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s * s));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const float px = (x + 0.5f) / s, py = (y + 0.5f) / s;
      float best = 0;
      for (const auto& pts : shapes) {
        float d = 1e9f;
        bool inside = true;
        for (std::size_t i = 0; i < pts.size(); ++i) {
          const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
          d = std::min(d, GatesArt::SegmentDistance(px, py, a.x, a.y, b.x, b.y));
          // A negative cross product puts the pixel to the right of this edge, hence outside. That
          // holds only for convex, counter-clockwise outlines; a clockwise one would count its
          // whole interior as outside.
          if ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x) < 0) inside = false;
        }
        // Coverage is 0.5 on the outline and reaches 1 half a pixel inside. Taking the maximum
        // joins the shapes without adding their soft edges together.
        best = std::max(best, Clamp01(0.5f + (inside ? d : -d) * s));
      }
      out[static_cast<std::size_t>(y * s + x)] = Byte(best);
    }
  return out;
}

}  // namespace

// Signed distance, negative inside. The box is shrunk by r on each side, the distance to that
// inner box is measured, and r is taken off again, so r must not exceed half the shorter side. For
// a 64 by 64 box with r 18, the point (32, 0.5) has qx -14 and qy 17.5, giving -0.5.
float GatesArt::RoundRectDistance(float px, float py, float w, float h, float r) {
  const float qx = std::fabs(px - w / 2) - (w / 2 - r), qy = std::fabs(py - h / 2) - (h / 2 - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::min(std::max(qx, qy), 0.0f) + std::sqrt(ox * ox + oy * oy) - r;
}

float GatesArt::SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // Clamping t measures past the ends to the nearest end point, which gives strokes round caps. A
  // segment of no length uses its start point instead of dividing by zero.
  const float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

std::vector<std::uint8_t> GatesArt::RoundRect(int s, float radius, float stroke) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s * s));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const float d = RoundRectDistance(x + 0.5f, y + 0.5f, static_cast<float>(s), static_cast<float>(s), radius);
      float c = Clamp01(0.5f - d);
      // Keeps only a band along the inside of the edge. With stroke 5, coverage is still full at d
      // = -4.5, half at -5 and gone at -5.5.
      if (stroke > 0) c = std::min(c, Clamp01(d + stroke + 0.5f));
      out[static_cast<std::size_t>(y * s + x)] = Byte(c);
    }
  return out;
}

// The minimum keeps the base of the power from going negative in the corners, where a fractional
// exponent would yield NaN. Halfway out the alpha is 0.5 to the power 1.6, about 0.33.
std::vector<std::uint8_t> GatesArt::Dot(int s) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s * s));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
      out[static_cast<std::size_t>(y * s + x)] =
          Byte(static_cast<float>(std::pow(1.0 - std::min(Radial(x, y, s), 1.0f), 1.6)));
  return out;
}

std::vector<std::uint8_t> GatesArt::RingImage(int s, float thickness) {
  const float h = thickness / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s * s));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Brightness peaks on the middle of the band and falls to 0 at h on either side, so
      // thickness must be above 0. Thickness 0.12 peaks at 0.92 and spans 0.86 to 0.98, just short
      // of the image edge.
      const float v = Clamp01(1 - std::fabs(Radial(x, y, s) - (1 - h - 0.02f)) / h);
      out[static_cast<std::size_t>(y * s + x)] = Byte(v * v);
    }
  return out;
}

std::vector<std::uint8_t> GatesArt::ChevronImage(int s) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s * s));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const float u = (x + 0.5f) / s - 0.5f, v = (y + 0.5f) / s;
      const float d = std::min(SegmentDistance(u, v, -0.4f, 0.25f, 0, 0.7f), SegmentDistance(u, v, 0, 0.7f, 0.4f, 0.25f));
      // The stroke reaches 0.08 of the image from its centre line and fades over its outer two
      // pixels. Beyond that the value is negative and Byte turns it into 0.
      out[static_cast<std::size_t>(y * s + x)] = Byte((0.08f - d) * s * 0.5f);
    }
  return out;
}

std::vector<Color32> GatesArt::BulletImage(int s) {
  std::vector<Color32> out(static_cast<std::size_t>(s * s));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const float t = Radial(x, y, s);
      const float core = 1 - SmoothStep((t - 0.26f) / 0.14f);
      const float edge = SmoothStep((t - 0.45f) / 0.08f);
      const float halo_base = Clamp01(2 - 2 * t);
      const float halo = 0.3f * halo_base * halo_base;
      // The body is opaque up to t = 0.45 and has given way to the halo by 0.53; the halo reaches
      // 0 at the rim. At t = 0.75 only the halo is left, with alpha 0.075.
      out[static_cast<std::size_t>(y * s + x)] = Color32(Byte(core), 255, 255, Byte(1 - edge + edge * halo));
    }
  return out;
}

const SpritePtr& GatesArt::Panel() {
  // The 20 pixel border is wider than the corner radius of 18, so stretching the panel leaves its
  // corners round. Raise both together; Frame relies on the same pair.
  static const SpritePtr s = NewSprite(64, "GatesPanel", RoundRect(64, 18, 0), 20);
  return s;
}
const SpritePtr& GatesArt::Frame() {
  static const SpritePtr s = NewSprite(64, "GatesFrame", RoundRect(64, 18, 5), 20);
  return s;
}
const SpritePtr& GatesArt::SoftDot() {
  static const SpritePtr s = NewSprite(64, "GatesDot", Dot(64));
  return s;
}
const SpritePtr& GatesArt::Ring() {
  static const SpritePtr s = NewSprite(128, "GatesRing", RingImage(128, 0.12f));
  return s;
}
const SpritePtr& GatesArt::Chevron() {
  static const SpritePtr s = NewSprite(64, "GatesChevron", ChevronImage(64));
  return s;
}
const Texture2DPtr& GatesArt::BulletTexture() {
  static const Texture2DPtr t = NewTexture(64, "GatesBulletTex", BulletImage(64));
  return t;
}
// The notch at the tail makes the outline concave, which Polygons cannot test, so it is split into
// two triangles along the middle. At an even size no pixel centre lies on that shared edge; at an
// odd size the middle column would be only half covered and show a seam.
const SpritePtr& GatesArt::Ship() {
  // An arrowhead with swept wings, pointing up.
  static const SpritePtr s =
      NewSprite(96, "GatesShip", Polygons(96, {{{0.5f, 0.97f}, {0.08f, 0.12f}, {0.5f, 0.3f}},
                                                  {{0.5f, 0.97f}, {0.5f, 0.3f}, {0.92f, 0.12f}}}));
  return s;
}
const SpritePtr& GatesArt::Drone() {
  static const SpritePtr s =
      NewSprite(48, "GatesDrone", Polygons(48, {{{0.5f, 0.95f}, {0.12f, 0.45f}, {0.5f, 0.08f}, {0.88f, 0.45f}}}));
  return s;
}

// Each step calls a getter and drops the result, leaving the picture in its static. Steps can run
// in any order or more than once, and a picture without a step is simply drawn at its first use.
const std::vector<std::function<void()>>& GatesArt::MakeSteps() {
  static const std::vector<std::function<void()>> steps = {
      [] { Panel(); },   [] { Frame(); },         [] { SoftDot(); }, [] { Ring(); },
      [] { Chevron(); }, [] { BulletTexture(); }, [] { Ship(); },    [] { Drone(); },
  };
  return steps;
}

}  // namespace orv::gates
