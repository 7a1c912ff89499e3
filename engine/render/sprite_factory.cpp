/*
 * Turns a description of a look (kind, sizes, colours) into a cached sprite. A SpriteFactory
 * method first clamps its sizes, builds a text key from what affects the picture, and hands
 * MakeSprite that key with a lambda that draws. The lambda runs only when the key is new: it
 * paints signed-distance shapes onto a Canvas in back-to-front layers, or writes gradient pixels
 * directly, and returns a PixelImage that MakeSprite uploads and stores. The cache and the
 * pixels-per-unit setting are one process-wide state shared by these methods. RenderIcon alone
 * draws without touching that state.
 */
#include "engine/render/sprite_factory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "engine/render/shape_sdf.h"

namespace orv {
namespace {

constexpr double kPi = std::numbers::pi;

// Signed distance in the image's own units (negative inside).
using Sdf = std::function<float(Vec2)>;

float Length(Vec2 p) { return p.magnitude(); }

// Short names for the distance functions. Taking an address with auto* compiles only while the
// function has a single overload. Being at namespace scope, the names can be used in lambdas that
// capture nothing.
constexpr auto* CircleSdf = &sdf::Circle;
constexpr auto* BoxSdf = &sdf::Box;
constexpr auto* SegmentSdf = &sdf::Segment;
constexpr auto* PolygonSdf = &sdf::Polygon;

// Vertices run counter-clockwise from start_deg. With n = 4 and a start of 90 degrees they are
// top, left, bottom, right, which is how Diamond uses it.
std::vector<Vec2> RegularPolygon(int n, float r, float start_deg) {
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) {
    const double a = (start_deg + 360.0 * i / n) * kPi / 180.0;
    v.push_back({r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a))});
  }
  return v;
}

// Alternates outer and inner vertices, starting with an outer one straight up. Five points give
// ten vertices 36 degrees apart: outer at 90, inner at 126, outer at 162, and so on.
std::vector<Vec2> StarPolygon(int points, float outer, float inner) {
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * points; ++i) {
    const double a = (90.0 + 180.0 * i / points) * kPi / 180.0;
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back({r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a))});
  }
  return v;
}

