/*
 * Builds a stop's planet as a square grid of cells with health, kind and two colours, repeatable
 * for the same inputs. Generate paints a region map in layers, body first, then rings, then moons,
 * where a later layer overwrites an earlier one. It then scales the cells' weights to the stop's
 * health, darkens sunspots on stars, and turns each painted cell into its final values in one last
 * pass. Gen carries the settings of one planet to the functions that choose regions and shades.
 * Shapes come from integer hashes and seeded generators, so changing a constant, a seed or the
 * order of draws changes the planets.
 */
#include "game/events/solar/solar_planet_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"

namespace orv::events {
namespace {

constexpr float kPi = 3.1415927f;

// Half to even, as the planets' exact shapes need.
float RoundEven(float v) { return std::nearbyint(v); }
// nearbyint follows the current rounding mode, half to even by default: 2.5 gives 2 and 3.5 gives
// 4.
double RoundEven(double v) { return std::nearbyint(v); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Blends the hashes of the four surrounding lattice points with smoothed weights. Floor, not
// truncation, keeps the fraction in range for negative input: x = -0.25 lies in cell -1 with
// fraction 0.75, which smooths to about 0.84.
float ValueNoise(float x, float y, std::int32_t seed) {
  const float xf = std::floor(x), yf = std::floor(y);
  const auto xi = static_cast<std::int32_t>(xf), yi = static_cast<std::int32_t>(yf);
  const float fx = x - xf, fy = y - yf;
  const float u = Clamp01(fx * fx * (3 - 2 * fx));
  const float v = Clamp01(fy * fy * (3 - 2 * fy));
  using G = SolarPlanetGenerator;
  const float bottom = Lerp(G::Hash01(xi, yi, seed), G::Hash01(xi + 1, yi, seed), u);
  const float top = Lerp(G::Hash01(xi, yi + 1, seed), G::Hash01(xi + 1, yi + 1, seed), u);
  return bottom + v * (top - bottom);
}

// The % operator keeps the sign of v, so the second step lifts negatives into range: -1 with m = 5
// gives 4. An m below 1 gives 0 instead of dividing by zero.
std::int32_t PosMod(std::int32_t v, std::int32_t m) {
  if (m < 1) return 0;
  return ((v % m) + m) % m;
}

// Draws in [0, 1) from the stop's generator, the angle in single precision as the shapes need.
float DrawAngle(SubtractiveRandom& rng) {
  return static_cast<float>(rng.NextDouble() * static_cast<double>(kPi) * 2);
}

// UTF-16 code units of a UTF-8 text (malformed bytes count as one unit each).
template <class F>
void ForEachUtf16(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0) len = 4, cp = c & 0x07;
    else if (c >= 0xE0) len = 3, cp = c & 0x0F;
    else if (c >= 0xC0) len = 2, cp = c & 0x1F;
    // A sequence cut off by the end of the text falls back to its lead byte as a single unit, so
    // nothing is read past the end and the loop still advances.
    if (len > 1 && i + len <= s.size()) {
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    } else {
      len = 1;
      cp = c;
    }
    i += len;
    if (cp >= 0x10000) {
      // Code points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600 here and yields
      // 0xD83D, then 0xDE00.
      cp -= 0x10000;
      f(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      f(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      f(static_cast<std::uint16_t>(cp));
    }
  }
}

// Holds references to the definition and its regions, so both must outlive it. Generate sets n, u,
// seed and, for cratered planets, craters before the first cell is asked for.
struct Gen {
  const SolarStopPlanet& def;
  const std::vector<SolarPlanetRegion>& regions;
  std::int32_t n = 1;
  std::int32_t u = 4;
  std::int32_t seed = 0;
  std::vector<SolarPlanetGenerator::Crater> craters{};

  // Maps height to a band number and wraps it over count regions. The sine and the noise shift it
  // by less than 0.3 of a band, so with BandCount 6 and ny = 0.1 the 3.3 stays in band 3, which is
  // region 0 of 3. Near ny = -1 the value can fall to -1, hence PosMod.
  float Band(float nx, float ny, std::int32_t count) const {
    const float f = SolarPlanetGenerator::Fbm(nx * 3.5f, ny * 7, seed);
    const float s = std::sin(nx * 5.5f + ny * 2.1f);
    const float b = std::max(def.BandCount, 1.0f);
    const auto value = static_cast<std::int32_t>(std::floor((s * 0.12f + (f - 0.5f) * 0.35f) + (ny * 0.5f + 0.5f) * b));
    return static_cast<float>(PosMod(value, std::max(count, 1)));
  }

  // Returns 2 for a polar cap, 1 for land and 0 for the rest; caps are tested first and so cover
  // land. The noise moves the cap edge by half of cap_amp either way: base 0.8 with amplitude 0.14
  // puts it between 0.73 and 0.87 of the radius. Regions the planet does not have are skipped.
  std::int32_t Caps(float nx, float ny, float cap_scale, std::int32_t cap_seed, float cap_amp, float cap_base,
                    float land_scale, float ox, float oy, float land_threshold) const {
    using G = SolarPlanetGenerator;
    if (n >= 3 && std::fabs(ny) > (G::Fbm(cap_scale * nx, cap_scale * ny, seed + cap_seed) - 0.5f) * cap_amp + cap_base)
      return 2;
    return G::Fbm(land_scale * nx + ox, land_scale * ny + oy, seed) > land_threshold && n >= 2 ? 1 : 0;
  }

  // Takes a cell's offset from the centre and returns an index below n, working on coordinates
  // scaled so that the body's edge lies at 1.
  std::int32_t BodyRegion(std::int32_t dx, std::int32_t dy) const {
    using G = SolarPlanetGenerator;
    const float nx = static_cast<float>(dx) / static_cast<float>(u);
    const float ny = static_cast<float>(dy) / static_cast<float>(u);
    switch (def.Pattern) {
      case SolarPlanetPattern::Plain: return 0;
      case SolarPlanetPattern::Bands: return static_cast<std::int32_t>(Band(nx, ny, n));
      // The last two regions are kept for the rings. With fewer than three regions the body is all
      // region 0 and Generate draws no ring.
      case SolarPlanetPattern::Ringed: return static_cast<std::int32_t>(Band(nx, ny, std::max(n - 2, 1)));
      case SolarPlanetPattern::Continents: return Caps(nx, ny, 3, 11, 0.12f, 0.84f, 2.2f, 3.1f, -1.7f, 0.53f);
      case SolarPlanetPattern::PolarCaps: return Caps(nx, ny, 4, 5, 0.14f, 0.8f, 2.6f, -2.3f, 0.9f, 0.58f);
      case SolarPlanetPattern::Craters:
        return G::CraterRegion(static_cast<float>(dx), static_cast<float>(dy), craters, n);
      case SolarPlanetPattern::Swirl: {
        if (n < 1) return 0;
        const float f = G::Fbm(3 * nx, 3 * ny, seed);
        const auto value = static_cast<std::int32_t>(std::floor(
            (f - 0.5f) * 1.2f + (3.2f * ny + 0.7f * std::sin(4.5f * nx + 1.5f * std::atan2(ny, nx)))));
        return PosMod(value, n);
      }
      case SolarPlanetPattern::Star: {
        const float f = G::Fbm(6 * nx, 6 * ny, seed);
        if (n < 2) return 0;
        const float r = std::sqrt(nx * nx + ny * ny) +
                        ((G::Hash01(dx, dy, seed + 3) - 0.5f) * 0.04f + (f - 0.5f) * 0.14f);
        // Shells from the core outwards, each ending at a threshold, with the last available
        // region taking the remainder. With three regions, r = 0.3 gives region 1 and r = 0.5
        // gives region 2.
        static constexpr float kThresholds[] = {0.2f, 0.45f, 0.68f, 0.88f};
        for (std::int32_t i = 0; i < 4 && i < n - 1; ++i)
          if (r < kThresholds[i]) return i;
        return n > 4 ? 4 : n - 1;
      }
      case SolarPlanetPattern::BandsWithSpot: {
        if (n >= 2) {
          // The spot is an ellipse off the centre that takes the last region; the bands share the
          // regions before it.
          const float ex = (nx - 0.3f) / 0.26f, ey = (ny + 0.3f) / 0.15f;
          if (ex * ex + ey * ey <= 1) return n - 1;
        }
        return static_cast<std::int32_t>(Band(nx, ny, std::max(n - 1, 1)));
      }
    }
    return 0;
  }

  // Gives the star's ragged radius in this direction, from 0.88 to 1 times u, so 26.4 to 30 cells
  // for u = 30. Sampling the smooth noise around a circle avoids a seam where atan2 jumps between
  // pi and -pi; the hash adds jags one fortieth of a radian wide.
  float StarEdge(std::int32_t dx, std::int32_t dy) const {
    using G = SolarPlanetGenerator;
    const float angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
    const float f = G::Fbm(std::cos(angle) * 2.6f + 5, std::sin(angle) * 2.6f + 5, seed + 7);
    const auto k = static_cast<std::int32_t>(RoundEven(angle * 40));
    const float h = G::Hash01(k, 3, seed);
    return ((f * 0.7f + h * 0.3f) * 0.12f + 0.88f) * static_cast<float>(u);
  }

  Color Shade(std::int32_t dx, std::int32_t dy, Color colour, float cell_shade) const {
    using G = SolarPlanetGenerator;
    const float h = G::Hash01(dx, dy, seed);
    const float f = G::Fbm(static_cast<float>(dx) * 0.09f, static_cast<float>(dy) * 0.09f, seed + 99);
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy)) / static_cast<float>(std::max(u, 1));
    float s, k;
    if (def.Pattern == SolarPlanetPattern::Star) {
      s = std::min(d * d, 1.0f);
      k = 0.9f - 1;
    } else {
      s = Clamp01(d * d * d);
      k = 0.72f - 1;
    }
    // Darkens towards the body's edge, down to 0.9 on stars and 0.72 elsewhere; at half the radius
    // a non-star still has about 0.97. Cells beyond 1.02 radii, such as rings and moons, get no
    // such darkening.
    const float limb = d > 1.02f ? 1.0f : s * k + 1;
    // Grain and noise together move the factor by at most 1.5 times Shading, so 0.1 gives 0.85 to
    // 1.15 before the edge and cell shades apply. The floor of 0.2 keeps stacked shadows from
    // turning a cell black.
    const float factor =
        std::max(0.2f, ((h - 0.5f) * 2 * def.Shading + 1 + (f - 0.5f) * def.Shading) * limb * cell_shade);
    return {Clamp01(colour.r * factor), Clamp01(colour.g * factor), Clamp01(colour.b * factor), colour.a};
  }
};

// The fallback is static, so the returned reference stays valid after the call; Gen relies on
// that.
const SolarStopPlanet& DefinitionOf(const SolarStopSource* stops, std::int32_t stop) {
  static const SolarStopPlanet kDefault;
  const SolarStopPlanet* def = stops ? stops->StopDef(stop) : nullptr;
  return def ? *def : kDefault;
}

// An empty list is replaced by one default region, so the region count is at least 1 and clamping
// an index to n - 1 stays valid.
const std::vector<SolarPlanetRegion>& RegionsOf(const SolarStopPlanet& def) {
  static const std::vector<SolarPlanetRegion> kOne(1);
  return def.Regions.empty() ? kOne : def.Regions;
}

}  // namespace

