/*
 * Turns recipe text into checked planet recipes, and each recipe into the per-cell station, wake
 * order and colours of a disc. ReadRecipes runs first, because both painters rely on the ranges it
 * enforces; LoadPicture supplies the pixels for recipes that name an image. Each painter starts
 * from a blank planet, decides which station owns each cell, hands those owners to WriteOrder, and
 * fills a living and a barren colour. Randomness comes solely from hashing the recipe's seed with
 * fixed coordinates, so no generator state is shared and the order of calls does not alter the
 * result.
 */
#include "tools/planet_art/planet_recipe.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <numeric>

#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace orv::planetart {

namespace {

using terraform::PlanetArtPlanet;

// Ties the spelling used in a recipe to its region kind. ReadRecipes compares the text exactly, so
// "River" with a capital is refused.
struct RegionName {
  const char* name;
  RegionKind kind;
};
constexpr RegionName kRegions[] = {{"open", RegionKind::Open},         {"polar", RegionKind::Polar},
                                   {"water", RegionKind::Water},       {"highland", RegionKind::Highland},
                                   {"river", RegionKind::River},       {"settlement", RegionKind::Settlement}};

// Accepts exactly '#' and six hex digits in either case; a value of another type or length gives
// none. "#24211F" becomes 36, 33, 31, with alpha fixed at 255.
std::optional<Color32> ParseRgb(const nlohmann::json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string s = v.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  std::uint8_t c[3];
  for (int k = 0; k < 3; ++k) {
    int byte = 0;
    for (int d = 0; d < 2; ++d) {
      // Channel k has its digits at 1 + 2k and 2 + 2k, so green is read from positions 3 and 4.
      const char h = s[static_cast<std::size_t>(1 + 2 * k + d)];
      int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      byte = byte * 16 + digit;
    }
    c[k] = static_cast<std::uint8_t>(byte);
  }
  return Color32(c[0], c[1], c[2], 255);
}

// Hash of a lattice point, in [0, 1).
float Hash(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative lattice coordinates and overflowing
  // products still give a repeatable value.
  std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // 24 bits fit a float exactly, which keeps the result below 1; dividing all 32 bits could round
  // up to 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

// Blends the hashes of the four lattice corners around the point, so the result stays between the
// lowest and highest of them.
float ValueNoise(float x, float y, std::uint32_t seed) {
  // floor is needed because a plain cast rounds toward zero: x = -0.3 must land in lattice cell -1
  // with fx = 0.7, not in cell 0 with a negative fraction.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // The smoothstep weight has no slope at either end, which hides creases along the lattice lines;
  // a fraction of 0.25 weighs 0.15625.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed);
  const float c = Hash(x0, y0 + 1, seed), d = Hash(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Three octaves over the unit disc, in [0, 1].
float Fbm(float x, float y, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, freq = 3.0f, norm = 0;
  for (int o = 0; o < 3; ++o) {
    // Each octave has its own seed, so the finer layers are not shrunken copies of the first.
    sum += amp * ValueNoise(x * freq, y * freq, seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
    freq *= 2.0f;
  }
  // The amplitudes 0.5, 0.25 and 0.125 add up to 0.875, so dividing by their sum restores the full
  // range.
  return sum / norm;
}

std::uint8_t Scale(std::uint8_t c, float f, float lift) {
  // The clamp precedes the cast because converting an out-of-range float to a byte is undefined. A
  // channel of 36 with f 0.5 and lift 16 gives 34.
  const float v = std::clamp(static_cast<float>(c) * f + lift, 0.0f, 255.0f);
  return static_cast<std::uint8_t>(std::min(255.0f, v + 0.5f));
}
// Scaled by f, plus a lift so the darkest barren ground still reads against space.
Color32 Shade(Color32 c, float f, float lift = 0) {
  // Blue gets a slightly larger lift, 18.4 where red and green get 16, so lifted ground turns a
  // little cooler.
  return {Scale(c.r, f, lift), Scale(c.g, f, lift), Scale(c.b, f, lift * 1.15f), 255};
}

// Where a region starts. Polar regions use just y and leave x at 0, and phase matters to River
// alone, where it shifts the bends.
struct Seed {
  float x = 0, y = 0;
  float phase = 0;
};

// A station's distance from a cell, by the kind of region it draws.
float RegionDistance(RegionKind kind, const Seed& s, float x, float y) {
  switch (kind) {
    // With x ignored, a polar region is a horizontal band rather than a round patch.
    case RegionKind::Polar: return std::abs(y - s.y) * 1.4f;
    // Measures from a sine curve through the seed. The heavy weight across it and the light one
    // along it make the region long and thin.
    case RegionKind::River: return std::abs(y - (s.y + 0.22f * std::sin(3.5f * x + s.phase))) * 2.2f + std::abs(x - s.x) * 0.25f;
    default: return std::hypot(x - s.x, y - s.y);
  }
}

// Unit-disc position of every cell, y up.
void UnitPositions(const PlanetArtPlanet& p, std::vector<float>& cx, std::vector<float>& cy) {
  const auto cells = static_cast<std::size_t>(p.Cells());
  // The extra half cell keeps the outermost centres inside the unit disc (20 / 20.5 = 0.976 at
  // radius 20) and avoids dividing by zero at radius 0.
  const float scale = static_cast<float>(p.radius) + 0.5f;
  cx.assign(cells, 0);
  cy.assign(cells, 0);
  for (int j = 0; j < p.Side(); ++j)
    for (int i = 0; i < p.Side(); ++i)
      if (const int at = p.At(j, i); at >= 0) {
        cx[static_cast<std::size_t>(at)] = static_cast<float>(i - p.radius) / scale;
        // Rows count downward while y points up, hence the reversed subtraction.
        cy[static_cast<std::size_t>(at)] = static_cast<float>(p.radius - j) / scale;
      }
}

// How much light a point of the unit disc takes from the upper left, as a lit sphere, and its
// height over the disc.
float Light(float x, float y, float* height = nullptr) {
  const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
  const float ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  // The height of a unit sphere above the point; the max keeps the root valid for a point past the
  // rim.
  const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
  if (height) *height = z;
  // Dividing by ln makes the light direction a unit vector, and a surface turned away gets 0
  // instead of a negative value. The disc's centre gets about 0.70.
  return std::max(0.0f, (x * lx + y * ly + z * lz) / ln);
}

// Barren ground: the light over dust and crater pits.
Color32 Barren(const PlanetRecipe& recipe, float x, float y) {
  const float light = Light(x, y);
  const float pits = Fbm(x * 2.5f, y * 2.5f, recipe.seed * 17u + 9u);
  // Noise below 0.35 drops to a flat 0.7, while just above it the factor starts near 1.0; that
  // jump draws the crater edge.
  const float ground = pits < 0.35f ? 0.7f : 0.9f + 0.3f * pits;
  return Shade(recipe.barren, (0.55f + 0.9f * light) * ground, 16.0f * light * ground);
}

// Stations and order values from each cell's owner: a station's cells wake by rising `distance`
// (equal distances in disc order), the rank being the order value.
template <class Distance>
void WriteOrder(PlanetArtPlanet& p, const std::vector<int>& owner, std::size_t stations, Distance&& distance) {
  // Each owner must be below `stations`, and the index must fit the byte it is stored in.
  // `distance` is called as (cell, station).
  std::vector<std::vector<std::size_t>> members(stations);
  for (std::size_t c = 0; c < owner.size(); ++c) members[static_cast<std::size_t>(owner[c])].push_back(c);
  for (std::size_t s = 0; s < stations; ++s) {
    auto& m = members[s];
    // Members were gathered in rising cell index, so the stable sort is what keeps equal distances
    // in disc order.
    std::stable_sort(m.begin(), m.end(), [&](std::size_t a, std::size_t b) { return distance(a, s) < distance(b, s); });
    for (std::size_t r = 0; r < m.size(); ++r) {
      p.station[m[r]] = static_cast<std::uint8_t>(s);
      // Order values are 16 bits wide, so in a station of more than 65536 cells the furthest ones
      // share the value 65535.
      p.order[m[r]] = static_cast<std::uint16_t>(std::min<std::size_t>(r, 65535));
    }
  }
}

}  // namespace

int RadiusForBlocks(int blocks) {
  // Solves blocks = pi * (r + 0.5)^2 for r, the half matching the rim used by UnitPositions. For
  // 1000 blocks this gives 17.34, so radius 17, whose circle covers about 962 cells.
  const double r = std::sqrt(std::max(1, blocks) / 3.14159265358979) - 0.5;
  return std::clamp(static_cast<int>(std::lround(r)), 0, terraform::kPlanetArtMaxRadius);
}

// Stops at the first bad field and returns none, so a caller does not get a partial list.
// `problem` may be null.
std::optional<std::vector<PlanetRecipe>> ReadRecipes(std::string_view json, std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<std::vector<PlanetRecipe>> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the recipes are not a JSON object");
  const auto planets = doc.find("planets");
  if (planets == doc.end() || !planets->is_array() || planets->empty()) return fail("no \"planets\" list");
  if (planets->size() > static_cast<std::size_t>(terraform::kPlanetArtMaxPlanets))
    return fail("more than " + std::to_string(terraform::kPlanetArtMaxPlanets) + " planets");
  std::vector<PlanetRecipe> out;
  for (std::size_t k = 0; k < planets->size(); ++k) {
    const nlohmann::json& p = (*planets)[k];
    const std::string at = "planet " + std::to_string(k + 1);
    if (!p.is_object()) return fail(at + ": not an object");
    PlanetRecipe r;
    r.name = p.value("name", std::string());
    // "radius" wins when both keys are present; "blocks" is then not looked at.
    if (p.contains("radius")) {
      if (!p["radius"].is_number_integer()) return fail(at + ": \"radius\" is not a whole number");
      // Read as 64 bits so that a huge number is refused by the range check rather than narrowed
      // into range.
      const auto radius = p["radius"].get<std::int64_t>();
      if (radius < 0 || radius > terraform::kPlanetArtMaxRadius) return fail(at + ": \"radius\" is outside 0 to 255");
      r.radius = static_cast<int>(radius);
    } else if (p.contains("blocks")) {
      if (!p["blocks"].is_number_integer() || p["blocks"].get<std::int64_t>() < 1 || p["blocks"].get<std::int64_t>() > 200000)
        return fail(at + ": \"blocks\" is not a whole number from 1 to 200000");
      r.radius = RadiusForBlocks(p["blocks"].get<int>());
    } else {
      return fail(at + ": neither \"radius\" nor \"blocks\"");
    }
    if (p.contains("picture")) {
      if (!p["picture"].is_string() || p["picture"].get<std::string>().empty())
        return fail(at + ": \"picture\" is not a file name");
      r.picture = p["picture"].get<std::string>();
    }
    if (p.contains("barren")) {
      const auto c = ParseRgb(p["barren"]);
      if (!c) return fail(at + ": \"barren\" is not a colour \"#RRGGBB\"");
      r.barren = *c;
    }
    if (p.contains("seed")) {
      if (!p["seed"].is_number_unsigned()) return fail(at + ": \"seed\" is not a whole number of 0 or more");
      r.seed = p["seed"].get<std::uint32_t>();
    } else {
      // The default is the planet's position in the list, so planets without a seed differ from
      // one another, but moving one in the list repaints it.
      r.seed = static_cast<std::uint32_t>(k + 1);
    }
    const auto stations = p.find("stations");
    if (stations == p.end() || !stations->is_array() || stations->empty() || stations->size() > 255)
      return fail(at + ": \"stations\" is not a list of 1 to 255 stations");
    for (std::size_t s = 0; s < stations->size(); ++s) {
      const nlohmann::json& st = (*stations)[s];
      const std::string sat = at + ", station " + std::to_string(s + 1);
      if (!st.is_object()) return fail(sat + ": not an object");
      StationRecipe sr;
      sr.name = st.value("name", std::string());
      if (st.contains("region")) {
        const std::string region = st["region"].is_string() ? st["region"].get<std::string>() : std::string();
        const auto found = std::find_if(std::begin(kRegions), std::end(kRegions),
                                        [&](const RegionName& n) { return region == n.name; });
        if (found == std::end(kRegions)) return fail(sat + ": unknown \"region\"");
        sr.region = found->kind;
      }
      // A missing tint and a malformed one end in the same refusal: unlike region and cap, the
      // tint has no usable default.
      const auto tint = st.contains("tint") ? ParseRgb(st["tint"]) : std::nullopt;
      if (!tint) return fail(sat + ": \"tint\" is not a colour \"#RRGGBB\"");
      sr.tint = *tint;
      if (st.contains("cap")) {
        if (!st["cap"].is_number_integer() || st["cap"].get<std::int64_t>() < 1 || st["cap"].get<std::int64_t>() > 100000)
          return fail(sat + ": \"cap\" is not a whole number from 1 to 100000");
        sr.cap = st["cap"].get<int>();
      }
      r.stations.push_back(std::move(sr));
    }
    // Can be tested only once both the radius and the station list are known; each station needs a
    // cell of its own.
    if (terraform::PlanetDiscCells(r.radius) < static_cast<int>(r.stations.size()))
      return fail(at + ": a disc of radius " + std::to_string(r.radius) + " has fewer cells than its stations");
    out.push_back(std::move(r));
  }
  return out;
}

// Works in stages: seeds, distances, ownership balanced by cap, wake order, colours. It needs at
// least one station, since assign reads station 0 unconditionally.
PlanetArtPlanet PaintPlanet(const PlanetRecipe& recipe) {
  PlanetArtPlanet p = PlanetArtPlanet::Blank(recipe.radius, static_cast<int>(recipe.stations.size()));
  const auto cells = static_cast<std::size_t>(p.Cells());
  const std::size_t n = recipe.stations.size();
  std::vector<float> cx, cy;
  UnitPositions(p, cx, cy);

  // Seed points: polar regions at the poles in turn, the others spread apart over the disc.
  std::vector<Seed> seeds(n);
  // Counts polar stations only: the first goes to the top, the second to the bottom, and a third
  // shares the top, split from the first by their separate noise.
  int polar = 0;
  for (std::size_t s = 0; s < n; ++s) {
    Seed& seed = seeds[s];
    seed.phase = Hash(static_cast<int>(s), 7, recipe.seed) * 6.2831853f;
    if (recipe.stations[s].region == RegionKind::Polar) {
      seed.y = (polar++ % 2 == 0) ? 0.95f : -0.95f;
      continue;
    }
    // The gap of -1 guarantees that the first try is accepted.
    float best_x = 0, best_y = 0, best_gap = -1;
    // Of 24 candidate points, keeps the one whose nearest earlier non-polar seed is furthest away.
    // The result depends on the order of the stations in the recipe.
    for (int tries = 0; tries < 24; ++tries) {
      const float a = Hash(static_cast<int>(s), tries, recipe.seed) * 6.2831853f;
      // The square root spreads points evenly by area instead of crowding the centre, and 0.8
      // keeps seeds off the limb. A hash of 0.25 gives a distance of 0.4.
      const float d = std::sqrt(Hash(static_cast<int>(s), tries + 100, recipe.seed)) * 0.8f;
      const float x = d * std::cos(a), y = d * std::sin(a);
      // Larger than any real gap, as two seeds are at most 1.6 apart; with no earlier seed to
      // avoid, the first try stays.
      float gap = 10;
      for (std::size_t o = 0; o < s; ++o)
        if (recipe.stations[o].region != RegionKind::Polar) gap = std::min(gap, std::hypot(x - seeds[o].x, y - seeds[o].y));
      if (gap > best_gap) best_gap = gap, best_x = x, best_y = y;
    }
    seed.x = best_x;
    seed.y = best_y;
  }

  // Each station's distance from each cell, warped by noise so the borders wander.
  std::vector<float> dist(cells * n);
  // Distances are stored cell by cell, with station s of cell c at c * n + s.
  for (std::size_t c = 0; c < cells; ++c) {
    // This factor, 0.75 to 1.25, is the same for every station at a cell, so alone it would not
    // change which is nearest. The second noise has a seed per station and adds at most 0.11
    // either way, which bends the borders.
    const float warp = 0.75f + 0.5f * Fbm(cx[c], cy[c], recipe.seed ^ 0xA5A5u);
    for (std::size_t s = 0; s < n; ++s)
      dist[c * n + s] = std::max(0.0f, RegionDistance(recipe.stations[s].region, seeds[s], cx[c], cy[c]) * warp +
                                           0.22f * (Fbm(cx[c] * 1.5f, cy[c] * 1.5f, recipe.seed + 977u * static_cast<std::uint32_t>(s + 1)) - 0.5f));
  }

  // Room by cap: each station's distances are divided by a gain, raised while it has less than
  // its share and lowered while it has more.
  const double total_cap = std::accumulate(recipe.stations.begin(), recipe.stations.end(), 0.0,
                                           [](double t, const StationRecipe& s) { return t + std::max(1, s.cap); });
  // A larger gain shrinks a station's distances, so it wins more cells.
  std::vector<float> gain(n, 1.0f);
  std::vector<int> owner(cells, 0), count(n, 0);
  auto assign = [&] {
    std::fill(count.begin(), count.end(), 0);
    for (std::size_t c = 0; c < cells; ++c) {
      std::size_t best = 0;
      // The comparison below is strict, so a tie stays with the station listed first.
      float best_score = dist[c * n] / gain[0];
      for (std::size_t s = 1; s < n; ++s)
        if (const float score = dist[c * n + s] / gain[s]; score < best_score) best_score = score, best = s;
      owner[c] = static_cast<int>(best);
      ++count[best];
    }
  };
  for (int round = 0; round < 60 && n > 1; ++round) {
    assign();
    for (std::size_t s = 0; s < n; ++s) {
      // With 1000 cells and caps of 100 and 300, the stations want 250 and 750 cells.
      const double want = static_cast<double>(cells) * std::max(1, recipe.stations[s].cap) / total_cap;
      // The floor of half a cell avoids dividing by zero for a station that currently owns
      // nothing.
      const double have = std::max(0.5, static_cast<double>(count[s]));
      // The small exponent and the clamp damp each step so that sizes settle instead of swinging:
      // wanting twice the cells multiplies the gain by about 1.27, four times by the limit of 1.4.
      gain[s] *= static_cast<float>(std::clamp(std::pow(want / have, 0.35), 0.7, 1.4));
    }
  }
  // The last round changed the gains after its own assignment, and a lone station skips the
  // rounds, so owners and counts must be computed once more.
  assign();
  // A station squeezed out entirely still gets the cell nearest its seed, so every station shows.
  for (std::size_t s = 0; s < n; ++s) {
    if (count[s] > 0) continue;
    std::size_t nearest = 0;
    for (std::size_t c = 0; c < cells; ++c)
      if (count[static_cast<std::size_t>(owner[c])] > 1 && dist[c * n + s] < dist[nearest * n + s]) nearest = c;
    // Both counts move with the cell, so the next squeezed-out station is judged by current
    // numbers.
    --count[static_cast<std::size_t>(owner[nearest])];
    owner[nearest] = static_cast<int>(s);
    ++count[s];
  }

  // Order: each region wakes from its seed outward.
  WriteOrder(p, owner, n, [&](std::size_t c, std::size_t s) { return dist[c * n + s]; });

  // Colours: a sphere lit from the upper left, darker at the limb, with texture by region kind.
  for (std::size_t c = 0; c < cells; ++c) {
    const float x = cx[c], y = cy[c];
    float z = 0;
    const float light = Light(x, y, &z);
    // The second factor falls from 1 at the centre to 0.8 at the rim, giving the darker limb on
    // top of the directional light.
    const float shade = (0.45f + 0.7f * light) * (0.8f + 0.2f * z);
    const float grain = Fbm(x * 1.7f, y * 1.7f, recipe.seed * 31u + 5u);
    const StationRecipe& st = recipe.stations[static_cast<std::size_t>(owner[c])];
    // The texture used for Open and River; the other kinds replace it.
    float tex = 0.9f + 0.2f * grain;
    switch (st.region) {
      case RegionKind::Water: tex = 0.85f + 0.25f * grain; break;
      case RegionKind::Highland: tex = 0.7f + 0.6f * grain; break;
      case RegionKind::Polar: tex = 0.95f + 0.1f * grain; break;
      // A hash per cell instead of smooth noise gives isolated bright cells, about one in five.
      case RegionKind::Settlement: tex = Hash(static_cast<int>(c), 3, recipe.seed) > 0.8f ? 1.35f : 0.85f; break;
      default: break;
    }
    p.alive[c] = Shade(st.tint, shade * tex);
    p.dead[c] = Barren(recipe, x, y);
  }
  return p;
}

std::optional<Picture> LoadPicture(const std::string& path, std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<Picture> {
    if (problem) *problem = path + ": " + std::move(why);
    return std::nullopt;
  };
  int w = 0, h = 0, n = 0;
  // Reads only the header, so an oversized picture is refused before its pixels are decoded.
  if (!stbi_info(path.c_str(), &w, &h, &n)) return fail("not a picture the tool reads");
  if (w < 1 || h < 1 || w > kPictureMaxSide || h > kPictureMaxSide)
    return fail(std::to_string(w) + " x " + std::to_string(h) + " is beyond " + std::to_string(kPictureMaxSide) + " a side");
  // The final 4 asks for four channels whatever the file holds, which the stride of 4 below
  // depends on; n still reports the file's own count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return fail("cannot be decoded");
  Picture pic;
  pic.width = w;
  pic.height = h;
  pic.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < pic.pixels.size(); ++i)
    pic.pixels[i] = Color32(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]);
  stbi_image_free(data);
  return pic;
}

PlanetArtPlanet PaintPicture(const PlanetRecipe& recipe, const Picture& picture) {
  PlanetArtPlanet p = PlanetArtPlanet::Blank(recipe.radius, static_cast<int>(recipe.stations.size()));
  // Owners default to 0, so WriteOrder needs one slot even for a recipe without stations.
  const std::size_t n = std::max<std::size_t>(1, recipe.stations.size());
  const int side = p.Side();
  std::vector<float> cx, cy;
  UnitPositions(p, cx, cy);
  std::vector<int> owner(static_cast<std::size_t>(p.Cells()), 0);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int at = p.At(j, i);
      if (at < 0) continue;
      const auto c = static_cast<std::size_t>(at);
      // The pixel under the cell's centre; the picture's top row is the planet's.
      const int px = std::min(picture.width - 1, (2 * i + 1) * picture.width / (2 * side));
      // Doubling both sides keeps the half-cell offset in whole numbers: with 41 rows and a height
      // of 100, row 0 reads pixel row 1 and row 40 reads 98.
      const int py = std::min(picture.height - 1, (2 * j + 1) * picture.height / (2 * side));
      Color32 colour = picture.pixels.empty() ? Color32(255, 255, 255, 255)
                                              : picture.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width) +
                                                               static_cast<std::size_t>(px)];
      // The picture's transparency is dropped, so a see-through pixel shows whatever colour it
      // stores.
      colour.a = 255;
      int best = 0, best_d = INT32_MAX;
      for (std::size_t s = 0; s < recipe.stations.size(); ++s) {
        const Color32 t = recipe.stations[s].tint;
        const int d = (t.r - colour.r) * (t.r - colour.r) + (t.g - colour.g) * (t.g - colour.g) + (t.b - colour.b) * (t.b - colour.b);
        // Ties go to the earlier station, so a station repeating a tint already listed gets no
        // cell.
        if (d < best_d) best_d = d, best = static_cast<int>(s);
      }
      owner[c] = best;
      p.alive[c] = colour;
      p.dead[c] = Barren(recipe, cx[c], cy[c]);
    }
  }
  // Each station wakes from the middle of its cells outward.
  std::vector<double> mx(n, 0), my(n, 0), count(n, 0);
  for (std::size_t c = 0; c < owner.size(); ++c) {
    const auto s = static_cast<std::size_t>(owner[c]);
    mx[s] += cx[c];
    my[s] += cy[c];
    count[s] += 1;
  }
  // A station that matched no pixel has no middle; the check avoids dividing by zero.
  for (std::size_t s = 0; s < n; ++s)
    if (count[s] > 0) mx[s] /= count[s], my[s] /= count[s];
  // The middle need not belong to the station: one shaped like a ring wakes from its inner edge
  // first.
  WriteOrder(p, owner, n, [&](std::size_t c, std::size_t s) { return std::hypot(cx[c] - mx[s], cy[c] - my[s]); });
  return p;
}

}  // namespace orv::planetart
