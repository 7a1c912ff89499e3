#pragma once
// The milestone badge's animations as a plain model: the scale of the badge's content at a time
// into each clip, so the badge's tween and its tests read the same timing.
#include <cstdint>

namespace orv::drones {

struct MilestoneBadgeMotion {
  enum class Clip : std::uint8_t {
    Reached,    // a punch when a claim pays
    Collected,  // shrinks away (back-in) as the omnium leaves
    Appear,     // grows back (back-out) with the next level's reward
  };

  float ReachedPunch = 0.25f;
  float ReachedDuration = 0.35f;
  float AppearFrom = 0.6f;
  float AppearDuration = 0.3f;
  static constexpr float CollectedDuration = 0.2f;
  static constexpr int ReachedVibrato = 6;
  static constexpr float ReachedElasticity = 0.6f;

  // Seconds of unscaled time the clip takes (never negative).
  float Duration(Clip clip) const;
  // The scale `elapsed` seconds into the clip: its start value before it, its end value (1, 0, 1)
  // from its end on and for a clip of no length.
  float ScaleAt(Clip clip, float elapsed) const;
};

}  // namespace orv::drones