// Copies the health and kinds and leaves the result intact, so it has to be called before
// TakeForRun.
run::GridCells SolarPlanetGenerator::Result::Cells() const {
  run::GridCells cells;
  cells.Hp = Hp;
  cells.Kind = Kinds;
  return cells;
}

// Moves the grids out instead of copying them, which is why it needs an rvalue; the result's
// vectors must not be relied on afterwards.
EventRunPlanet SolarPlanetGenerator::Result::TakeForRun() && {
  EventRunPlanet p;
  p.Hp = std::move(Hp);
  p.Kinds = std::move(Kinds);
  p.Base = std::move(Base);
  p.Flash = std::move(Flash);
  p.OuterRadiusCells = OuterRadiusCells;
  return p;
}

// Hashes the stop number and the name's UTF-16 units, so renaming a stop gives it another planet.
// Stop 1 named "A" gives 7936 * 31 + 65 = 246081. Unsigned arithmetic makes overflow wrap, and the
// mask keeps the seed non-negative.
std::int32_t SolarPlanetGenerator::SeedFor(std::int32_t stop, std::string_view name) {
  std::uint32_t h = static_cast<std::uint32_t>(stop) * 7919u + 17u;
  ForEachUtf16(name, [&](std::uint16_t c) { h = h * 31u + c; });
  return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

// Unsigned wrapping makes negative coordinates valid input. The shifted half has 16 bits, so the
// xor stays within 24 bits and the result lies in [0, 1], with 1 included.
float SolarPlanetGenerator::Hash01(std::int32_t x, std::int32_t y, std::int32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 1442695041u;
  h ^= h >> 13;
  h *= 1274126177u;
  return static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) / 16777215.0f;
}

