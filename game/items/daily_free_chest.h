#pragma once
// One free Small chest per server UTC day once onboarding is complete. The day of the last claim
// is kept under "freechest.dailydate" as "yyyyMMdd"; any other text there (never claimed, damaged)
// leaves today's chest available. Only a trusted server clock (fetched, not moved since) opens a
// new day, and only a day later than the claim's.
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv::items {

class DailyFreeChest {
 public:
  static inline Signal<> Changed;
  // Whether onboarding is complete (unset: complete).
  static inline Hook<bool()> OnboardingDone{"DailyFreeChest::OnboardingDone"};

  static std::string TodayKey();
  static bool IsAvailable();
  // Claims today's chest: rolled, queued (pre-rolled) and the day written in one player-data
  // flush, then opened; false (nothing written) when it is not available or the roll is empty.
  static bool Claim();
  // Writes today as claimed, flushes and raises Changed.
  static void MarkClaimed();
};

}  // namespace orv::items
