/*
 * Draws the planet's tiles, the ship's hull, its grey silhouette and its glow from distance and
 * polygon tests. Each look is a function from a point to a straight-alpha colour, which RenderRows
 * samples 16 times a pixel before the image goes into an atlas. The ship's sprites are looked up
 * in the shared atlas first, so a later call reuses the drawn one, while the tiles keep an atlas
 * of their own and a map by cell size.
 */
#include "game/run/views/run_look.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"

namespace orv::run {

namespace {

constexpr int kTilePx = 16;

PixelImage Render(int w, int h, const std::function<Color(float, float)>& colour_at) {
  return RunLook::Render(w, h, colour_at);
}

// Signed distance to a rounded box centred at the origin (negative inside).
float RoundedBox(float x, float y, float half, float radius) {
  // With half 8 and radius 2, the middle of a side (8, 0) gives q = (2, -6) and distance 0, while
  // the corner (8, 8) gives q = (2, 2) and about 0.83, outside the rounding.
  const float qx = std::fabs(x) - half + radius, qy = std::fabs(y) - half + radius;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The hull seen from above in a 48 x 64 box, nose up: a dart with swept wings.
const std::vector<Vec2>& HullBody() {
  // Symmetric about x = 24, which the engine, canopy and stripe tests measure from. Static,
  // because PolygonInside keeps only a reference to it.
  static const std::vector<Vec2> body = {{24, 62}, {31, 36}, {45, 14}, {44, 6}, {31, 12}, {28, 4},
                                         {20, 4},  {17, 12}, {4, 6},   {3, 14}, {17, 36}};
  return body;
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The two tiles of one cell size, packed together so they share a page.
struct TilePair {
  SpritePtr inside, stroke;
};

// Draws both tiles on the first request for a size, whichever of the two is asked for. The
// returned reference stays good because a std::map does not move its entries when others are
// added.
TilePair& Tiles(float cell_size) {
  static SpriteAtlas atlas(256, 2);
  static std::map<int, TilePair> by_size;
  const int key = static_cast<int>(std::lround(cell_size * 100000.0f));
  auto it = by_size.find(key);
  if (it != by_size.end()) return it->second;
  // Makes the 16 pixels span one cell: a size of 0.02 gives 800 pixels per unit. The floor keeps a
  // size of zero from dividing by zero.
  const float ppu = static_cast<float>(kTilePx) / std::max(cell_size, 1e-4f);
  const float c = kTilePx / 2.0f;
  // The fill: a block that is a little lighter towards its top-left, so a field of cells reads
  // as rock rather than a flat sheet; white on average so the cell colour stays true.
  auto inside = Render(kTilePx, kTilePx, [c](float x, float y) {
    const float d = RoundedBox(x - c, y - c, c, 2.0f);
    const float shade = 0.92f + 0.12f * ((y - x) / kTilePx);
    return Color{shade, shade, shade, std::clamp(0.5f - d, 0.0f, 1.0f)};
  });
  // The rim: a dark line along the block's edge.
  auto stroke = Render(kTilePx, kTilePx, [c](float x, float y) {
    const float d = RoundedBox(x - c, y - c, c, 2.0f);
    // The first factor ends the line outside the edge, the second fades it inwards: full at d =
    // -0.5, half at d = -1.1 and gone at d = -1.6.
    const float band = std::clamp(0.5f - d, 0.0f, 1.0f) * std::clamp(d + 1.6f, 0.0f, 1.0f);
    return Color{0.02f, 0.02f, 0.06f, 0.55f * band};
  });
  const std::string k = std::to_string(key);
  auto sprites = atlas.AddGroup({{"run.tile.inside." + k, inside, {0.5f, 0.5f}, ppu, {}},
                                 {"run.tile.stroke." + k, stroke, {0.5f, 0.5f}, ppu, {}}});
  return by_size[key] = TilePair{sprites[0], sprites[1]};
}

// Where the edge a-b crosses the line at height y; only for an edge that spans it. One
// expression for both tests, so they agree to the bit.
inline bool Spans(Vec2 a, Vec2 b, float y) { return (a.y > y) != (b.y > y); }
// Call it only where Spans holds: the two heights then differ, so the division cannot be by zero.
inline float CrossingX(Vec2 a, Vec2 b, float y) { return (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x; }
}  // namespace

// Flips once for each edge crossed to the right of the point, so an odd count means inside. For
// the hull at (24, 30) the crossings lie near x = 13.2 and 34.8; one is to the right, so the point
// is in.
bool RunLook::InPolygon(const std::vector<Vec2>& poly, float x, float y) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if (Spans(a, b, y) && x < CrossingX(a, b, y)) in = !in;
  }
  return in;
}

bool PolygonInside::operator()(float x, float y) {
  std::uint32_t bits;
  std::memcpy(&bits, &y, sizeof bits);
  // The product's top six bits pick one of the 64 lines, so the shift and the size of lines_ must
  // change together. Two heights that share a slot evict each other, which costs a recomputation
  // but never a wrong answer, since the full bits are compared.
  Line& line = lines_[(bits * 2654435761u) >> 26];
  if (!line.valid || line.y_bits != bits) {
    line.valid = true;
    line.y_bits = bits;
    line.crossings.clear();
    for (std::size_t i = 0, j = poly_.size() - 1; i < poly_.size(); j = i++) {
      const Vec2 a = poly_[i], b = poly_[j];
      if (Spans(a, b, y)) line.crossings.push_back(CrossingX(a, b, y));
    }
  }
  bool in = false;
  for (const float cx : line.crossings) in ^= x < cx;
  return in;
}

SpritePtr RunLook::InsideTile(float cell_size) { return Tiles(cell_size).inside; }
SpritePtr RunLook::StrokeTile(float cell_size) { return Tiles(cell_size).stroke; }

PixelImage RunLook::Render(int w, int h, const std::function<Color(float, float)>& colour_at) {
  PixelImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h);
  RenderRows(img, 0, h, colour_at);
  return img;
}

void RunLook::RenderRows(PixelImage& img, int y0, int y1, const std::function<Color(float, float)>& colour_at) {
  const int w = img.width;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const Color c = colour_at(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                                    static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4);
          // Colours are weighted by alpha so that transparent samples do not tint an edge: 8
          // opaque white samples and 8 clear ones give white at alpha 0.5, not grey.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      Color out{0, 0, 0, a / 16};
      if (a > 0) out = {r / a, g / a, b / a, a / 16};
      img.pixels[static_cast<std::size_t>(y) * w + x] = Color32::FromColor(out);
    }
  }
}

