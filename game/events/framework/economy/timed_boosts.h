#pragma once
// Timed income boosts. Two forms, as a mode stores them:
// - `BoostTimers`: the x2 and x5 boosts as seconds left, which run down only with the time the
//   mode ticks (play time inside the event); activations stack their durations.
// - `ExpiryBoost`: a boost held as an end time on the server clock, running also while away.
#include <cstdint>

namespace orv::events {

struct BoostTimers {
  float X2Seconds = 0;
  float X5Seconds = 0;

  float& Of(bool x5) { return x5 ? X5Seconds : X2Seconds; }
  float Left(bool x5) const { return Clean(x5 ? X5Seconds : X2Seconds); }
  bool Active(bool x5) const { return Left(x5) > 0; }
  bool AnyActive() const { return Active(false) || Active(true); }
  // The product of the multipliers of the running boosts (a multiplier below 1 counts as 1).
  double Multiplier(double x2, double x5) const;
  // One more activation: the remaining time (none when not positive) plus a duration.
  void Add(bool x5, float seconds);
  // Lowers both running timers by dt; one that runs out stands at exactly 0. True when one ended.
  bool Tick(float dt);
  // Stored seconds are outside input: not finite or negative reads as none.
  static float Clean(float s);
};

struct ExpiryBoost {
  // Seconds until the end time, 0 once past.
  static double SecondsLeft(std::int64_t expiry_ms, std::int64_t now_ms);
  // The end time after adding `add_seconds` from the later of now and the current end, held to
  // at most `max_seconds` from now.
  static std::int64_t Extend(std::int64_t expiry_ms, std::int64_t now_ms, std::int64_t add_seconds,
                             std::int64_t max_seconds);
};

}  // namespace orv::events
