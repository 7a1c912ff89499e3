#pragma once
// Hold-to-repeat of a buy button, as logic a view drives with Press, Tick and Release: the first
// repeat fires 0.3 s into the hold, then repeats come at 6 per second, the rate rising along a
// square curve to 20 per second over the next 1.5 s and staying there. The release that ends a
// hold which fired repeats is not a click (the purchase already happened by repeating).
#include <cstdint>

namespace orv::events {

class HoldRepeat {
 public:
  static constexpr double kFirstDelay = 0.3;
  static constexpr double kStartRate = 6;
  static constexpr double kEndRate = 20;
  static constexpr double kRampSeconds = 1.5;
  // A stalled frame fires at most this many repeats (a second at the full rate), not a burst of
  // purchases for the whole stall.
  static constexpr std::int32_t kMaxPerTick = 20;

  void Press();
  // Repeats due in this step of the hold (0 when not held or dt is not positive).
  std::int32_t Tick(double dt);
  // Ends the hold; true when this release counts as a click.
  bool Release();
  // Ends the hold without a click (the pointer left, the view closed).
  void Cancel();

  bool Held() const { return held_; }
  std::int32_t Repeats() const { return fired_; }
  // Repeats a hold has fired after it lasted `held` seconds.
  static std::int64_t RepeatsBy(double held);

 private:
  bool held_ = false;
  double time_ = 0;
  std::int64_t due_ = 0;
  std::int32_t fired_ = 0;
};

}  // namespace orv::events