SpritePtr RunLook::ShipHull() {
  if (SpritePtr s = SpriteAtlas::Shared().Find("run.ship.hull")) return s;
  constexpr int kW = 48, kH = 64;
  PolygonInside inside(HullBody());
  const Color hull{0.78f, 0.84f, 0.92f, 1}, edge{0.30f, 0.36f, 0.48f, 1};
  const Color accent{0.30f, 0.85f, 1.0f, 1}, canopy{0.10f, 0.22f, 0.38f, 1};
  auto img = Render(kW, kH, [&](float x, float y) {
    const float ex = std::fabs(x - 24), ey = y - 3;
    // ex folds the two halves together, so this one glow appears at both x = 20 and x = 28, around
    // y = 3. It shows only outside the body.
    const float engine = std::max(0.0f, 1.0f - std::sqrt((ex - 4) * (ex - 4) + ey * ey * 0.8f) / 4.0f);
    if (!inside(x, y)) return Color{accent.r, accent.g, accent.b, 0.9f * engine};
    // Darker towards the outline (sampled by the distance to the nearest edge probe).
    bool near_edge = false;
    for (const Vec2 o : {Vec2{1.6f, 0}, Vec2{-1.6f, 0}, Vec2{0, 1.6f}, Vec2{0, -1.6f}})
      near_edge = near_edge || !inside(x + o.x, y + o.y);
    if (near_edge) return edge;
    const float cx = (x - 24) / 4.0f, cy = (y - 38) / 9.0f;
    if (cx * cx + cy * cy < 1) return Mix(canopy, accent, std::max(0.0f, cy) * 0.6f);
    // Cyan stripes along the wings.
    if (y > 12 && y < 16 && std::fabs(x - 24) > 9) return accent;
    return Mix(hull, Color{1, 1, 1, 1}, std::clamp((y - 10) / 80.0f, 0.0f, 0.3f));
  });
  return SpriteAtlas::Shared().Add("run.ship.hull", img, {0.5f, 0.5f}, 128.0f);
}