// Paints layers onto an image. Coordinates: the unit box [-1, 1] maps onto the image's shorter
// side, so shapes keep their aspect; one pixel is `px` units.
class Canvas {
 public:
  // Both sides must be at least 1, since the pixel size divides by the shorter one; callers pass
  // sizes through Clamp or an equivalent limit first.
  Canvas(int w, int h) : img_{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h)} {
    lin_.assign(img_.pixels.size(), Color::clear());
    px_ = 2.f / static_cast<float>(std::min(w, h));
  }
  float Px() const { return px_; }
  // Samples at pixel centres, with y growing upwards because row 0 is the bottom row. On a 96 x 64
  // image one pixel is 2/64 = 0.03125 units, so x runs from -1.484 to 1.484 and y from -0.984 to
  // 0.984.
  Vec2 Point(int x, int y) const {
    return {(x + 0.5f - img_.width * 0.5f) * px_, (y + 0.5f - img_.height * 0.5f) * px_};
  }
  // Coverage from the signed distance: a one-pixel antialiased edge.
  float Coverage(float d) const { return std::clamp(0.5f - d / px_, 0.f, 1.f); }

  // Source-over in straight alpha; `alpha_of` gives a per-pixel alpha scale (1 for solid fills).
  void Over(int i, const Color& c, float a) {
    if (a <= 0.f) return;
    Color& d = lin_[static_cast<std::size_t>(i)];
    // Over a clear pixel k is 0, so the layer's colour is stored unchanged with alpha a.
    // Half-transparent paint over an opaque pixel gives out_a = 1 and k = 0.5, an even mix.
    // Dividing by out_a keeps the colour straight rather than premultiplied.
    const float out_a = a + d.a * (1.f - a);
    if (out_a <= 0.f) return;
    const float k = d.a * (1.f - a);
    d = Color((c.r * a + d.r * k) / out_a, (c.g * a + d.g * k) / out_a, (c.b * a + d.b * k) / out_a, out_a);
  }
  // Evaluates the distance at each pixel of the image, so the cost grows with layers times area.
  // Later fills cover earlier ones, which makes the order of calls part of the picture.
  void Fill(const Sdf& sdf, const Color& c) {
    for (int y = 0; y < img_.height; ++y)
      for (int x = 0; x < img_.width; ++x) Over(y * img_.width + x, c, c.a * Coverage(sdf(Point(x, y))));
  }
  // Colour and alpha given per point (gradients, glows).
  void Shade(const std::function<Color(Vec2)>& f) {
    for (int y = 0; y < img_.height; ++y)
      for (int x = 0; x < img_.width; ++x) {
        const Color c = f(Point(x, y));
        Over(y * img_.width + x, c, c.a);
      }
  }
  // Ends the canvas: the image is moved out, so call this once and last. The tint multiplies the
  // composited result, alpha included, so it affects all layers alike.
  PixelImage Finish(const Color& tint) {
    for (std::size_t i = 0; i < lin_.size(); ++i) img_.pixels[i] = Color32::FromColor(lin_[i] * tint);
    BleedIntoClear();
    return std::move(img_);
  }

 private:
  // Clear pixels next to the shape take its colour (alpha stays 0): filtering between an edge
  // pixel and a clear neighbour then fades the shape's own colour out instead of mixing in black.
  void BleedIntoClear() {
    const int w = img_.width, h = img_.height;
    std::vector<Color32> src = img_.pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color32& d = img_.pixels[static_cast<std::size_t>(y) * w + x];
        // Tested after rounding to 8 bits, so a pixel whose faint alpha rounded down to 0 is
        // refilled as well.
        if (d.a != 0) continue;
        std::uint32_t r = 0, g = 0, b = 0, weight = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const Color32 n = src[static_cast<std::size_t>(ny) * w + nx];
            // Neighbours count in proportion to their alpha, so clear ones add nothing and the
            // colour spreads just one pixel outwards. The sums stay far below the 32-bit limit: at
            // most 8 x 255 x 255 = 520200.
            r += n.r * n.a;
            g += n.g * n.a;
            b += n.b * n.a;
            weight += n.a;
          }
        // No visible neighbour means no colour to borrow, and it also avoids dividing by zero
        // below.
        if (weight == 0) continue;
        // Adding half the weight rounds to nearest. Reds of 255 at alpha 64 and 100 at alpha 192
        // sum to 35520; with 128 added and divided by 256 that gives 139.
        d = Color32(static_cast<std::uint8_t>((r + weight / 2) / weight), static_cast<std::uint8_t>((g + weight / 2) / weight),
                    static_cast<std::uint8_t>((b + weight / 2) / weight), 0);
      }
  }

  PixelImage img_;
  // Layers accumulate here in floating point and are reduced to 8 bits once, in Finish, so
  // stacking many layers does not pile up rounding errors.
  std::vector<Color> lin_;
  float px_ = 1.f;
};

struct CacheState {
  std::map<std::string, SpritePtr> sprites;
  float ppu = 100.f;
};

// Built on first use, so it is ready even for a caller running during static initialisation.
// Lookups and inserts take no lock, so the factory must be used from one thread.
CacheState& Cache() {
  static CacheState c;
  return c;
}

// Every input that changes the picture has to be in the key, or a later request gets a sprite
// drawn for other values. Numbers are written with six decimals, so values that differ by less
// than that share one entry. Pixels per unit is included because it is fixed in the sprite when it
// is made.
std::string Key(const std::string& kind, std::initializer_list<float> numbers, std::initializer_list<Color> colors) {
  std::string k = kind;
  for (float f : numbers) k += ":" + std::to_string(f);
  for (const Color& c : colors) k += ":#" + ToHtmlRGBA(c);
  k += ":" + std::to_string(Cache().ppu);
  return k;
}

