/*
 * Builds a whole field from its definition and a seed made of its number and name. Generate sizes
 * a chain of rock outlines to the cell budget, lays them on a square grid, spreads the field's HP
 * by depth and then picks a kind and colours for each cell. Equal inputs give equal fields, and
 * saved damage refers to cells by index, so changing the order or number of random draws, or any
 * constant of the outlines, moves saved damage onto other cells. IconPixels draws the main rock,
 * and a moon if there is one, from the same outline, crater and region functions.
 */
#include "game/events/asteroid/asteroid_field_generator.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/platform/random.h"

namespace orv::events {
namespace {

using Gen = AsteroidFieldGenerator;

// Fractions of the cell budget by size rank, largest first; each table sums to 1.
constexpr float kShares5[] = {0.32f, 0.24f, 0.18f, 0.14f, 0.12f};
constexpr float kShares6[] = {0.29f, 0.21f, 0.17f, 0.13f, 0.11f, 0.09f};
// The size rank at each chain position, a permutation so that each share is used once. Rank 0 is
// the main rock, which lands third of five or fourth of six, with smaller rocks on both sides.
constexpr int kOrder5[] = {3, 1, 0, 4, 2};
constexpr int kOrder6[] = {3, 1, 5, 0, 4, 2};
constexpr float kPiF = 3.1415927f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

AsteroidShape LooseShape(SubtractiveRandom& rng) {
  // One draw decides: 45% lumpy, 30% round, 25% potato. The other shapes are left to main rocks.
  const double d = rng.NextDouble();
  if (d < 0.45) return AsteroidShape::Lumpy;
  if (d < 0.75) return AsteroidShape::Round;
  return AsteroidShape::Potato;
}

float MainRotation(AsteroidShape shape, SubtractiveRandom& rng) {
  // A tilt within 0.15 radians either way, drawn for every shape so that later draws do not depend
  // on it. A peanut ends up between 0.10 and 0.40, while round and lumpy rocks get up to 0.6
  // either way.
  const float x = static_cast<float>((rng.NextDouble() - 0.5) * 0.3);
  switch (shape) {
    case AsteroidShape::Peanut: return x + 0.25f;
    case AsteroidShape::Top: return 0.3f * x;
    case AsteroidShape::Banana: return x - 0.35f;
    case AsteroidShape::Elongated: return x + 0.3f;
    case AsteroidShape::Potato: return x + 0.5f;
    default: return 4 * x;
  }
}

// The spec's own frame of a cell centre offset (u, w), both already divided by the radius.
void Local(const Gen::Spec& s, float u, float w, float& lx, float& ly) {
  // Turns the offset back by Rot, so the outline appears turned forward: at a quarter turn, offset
  // (0, 1) becomes (1, 0).
  const float c = std::cos(s.Rot), sn = std::sin(s.Rot);
  lx = c * u + sn * w;
  ly = c * w - sn * u;
}

// Rounding of a share: halves to even.
std::int32_t RoundEven(float v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// The working grid while rocks are placed. Collect gathers a rock's cells in the scratch lists and
// Commit makes them its own, so Commit must follow the Collect of the same spec.
struct Layout {
  std::int32_t size = 0;
  Gen::IntRect rect;
  std::vector<std::int32_t> rock_of;
  std::vector<float> local_x, local_y;
  // Owned cells and their eight neighbours; only a strict Collect looks at it.
  std::vector<std::uint8_t> blocked;
  std::vector<std::int32_t> scratch;
  std::vector<float> scratch_x, scratch_y;
  std::int32_t last_count = 0;

  Layout(std::int32_t n, Gen::IntRect r)
      : size(n), rect(r), rock_of(n * n, -1), local_x(n * n, 0), local_y(n * n, 0), blocked(n * n, 0) {}

  bool Usable(std::int32_t x, std::int32_t y) const {
    // Besides the field rectangle, the outermost ring of the grid stays empty: with size 64, only
    // 1 to 62 can be used.
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height && x >= 1 &&
           x <= size - 2 && y >= 1 && y <= size - 2;
  }

  // Strict mode gives up at the first cell that is unusable or blocked, and its partial scratch
  // must not be committed. Otherwise the rock is clipped, and cells owned by an earlier rock stay
  // with it.
  bool Collect(const Gen::Spec& s, bool strict) {
    scratch.clear();
    scratch_x.clear();
    scratch_y.clear();
    // No outline reaches beyond about 1.3 radii, so this box holds all of it; the extra cell makes
    // up for flooring the centre. Radius 10 gives 16.
    const std::int32_t d = static_cast<std::int32_t>(std::ceil(1.45f * s.R)) + 1;
    const auto fx = static_cast<std::int32_t>(std::floor(s.Cx)), fy = static_cast<std::int32_t>(std::floor(s.Cy));
    for (std::int32_t y = fy - d; y <= fy + d; ++y)
      for (std::int32_t x = fx - d; x <= fx + d; ++x) {
        float lx, ly;
        Local(s, (x + 0.5f - s.Cx) / s.R, (y + 0.5f - s.Cy) / s.R, lx, ly);
        if (!Gen::Inside(s.Shape, lx, ly, s.Seed)) continue;
        const bool usable = Usable(x, y);
        if (strict && (!usable || blocked[x + y * size])) return false;
        if (!usable) continue;
        const std::int32_t k = x + y * size;
        if (rock_of[k] >= 0) continue;
        scratch.push_back(k);
        scratch_x.push_back(lx);
        scratch_y.push_back(ly);
      }
    return !scratch.empty();
  }

  void Commit(const Gen::Spec& s, std::vector<Gen::Spec>& placed) {
    // Taken before the push, so the values in rock_of index the placed list, and later the
    // result's rocks as well.
    const auto index = static_cast<std::int32_t>(placed.size());
    placed.push_back(s);
    for (std::size_t i = 0; i < scratch.size(); ++i) {
      const std::int32_t k = scratch[i];
      rock_of[k] = index;
      local_x[k] = scratch_x[i];
      local_y[k] = scratch_y[i];
      const std::int32_t x = k % size, y = k / size;
      // Blocks diagonals too, so a strictly placed rock keeps at least one empty cell between
      // itself and its neighbours.
      for (std::int32_t by = std::max(0, y - 1); by <= std::min(size - 1, y + 1); ++by)
        for (std::int32_t bx = std::max(0, x - 1); bx <= std::min(size - 1, x + 1); ++bx) blocked[bx + by * size] = 1;
    }
    last_count = static_cast<std::int32_t>(scratch.size());
  }
};

// Four-neighbour distance of every owned cell to the nearest unowned one (surface cells 1); cells on
// the image border count as next to the outside when `border_is_outside`.
std::vector<std::int32_t> Depths(const std::vector<std::int32_t>& owner, std::int32_t n, bool border_is_outside) {
  // Breadth-first flood from the outside, where -1 marks a cell not yet reached. Five owned cells
  // across a long strip get 1, 2, 3, 2, 1.
  std::vector<std::int32_t> depth(owner.size(), -1);
  std::deque<std::int32_t> queue;
  for (std::int32_t k = 0; k < static_cast<std::int32_t>(owner.size()); ++k) {
    if (owner[k] < 0) {
      depth[k] = 0;
      queue.push_back(k);
    } else if (border_is_outside) {
      const std::int32_t x = k % n, y = k / n;
      if (x == 0 || y == 0 || x == n - 1 || y == n - 1) {
        depth[k] = 1;
        queue.push_back(k);
      }
    }
  }
  while (!queue.empty()) {
    const std::int32_t k = queue.front();
    queue.pop_front();
    const std::int32_t x = k % n, y = k / n;
    const std::int32_t nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& p : nb) {
      if (p[0] < 0 || p[1] < 0 || p[0] >= n || p[1] >= n) continue;
      const std::int32_t j = p[0] + p[1] * n;
      if (depth[j] >= 0) continue;
      depth[j] = depth[k] + 1;
      queue.push_back(j);
    }
  }
  // Only possible when the flood had no cell to start from. Depth 1 keeps the later depth - 1 from
  // going negative.
  for (std::size_t k = 0; k < depth.size(); ++k)
    if (depth[k] < 0) depth[k] = 1;
  return depth;
}

const AsteroidFieldDef& DefOrDefault(const AsteroidEventConfig& config, std::int32_t field) {
  static const AsteroidFieldDef kDefault;
  const AsteroidFieldDef* def = config.FieldDef(field);
  return def ? *def : kDefault;
}

std::vector<AsteroidRegion> RegionsOf(const AsteroidFieldDef& def) {
  // The result is never empty, so region 0 exists and clamping to the region count minus one is
  // valid.
  if (def.Regions.empty()) return {AsteroidRegion{}};
  return def.Regions;
}

}  // namespace

std::int32_t Gen::SeedFor(std::int32_t field, std::string_view name) {
  // Unsigned, so overflow wraps in a defined way. Field 1 starts at 7936, and the name "A" makes
  // it 7936 * 31 + 65 = 246081. Renaming a field therefore changes its layout.
  std::uint32_t h = static_cast<std::uint32_t>(field) * 7919u + 17u;
  // UTF-16 code units of the name: decode UTF-8, splitting code points above the BMP into pairs.
  for (std::size_t i = 0; i < name.size();) {
    const auto c0 = static_cast<unsigned char>(name[i]);
    std::uint32_t cp = c0;
    std::size_t len = 1;
    // Each length is checked against the end of the name, so a sequence cut short never reads past
    // it, and i still moves on by at least one byte.
    if (c0 >= 0xF0 && i + 3 < name.size()) {
      cp = ((c0 & 7u) << 18) | ((name[i + 1] & 0x3Fu) << 12) | ((name[i + 2] & 0x3Fu) << 6) | (name[i + 3] & 0x3Fu);
      len = 4;
    } else if (c0 >= 0xE0 && i + 2 < name.size()) {
      cp = ((c0 & 0xFu) << 12) | ((name[i + 1] & 0x3Fu) << 6) | (name[i + 2] & 0x3Fu);
      len = 3;
    } else if (c0 >= 0xC0 && i + 1 < name.size()) {
      cp = ((c0 & 0x1Fu) << 6) | (name[i + 1] & 0x3Fu);
      len = 2;
    }
    i += len;
    // U+1F680, for example, is hashed as the pair D83D, DE80.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      h = h * 31u + (0xD800u + (cp >> 10));
      h = h * 31u + (0xDC00u + (cp & 0x3FFu));
    } else {
      h = h * 31u + cp;
    }
  }
  // Dropping the top bit keeps the seed non-negative.
  return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

float Gen::Hash01(std::int32_t x, std::int32_t y, std::int32_t seed) {
  // Unsigned casts make negative coordinates and overflow wrap. The low 24 bits, which a float
  // holds exactly, are scaled to 0 to 1 with both ends included.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 1442695041u;
  h ^= h >> 13;
  h *= 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0f;
}

float Gen::ValueNoise(float x, float y, std::int32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  const float a = Clamp01(x - fx), b = Clamp01(y - fy);
  // The smoothed weights are flat at whole coordinates, so neighbouring squares join without a
  // visible crease. At a whole coordinate the result is that point's hash.
  const float u = a * a * (3 - 2 * a), v = b * b * (3 - 2 * b);
  auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
  return lerp(lerp(Hash01(ix, iy, seed), Hash01(ix + 1, iy, seed), u),
              lerp(Hash01(ix, iy + 1, seed), Hash01(ix + 1, iy + 1, seed), u), v);
}

float Gen::Fbm(float x, float y, std::int32_t seed) {
  // The three weights 0.5, 0.25 and 0.125 add up to 0.875, and dividing by that brings the sum
  // back to 0 to 1. The factor 2.03 keeps the layers' lattices from lining up, and each layer has
  // its own seed.
  float sum = 0, amp = 0.5f;
  for (int o = 0; o < 3; ++o) {
    sum += amp * ValueNoise(x, y, seed + 131 * o);
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / 0.875f;
}

bool Gen::Inside(AsteroidShape shape, float x, float y, std::int32_t seed) {
  const float th = std::atan2(y, x);
  const float a = static_cast<float>(seed % 997) * 0.013f;
  // The edge's wobble by direction, between about 0.78 and 1.22. Whole multiples of the angle, and
  // noise sampled around a circle, make the outline close without a seam where atan2 jumps from pi
  // to -pi.
  const float rho = 1 + 0.07f * std::sin(a + 3 * th) + 0.05f * std::sin(1.7f * a + 5 * th) +
                    0.03f * std::sin(2.3f * a + 9 * th) +
                    0.14f * (Fbm(1.6f * std::cos(th) + 7, 1.6f * std::sin(th) + 7, seed) - 0.5f);
  const float m = std::sqrt(x * x + y * y);
  switch (shape) {
    case AsteroidShape::Round: return m < 0.93f * rho;
    // The farthest-reaching outline: at most 0.9 * (1.22 + 0.22), about 1.3 radii. A wider shape
    // would need larger search boxes in Collect, CountCells and AsteroidField::RockCells.
    case AsteroidShape::Lumpy: return m < 0.9f * (rho + 0.13f * std::sin(a + 2 * th) + 0.09f * std::sin(1.3f * a + 4 * th));
    case AsteroidShape::Peanut: {
      // Two overlapping circles; each distance is divided by its circle's radius, so the smaller
      // quotient tells whether the point is in either.
      const float d1 = std::hypot(x + 0.42f, y + 0.04f) / 0.6f, d2 = std::hypot(x - 0.5f, y - 0.05f) / 0.46f;
      return std::min(d1, d2) < rho;
    }
    case AsteroidShape::Top: {
      // An exponent of 1.5 lies between a diamond (1) and an ellipse (2), which gives blunt
      // corners.
      const float e = std::pow(std::pow(std::fabs(x), 1.5f) + std::pow(std::fabs(y / 0.86f), 1.5f), 2.0f / 3.0f);
      return e < 0.95f * rho;
    }
    case AsteroidShape::Banana: {
      // A flat ellipse whose middle line is bent into a parabola: y is -0.09 at the centre and
      // 0.21 at x = 1 or -1.
      const float yp = (y - 0.3f * (x * x - 0.3f)) / 0.4f;
      return x * x + yp * yp < rho * rho;
    }
    case AsteroidShape::Elongated: return x * x + (y / 0.48f) * (y / 0.48f) < rho * rho;
    case AsteroidShape::Potato: return x * x + (y / 0.8f) * (y / 0.8f) < 0.9f * rho * rho;
  }
  return false;
}

// Counts the outline as if centred on a cell corner, without clipping or neighbours. The placed
// rock can differ by a few cells, so this serves to fit the radius, not as a final count.
std::int32_t Gen::CountCells(const Spec& s) {
  const std::int32_t d = static_cast<std::int32_t>(std::ceil(1.45f * s.R)) + 1;
  std::int32_t n = 0;
  for (std::int32_t i = -d; i <= d; ++i)
    for (std::int32_t j = -d; j <= d; ++j) {
      float lx, ly;
      Local(s, (j + 0.5f) / s.R, (i + 0.5f) / s.R, lx, ly);
      if (Inside(s.Shape, lx, ly, s.Seed)) ++n;
    }
  return n;
}

std::vector<Gen::Crater> Gen::BuildCraters(const Spec& s) {
  std::vector<Crater> out;
  if (s.R < 3) return out;
  // A generator of its own, so the number of craters does not shift the draws of the layout.
  SubtractiveRandom rng(s.Seed ^ 0x5F3759DF);
  // A main rock of radius 20 gets 20 / 2.6 = 7.7, rounded to 8; a smaller rock gets one or two.
  const std::int32_t count = s.Main ? std::clamp(RoundEven(s.R / 2.6f), 4, 12) : (s.R >= 5 ? 2 : 1);
  const float k = s.Main ? 0.22f : 0.32f;
  for (std::int32_t i = 0; i < count; ++i) {
    const double a = rng.NextDouble(), b = rng.NextDouble(), c = rng.NextDouble();
    const auto angle = static_cast<float>(a * kPiF * 2);
    // The square root spreads the craters evenly over the disc instead of crowding them at the
    // centre; 0.7 keeps their centres away from the edge.
    const float dist = s.R * std::sqrt(static_cast<float>(b)) * 0.7f;
    // From 10% of the rock's radius up to 22% on a main rock or 32% on a small one, and never
    // below 1.2 cells. A main rock of radius 20 gets craters of 2 to 4.4.
    float r = 0.1f * s.R + (k * s.R - 0.1f * s.R) * Clamp01(static_cast<float>(c));
    r = std::max(r, 1.2f);
    out.push_back({std::cos(angle) * dist, std::sin(angle) * dist, r});
  }
  return out;
}

std::int32_t Gen::RegionOf(const AsteroidFieldDef& def, const Spec& s, std::int32_t regions, float dx, float dy,
                           float lx, float ly) {
  // Features need a fourth region to paint with and take precedence over craters. They use lx and
  // ly, in radii and turned with the rock, while craters use dx and dy, in unturned cells from the
  // centre.
  if (regions >= 4) {
    switch (def.Feature) {
      case AsteroidFeature::Ridge:
        if (s.Main && std::fabs(ly) < 0.08f) return 3;
        break;
      case AsteroidFeature::MetalVeins:
        // The noise crosses 0.5 along winding curves, so a narrow band around that value reads as
        // veins, which are thicker on the main rock.
        if (std::fabs(Fbm(2.2f * lx + 11, 2.2f * ly - 4, s.Seed) - 0.5f) < (s.Main ? 0.035f : 0.02f)) return 3;
        break;
      case AsteroidFeature::GiantCrater:
        if (s.Main) {
          const float r = std::hypot(lx - 0.05f, ly + 0.6f);
          if (r < 0.58f) return 3;
          if (r < 0.68f) return 1;
        }
        break;
      case AsteroidFeature::SaltSpots:
        if (s.Main) {
          const float r1 = std::hypot(lx - 0.2f, ly - 0.22f);
          if (r1 < 0.1f) return 3;
          if (std::hypot(lx - 0.38f, ly - 0.04f) < 0.06f) return 3;
          if (r1 < 0.17f) return 2;
        }
        break;
      default: break;
    }
  }
  // The inner 72% of a crater takes region 2 and its ring region 1, or region 0 where the field
  // has too few regions. In an overlap the first crater in the list decides.
  for (const Crater& c : s.Craters) {
    const float r = std::hypot(dx - c.X, dy - c.Y);
    if (r < 0.72f * c.R) return regions > 2 ? 2 : 0;
    if (r < c.R) return regions > 1 ? 1 : 0;
  }
  return 0;
}

Color Gen::Shade(std::int32_t x, std::int32_t y, std::int32_t seed, Color body, float shading, float rim, float tint) {
  const float n = Hash01(x, y, seed);
  const float f = Fbm(0.09f * x, 0.09f * y, seed + 99);
  // Cubing keeps the darkening close to the surface: rim 1 loses 28%, rim 0.5 only 3.5%.
  const float r3 = Clamp01(rim * rim * rim);
  const float edge = 1 - 0.28f * r3;
  // The per-cell noise varies brightness by up to shading and the broad patches by up to half of
  // it; the floor of 0.2 keeps a dark cell visible.
  const float k = std::max(0.2f, edge * ((n - 0.5f) * 2 * shading + 1 + (f - 0.5f) * shading) * tint);
  return {Clamp01(body.r * k), Clamp01(body.g * k), Clamp01(body.b * k), body.a};
}

Gen::Result Gen::Generate(const AsteroidEventConfig& config, std::int32_t field, float gold_frequency) {
  const AsteroidFieldDef& def = DefOrDefault(config, field);
  const std::vector<AsteroidRegion> regions = RegionsOf(def);
  const std::int32_t seed = SeedFor(field, def.Name);
  // Feeds only the shapes and sizes of the rocks; the cell kinds have their own generator further
  // down.
  SubtractiveRandom a(seed);
  const std::int32_t cells = config.FieldCells(field);
  const std::int32_t n = cells >= 1500 ? 6 : 5;
  const float* shares = n == 6 ? kShares6 : kShares5;
  const int* order = n == 6 ? kOrder6 : kOrder5;

  Result result;
  std::vector<Spec> chain(n);
  for (std::int32_t i = 0; i < n; ++i) {
    Spec& s = chain[i];
    const int rank = order[i];
    s.Main = rank == 0;
    if (s.Main) {
      s.Shape = def.Shape;
      s.Rot = MainRotation(s.Shape, a);
      // Derived from the field's seed without a draw, so IconPixels can give its rock the same
      // edge wobble.
      s.Seed = seed ^ 0x1F3A;
    } else {
      s.Shape = LooseShape(a);
      s.Rot = static_cast<float>(a.NextDouble() * static_cast<double>(kPiF) * 2);
      s.Seed = a.Next();
      s.Tint = 0.85f + (1.12f - 0.85f) * Clamp01(static_cast<float>(a.NextDouble()));
    }
    const float product = shares[rank] * static_cast<float>(cells);
    const std::int32_t target = std::max(20, RoundEven(product));
    result.Targets.push_back(target);
    // A first guess from the area of a circle. Cell counts grow with the square of the radius, so
    // each pass scales by the root of target over count: 121 cells for a target of 100 shrinks the
    // radius by a factor of 0.909.
    s.R = std::sqrt(target / kPiF) * 1.2f;
    for (int t = 0; t < 3; ++t) {
      const std::int32_t c = CountCells(s);
      if (c < 1) break;
      s.R = std::sqrt(static_cast<float>(target) / c) * s.R;
    }
  }

  // Neighbours alternate up and down while the chain runs to the right, and dx is whatever leaves
  // their centres gap + 1.1 * sum apart. Radii 10 and 8 with gap 2 give dy 10.8, distance 21.8 and
  // dx about 18.9.
  float sign = 1;
  const float gap = std::max(config->ChunkGap, 2.0f);
  for (std::int32_t i = 1; i < n; ++i) {
    const float sum = chain[i - 1].R + chain[i].R;
    const float dy = sign * sum * 0.6f;
    const float dist = gap + 1.1f * sum;
    const float dx = std::sqrt(std::max(dist * dist - dy * dy, 1.0f));
    chain[i].Cx = chain[i - 1].Cx + dx;
    chain[i].Cy = chain[i - 1].Cy + dy;
    sign = -sign;
  }

  const bool moon = def.Feature == AsteroidFeature::Moon;
  float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
  for (const Spec& s : chain) {
    // Covers the farthest reach of an outline, plus another radius around a main rock that is to
    // have a moon.
    const float e = 1.3f * s.R + (s.Main && moon ? s.R : 0);
    minx = std::min(minx, s.Cx - e);
    miny = std::min(miny, s.Cy - e);
    maxx = std::max(maxx, s.Cx + e);
    maxy = std::max(maxy, s.Cy + e);
  }
  const float ex = maxx - minx, ey = maxy - miny;
  // The chain is centred with at least 12 cells to spare on each side of its longer axis: an
  // extent of 100 by 40 gives a grid of 124.
  const std::int32_t size = std::max(64, static_cast<std::int32_t>(std::ceil(std::max(ex, ey))) + 24);
  const float sx = (size - ex) / 2 - minx, sy = (size - ey) / 2 - miny;
  for (Spec& s : chain) {
    s.Cx += sx;
    s.Cy += sy;
  }
  // The chain's bounds in whole cells, with about two cells of padding on each side. Layout
  // accepts no cell outside it.
  const IntRect rect{static_cast<std::int32_t>(std::floor(minx + sx)) - 2,
                     static_cast<std::int32_t>(std::floor(miny + sy)) - 2,
                     static_cast<std::int32_t>(std::ceil(ex)) + 4, static_cast<std::int32_t>(std::ceil(ey)) + 4};

  Layout layout(size, rect);
  std::vector<Spec> placed;
  // Placed in chain order, which fixes the rock indices. Each rock is committed even if no cell
  // was found, so it still has its entry.
  for (const Spec& s : chain) {
    layout.Collect(s, false);
    layout.Commit(s, placed);
    if (!s.Main || !moon) continue;
    Spec m;
    m.Shape = AsteroidShape::Round;
    m.Seed = seed ^ 0x77;
    m.R = std::max(0.17f * s.R, 2.0f);
    // Moves the moon outward until it fits with a free ring around it. If no step fits, the field
    // has no moon.
    for (float k = 1.0f; k <= 1.9f; k += 0.1f) {
      m.Cx = s.Cx + 0.6f * s.R * k;
      m.Cy = s.Cy + 0.85f * s.R * k;
      if (layout.Collect(m, true)) {
        layout.Commit(m, placed);
        break;
      }
    }
  }

  const std::vector<std::int32_t> depth = Depths(layout.rock_of, size, false);
  for (std::int32_t k = 0; k < size * size; ++k)
    if (layout.rock_of[k] >= 0) placed[layout.rock_of[k]].MaxDepth = std::max(placed[layout.rock_of[k]].MaxDepth, depth[k]);
  for (Spec& s : placed) s.Craters = BuildCraters(s);

  std::int32_t main_depth = 1;
  for (const Spec& s : placed)
    if (s.Main) main_depth = s.MaxDepth;
  const double base = std::max(1.0, static_cast<double>(config.FieldCoreToEdge(field)));
  // The growth per layer that takes the main rock from 1 at the surface to base at its core: base
  // 16 over depth 5 gives 2, so 1, 2, 4, 8, 16. Smaller rocks use the same factor and, being
  // shallower, end lower.
  const double q = std::pow(base, 1.0 / std::max(1, main_depth - 1));
  std::vector<double> weight(size * size, 0);
  double total_weight = 0;
  for (std::int32_t k = 0; k < size * size; ++k) {
    if (layout.rock_of[k] < 0) continue;
    weight[k] = std::pow(q, depth[k] - 1);
    total_weight += weight[k];
  }
  // Scales the weights to the field's total HP: 1000 HP over a weight sum of 200 is 5 per unit, so
  // a surface cell gets 5 and a cell of weight 16 gets 80.
  const double per_weight = total_weight > 0 ? config.FieldTotalHp(field).ToDouble() / total_weight : 0;

  result.GridSize = size;
  result.RockOf = layout.rock_of;
  result.FieldRect = rect;
  for (const Spec& s : placed) result.Rocks.push_back({Vec2{s.Cx, s.Cy}, s.R * 1.05f, 0, s.Main});
  result.Hp.assign(size * size, 0);
  result.Kinds.assign(size * size, BlockKind::Normal);
  result.Base.assign(size * size, Color{});
  result.Flash.assign(size * size, Color{});

  // Separate from the layout's generator and drawn once per owned cell, in index order.
  SubtractiveRandom b(seed ^ 0x2C1B3C6D);
  const float g = std::max(gold_frequency, 0.0f);
  const auto region_count = static_cast<std::int32_t>(regions.size());
  for (std::int32_t k = 0; k < size * size; ++k) {
    const std::int32_t r = layout.rock_of[k];
    if (r < 0) continue;
    const Spec& s = placed[r];
    ++result.Rocks[r].Cells;
    // Every rock cell must hold at least 1 HP, since 0 marks empty space. TotalHp sums these
    // limited values and may therefore differ from the configured total.
    result.Hp[k] = std::max(1.0, std::min(per_weight * weight[k], 1e300));
    const std::int32_t x = k % size, y = k / size;
    const std::int32_t region = std::clamp(
        RegionOf(def, s, region_count, x + 0.5f - s.Cx, y + 0.5f - s.Cy, layout.local_x[k], layout.local_y[k]), 0,
        region_count - 1);
    const AsteroidRegion& reg = regions[region];
    // A negative percentage means the region takes the field's own.
    const float gold = reg.GoldPercent >= 0 ? reg.GoldPercent : def.GoldPercent;
    // One draw serves both kinds, explosives first: at 2% explosive, 5% gold and a frequency of
    // 1.5, draws below 2 are explosive and those from 2 to 9.5 gold. Raising the frequency turns
    // normal cells into gold but never moves an explosive one.
    const double d = b.NextDouble();
    if (d * 100 < def.ExplosivePercent)
      result.Kinds[k] = BlockKind::Explosive;
    else if (d * 100 < g * gold + def.ExplosivePercent)
      result.Kinds[k] = BlockKind::Gold;
    // 1 at the surface and 0 at this rock's own deepest layer; the inner max avoids dividing by
    // zero in a rock one layer deep.
    const float rim = 1 - Clamp01(static_cast<float>(depth[k] - 1) / std::max(s.MaxDepth - 1, 1));
    result.Base[k] = Shade(x, y, seed, reg.Body.c, def.Shading, rim, s.Tint);
    result.Flash[k] = reg.Flash.c;
    result.TotalHp += result.Hp[k];
  }
  return result;
}

std::vector<std::uint8_t> Gen::IconPixels(const AsteroidEventConfig& config, std::int32_t field, std::int32_t size) {
  size = std::clamp(size, 1, 512);
  const AsteroidFieldDef& def = DefOrDefault(config, field);
  const std::vector<AsteroidRegion> regions = RegionsOf(def);
  const std::int32_t seed = SeedFor(field, def.Name);
  const bool moon = def.Feature == AsteroidFeature::Moon;
  SubtractiveRandom rng(seed);
  Spec main;
  main.Main = true;
  main.Shape = def.Shape;
  main.Rot = MainRotation(main.Shape, rng);
  main.Seed = seed ^ 0x1F3A;
  // With a moon the main rock is smaller and off centre to make room: at size 100 its radius is 36
  // around (42, 42), and the moon has radius 7.9 around (79.8, 78).
  main.R = size * (moon ? 0.36f : 0.42f);
  main.Cx = main.Cy = size * (moon ? 0.42f : 0.5f);
  main.Craters = BuildCraters(main);
  Spec m;
  m.Shape = AsteroidShape::Round;
  m.Seed = seed ^ 0x77;
  m.R = std::max(0.22f * main.R, 1.5f);
  m.Cx = main.Cx + 1.05f * main.R;
  m.Cy = main.Cy + main.R;

  const std::int32_t n = size;
  std::vector<std::int32_t> owner(n * n, -1);
  std::vector<float> lxs(n * n, 0), lys(n * n, 0);
  auto stamp = [&](const Spec& s, std::int32_t id) {
    for (std::int32_t y = 0; y < n; ++y)
      for (std::int32_t x = 0; x < n; ++x) {
        const std::int32_t k = x + y * n;
        // The first stamp keeps its pixels, so the moon never covers the main rock.
        if (owner[k] >= 0) continue;
        float lx, ly;
        Local(s, (x + 0.5f - s.Cx) / s.R, (y + 0.5f - s.Cy) / s.R, lx, ly);
        if (!Inside(s.Shape, lx, ly, s.Seed)) continue;
        owner[k] = id;
        lxs[k] = lx;
        lys[k] = ly;
      }
  };
  stamp(main, 0);
  if (moon) stamp(m, 1);
  const std::vector<std::int32_t> depth = Depths(owner, n, true);
  // The main rock's deepest layer also scales the moon's rim shading below.
  std::int32_t d = 1;
  for (std::int32_t k = 0; k < n * n; ++k)
    if (owner[k] == 0) d = std::max(d, depth[k]);

  // Four bytes a pixel, all zero at first, so pixels outside the rocks stay fully transparent.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4, 0);
  auto to8 = [](float c) { return static_cast<std::uint8_t>(std::nearbyint(Clamp01(c) * 255)); };
  const auto region_count = static_cast<std::int32_t>(regions.size());
  for (std::int32_t y = 0; y < n; ++y)
    for (std::int32_t x = 0; x < n; ++x) {
      const std::int32_t k = x + y * n;
      if (owner[k] < 0) continue;
      std::uint8_t* p = &px[static_cast<std::size_t>(k) * 4];
      auto unowned = [&](std::int32_t ax, std::int32_t ay) { return owner[ax + ay * n] < 0; };
      const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      // The border test comes first, so the neighbour lookups never leave the image. Such edge
      // pixels form the light outline.
      if (border || unowned(x - 1, y) || unowned(x + 1, y) || unowned(x, y - 1) || unowned(x, y + 1)) {
        p[0] = 222, p[1] = 224, p[2] = 230, p[3] = 255;
        continue;
      }
      const std::int32_t region =
          owner[k] == 0 ? std::clamp(RegionOf(def, main, region_count, x + 0.5f - main.Cx, y + 0.5f - main.Cy,
                                              lxs[k], lys[k]),
                                     0, region_count - 1)
                        : 0;
      const Color f = regions[region].Flash.c;
      // The icon takes its tone from the flash colour at 55%, not from the body colour the field's
      // cells use, with alpha 1 to keep it opaque.
      const Color tone{f.r * 0.55f, f.g * 0.55f, f.b * 0.55f, 1};
      const Color c = Shade(x, y, seed, tone, def.Shading, 1 - Clamp01(static_cast<float>(depth[k] - 1) / std::max(d - 1, 1)), 1);
      p[0] = to8(c.r), p[1] = to8(c.g), p[2] = to8(c.b), p[3] = to8(c.a);
    }
  return px;
}

}  // namespace orv::events
