#pragma once
// Where the exoplanet scene puts things, as pure functions of the configuration and the arguments:
// the logarithmic spiral arm whose slots carry the bucket's systems in rank order (slot 0 is rank
// 1), a member's star look from its seat, the background field stars and the far galaxies. Nothing
// is cached and nothing depends on the device, so every player sees the same galaxy.
#include <cstdint>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/exoplanet/exoplanet_config.h"

namespace orv {
class SubtractiveRandom;
}

namespace orv::events {

class ExoplanetGalaxy {
 public:
  static constexpr std::int32_t kFieldSeed = 4271, kFarSeed = 911, kMaxFarGalaxies = 12;

  // Clamped configuration: pitch (radians, 3 to 40 degrees), twist 1 / tan(pitch), inner radius
  // (at least 10) and slot spacing (at least 1).
  static double Pitch(const ExoplanetEventConfig& c);
  static double Twist(const ExoplanetEventConfig& c);
  static double Inner(const ExoplanetEventConfig& c);
  static double Spacing(const ExoplanetEventConfig& c);

  // Slot coordinates are real: 0 is the arm's inner end, n the (n+1)-th seat; negative values run
  // on along the straight continuation of the arm.
  static double Radius(const ExoplanetEventConfig& c, double s);
  // The radius of the last slot of a full bucket (slot 1 at least).
  static double Outer(const ExoplanetEventConfig& c, std::int32_t bucket_size);
  static double Angle(const ExoplanetEventConfig& c, double radius);
  static Vec2 SlotPoint(const ExoplanetEventConfig& c, double s);
  static Vec2 SlotTangent(const ExoplanetEventConfig& c, double s);
  // Perpendicular to the tangent, pointing away from the galaxy centre.
  static Vec2 SlotNormal(const ExoplanetEventConfig& c, double s);
  // The systems of `members` ranked members, rank order (index 0 is rank 1).
  static std::vector<Vec2> Placement(const ExoplanetEventConfig& c, std::int32_t members);

  // A member's star from its seat (a hash of its two's-complement pattern).
  static Color StarColor(const ExoplanetEventConfig& c, std::int32_t seat);
  static float StarScale(std::int32_t seat);   // [0.82, 1.18)
  static float StarSpikes(std::int32_t seat);  // 1 strong, 0.4 faint
  static double SeatHash01(std::uint32_t seed);

  static double Gauss(SubtractiveRandom& rng);
  // Clears both lists and fills them with the field stars of a bucket of that size.
  static void FieldStars(const ExoplanetEventConfig& c, std::int32_t bucket_size, std::vector<Vec2>& positions,
                         std::vector<Color>& colors);
  // FieldStars kept for the last bucket and arm asked (drawing them takes half a millisecond): the
  // scene made again, or after its stars were drawn ahead of the entry, reads them. Main thread.
  struct FieldStarSet {
    std::vector<Vec2> positions;
    std::vector<Color> colors;
  };
  static const FieldStarSet& FieldStarsOf(const ExoplanetEventConfig& c, std::int32_t bucket_size);
  // Clears the list and fills it with far galaxies: (centre x, centre y, size, rotation radians).
  static void FarGalaxies(const ExoplanetEventConfig& c, double galaxy_radius, std::vector<Vec4>& out);
};

}  // namespace orv::events
