#pragma once
// Small shared pieces of the shell: the device clock in whole Unix seconds, shared constants and
// the remote switch that opens every feature.
#include <cstdint>

#include "engine/base/math_types.h"
#include "engine/platform/clock.h"

namespace orv {

struct Util {
  static constexpr Vec3 ZeroVector{0, 0, 0};
  static constexpr Vec3 OneVector{1, 1, 1};
  static constexpr Color WhiteColor{1, 1, 1, 1};
  // The device's UTC time in whole Unix seconds; 64-bit so it runs past 2038.
  static std::int64_t GetUTCNow() { return clock::UnixSeconds(); }
};

struct ShowEverythingMode {
  // Set by the remote configuration ("skip_onboarding_show_everything"), or held on by Forced.
  static inline bool Enabled = false;
  // The client's --reveal-all switch (review screenshots): on whatever the remote value says.
  static inline bool Forced = false;
};

}  // namespace orv
