#pragma once
// Frame time. All values are fixed for the duration of a frame.
//
// A frame's real step (as measured by the host, or given by the fixed-step driver) is clamped to
// maximumDeltaTime (default 1/3 s, as engines do) so a stall or a return from the background does
// not make the game jump; that clamped step is unscaledDeltaTime, and times the time scale it is
// deltaTime. realtimeSinceStartup adds up the unclamped real steps, so real-time waits also count
// time spent in the background.
#include <cstdint>

namespace orv {

class Time {
 public:
  static constexpr float kDefaultMaximumDeltaTime = 1.0f / 3.0f;

  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  // Frames begun so far; the first frame is 1.
  static std::int64_t frameCount();

  static float timeScale();
  // Negative or non-finite values are refused with a warning.
  static void setTimeScale(float scale);
  static float maximumDeltaTime();
  static void setMaximumDeltaTime(float seconds);
};

}  // namespace orv
