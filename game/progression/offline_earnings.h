#pragma once
// Offline earnings: the permanent mining income paid for the time away, at a reduced rate and up to
// a cap. One grant is computed on return and held until claimed. The pending grant is kept in the
// preference store with the stamp that ended its absence; a grant left unclaimed grows by the time
// away since (at the next launch or return), so the whole absence is paid up to the cap, while
// active play, which keeps moving the stamp, never counts as time away. A grant left by an earlier
// run is offered again only after an absence of at least MinSeconds; until then it waits, kept.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "wire/save/saved_keys.h"
#include "game/progression/offline_saved_keys.h"

namespace orv {

struct OfflineGrant {
  std::int64_t SecondsAway = 0;
  std::int64_t EffectiveSeconds = 0;
  bool Capped = false;
  double CapHours = 0.0;
  BigDouble Amount;
  float AdMultiplier = 1.0f;
  std::int64_t ComputedAtUnix = 0;
  std::int32_t DurationUpgradeLevel = 0;
  std::int32_t IncomeUpgradeLevel = 0;

  BigDouble AmountWithAd() const { return Amount * BigDouble(static_cast<double>(AdMultiplier)); }
  BigDouble PerHour() const;
};

class OfflineEarnings {
 public:
  static constexpr const char* kPendingKey = OfflineSavedKeys::kPending;

  static inline bool Enabled = true;
  static inline float BaseCapHours = 4.0f;
  static inline float Efficiency = 0.1f;
  static inline float PlanetYieldRatio = 1.0f / 60.0f;
  static inline std::int32_t MinSeconds = 180;
  static inline float AdClaimMultiplier = 2.0f;
  static inline std::int32_t MinOnboardingStage = 2;  // the prestige reveal

  // Seams to the systems that supply the rate and the prestige bonuses; neutral until installed.
  struct Hooks {
    Hook<BigDouble()> income_per_second;      // permanent income, planet cap applied
    Hook<double()> cap_hours_bonus;           // 0
    Hook<double()> income_mult;               // 1
    Hook<std::int32_t()> duration_upgrade_level;
    Hook<std::int32_t()> income_upgrade_level;
    Hook<void(const OfflineGrant&, const BigDouble& paid, bool doubled, const std::string& claim_type)> track_claim;
    Hook<void()> before_award;                // lets the ad offer ignore this payout
    // The onboarding stage as onboarding reads it (completed while skipped); the stored stage
    // until installed.
    Hook<std::int32_t()> onboarding_stage;
  };
  static inline Hooks Installed;
  static inline Signal<const OfflineGrant&, const BigDouble&> Claimed;

  // Clamped as a configuration would be.
  static void SetSettings(bool enabled, double base_cap_hours, double efficiency, std::int32_t min_seconds,
                          double ad_multiplier, double planet_yield_ratio);
  static void ResetToDefaults();

  static double CapHours();
  // Computes the grant for the time since the last-seen stamp (plus extra away seconds); a pending
  // grant takes that time on top of its own, within the cap; one left by an earlier run waits
  // (false) while that time is below MinSeconds. Every call moves the stamp on to now.
  static bool TryResolve(std::int64_t now_unix, OfflineGrant& grant, std::int64_t extra_away_seconds = 0);
  static BigDouble Claim(bool doubled, const std::string& claim_type);
  static void DiscardPending();
  static const std::optional<OfflineGrant>& Pending();
  // Forgets the in-memory copy; the next read loads the stored grant.
  static void DropCache();

  // "2 h 5 min": hours and minutes from an hour on, else minutes or seconds.
  static std::string FormatAway(std::int64_t seconds);
};

}  // namespace orv
