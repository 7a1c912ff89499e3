/*
 * Computes the galaxy's layout: a logarithmic spiral arm with one slot per seat, the look of each
 * seat's star, and the background of field stars and far galaxies. Slots are spaced by distance
 * along the arm, and Radius, Angle and PointAt turn a slot number into a position in that order.
 * Everything is deterministic: seat looks come from hashes and backgrounds from fixed seeds, so
 * the same configuration and sizes give the same picture.
 */
#include "game/events/exoplanet/scene/exoplanet_galaxy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/platform/random.h"

namespace orv::events {
namespace {

constexpr double kPi = std::numbers::pi;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

struct DVec {
  double x = 0, y = 0;
};

DVec PointAt(const ExoplanetEventConfig& c, double s);

// This is the derivative of the point (r cos th, r sin th) by r. Since th = k ln(r / inner), r
// times dth/dr is just k, and the radius drops out before the vector is normalised.
DVec TangentAt(const ExoplanetEventConfig& c, double s) {
  const double th = ExoplanetGalaxy::Angle(c, ExoplanetGalaxy::Radius(c, s));
  const double k = ExoplanetGalaxy::Twist(c);
  const double x = std::cos(th) - k * std::sin(th), y = std::sin(th) + k * std::cos(th);
  const double len = std::sqrt(x * x + y * y);
  if (len <= 1e-5) return {};
  return {x / len, y / len};
}

DVec PointAt(const ExoplanetEventConfig& c, double s) {
  if (s >= 0) {
    const double r = ExoplanetGalaxy::Radius(c, s), th = ExoplanetGalaxy::Angle(c, r);
    return {r * std::cos(th), r * std::sin(th)};
  }
  // Before slot 0 the arm continues as a straight line along its starting tangent, as Radius would
  // hold a negative slot at the inner radius.
  const DVec p0 = PointAt(c, 0), t0 = TangentAt(c, 0);
  const double d = ExoplanetGalaxy::Spacing(c);
  return {p0.x + t0.x * d * s, p0.y + t0.y * d * s};
}

DVec NormalAt(const ExoplanetEventConfig& c, double s) {
  const DVec t = TangentAt(c, s), p = PointAt(c, std::max(s, 0.0));
  // The cross product's sign picks, of the two perpendiculars, the one pointing away from the
  // galaxy's centre.
  if (t.x * p.y - t.y * p.x >= 0) return {-t.y, t.x};
  return {t.y, -t.x};
}

Vec2 F(DVec v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

Color Of(const ExoplanetColor& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

double ExoplanetGalaxy::Pitch(const ExoplanetEventConfig& c) {
  const double deg = c->ArmPitchDegrees;
  // Held to 3 to 40 degrees, so the tangent that Twist divides by stays well above zero.
  return (deg < 3 ? 3.0 : std::min(deg, 40.0)) * kPi / 180;
}

double ExoplanetGalaxy::Twist(const ExoplanetEventConfig& c) { return 1 / std::tan(Pitch(c)); }

// A positive floor keeps the division and the logarithm in Angle defined.
double ExoplanetGalaxy::Inner(const ExoplanetEventConfig& c) { return std::max<double>(c->ArmInnerRadius, 10); }

double ExoplanetGalaxy::Spacing(const ExoplanetEventConfig& c) { return std::max<double>(c->SlotSpacing, 1); }

double ExoplanetGalaxy::Radius(const ExoplanetEventConfig& c, double s) {
  // Along a logarithmic spiral the radius grows by sin(pitch) per unit of arm length. With inner
  // radius 100, spacing 40 and a pitch of 30 degrees, slot 3 lies at 100 + 3 × 40 × 0.5 = 160.
  return Inner(c) + std::max(s, 0.0) * Spacing(c) * std::sin(Pitch(c));
}

double ExoplanetGalaxy::Outer(const ExoplanetEventConfig& c, std::int32_t bucket_size) {
  // Slots count from 0, so a bucket of 30 ends at slot 29; a bucket of one is still measured to
  // slot 1.
  return Radius(c, std::max(bucket_size - 1, 1));
}

double ExoplanetGalaxy::Angle(const ExoplanetEventConfig& c, double radius) {
  return Twist(c) * std::log(radius / Inner(c));
}

Vec2 ExoplanetGalaxy::SlotPoint(const ExoplanetEventConfig& c, double s) { return F(PointAt(c, s)); }
Vec2 ExoplanetGalaxy::SlotTangent(const ExoplanetEventConfig& c, double s) { return F(TangentAt(c, s)); }
Vec2 ExoplanetGalaxy::SlotNormal(const ExoplanetEventConfig& c, double s) { return F(NormalAt(c, s)); }

std::vector<Vec2> ExoplanetGalaxy::Placement(const ExoplanetEventConfig& c, std::int32_t members) {
  std::vector<Vec2> out;
  for (std::int32_t i = 0; i < members; ++i) out.push_back(SlotPoint(c, i));
  return out;
}

// The shifts and multiplications spread neighbouring seats apart. The last step keeps 24 bits, and
// dividing by 2 to the 24th puts the result in [0, 1).
double ExoplanetGalaxy::SeatHash01(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x85ebca6bu;
  x ^= x >> 13;
  x *= 0xc2b2ae35u;
  return static_cast<double>((x & 0xffffffu) ^ (x >> 16)) / 16777216.0;
}

Color ExoplanetGalaxy::StarColor(const ExoplanetEventConfig& c, std::int32_t seat) {
  const auto& list = c->StarColors;
  if (list.empty()) return {0.9f, 0.93f, 1, 1};
  // Colour, scale and spikes each use their own multiplier and offset, so a seat's three traits do
  // not simply follow one another. Changing these constants changes the look of existing seats.
  const double u = SeatHash01(static_cast<std::uint32_t>(seat) * 0xdaa66d13u + 0xcc623a9bu);
  const auto n = static_cast<std::int64_t>(list.size());
  // With five colours, u = 0.5 gives index 2.
  const auto i = std::clamp<std::int64_t>(static_cast<std::int64_t>(u * static_cast<double>(n)), 0, n - 1);
  return Of(list[static_cast<std::size_t>(i)]);
}

float ExoplanetGalaxy::StarScale(std::int32_t seat) {
  const double u = SeatHash01(static_cast<std::uint32_t>(seat) * 0x17156075u + 0xdaa66d13u);
  return 0.82f + 0.36f * static_cast<float>(u);
}

float ExoplanetGalaxy::StarSpikes(std::int32_t seat) {
  const double u = SeatHash01(static_cast<std::uint32_t>(seat) * 0x538453d7u + 0x17156075u);
  return u > 0.45 ? 1.0f : 0.4f;
}

double ExoplanetGalaxy::Gauss(SubtractiveRandom& rng) {
  const double u1 = rng.NextDouble(), u2 = rng.NextDouble();
  // The Box-Muller transform: two uniform draws become one normally distributed value. Using 1 -
  // u1 keeps the logarithm off zero when u1 is 0.
  return std::sqrt(-2 * std::log(1 - u1)) * std::cos(2 * kPi * u2);
}

void ExoplanetGalaxy::FieldStars(const ExoplanetEventConfig& c, std::int32_t bucket_size, std::vector<Vec2>& positions,
                                 std::vector<Color>& colors) {
  positions.clear();
  colors.clear();
  const std::int32_t n = c->FieldStars;
  if (n < 1) return;
  // One generator feeds all the stars, so adding, removing or reordering a draw below changes
  // every star after it.
  SubtractiveRandom rng(kFieldSeed);
  const double a = Inner(c), d = Spacing(c), sp = std::sin(Pitch(c));
  const double R = Outer(c, bucket_size) + c.SystemRadius();
  const double rin = 0.86 * R, rout = 1.12 * R;
  // Radius solved for the slot that reaches rout. The extra 0.4 offsets the 0.4 subtracted from s
  // below, so samples run from -0.4 up to exactly that slot.
  const double s_max = (rout - a) / (d * sp) + 0.4;
  positions.reserve(static_cast<std::size_t>(n));
  colors.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    DVec pos;
    double keep = 1;
    // About 8 in 100 stars form the core, at no less than 0.7 of the inner radius; the others are
    // scattered along the arm.
    if (rng.NextDouble() < 0.08) {
      const double g = Gauss(rng);
      const double rho = a * (0.7 + 0.6 * std::abs(g));
      const double al = 2 * kPi * rng.NextDouble();
      pos = {rho * std::cos(al), rho * std::sin(al)};
    } else {
      double s = 0;
      // Rejection sampling thins the stars towards the rim. After 24 refusals the last position is
      // used anyway, so the loop is bounded and each star still gets a place.
      for (int k = 0; k < 24; ++k) {
        const double v = rng.NextDouble();
        s = s_max * Clamp01(std::pow(v, 0.85)) - 0.4;
        const double t = rout == rin ? 0 : Clamp01((Radius(c, s) - rin) / (rout - rin));
        // A smooth fade from 1 at rin to 0 at rout: a quarter of the way out keep is about 0.84,
        // and halfway it is 0.5.
        keep = 1 - (3 * t * t - 2 * t * t * t);
        if (rng.NextDouble() < keep) break;
      }
      const DVec p = PointAt(c, s), nrm = NormalAt(c, s);
      const double g = Gauss(rng);
      // The arm widens outwards by 4% of the distance from the centre: a configured spread of 20
      // becomes 40 at distance 500, before the random factor g.
      const double spread = (c->FieldStarSpread + std::sqrt(p.x * p.x + p.y * p.y) * 0.04) * g;
      pos = {p.x + nrm.x * spread, p.y + nrm.y * spread};
    }
    const double col = rng.NextDouble();
    Color tint = col < 0.3 ? Color{0.75f, 0.8f, 1.0f, 1} : col < 0.75 ? Color{0.92f, 0.88f, 1.0f, 1} : Color{1.0f, 0.72f, 0.9f, 1};
    const double b = rng.NextDouble();
    // Stars in the fading rim are also dimmer, as keep enters the alpha. The power of 2.2 makes
    // faint stars more common than bright ones.
    tint.a = static_cast<float>((0.3 + 0.7 * keep) * (0.35 + 0.65 * std::pow(b, 2.2)));
    positions.push_back(F(pos));
    colors.push_back(tint);
  }
}

const ExoplanetGalaxy::FieldStarSet& ExoplanetGalaxy::FieldStarsOf(const ExoplanetEventConfig& c, std::int32_t bucket_size) {
  // Everything FieldStars reads of the configuration and the bucket.
  const std::array<double, 6> key{static_cast<double>(c->FieldStars), Inner(c), Spacing(c), Pitch(c),
                                  Outer(c, bucket_size) + c.SystemRadius(), static_cast<double>(c->FieldStarSpread)};
  static FieldStarSet kept;
  static std::optional<std::array<double, 6>> kept_key;
  // Only the latest set is kept, and the empty key makes the first call fill it. A call with
  // another key overwrites the set behind references returned earlier. A new input to FieldStars
  // must also join the key, or old stars would be returned for it.
  if (kept_key != key) {
    FieldStars(c, bucket_size, kept.positions, kept.colors);
    kept_key = key;
  }
  return kept;
}

void ExoplanetGalaxy::FarGalaxies(const ExoplanetEventConfig& c, double galaxy_radius, std::vector<Vec4>& out) {
  out.clear();
  if (c->FarGalaxies < 1) return;
  const std::int32_t n = std::min(c->FarGalaxies, kMaxFarGalaxies);
  SubtractiveRandom rng(kFarSeed);
  // Each galaxy takes four draws, so raising the count keeps the earlier ones in place.
  for (std::int32_t i = 0; i < n; ++i) {
    const double p = rng.NextDouble(), q = rng.NextDouble();
    const double al = 2 * kPi * p, dist = (2.1 + 2.4 * q) * galaxy_radius;
    const double z = rng.NextDouble(), w = rng.NextDouble();
    // Distances run from 2.1 to 4.5 galaxy radii, then are squeezed across and stretched upwards,
    // giving a tall field. The third value is 0.22 to 0.5 of the galaxy's radius, the fourth an
    // angle in radians.
    out.push_back({static_cast<float>(std::cos(al) * dist * 0.55), static_cast<float>(std::sin(al) * dist * 1.25),
                   static_cast<float>((0.22 + 0.28 * z) * galaxy_radius), static_cast<float>(2 * kPi * w)});
  }
}

}  // namespace orv::events