float SolarPlanetGenerator::Fbm(float x, float y, std::int32_t seed) {
  float sum = 0, amp = 0.5f;
  for (std::int32_t k = 0; k < 3; ++k) {
    sum += amp * ValueNoise(x, y, seed + 131 * k);
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / 0.875f;
}

std::vector<SolarPlanetGenerator::Crater> SolarPlanetGenerator::Craters(std::int32_t u, std::int32_t seed) {
  // A separate generator, so the number of craters does not shift the draws that decide the cells'
  // kinds.
  SubtractiveRandom rng(seed ^ 1597463007);
  const std::int32_t count = std::clamp(u / 3, 4, 18);
  std::vector<Crater> out;
  out.reserve(static_cast<std::size_t>(count));
  const float fu = static_cast<float>(u);
  for (std::int32_t i = 0; i < count; ++i) {
    const float angle = DrawAngle(rng);
    const auto b = static_cast<float>(rng.NextDouble());
    const auto c = static_cast<float>(rng.NextDouble());
    // The square root spreads centres evenly over the disc's area; a plain b would crowd them in
    // the middle. For u = 30 there are 10 craters, centred within 24.6 cells, with radii from 2.4
    // to 6.6.
    const float distance = fu * std::sqrt(b) * 0.82f;
    out.push_back({std::cos(angle) * distance, std::sin(angle) * distance,
                   0.08f * fu + (0.22f * fu - 0.08f * fu) * Clamp01(c)});
  }
  return out;
}

std::int32_t SolarPlanetGenerator::CraterRegion(float dx, float dy, const std::vector<Crater>& craters,
                                                std::int32_t n) {
  // The first crater in the list that contains the cell decides, so list order settles overlaps.
  // The inner 72 percent is floor and the remainder rim; with only two regions the floor looks
  // like the ground and just the rim shows.
  for (const Crater& c : craters) {
    const float a = std::sqrt((dx - c.X) * (dx - c.X) + (dy - c.Y) * (dy - c.Y));
    if (a < 0.72f * c.R) return n >= 3 ? 2 : 0;
    if (a < c.R) return n >= 2 ? 1 : 0;
  }
  return 0;
}

// Expects nothing of the grid size: below 1 it returns empty grids and no health. In the working
// maps, region -1 marks empty space, which keeps zero health and clear colours.
SolarPlanetGenerator::Result SolarPlanetGenerator::Generate(const SolarStopSource* stops, std::int32_t stop,
                                                            std::int32_t grid_size, float gold_frequency) {
  Result out;
  const std::int32_t g = std::max(0, grid_size);
  const std::size_t cells = static_cast<std::size_t>(g) * static_cast<std::size_t>(g);
  out.Hp.assign(cells, 0);
  out.Kinds.assign(cells, 0);
  out.Base.assign(cells, Color::clear());
  out.Flash.assign(cells, Color::clear());
  if (g < 1) return out;

  const SolarStopPlanet& def = DefinitionOf(stops, stop);
  Gen gen{def, RegionsOf(def)};
  gen.n = static_cast<std::int32_t>(gen.regions.size());
  const std::int32_t n = gen.n;
  // w is the centre cell and t the largest radius that fits on both sides of it: a grid of 64
  // gives 32 and 31, a grid of 65 gives 32 and 32.
  const std::int32_t w = g / 2, t = (g - 1) / 2;
  const std::int32_t u = def.RadiusCells < 4 ? 4 : std::min(def.RadiusCells, t);
  gen.u = u;
  gen.seed = SeedFor(stop, def.Name);
  const std::int32_t seed = gen.seed;
  // Health grows by the factor q per cell towards the core. With a ratio of 4 and u = 10, a cell
  // at distance 5 weighs 2, the centre 4 and the edge 1. Ratios below 1 count as 1 and make the
  // weight uniform.
  const double q = std::pow(std::max(1.0, static_cast<double>(def.CoreToEdgeHpRatio)), 1.0 / static_cast<double>(u));
  if (def.Pattern == SolarPlanetPattern::Craters) gen.craters = Craters(u, seed);

  std::vector<std::int32_t> region(cells, -1);
  std::vector<double> weight(cells, 0);
  std::vector<float> shade(cells, 1);
  // Offsets off the grid give -1, so shapes are clipped at the border instead of wrapping into the
  // neighbouring row.
  auto at = [&](std::int32_t dx, std::int32_t dy) -> std::int32_t {
    const std::int32_t x = w + dx, y = w + dy;
    if (x < 0 || y < 0 || x >= g || y >= g) return -1;
    return x + y * g;
  };

  // The body.
  const bool star = def.Pattern == SolarPlanetPattern::Star;
  for (std::int32_t dy = -u; dy <= u; ++dy) {
    for (std::int32_t dx = -u; dx <= u; ++dx) {
      const std::int32_t i = at(dx, dy);
      if (i < 0) continue;
      const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      if (d > u + 0.5) continue;
      // StarEdge never falls below 0.88 u, so cells within 0.86 u are accepted without computing
      // the noise.
      if (star && !(d <= 0.86 * u || d <= static_cast<double>(gen.StarEdge(dx, dy)))) continue;
      // Rounding the distance groups the cells into rings of equal weight.
      const double rd = RoundEven(static_cast<double>(static_cast<float>(d)));
      weight[static_cast<std::size_t>(i)] = std::pow(q, static_cast<double>(u) - rd);
      region[static_cast<std::size_t>(i)] = gen.BodyRegion(dx, dy);
    }
  }

  // Rings: the near half crosses the body, the far half hides behind it.
  std::int32_t extent = u;
  if (def.Pattern == SolarPlanetPattern::Ringed && n >= 3) {
    const float a = static_cast<float>(u);
    // The ring starts at least one cell outside the body and is at least two cells wide before the
    // grid limits it: u = 20 with radii 1.3 and 1.9 gives 26 to 38, cut to 31 when t is 31. If the
    // limit falls below the inner radius, no cell qualifies.
    const float rin = std::max(a + 1, def.RingRadii.x * a);
    const float rout = std::min(std::max(rin + 2, def.RingRadii.y * a), static_cast<float>(t));
    const float tilt = std::clamp(def.RingTilt, 0.15f, 1.0f);
    const auto end = static_cast<std::int32_t>(std::ceil(rout));
    const float width = std::max(rout - rin, 0.01f);
    const float body2 = (a + 0.5f) * (a + 0.5f);
    for (std::int32_t i = -end; i <= end; ++i) {
      for (std::int32_t j = -end; j <= end; ++j) {
        const std::int32_t c = at(j, i);
        if (c < 0) continue;
        // Dividing the row by the tilt flattens the circle: with tilt 0.5 an outer radius of 30
        // reaches only 15 rows up or down. The lower clamp on tilt keeps this division away from
        // zero.
        const float fi = static_cast<float>(i) / tilt, fj = static_cast<float>(j);
        const float r = std::sqrt(fi * fi + fj * fj);
        if (r < rin || r > rout) continue;
        const bool over_body = body2 >= static_cast<float>(i * i + j * j);
        if (i >= 0 && over_body) continue;
        const float e = (r - rin) / width;
        const auto ci = static_cast<std::size_t>(c);
        // The gap leaves whatever is underneath in place, and where that is the body it is
        // darkened as the ring's shadow.
        if (std::fabs(e - def.RingGapAt) < def.RingGapWidth * 0.5f) {
          if (over_body) shade[ci] = 0.55f;
          continue;
        }
        // Ring cells in front replace the body's region and weight, so they no longer carry the
        // health of the body's depth there.
        region[ci] = e < def.RingGapAt ? n - 2 : n - 1;
        weight[ci] = 1.15;
        if (over_body) shade[ci] = 1.08f;
      }
    }
    // Shades the body cells within 1.8 cells of either ring edge, on the front half only. It has
    // to follow the ring pass, because it tells ring from body by the region numbers written
    // there.
    for (std::int32_t i = -u; i <= -1; ++i) {
      for (std::int32_t j = -u; j <= u; ++j) {
        const std::int32_t c = at(j, i);
        if (c < 0) continue;
        const auto ci = static_cast<std::size_t>(c);
        if (region[ci] < 0 || region[ci] >= n - 2) continue;
        const float fi = static_cast<float>(i) / tilt, fj = static_cast<float>(j);
        const float r = std::sqrt(fi * fi + fj * fj);
        if ((rin - 1.8f <= r && r < rin) || (rout < r && r <= rout + 1.8f)) shade[ci] = 0.62f;
      }
    }
    extent = std::max(u, end);
  }

  // Moons.
  for (const SolarPlanetSatellite& s : def.Satellites) {
    const std::int32_t rad = std::max(1, s.RadiusCells);
    // The cap keeps the whole moon on the grid: t = 31 and a radius of 3 allow a distance of 27.
    const float dist = std::min(s.DistanceCells, static_cast<float>(t - rad - 1));
    const float angle = s.AngleDeg * (kPi / 180.0f);
    const auto cx = static_cast<std::int32_t>(RoundEven(std::cos(angle) * dist));
    const auto cy = static_cast<std::int32_t>(RoundEven(std::sin(angle) * dist));
    const std::int32_t reg = std::clamp(s.Region, 0, n - 1);
    // The extra half cell rounds small moons out: radius 1 gives a limit of 2.25, which admits the
    // diagonals and makes a full 3 by 3 block.
    const float lim = (static_cast<float>(rad) + 0.5f) * (static_cast<float>(rad) + 0.5f);
    for (std::int32_t i = -rad; i <= rad; ++i) {
      for (std::int32_t k = -rad; k <= rad; ++k) {
        if (static_cast<float>(i * i + k * k) > lim) continue;
        const std::int32_t c = at(cx + k, cy + i);
        if (c < 0) continue;
        region[static_cast<std::size_t>(c)] = reg;
        weight[static_cast<std::size_t>(c)] = 1;
      }
    }
    extent = std::max(extent, static_cast<std::int32_t>(std::ceil(dist + static_cast<float>(rad) + 1)));
  }

  // Scale to the stop's health.
  double total = 0;
  // The weights are summed only now because rings and moons have replaced some of the body's. A
  // sum of 500 for 10000 health gives a scale of 20, so a cell of weight 4 gets 80.
  for (std::size_t i = 0; i < cells; ++i)
    if (region[i] >= 0) total += weight[i];
  const BigDouble stop_hp = stops ? stops->StopTotalHp(stop) : BigDouble(10000.0);
  const double scale = total > 0 ? (stop_hp / BigDouble(total)).ToDouble() : 0.0;
  out.OuterRadiusCells = std::min(t, extent);

  // Sunspots.
  if (star) {
    // Spots change only the shade, and their own generator leaves the cell draws alone. For u = 30
    // they lie 15 to 24 cells out with a dark core of 0.66 to 1.35 cells. Taking the minimum stops
    // one spot's paler rim from lightening another's core.
    SubtractiveRandom rng(seed ^ 625341585);
    const float fu = static_cast<float>(u);
    const float s = 0.045f - 0.022f;
    for (int spot = 0; spot < 5; ++spot) {
      const float angle = DrawAngle(rng);
      const float b = Clamp01(static_cast<float>(rng.NextDouble()));
      const float c = Clamp01(static_cast<float>(rng.NextDouble()));
      const float dist = (0.5f + 0.3f * b) * fu;
      const float umbra = (0.022f + s * c) * fu;
      const float penumbra = umbra * 1.6f;
      const auto sx = static_cast<std::int32_t>(RoundEven(std::cos(angle) * dist));
      const auto sy = static_cast<std::int32_t>(RoundEven(std::sin(angle) * dist));
      const auto reach = static_cast<std::int32_t>(std::ceil(penumbra));
      for (std::int32_t m = -reach; m <= reach; ++m) {
        for (std::int32_t k = -reach; k <= reach; ++k) {
          const std::int32_t ci = at(sx + k, sy + m);
          if (ci < 0 || region[static_cast<std::size_t>(ci)] < 0) continue;
          const float e = std::sqrt(static_cast<float>(k * k + m * m));
          float& sh = shade[static_cast<std::size_t>(ci)];
          if (e <= umbra) sh = std::min(sh, 0.62f);
          else if (e <= penumbra) sh = std::min(sh, 0.84f);
        }
      }
    }
  }

  // Cells: HP, kind and colours, one draw per planet cell in index order.
  SubtractiveRandom rng(seed);
  const float gold_mult = std::max(gold_frequency, 0.0f);
  double sum = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    if (region[i] < 0) continue;
    double hp = std::min(scale * weight[i], 1e300);
    // Written as a negation so that NaN is caught along with zero; every planet cell ends with
    // positive health, unlike empty space.
    if (!(hp > 0)) hp = 1;
    const SolarPlanetRegion& reg = gen.regions[static_cast<std::size_t>(std::min(region[i], n - 1))];
    // A negative percentage in the region means the planet's own value applies, while 0 is a real
    // setting that switches the kind off there.
    const float gold = reg.GoldPercent >= 0 ? reg.GoldPercent : def.GoldPercent;
    const float expl = reg.ExplosivePercent >= 0 ? reg.ExplosivePercent : def.ExplosivePercent;
    const double roll = rng.NextDouble() * 100;
    std::uint8_t kind = 0;
    // One roll decides both kinds, explosives first. With 2 percent explosive, 5 percent gold and
    // a frequency of 2, rolls below 2 give kind 1 and those from 2 to below 12 give kind 3, so the
    // gold frequency leaves the explosive share alone.
    if (roll < static_cast<double>(expl)) kind = 1;
    else if (roll < static_cast<double>(gold_mult * gold + expl)) kind = 3;
    out.Hp[i] = hp;
    out.Kinds[i] = kind;
    const auto dx = static_cast<std::int32_t>(i % static_cast<std::size_t>(g)) - w;
    const auto dy = static_cast<std::int32_t>(i / static_cast<std::size_t>(g)) - w;
    out.Base[i] = gen.Shade(dx, dy, reg.Body, shade[i]);
    out.Flash[i] = reg.Flash;
    sum += hp;
  }
  // The total is what the cells really hold, so it can differ from the stop's health when the
  // limits above changed a cell.
  out.TotalHp = BigDouble(sum);
  return out;
}

