#pragma once
// What the asteroid event's HUD panel shows, as plain values (no engine objects): the time left in
// whole minutes (rounded up), the field's name, the wallets (the gem readout keeps back the gems
// still flying toward it), the field's progress (every cell counted mined while a completion
// runs), the boost timers (shown only while seconds are left) and the rank (shown once there is
// one). Each value carries whether it changed since the last update, so the panel rewrites a text
// only then; the wallets and the rank are read only when the cadence says they are due.
#include <cstdint>
#include <string>

#include "engine/platform/bignum.h"
#include "game/events/asteroid/scene/asteroid_hud_cadence.h"

namespace orv::events {

class AsteroidHudModel {
 public:
  struct Inputs {
    std::int64_t seconds_left = 0;
    std::int32_t field = 1;
    std::string field_name;
    BigDouble acr;
    std::int64_t gems = 0;
    bool has_field = false, completing = false;
    std::int32_t total_cells = 0, solid_cells = 0;
    float x2_seconds = 0, x5_seconds = 0, ad_seconds = 0;
    float x2_mult = 2, x5_mult = 5, ad_mult = 1;
    std::int32_t rank = 0;  // 0: none
  };
  template <class T>
  struct Shown {
    T value{};
    bool changed = false;
  };

  // m:ss below an hour, h:mm:ss from an hour; the seconds rounded up, never below zero.
  static std::string FormatClock(double seconds);
  // Whole minutes left: 0 below one second, else rounded up.
  static std::int64_t MinutesLeft(std::int64_t seconds);

  void HoldGems(std::int64_t amount);
  void ReleaseGems(std::int64_t amount);
  void ClearHeldGems();
  std::int64_t HeldGems() const { return gem_hold_; }
  // Every value shown anew at the next update (the panel was enabled).
  void Invalidate();
  // Everything read (a panel drawn afresh, tests).
  void Update(const Inputs& in) { Update(in, {.wallet = true, .rank = true, .badge = true}); }
  // The wallets and the rank only when `due` says so; they keep their last values otherwise.
  void Update(const Inputs& in, const AsteroidHudCadence::Due& due);

  Shown<std::string> timer, field, acr, cells, percent, x2, x5, ad, rank;
  Shown<std::int64_t> gems;
  float progress01 = 0;

 private:
  template <class T>
  static void Set(Shown<T>& s, const T& v, bool force) {
    s.changed = force || !(s.value == v);
    s.value = v;
  }
  std::int64_t gem_hold_ = 0;
  std::int64_t last_minutes_ = -1, last_mined_ = -1, last_total_ = -1, last_percent_ = -1;
  std::int64_t last_x2_ = -1, last_x5_ = -1, last_ad_ = -1, last_rank_ = -2;
  std::int32_t last_field_ = -1;
  bool fresh_ = true;
};

}  // namespace orv::events
