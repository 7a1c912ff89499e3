#pragma once
// The timing of the auras a running skill draws around the ship, apart from their drawing: the
// activation edges, flash and pulse clock every style shares, the lane that keeps several ring-like
// auras apart, each style's own numbers (ring radius and strength, orbit dashes and spin, scan
// waves, trail heading, hull flicker and bolts along the hull's outline, spark allowance).
// Plain values; the view draws what they give.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/bignum.h"
#include "engine/platform/random.h"

namespace orv {
class ShipSkill;
}

namespace orv::skills {

inline constexpr int kAuraRingSegments = 56;
inline constexpr int kAuraOrbitMax = 12;
inline constexpr int kAuraScanPulses = 3;
inline constexpr int kAuraHullBolts = 4;
inline constexpr int kAuraHullBoltPts = 7;
inline constexpr int kAuraTrails = 5;
inline constexpr float kAuraScanMaxRadius = 2.6f;
inline constexpr float kAuraScanLife = 1.4f;
inline constexpr float kAuraLaneStep = 0.1f;
inline constexpr int kAuraMaxLanes = 3;
inline constexpr float kAuraCenterDip = 0.15f;
inline constexpr std::array<float, kAuraTrails> kAuraTrailLaneX{-0.5f, 0, 0.5f, -0.25f, 0.25f};

// What every style shares: visible exactly while the skill runs, a flash that lifts strength and
// width on activation and dies within a third of a second, a pulse clock that only runs while
// active (and is never reset), and a fade over the last 15 % of the activation.
class SkillAuraClock {
 public:
  enum class Edge { None, On, Off };

  // One late frame: `active` while the skill runs, `fraction` its remaining share of the fill
  // window (0..1), `look_intensity` the look's strength.
  Edge Step(bool active, float fraction, float dt, float look_intensity);
  void Flash() { flash_ = 1; }

  bool Active() const { return was_active_; }
  bool JustActivated() const { return just_activated_; }
  float FlashLevel() const { return flash_; }
  float PulseT() const { return pulse_t_; }
  float Fraction() const { return fraction_; }
  // 0..1 strength of this frame, and the line width factor (1 + 1.5 x flash).
  float Intensity() const { return intensity_; }
  float WidthMul() const { return 1 + 1.5f * flash_; }

  static float Fade(float fraction);
  // Base radius (at least 0.1) grown by one lane step per slot, at most three steps.
  static float Radius(float look_radius, int lane);

 private:
  bool was_active_ = false;
  bool just_activated_ = false;
  float flash_ = 0;
  float pulse_t_ = 0;
  float fraction_ = 0;
  float intensity_ = 0;
};

// The ring style: a pulsing core ring that always clears the hull, and its softer glow ring.
struct AuraRing {
  float radius = 0;
  float strength = 0;     // 0..1, the core's alpha factor (the glow takes 0.4 of it)
  float glow_width = 1;  // glow ring's width factor before the flash's
  static AuraRing At(float radius, float hull_radius, float pulse_t, float fraction, float look_intensity,
                     float flash);
};

// The sheath style's whiteness: a fast shimmer toward white.
float AuraSheathWhiteness(float pulse_t);

// The orbit style: one dash per completed stack (stacking damage), one per power of ten in the
// bank (capital yield), else five (six for the override); at most twelve.
int AuraBankChunks(const BigDouble& credits, int cap);
int AuraMoteCount(const ShipSkill& skill, const BigDouble& credits);
float AuraSpinDegPerSec(const ShipSkill& skill, const BigDouble& credits);
// The dash `i` of `n` on a circle of `radius`: its two end points.
std::array<Vec2, 2> AuraMote(int i, int n, float radius);

// The scan style: a wave starts each second of activation when one of the three pulses is free
// (a wave that finds none is skipped, not queued); each grows fast then slow to 2.6 over 1.4 s.
class AuraScanWaves {
 public:
  struct Pulse {
    float age = 0;
    bool alive = false;
    float Radius() const;
    float Alpha() const;  // 1 at birth to 0 at the end of its life
  };
  void Reset();
  void Step(float dt);
  const std::array<Pulse, kAuraScanPulses>& Pulses() const { return pulses_; }
  int Alive() const;

 private:
  float timer_ = 0;
  std::array<Pulse, kAuraScanPulses> pulses_{};
};

// The trail style: the backward heading eases toward the ship's back (rate 7/s), and each of the
// five streaks sits 0.9 half-heights behind the hull and its lane's share of the half-width aside.
Vec2 AuraEaseTrailBack(Vec2 current, Vec2 target, float dt);
Vec3 AuraTrailPoint(const Vec3& ship, Vec2 back, Vec2 hull_extents, int lane);

// The hull's outline in its sprite's space, as a closed polygon measured along its length; a
// shape of fewer than three points falls back to the bounds' rectangle.
class AuraOutline {
 public:
  struct Sample {
    Vec2 position;
    Vec2 outward;  // unit, away from the centroid
  };
  void Set(std::span<const Vec2> points, Vec2 bounds_center, Vec2 bounds_extents);
  bool Empty() const { return points_.empty(); }
  float Perimeter() const { return perimeter_; }
  // The point at distance `d` along the outline (wrapped into one round).
  Sample At(float d) const;

 private:
  std::vector<Vec2> points_;
  std::vector<float> cum_;
  Vec2 centroid_{};
  float perimeter_ = 1e-4f;
};

// The hull glow: a flicker that re-rolls the halo's strength every flicker interval and four
// bolts crawling along the outline, re-seeded now and then and live most of the time.
class AuraHullBolts {
 public:
  struct Bolt {
    float head = 0, speed = 0, length = 0;
    bool live = true;
    std::array<float, kAuraHullBoltPts> jitter{};
  };
  void Reset() { flicker_t_ = 0; }
  // Seeds every bolt along an outline of `perimeter`.
  void Seed(float perimeter);
  // One frame; true on a flicker tick.
  bool Step(float dt, float flicker_interval, float perimeter);
  float FlickerMul() const { return flicker_mul_; }
  const std::array<Bolt, kAuraHullBolts>& Bolts() const { return bolts_; }
  // Point k (0..6) of bolt j, pushed out by its jitter.
  Vec2 Point(const AuraOutline& outline, int j, int k) const;

 private:
  void SeedBolt(int j, float perimeter);
  float flicker_t_ = 0;
  float flicker_mul_ = 1;
  std::array<Bolt, kAuraHullBolts> bolts_{};
};

// A spark allowance that fills at `rate` x strength a second up to `cap`; one spark a frame at most.
struct AuraSparkBudget {
  float value = 0;
  bool Fill(float dt, float rate, float intensity, float cap);  // true when a spark may be spent
};

}  // namespace orv::skills
