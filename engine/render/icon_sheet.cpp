#include "engine/render/icon_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/shape_sdf.h"

namespace orv {
namespace {

// Shapes are given in the unit box [-1, 1] and kept inside about 0.75 so the glow has room.
constexpr float kStroke = 0.13f;      // the one stroke weight of the set (width, in box units)
constexpr float kGlowRadius = 0.16f;  // how far the glow reaches past the stroke
constexpr float kGlowAlpha = 0.55f;
constexpr float kFillAlpha = 0.22f;   // the faint inside that helps icons read when small

float Len(Vec2 p) { return p.magnitude(); }

using sdf::Box;
using sdf::Circle;
using sdf::Polygon;
using sdf::Segment;

std::vector<Vec2> Star(int points, float outer, float inner, Vec2 c) {
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * points; ++i) {
    const double a = (90.0 + 180.0 * i / points) * 3.14159265358979323846 / 180.0;
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back({c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))});
  }
  return v;
}

// An icon: the distance to its stroke's centre line and the signed distance of its inside (the
// faint fill; positive everywhere for icons without one).
struct Shape {
  float line;
  float inside;
};

Shape Icon(int index, Vec2 p) {
  constexpr float kNone = 1e3f;
  switch (index) {
    case kIconCredits: {
      const float outer = Circle(p, {}, 0.66f);
      const float inner = std::fabs(Circle(p, {}, 0.36f));
      return {std::min(std::fabs(outer), inner), outer};
    }
    case kIconGem: {
      const std::vector<Vec2> outline = {{-0.42f, 0.5f}, {0.42f, 0.5f}, {0.72f, 0.12f}, {0.f, -0.7f}, {-0.72f, 0.12f}};
      const float edge = Polygon(p, outline);
      const float table = std::min({Segment(p, {-0.72f, 0.12f}, {0.72f, 0.12f}), Segment(p, {-0.22f, 0.12f}, {0.f, -0.7f}),
                                    Segment(p, {0.22f, 0.12f}, {0.f, -0.7f})});
      return {std::min(std::fabs(edge), table), edge};
    }
    case kIconEnergy: {
      const std::vector<Vec2> bolt = {{0.14f, 0.74f}, {-0.44f, -0.06f}, {-0.02f, -0.06f}, {-0.16f, -0.74f},
                                      {0.44f, 0.1f},  {0.04f, 0.1f},    {0.26f, 0.74f}};
      const float edge = Polygon(p, bolt);
      return {std::fabs(edge), edge};
    }
    case kIconPrestige: {
      const float edge = Polygon(p, Star(5, 0.74f, 0.33f, {0.f, -0.04f}));
      return {std::fabs(edge), edge};
    }
    case kIconLock: {
      const float body = Box(p, {0.f, -0.22f}, {0.5f, 0.38f}, 0.1f);
      float shackle = kNone;
      if (p.y >= 0.22f) shackle = std::fabs(Circle(p, {0.f, 0.22f}, 0.3f));
      shackle = std::min({shackle, Segment(p, {-0.3f, 0.22f}, {-0.3f, 0.16f}), Segment(p, {0.3f, 0.22f}, {0.3f, 0.16f})});
      const float hole = Segment(p, {0.f, -0.12f}, {0.f, -0.32f});
      return {std::min({std::fabs(body), shackle, hole}), body};
    }
    case kIconCheck:
      return {std::min(Segment(p, {-0.56f, 0.02f}, {-0.16f, -0.4f}), Segment(p, {-0.16f, -0.4f}, {0.6f, 0.46f})), kNone};
    case kIconClock: {
      const float face = Circle(p, {}, 0.66f);
      const float hands = std::min(Segment(p, {0.f, 0.f}, {0.f, 0.42f}), Segment(p, {0.f, 0.f}, {0.3f, -0.12f}));
      return {std::min(std::fabs(face), hands), face};
    }
    case kIconPlus:
      return {std::min(Segment(p, {-0.55f, 0.f}, {0.55f, 0.f}), Segment(p, {0.f, -0.55f}, {0.f, 0.55f})), kNone};
    case kIconClose:
      return {std::min(Segment(p, {-0.45f, -0.45f}, {0.45f, 0.45f}), Segment(p, {-0.45f, 0.45f}, {0.45f, -0.45f})), kNone};
    case kIconUpgrade:
      return {std::min({Segment(p, {0.f, -0.62f}, {0.f, 0.58f}), Segment(p, {-0.48f, 0.1f}, {0.f, 0.6f}),
                        Segment(p, {0.48f, 0.1f}, {0.f, 0.6f})}),
              kNone};
    case kIconSettings: {
      const float ring = std::fabs(Circle(p, {}, 0.44f));
      const float hub = std::fabs(Circle(p, {}, 0.16f));
      float teeth = kNone;
      for (int i = 0; i < 8; ++i) {
        const double a = 3.14159265358979323846 * i / 4.0;
        const Vec2 d{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        teeth = std::min(teeth, Segment(p, d * 0.5f, d * 0.7f));
      }
      return {std::min({ring, hub, teeth}), Circle(p, {}, 0.44f)};
    }
    case kIconInfo: {
      const float face = Circle(p, {}, 0.66f);
      const float mark = std::min(Segment(p, {0.f, -0.34f}, {0.f, 0.06f}), std::max(0.f, Circle(p, {0.f, 0.3f}, 0.02f)));
      return {std::min(std::fabs(face), mark), face};
    }
    case kIconWarning: {
      const std::vector<Vec2> tri = {{0.f, 0.66f}, {-0.72f, -0.58f}, {0.72f, -0.58f}};
      const float edge = Polygon(p, tri);
      const float mark = std::min(Segment(p, {0.f, 0.26f}, {0.f, -0.16f}), std::max(0.f, Circle(p, {0.f, -0.38f}, 0.02f)));
      return {std::min(std::fabs(edge), mark), edge};
    }
    case kIconPlay: {
      const std::vector<Vec2> tri = {{-0.4f, 0.62f}, {-0.4f, -0.62f}, {0.64f, 0.f}};
      const float edge = Polygon(p, tri);
      return {std::fabs(edge), edge};
    }
    case kIconPlanet: {
      const float body = Circle(p, {}, 0.36f);
      // A tilted ring: an ellipse drawn only where it passes in front of or beside the body.
      const Vec2 u{0.94f, 0.34f}, v{-0.34f, 0.94f};
      const float squash = 0.3f;
      const Vec2 q{Vec2::Dot(p, u), Vec2::Dot(p, v) / squash};
      // Distance to the ellipse to first order: the level offset over its gradient.
      const float lq = std::max(Len(q), 1e-4f);
      const Vec2 grad = (u * q.x + v * (q.y / squash)) / lq;
      float ring = std::fabs(lq - 0.62f) / std::max(Len(grad), 1e-4f);
      if (body < kStroke && q.y > 0) ring = kNone;  // hidden behind the planet
      return {std::min(std::fabs(body), ring), body};
    }
    case kIconCrystal: {
      const std::vector<Vec2> outline = {{0.f, 0.78f},  {0.46f, 0.4f},   {0.46f, -0.4f},
                                         {0.f, -0.78f}, {-0.46f, -0.4f}, {-0.46f, 0.4f}};
      const float edge = Polygon(p, outline);
      // The crown's facets meeting on the spine, unlike the main gem's flat table.
      const float facets = std::min({Segment(p, {-0.46f, 0.4f}, {0.f, 0.14f}), Segment(p, {0.46f, 0.4f}, {0.f, 0.14f}),
                                     Segment(p, {0.f, 0.14f}, {0.f, -0.78f})});
      return {std::min(std::fabs(edge), facets), edge};
    }
    case kIconDarkMatter: {
      // A hollow core inside a broken swirl of three arcs: unlike the planet's solid body and ring.
      const float core = Circle(p, {}, 0.2f);
      const float r = Len(p);
      float swirl = kNone;
      if (r > 0.3f && r < 0.8f) {
        const float a = std::atan2(p.y, p.x);
        for (int k = 0; k < 3; ++k) {
          // Each arm's radius grows with the angle from its start, a third of a turn long.
          const float start = static_cast<float>(k) * 2.0943951f;
          float t = a - start;
          while (t < 0) t += 6.2831853f;
          if (t < 2.0943951f * 0.8f) swirl = std::min(swirl, std::fabs(r - (0.34f + 0.17f * t)));
        }
      }
      return {std::min(std::fabs(core), swirl), Circle(p, {}, 0.34f)};
    }
    case kIconSatelliteCurrency: {
      // Panels as tall as the body, so the glyph keeps its weight at text size.
      const float body = Box(p, {0.f, -0.08f}, {0.17f, 0.26f}, 0.05f);
      const float left = Box(p, {-0.54f, -0.08f}, {0.2f, 0.32f}, 0.03f);
      const float right = Box(p, {0.54f, -0.08f}, {0.2f, 0.32f}, 0.03f);
      const float arms =
          std::min(Segment(p, {-0.34f, -0.08f}, {-0.17f, -0.08f}), Segment(p, {0.17f, -0.08f}, {0.34f, -0.08f}));
      const float dish = std::min(Segment(p, {0.f, 0.18f}, {0.f, 0.46f}), std::fabs(Circle(p, {0.f, 0.58f}, 0.11f)));
      const float inside = std::min({body, left, right});
      return {std::min({std::fabs(body), std::fabs(left), std::fabs(right), arms, dish}), inside};
    }
    case kIconBlock: {
      // A cube seen from above a corner: the outline and the three edges meeting at the near corner.
      const std::vector<Vec2> outline = {{0.f, 0.68f}, {0.6f, 0.36f}, {0.6f, -0.36f}, {0.f, -0.68f}, {-0.6f, -0.36f},
                                         {-0.6f, 0.36f}};
      const float edge = Polygon(p, outline);
      const float inner = std::min({Segment(p, {0.f, 0.04f}, {0.f, -0.68f}), Segment(p, {0.f, 0.04f}, {0.6f, 0.36f}),
                                    Segment(p, {0.f, 0.04f}, {-0.6f, 0.36f})});
      return {std::min(std::fabs(edge), inner), edge};
    }
    case kIconDyson: {
      // A small star held in a ring of four panels with gaps between them: the sphere being built.
      const float star = Polygon(p, Star(4, 0.34f, 0.13f, {}));
      const float r = Len(p);
      float ring = std::fabs(r - 0.64f);
      const float a = std::atan2(p.y, p.x) + 0.7853982f;  // the gaps sit on the diagonals
      const float quarter = 1.5707963f;
      const float t = a - quarter * std::floor(a / quarter);
      if (std::min(t, quarter - t) * r < 0.09f) ring = kNone;
      return {std::min(std::fabs(star), ring), star};
    }
    case kIconSun: {
      // A disc and eight short rays, apart from it so the glyph reads at text size.
      const float disc = Circle(p, {}, 0.3f);
      float rays = kNone;
      for (int k = 0; k < 8; ++k) {
        const float a = 0.7853982f * static_cast<float>(k);
        const Vec2 d{std::cos(a), std::sin(a)};
        rays = std::min(rays, Segment(p, d * 0.5f, d * 0.74f));
      }
      return {std::min(std::fabs(disc), rays), disc};
    }
    case kIconSprout: {
      // A stem from the ground line and two leaves opening from its top.
      const float stem = Segment(p, {0.f, -0.62f}, {0.f, 0.12f});
      const float ground = Segment(p, {-0.46f, -0.62f}, {0.46f, -0.62f});
      auto leaf = [&](Vec2 base, Vec2 tip) {
        // A lens: the meeting of two circles through base and tip.
        const Vec2 mid = (base + tip) * 0.5f, along = tip - base;
        const Vec2 n = Vec2(-along.y, along.x).normalized() * (0.35f * along.magnitude());
        const float r = std::sqrt(Vec2::Dot(along * 0.5f, along * 0.5f) + Vec2::Dot(n, n));
        return std::max(Circle(p, mid + n, r), Circle(p, mid - n, r));
      };
      const float left = leaf({0.f, 0.12f}, {-0.58f, 0.56f}), right = leaf({0.f, 0.12f}, {0.58f, 0.56f});
      const float inside = std::min(left, right);
      return {std::min({stem, ground, std::fabs(left), std::fabs(right)}), inside};
    }
    case kIconChest: {
      // The lid's rounder corners and the seam between lid and body read as a chest, not a box;
      // the clasp straddles the seam.
      const float body = Box(p, {0.f, -0.24f}, {0.66f, 0.36f}, 0.06f);
      const float lid = Box(p, {0.f, 0.32f}, {0.66f, 0.2f}, 0.16f);
      const float clasp = Box(p, {0.f, 0.1f}, {0.12f, 0.15f}, 0.03f);
      return {std::min({std::fabs(body), std::fabs(lid), std::fabs(clasp)}), std::min(body, lid)};
    }
    default:
      return {kNone, kNone};
  }
}

}  // namespace