// `gpu_only`: a look nothing packs into an atlas keeps its pixels on the GPU alone once uploaded
// (read back if the GPU copy is released); the others stay readable so the atlas can copy them.
SpritePtr MakeSprite(const std::string& key, const std::function<PixelImage()>& draw, float border_px = 0.f,
                     bool gpu_only = false) {
  auto& cache = Cache().sprites;
  // On a hit border_px and gpu_only are ignored, as they are not part of the key. That holds
  // together because each kind of look derives them from values already in its key, or passes
  // constants.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  PixelImage img = draw();
  auto tex = Texture2D::Create(img.width, img.height, false);
  tex->name = key;
  tex->SetWrapMode(WrapMode::Clamp);
  tex->SetFilterMode(FilterMode::Bilinear);
  if (gpu_only) tex->KeepOnGpuOnly();
  tex->SetPixels32(img.pixels);
  tex->Apply(false, false);
  const Vec4 border = border_px > 0.f ? Vec4(border_px, border_px, border_px, border_px) : Vec4();
  SpritePtr sprite = Sprite::Create(tex, Rect(0.f, 0.f, static_cast<float>(img.width), static_cast<float>(img.height)),
                                    {0.5f, 0.5f}, Cache().ppu, border);
  // The sprite carries its cache key as its name, and SpriteAtlas::Pack keys by that name, so
  // packing the same look again finds the first copy.
  sprite->name = key;
  cache.emplace(key, sprite);
  return sprite;
}

// Applied before the key is built, so requests for 0 and -5 pixels both become the same 1-pixel
// sprite, and no image is empty or wider than 4096.
int Clamp(int size) { return std::clamp(size, 1, 4096); }

// ---- Icon looks: every icon is a few layers of primitives in its own colours. ----

const Color kGold(1.f, 0.78f, 0.2f), kGoldDark(0.85f, 0.55f, 0.1f), kGoldLight(1.f, 0.93f, 0.6f);
const Color kGem(0.35f, 0.85f, 1.f), kGemDark(0.15f, 0.5f, 0.9f), kGemLight(0.8f, 0.97f, 1.f);
// The edge colour is painted first on a slightly larger outline, and the body colour goes on top
// of it.
const Color kBolt(1.f, 0.9f, 0.25f), kBoltEdge(1.f, 0.6f, 0.1f);
const Color kSteel(0.75f, 0.78f, 0.82f), kSteelDark(0.45f, 0.48f, 0.55f);
const Color kGood(0.3f, 0.9f, 0.4f), kBad(1.f, 0.35f, 0.3f);