namespace {
constexpr int kSilhouetteSize = 96;
constexpr const char* kSilhouetteName = "run.ship.silhouette";

Color SilhouetteAt(PolygonInside& inside, float px, float py) {
  constexpr float kScale = kSilhouetteSize * 0.9f / 64;  // the body's height fills nine tenths of the square
  const float x = (px - kSilhouetteSize / 2.0f) / kScale + 24, y = (py - kSilhouetteSize / 2.0f) / kScale + 33;
  if (!inside(x, y)) return Color{1, 1, 1, 0};
  bool near_edge = false;
  for (const Vec2 o : {Vec2{1.6f, 0}, Vec2{-1.6f, 0}, Vec2{0, 1.6f}, Vec2{0, -1.6f}})
    near_edge = near_edge || !inside(x + o.x, y + o.y);
  if (near_edge) return Color{0.72f, 0.72f, 0.72f, 1};
  const float cx = (x - 24) / 4.0f, cy = (y - 38) / 9.0f;
  if (cx * cx + cy * cy < 1) return Color{0.45f, 0.45f, 0.45f, 1};  // the canopy
  if (y > 12 && y < 16 && std::fabs(x - 24) > 9) return Color{0.6f, 0.6f, 0.6f, 1};
  return Color{1, 1, 1, 1};
}
}  // namespace

SpritePtr RunLook::ShipSilhouette() {
  if (SpritePtr s = SpriteAtlas::Shared().Find(kSilhouetteName)) return s;
  PolygonInside inside(HullBody());
  auto img = Render(kSilhouetteSize, kSilhouetteSize, [&](float px, float py) { return SilhouetteAt(inside, px, py); });
  return SpriteAtlas::Shared().Add(kSilhouetteName, img, {0.5f, 0.5f}, 128.0f);
}

// The steps share one Work, which their closures keep alive. Each draws from the row where the
// previous one stopped up to its own end, so run them in the order returned.
std::vector<std::function<void()>> RunLook::ShipSilhouetteSteps(int bands) {
  struct Work {
    PolygonInside inside{HullBody()};
    PixelImage img;
    int next_row = 0;
  };
  // At least one step, or nothing would add the sprite; at most one per row, so that no step is
  // empty.
  bands = std::clamp(bands, 1, kSilhouetteSize);
  auto work = std::make_shared<Work>();
  work->img.width = work->img.height = kSilhouetteSize;
  work->img.pixels.resize(static_cast<std::size_t>(kSilhouetteSize) * kSilhouetteSize);
  std::vector<std::function<void()>> steps;
  for (int b = 0; b < bands; ++b) {
    // Multiplying before dividing spreads the remainder and ends exactly at 96: five bands end at
    // rows 19, 38, 57, 76 and 96.
    const int y1 = kSilhouetteSize * (b + 1) / bands;
    const bool last = b == bands - 1;
    steps.push_back([work, y1, last] {
      // Made meanwhile (the page opened early): nothing left to do.
      if (SpriteAtlas::Shared().Find(kSilhouetteName) || work->next_row >= kSilhouetteSize) return;
      RenderRows(work->img, work->next_row, y1,
                 [&w = *work](float px, float py) { return SilhouetteAt(w.inside, px, py); });
      work->next_row = y1;
      if (last) SpriteAtlas::Shared().Add(kSilhouetteName, work->img, {0.5f, 0.5f}, 128.0f);
    });
  }
  return steps;
}

SpritePtr RunLook::ShipMarker() {
  if (SpritePtr s = SpriteAtlas::Shared().Find("run.ship.marker")) return s;
  constexpr int kS = 64;
  auto img = Render(kS, kS, [](float x, float y) {
    const float r = std::sqrt((x - 32) * (x - 32) + (y - 32) * (y - 32)) / 32.0f;
    // The max matters in the corners, where r exceeds 1 and squaring a negative value would bring
    // the glow back.
    const float a = std::pow(std::max(0.0f, 1.0f - r), 2.0f) * 0.55f;
    return Color{0.30f, 0.85f, 1.0f, a};
  });
  return SpriteAtlas::Shared().Add("run.ship.marker", img, {0.5f, 0.5f}, 64.0f);
}

}  // namespace orv::run