// Applies Generate's radius rules for body, rings and moons without building a grid, so a change
// to those rules has to be made in both places. A stop without a definition gets 30, limited by
// the grid.
std::int32_t SolarPlanetGenerator::OuterRadiusFor(const SolarStopSource* stops, std::int32_t stop,
                                                  std::int32_t grid_size) {
  const std::int32_t g = (std::max(0, grid_size) - 1) / 2;
  const SolarStopPlanet* def = stops ? stops->StopDef(stop) : nullptr;
  if (!def) return std::min(g, 30);
  std::int32_t b = def->RadiusCells < 4 ? 4 : std::min(def->RadiusCells, g);
  const auto n = static_cast<std::int32_t>(RegionsOf(*def).size());
  if (def->Pattern == SolarPlanetPattern::Ringed && n >= 3) {
    const float fb = static_cast<float>(b);
    const float rin = std::max(fb + 1, def->RingRadii.x * fb);
    b = std::max(b, static_cast<std::int32_t>(
                        std::ceil(std::min(std::max(rin + 2, def->RingRadii.y * fb), static_cast<float>(g)))));
  }
  for (const SolarPlanetSatellite& s : def->Satellites) {
    const std::int32_t rad = std::max(1, s.RadiusCells);
    b = std::max(b, static_cast<std::int32_t>(
                        std::ceil(std::min(s.DistanceCells, static_cast<float>(g - rad - 1)) + static_cast<float>(rad) + 1)));
  }
  return std::min(g, b);
}

}  // namespace orv::events