// Paints one icon in canvas units, so the same numbers work at any size. Layers go from back to
// front. A kind without a case here leaves the canvas clear.
void DrawIcon(Canvas& c, IconKind kind) {
  switch (kind) {
    case IconKind::Coin:
      c.Fill([](Vec2 p) { return CircleSdf(p, {}, 0.92f); }, kGoldDark);
      c.Fill([](Vec2 p) { return CircleSdf(p, {}, 0.76f); }, kGold);
      // Taking the absolute distance to a circle and subtracting 0.05 turns it into a ring, here
      // from radius 0.51 to 0.61.
      c.Fill([](Vec2 p) { return std::fabs(CircleSdf(p, {}, 0.56f)) - 0.05f; }, kGoldDark);
      c.Fill([](Vec2 p) { return SegmentSdf(p, {-0.3f, 0.45f}, {-0.5f, 0.15f}, 0.08f); }, kGoldLight);
      break;
    case IconKind::Gem: {
      const std::vector<Vec2> outline = {{-0.55f, 0.6f}, {0.55f, 0.6f}, {0.92f, 0.15f}, {0.f, -0.9f}, {-0.92f, 0.15f}};
      const std::vector<Vec2> table = {{-0.35f, 0.6f}, {0.35f, 0.6f}, {0.5f, 0.15f}, {-0.5f, 0.15f}};
      const std::vector<Vec2> left = {{-0.92f, 0.15f}, {-0.5f, 0.15f}, {0.f, -0.9f}};
      // The whole outline is filled first and the lighter and darker facets are laid over it, so
      // the facets' shared edges show gem colour and not background.
      c.Fill([&](Vec2 p) { return PolygonSdf(p, outline); }, kGem);
      c.Fill([&](Vec2 p) { return PolygonSdf(p, table); }, kGemLight);
      c.Fill([&](Vec2 p) { return PolygonSdf(p, left); }, kGemDark);
      break;
    }
    case IconKind::EnergyBolt: {
      const std::vector<Vec2> bolt = {{0.2f, 0.95f}, {-0.55f, -0.1f}, {-0.05f, -0.1f}, {-0.25f, -0.95f},
                                      {0.55f, 0.15f}, {0.05f, 0.15f}, {0.3f, 0.95f}};
      // Subtracting from a distance grows the shape and adding shrinks it. The rim extends 0.06
      // beyond the outline and the body stops 0.02 inside it, leaving an edge about 0.08 wide.
      c.Fill([&](Vec2 p) { return PolygonSdf(p, bolt) - 0.06f; }, kBoltEdge);
      c.Fill([&](Vec2 p) { return PolygonSdf(p, bolt) + 0.02f; }, kBolt);
      break;
    }
    case IconKind::Lock:
      // The shackle: the upper half of a ring, then two legs down into the body.
      c.Fill([](Vec2 p) { return p.y >= 0.15f ? std::fabs(CircleSdf(p, {0.f, 0.15f}, 0.38f)) - 0.1f : 1.f; },
             kSteelDark);
      c.Fill([](Vec2 p) { return SegmentSdf(p, {-0.38f, 0.15f}, {-0.38f, -0.1f}, 0.1f); }, kSteelDark);
      c.Fill([](Vec2 p) { return SegmentSdf(p, {0.38f, 0.15f}, {0.38f, -0.1f}, 0.1f); }, kSteelDark);
      // Drawn after the legs to hide their lower ends: the body's top is at y = 0.08, while the
      // legs reach down to about -0.2.
      c.Fill([](Vec2 p) { return BoxSdf(p, {0.f, -0.4f}, {0.62f, 0.48f}, 0.12f); }, kGold);
      c.Fill([](Vec2 p) { return std::min(CircleSdf(p, {0.f, -0.32f}, 0.12f),
                                          BoxSdf(p, {0.f, -0.52f}, {0.05f, 0.16f}, 0.02f)); },
             kGoldDark);
      break;
    case IconKind::Star: {
      const std::vector<Vec2> star = StarPolygon(5, 0.95f, 0.42f);
      // Moves the star down by 0.05 to look centred, because its top point reaches further than
      // its lower ones: it then spans about 0.90 to -0.82.
      c.Fill([&](Vec2 p) { return PolygonSdf(p - Vec2(0.f, -0.05f), star); }, kGold);
      break;
    }
    case IconKind::Arrow: {
      const std::vector<Vec2> arrow = {{-0.85f, 0.18f}, {0.15f, 0.18f}, {0.15f, 0.55f}, {0.9f, 0.f},
                                       {0.15f, -0.55f}, {0.15f, -0.18f}, {-0.85f, -0.18f}};
      // White, so that the tint alone decides the final colour; Plus does the same.
      c.Fill([&](Vec2 p) { return PolygonSdf(p, arrow); }, Color::white());
      break;
    }
    case IconKind::Check:
      c.Fill([](Vec2 p) { return std::min(SegmentSdf(p, {-0.65f, 0.05f}, {-0.2f, -0.45f}, 0.14f),
                                          SegmentSdf(p, {-0.2f, -0.45f}, {0.7f, 0.55f}, 0.14f)); },
             kGood);
      break;
    case IconKind::Cross:
      c.Fill([](Vec2 p) { return std::min(SegmentSdf(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.15f),
                                          SegmentSdf(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.15f)); },
             kBad);
      break;
    case IconKind::Plus:
      c.Fill([](Vec2 p) { return std::min(BoxSdf(p, {}, {0.75f, 0.16f}, 0.08f), BoxSdf(p, {}, {0.16f, 0.75f}, 0.08f)); },
             Color::white());
      break;
    case IconKind::Gear:
      c.Fill(
          [](Vec2 p) {
            float d = CircleSdf(p, {}, 0.62f);
            // Eight teeth at 45-degree steps. The sample point is turned instead of the box, so
            // one box on the x axis serves them all. It spans 0.55 to 0.95 and so overlaps the
            // disc of radius 0.62, leaving no gap at the root.
            for (int i = 0; i < 8; ++i) {
              const double a = kPi * i / 4.0;
              const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
              const Vec2 q{p.x * cs + p.y * sn, -p.x * sn + p.y * cs};  // into the tooth's frame
              d = std::min(d, BoxSdf(q, {0.75f, 0.f}, {0.2f, 0.13f}, 0.04f));
            }
            return std::max(d, -CircleSdf(p, {}, 0.24f));  // the axle hole
          },
          kSteel);
      break;
  }
}

}  // namespace