const char* IconGlyphName(int index) {
  static const char* kNames[kIconCount] = {"credits", "gem",     "energy",   "prestige", "lock",
                                           "check",   "clock",   "plus",     "close",    "upgrade",
                                           "settings", "info",   "warning",  "play",     "planet",
                                           "crystal", "dark_matter", "satellite_currency", "block",
                                           "dyson",   "sun",     "sprout",   "chest"};
  return index >= 0 && index < kIconCount ? kNames[index] : "";
}

PixelImage RenderIconGlyph(int index, int size, const Color& color) {
  const int s = std::clamp(size, 4, 1024);
  PixelImage img{s, s, std::vector<Color32>(static_cast<std::size_t>(s) * s, Color32(0, 0, 0, 0))};
  const float px = 2.f / static_cast<float>(s);
  const bool known = index >= 0 && index < kIconCount;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const Vec2 p{(x + 0.5f) * px - 1.f, (y + 0.5f) * px - 1.f};
      float a = 0;
      if (known) {
        const Shape sh = Icon(index, p);
        const float stroke = sh.line - 0.5f * kStroke;  // signed distance to the stroke's edge
        const float cover = std::clamp(0.5f - stroke / px, 0.f, 1.f);
        const float fill = kFillAlpha * std::clamp(0.5f - sh.inside / px, 0.f, 1.f);
        const float out = std::max(stroke, 0.f) / kGlowRadius;
        const float glow = kGlowAlpha * static_cast<float>(std::exp(-2.5 * static_cast<double>(out) * out)) *
                           std::clamp((1.f - std::max(std::fabs(p.x), std::fabs(p.y)) - px) / (3 * px), 0.f, 1.f);
        // Stroke over fill over glow, all in the one colour.
        a = cover + (1.f - cover) * (fill + (1.f - fill) * glow);
      }
      // Clear pixels keep the colour, so filtering fades the icon out instead of darkening it.
      img.pixels[static_cast<std::size_t>(y) * s + x] = Color32::FromColor(color.WithAlpha(color.a * a));
    }
  return img;
}

}  // namespace orv
