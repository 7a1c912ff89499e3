#pragma once
// The ad break's countdown before an interstitial, on real time: it shows the whole seconds left
// (never 0) and ends once they have run out; a zero or negative length ends on the second frame.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orv::monetisation {

class AdBreakCountdown {
 public:
  explicit AdBreakCountdown(float seconds) : seconds_(seconds), shown_(std::max(1, static_cast<std::int32_t>(std::ceil(seconds)))) {}

  // The number written when the popup opens.
  std::int32_t Shown() const { return shown_; }
  bool Done() const { return done_; }
  // One frame at real time `now`; true when the shown number changed.
  bool Step(double now) {
    if (done_) return false;
    if (!started_) {
      started_ = true;
      end_ = now + std::max(0.0f, seconds_);
      return false;
    }
    const double remaining = end_ - now;
    if (remaining <= 0) {
      done_ = true;
      return false;
    }
    const auto n = static_cast<std::int32_t>(std::ceil(remaining));
    if (n == shown_) return false;
    shown_ = n;
    return true;
  }

 private:
  float seconds_;
  std::int32_t shown_;
  bool started_ = false, done_ = false;
  double end_ = 0;
};

}  // namespace orv::monetisation