// Zero, negative and NaN values fall back to 100. Sprites already made keep their own scale; the
// same look requested afterwards has a different key and is drawn again.
void SpriteFactory::SetPixelsPerUnit(float ppu) { Cache().ppu = ppu > 0.f ? ppu : 100.f; }
float SpriteFactory::PixelsPerUnit() { return Cache().ppu; }
std::size_t SpriteFactory::CacheSize() { return Cache().sprites.size(); }
// Leaves the pixels-per-unit setting alone. A look requested after this gets a new sprite and
// texture, distinct from any that callers still hold.
void SpriteFactory::ClearCache() { Cache().sprites.clear(); }

SpritePtr SpriteFactory::Circle(int diameter, const Color& color) {
  const int d = Clamp(diameter);
  return MakeSprite(Key("circle", {float(d)}, {color}), [&] {
    Canvas c(d, d);
    c.Fill([](Vec2 p) { return CircleSdf(p, {}, 1.f); }, color);
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::Ring(int diameter, float thickness_px, const Color& color) {
  const int d = Clamp(diameter);
  return MakeSprite(Key("ring", {float(d), thickness_px}, {color}), [&] {
    Canvas c(d, d);
    // Half the band's width in canvas units, at least half a pixel. Centring the band at 1 - half
    // puts its outer rim exactly on the image edge: 4 pixels on a diameter of 64 give half =
    // 0.0625 and a band from 0.875 to 1.
    const float half = 0.5f * std::max(thickness_px, 1.f) * c.Px();
    c.Fill([&](Vec2 p) { return std::fabs(CircleSdf(p, {}, 1.f - half)) - half; }, color);
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::RoundedRect(int width, int height, float radius_px, const Color& color) {
  const int w = Clamp(width), h = Clamp(height);
  // A radius above half the shorter side is cut to that half, which gives a pill shape. The limit
  // is applied before the key, so all oversized radii share one sprite.
  const float r = std::clamp(radius_px, 0.f, 0.5f * static_cast<float>(std::min(w, h)));
  return MakeSprite(
      Key("roundrect", {float(w), float(h), r}, {color}),
      [&] {
        Canvas c(w, h);
        const float px = c.Px();
        // The half extents in units reach the image's edges: 128 x 64 gives 2 by 1.
        c.Fill([&](Vec2 p) { return BoxSdf(p, {}, {0.5f * w * px, 0.5f * h * px}, r * px); }, color);
        return c.Finish(Color::white());
      },
      std::ceil(r));
}

SpritePtr SpriteFactory::Triangle(int size, const Color& color) {
  const int s = Clamp(size);
  return MakeSprite(Key("triangle", {float(s)}, {color}), [&] {
    Canvas c(s, s);
    const std::vector<Vec2> v = {{0.f, 1.f}, {-1.f, -1.f}, {1.f, -1.f}};
    c.Fill([&](Vec2 p) { return PolygonSdf(p, v); }, color);
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::Diamond(int size, const Color& color) {
  const int s = Clamp(size);
  return MakeSprite(Key("diamond", {float(s)}, {color}), [&] {
    Canvas c(s, s);
    const std::vector<Vec2> v = RegularPolygon(4, 1.f, 90.f);
    c.Fill([&](Vec2 p) { return PolygonSdf(p, v); }, color);
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::Hexagon(int size, const Color& color) {
  const int s = Clamp(size);
  return MakeSprite(Key("hexagon", {float(s)}, {color}), [&] {
    Canvas c(s, s);
    const std::vector<Vec2> v = RegularPolygon(6, 1.f, 90.f);
    c.Fill([&](Vec2 p) { return PolygonSdf(p, v); }, color);
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::Star(int size, int points, float inner_ratio, const Color& color) {
  const int s = Clamp(size);
  const int n = std::clamp(points, 3, 32);
  // At a ratio of 1 the inner vertices lie on the outer circle, and the star becomes a regular
  // polygon with 2n sides.
  const float inner = std::clamp(inner_ratio, 0.05f, 1.f);
  return MakeSprite(Key("star", {float(s), float(n), inner}, {color}), [&] {
    Canvas c(s, s);
    const std::vector<Vec2> v = StarPolygon(n, 1.f, inner);
    c.Fill([&](Vec2 p) { return PolygonSdf(p, v); }, color);
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::Flag(const FlagDesign& d, int width) {
  const int w = Clamp(width);
  // Integer division rounds down: 96 gives 64 and 100 gives 66.
  const int h = std::max(2, w * 2 / 3);
  std::string key = Key("flag", {float(w), float(d.vertical), float(static_cast<int>(d.emblem)), d.emblemAt.x,
                                 d.emblemAt.y, d.emblemSize},
                        {d.emblemColor});
  // The number of stripes varies, so their colours are appended after the fixed part. A field
  // added to FlagDesign must enter this key too.
  for (const Color& c : d.stripes) key += ":#" + ToHtmlRGBA(c);
  return MakeSprite(key, [&] {
    Canvas c(w, h);
    const float half_w = static_cast<float>(w) / static_cast<float>(h);
    // Guards the divisions below. With no stripes the loop does not run and the emblem sits on a
    // clear background.
    const int n = std::max<int>(1, static_cast<int>(d.stripes.size()));
    for (int i = 0; i < static_cast<int>(d.stripes.size()); ++i) {
      Vec2 centre, half;
      if (d.vertical) {
        const float sw = 2.f * half_w / n;
        centre = {-half_w + sw * (i + 0.5f), 0.f};
        // Each stripe is a pixel wider on both sides, so the next one blends over solid colour.
        // Without the overlap, two half-covered edges on a seam would leave alpha 0.75 there.
        half = {sw * 0.5f + c.Px(), 1.f};
      } else {
        const float sh = 2.f / n;
        // Counts downwards from the top because y points up: three stripes are centred at 0.667, 0
        // and -0.667.
        centre = {0.f, 1.f - sh * (i + 0.5f)};
        half = {half_w, sh * 0.5f + c.Px()};
      }
      c.Fill([&](Vec2 p) { return BoxSdf(p, centre, half, 0.f); }, d.stripes[static_cast<std::size_t>(i)]);
    }
    const Vec2 at = d.emblemAt;
    const float r = d.emblemSize;
    switch (d.emblem) {
      case FlagDesign::Emblem::None: break;
      case FlagDesign::Emblem::Disc: c.Fill([&](Vec2 p) { return CircleSdf(p, at, r); }, d.emblemColor); break;
      case FlagDesign::Emblem::Star: {
        std::vector<Vec2> v = StarPolygon(5, r, 0.45f * r);
        for (Vec2& q : v) q = q + at;
        c.Fill([&](Vec2 p) { return PolygonSdf(p, v); }, d.emblemColor);
        break;
      }
      case FlagDesign::Emblem::Cross:
        c.Fill([&](Vec2 p) { return std::min(BoxSdf(p, at, {half_w, r * 0.3f}, 0.f), BoxSdf(p, at, {r * 0.3f, 1.f}, 0.f)); },
               d.emblemColor);
        break;
      // Ignores emblemAt: the upright stands at a third of the flag's width from the left, x =
      // -0.5 on a 3:2 flag. emblemSize sets only the thickness of the bars.
      case FlagDesign::Emblem::NordicCross:
        c.Fill([&](Vec2 p) {
          return std::min(BoxSdf(p, {0.f, 0.f}, {half_w, r * 0.3f}, 0.f),
                          BoxSdf(p, {-half_w / 3.f, 0.f}, {r * 0.3f, 1.f}, 0.f));
        }, d.emblemColor);
        break;
      case FlagDesign::Emblem::Diamond: {
        const std::vector<Vec2> v = {{at.x, at.y + r}, {at.x + r * 1.6f, at.y}, {at.x, at.y - r}, {at.x - r * 1.6f, at.y}};
        c.Fill([&](Vec2 p) { return PolygonSdf(p, v); }, d.emblemColor);
        break;
      }
      // Uses neither emblemAt nor emblemSize: it covers the upper half and the left 40 percent of
      // the width.
      case FlagDesign::Emblem::Canton:
        c.Fill([&](Vec2 p) { return BoxSdf(p, {-half_w + half_w * 0.4f, 0.5f}, {half_w * 0.4f, 0.5f}, 0.f); },
               d.emblemColor);
        break;
    }
    return c.Finish(Color::white());
  }, 0.f, /*gpu_only=*/true);
}

SpritePtr SpriteFactory::LinearGradient(int width, int height, const Color& from, const Color& to, bool horizontal) {
  const int w = Clamp(width), h = Clamp(height);
  return MakeSprite(Key("linear", {float(w), float(h), horizontal ? 1.f : 0.f}, {from, to}), [&] {
    PixelImage img{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Dividing by the size minus one makes the first and last pixels exactly `from` and `to`;
        // five pixels get 0, 0.25, 0.5, 0.75 and 1. A single pixel takes `from` instead of
        // dividing by zero.
        const float t = horizontal ? (w > 1 ? x / float(w - 1) : 0.f) : (h > 1 ? y / float(h - 1) : 0.f);
        img.pixels[static_cast<std::size_t>(y) * w + x] = Color32::FromColor(Color::Lerp(from, to, t));
      }
    return img;
  });
}

SpritePtr SpriteFactory::RadialGradient(int size, const Color& centre, const Color& edge) {
  const int s = Clamp(size);
  return MakeSprite(Key("radial", {float(s)}, {centre, edge}), [&] {
    PixelImage img{s, s, std::vector<Color32>(static_cast<std::size_t>(s) * s)};
    // Used only for its pixel coordinates; nothing is painted on it. Corners lie further than 1
    // from the centre, so the limit below gives them the plain edge colour.
    Canvas grid(s, s);
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x)
        img.pixels[static_cast<std::size_t>(y) * s + x] =
            Color32::FromColor(Color::Lerp(centre, edge, std::min(1.f, Length(grid.Point(x, y)))));
    return img;
  });
}

SpritePtr SpriteFactory::Glow(int size, const Color& color, float falloff) {
  const int s = Clamp(size);
  const float k = std::max(0.05f, falloff);
  return MakeSprite(Key("glow", {float(s), k}, {color}), [&] {
    Canvas c(s, s);
    c.Shade([&](Vec2 p) {
      // Capping r at 1 keeps the base of the power from going negative in the corners, where a
      // fractional exponent would give NaN. With a falloff of 2, alpha halfway out is a quarter of
      // the full value.
      const float r = std::min(1.f, Length(p));
      return color.WithAlpha(color.a * static_cast<float>(std::pow(1.0 - r, static_cast<double>(k))));
    });
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::GlowRing(int size, float radius_fraction, float softness, const Color& color) {
  const int s = Clamp(size);
  const float r0 = std::clamp(radius_fraction, 0.f, 1.f);
  const float soft = std::max(0.01f, softness);
  return MakeSprite(Key("glowring", {float(s), r0, soft}, {color}), [&] {
    Canvas c(s, s);
    c.Shade([&](Vec2 p) {
      // Distance from the ring in units of softness, fed to a bell curve. With radius 0.7 and
      // softness 0.2, a point at 0.9 gets 0.37 from the curve times 0.5 from the border fade,
      // about 0.18. The peak keeps full strength only if radius plus softness is at most 1.
      const float d = (Length(p) - r0) / soft;
      const float edge = std::clamp((1.f - Length(p)) / soft, 0.f, 1.f);  // fade out before the border
      return color.WithAlpha(color.a * static_cast<float>(std::exp(-static_cast<double>(d) * d)) * edge);
    });
    return c.Finish(Color::white());
  });
}

SpritePtr SpriteFactory::Panel(int radius_px, const Color& fill, float outline_px, const Color& outline) {
  const int r = std::clamp(radius_px, 1, 512);
  const int size = 2 * r + 4;  // corners plus a few stretchable middle pixels
  return MakeSprite(
      Key("panel", {float(r), outline_px}, {fill, outline}),
      [&] {
        Canvas c(size, size);
        const float px = c.Px();
        const float half = 0.5f * size * px;
        auto box = [&](Vec2 p) { return BoxSdf(p, {}, {half, half}, r * px); };
        if (outline_px > 0.f && outline.a > 0.f) {
          // The outline colour fills the whole box and the fill is laid over it, inset by the
          // outline's width. A translucent fill therefore blends with the outline colour beneath
          // it.
          c.Fill(box, outline);
          c.Fill([&](Vec2 p) { return box(p) + outline_px * px; }, fill);
        } else {
          c.Fill(box, fill);
        }
        return c.Finish(Color::white());
      },
      static_cast<float>(r + 1));
}

SpritePtr SpriteFactory::SoftShadow(int radius_px, int blur_px, const Color& color) {
  const int r = std::clamp(radius_px, 0, 256), blur = std::clamp(blur_px, 1, 256);
  const int size = 2 * (r + blur) + 4;
  return MakeSprite(
      Key("shadow", {float(r), float(blur)}, {color}),
      [&] {
        Canvas c(size, size);
        const float px = c.Px();
        // Leaves exactly blur pixels between the box and the image edge, so the fade reaches zero
        // at the edge.
        const float half = (0.5f * size - blur) * px;
        c.Shade([&](Vec2 p) {
          const float d = BoxSdf(p, {}, {half, half}, r * px) / (blur * px);  // 0 at the box, 1 at the blur's end
          // The fade is centred on the box's edge: alpha is full one blur width inside, half at
          // the edge and zero one blur width outside. The smoothstep in the next statement eases
          // both ends.
          const float t = std::clamp(0.5f - 0.5f * d, 0.f, 1.f);
          return color.WithAlpha(color.a * t * t * (3.f - 2.f * t));
        });
        return c.Finish(Color::white());
      },
      static_cast<float>(r + blur + 1));
}

SpritePtr SpriteFactory::RoundedOutline(int radius_px, float thickness_px, const Color& color) {
  const int r = std::clamp(radius_px, 1, 512);
  const int size = 2 * r + 4;
  const float t = std::max(thickness_px, 0.5f);
  return MakeSprite(
      Key("outline", {float(r), t}, {color}),
      [&] {
        Canvas c(size, size);
        const float px = c.Px();
        const float half = 0.5f * size * px;
        // Keeps what is inside the box but outside the same box shrunk by t pixels, as the maximum
        // of a distance and a negated one is an intersection.
        c.Fill([&](Vec2 p) { return std::max(BoxSdf(p, {}, {half, half}, r * px), -(BoxSdf(p, {}, {half, half}, r * px) + t * px)); },
               color);
        return c.Finish(Color::white());
      },
      static_cast<float>(r + 1));
}

PixelImage SpriteFactory::RenderIcon(IconKind kind, int size, const Color& tint) {
  // Clamped here as well as in Icon, because this can be called directly, while Icon needs the
  // clamped size for its key.
  const int s = Clamp(size);
  Canvas c(s, s);
  DrawIcon(c, kind);
  return c.Finish(tint);
}

SpritePtr SpriteFactory::Icon(IconKind kind, int size, const Color& tint) {
  const int s = Clamp(size);
  return MakeSprite(Key("icon", {float(static_cast<int>(kind)), float(s)}, {tint}),
                    [&] { return RenderIcon(kind, s, tint); });
}

}  // namespace orv
