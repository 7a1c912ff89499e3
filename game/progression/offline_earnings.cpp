#include "game/progression/offline_earnings.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_config.h"
#include "game/state/player_data.h"
#include "game/state/stored_record.h"
#include "wire/save/saved_keys.h"

namespace orv {

// The pending grant is stored as the record of its own fields.
ORV_RECORD(OfflineGrant, SecondsAway, EffectiveSeconds, Capped, CapHours, Amount, AdMultiplier, ComputedAtUnix,
           DurationUpgradeLevel, IncomeUpgradeLevel)

namespace {

std::optional<OfflineGrant> g_pending;
bool g_loaded = false;
// The pending grant was left by an earlier run, not yet offered in this one.
bool g_from_store = false;

StoredRecord<OfflineGrant>& Stored() {
  static StoredRecord<OfflineGrant> record{OfflineEarnings::kPendingKey, "OfflineEarnings",
                                           {.normalise = [](OfflineGrant& g) {
                                             // What a stored grant holds is outside input: held to
                                             // what TryResolve can write.
                                             g.SecondsAway = std::max<std::int64_t>(0, g.SecondsAway);
                                             g.EffectiveSeconds = std::clamp<std::int64_t>(g.EffectiveSeconds, 0,
                                                                                           g.SecondsAway);
                                             if (!(std::isfinite(g.CapHours) && g.CapHours >= 0)) g.CapHours = 0;
                                             if (!(std::isfinite(g.AdMultiplier) && g.AdMultiplier >= 1.0f))
                                               g.AdMultiplier = 1.0f;
                                             g.ComputedAtUnix = std::max<std::int64_t>(0, g.ComputedAtUnix);
                                             g.DurationUpgradeLevel = std::max(0, g.DurationUpgradeLevel);
                                             g.IncomeUpgradeLevel = std::max(0, g.IncomeUpgradeLevel);
                                             // Paid into the wallet, so no more than the wallet holds.
                                             if (g.Amount.exponent() > SavedBounds::kMaxCreditExponent)
                                               g.Amount = BigDouble::FromParts(g.Amount.mantissa(),
                                                                               SavedBounds::kMaxCreditExponent);
                                           }}};
  return record;
}

void LoadPending() {
  if (g_loaded) return;
  g_loaded = true;
  g_pending.reset();
  g_from_store = false;
  // A grant that cannot be read is kept aside by the load; one without an amount is none.
  if (Stored().Load() != StoredRead::Read) return;
  if (!(Stored()->Amount.Sign() > 0)) {
    log::Warn("OfflineEarnings", "Pending grant without an amount dropped");
    Prefs().DeleteKey(OfflineEarnings::kPendingKey);
    return;
  }
  g_pending = *Stored();
  g_from_store = true;
}

void StorePending() {
  if (g_pending) {
    Stored().emplace(*g_pending);
    Stored().Write();
  } else {
    Stored().Erase();
  }
  Prefs().Save();
}

float NonNegative(double v) { return v > 0.0 ? static_cast<float>(v) : 0.0f; }

}  // namespace

BigDouble OfflineGrant::PerHour() const {
  if (EffectiveSeconds < 1) return BigDouble::Zero();
  return Amount / BigDouble(static_cast<double>(EffectiveSeconds)) * BigDouble(3600.0);
}

void OfflineEarnings::SetSettings(bool enabled, double base_cap_hours, double efficiency, std::int32_t min_seconds,
                                  double ad_multiplier, double planet_yield_ratio) {
  Enabled = enabled;
  BaseCapHours = NonNegative(base_cap_hours);
  Efficiency = NonNegative(efficiency);
  MinSeconds = std::max(min_seconds, 0);
  AdClaimMultiplier = ad_multiplier >= 1.0 ? static_cast<float>(ad_multiplier) : 1.0f;
  PlanetYieldRatio = NonNegative(planet_yield_ratio);
}

void OfflineEarnings::ResetToDefaults() {
  SetSettings(true, 4.0, 0.1, 180, 2.0, 1.0 / 60.0);
  MinOnboardingStage = 2;
}

double OfflineEarnings::CapHours() {
  const double bonus = Installed.cap_hours_bonus ? Installed.cap_hours_bonus() : 0.0;
  return std::max(0.0, static_cast<double>(BaseCapHours)) + (bonus > 0.0 ? bonus : 0.0);
}

const std::optional<OfflineGrant>& OfflineEarnings::Pending() {
  LoadPending();
  return g_pending;
}

void OfflineEarnings::DropCache() {
  g_loaded = false;
  g_from_store = false;
  g_pending.reset();
}

namespace {

std::int64_t CapSeconds(double cap_hours) {
  return std::max<std::int64_t>(0, RoundHalfEvenToInt64(cap_hours * 3600.0));
}

// The permanent income of `seconds` away at the offline rate.
BigDouble IncomeFor(std::int64_t seconds) {
  using H = OfflineEarnings;
  const BigDouble rate = H::Installed.income_per_second ? H::Installed.income_per_second() : BigDouble::Zero();
  const double income_mult = H::Installed.income_mult ? H::Installed.income_mult() : 1.0;
  return rate * BigDouble(static_cast<double>(seconds)) * BigDouble(std::max(0.0, static_cast<double>(H::Efficiency))) *
         BigDouble(std::max(0.0, income_mult));
}

void TakeUpgradeLevels(OfflineGrant& g) {
  using H = OfflineEarnings;
  g.DurationUpgradeLevel = H::Installed.duration_upgrade_level ? H::Installed.duration_upgrade_level() : 0;
  g.IncomeUpgradeLevel = H::Installed.income_upgrade_level ? H::Installed.income_upgrade_level() : 0;
}

// A grant left unclaimed grows by the time away since it was computed: the whole absence is paid,
// up to the cap, the new seconds at today's rate. What was offered is never taken back.
void AddTimeAway(OfflineGrant& g, std::int64_t more, std::int64_t now_unix) {
  const double cap_hours = OfflineEarnings::CapHours();
  const std::int64_t cap_seconds = CapSeconds(cap_hours);
  const std::int64_t away = SaturatingAdd(g.SecondsAway, more);
  const std::int64_t effective = std::min(away, cap_seconds);
  if (effective > g.EffectiveSeconds) {
    const BigDouble added = IncomeFor(effective - g.EffectiveSeconds);
    if (added.Sign() > 0) g.Amount = g.Amount + added;
    g.EffectiveSeconds = effective;
  }
  g.SecondsAway = away;
  g.Capped = away > cap_seconds;
  g.CapHours = cap_hours;
  g.AdMultiplier = std::max(OfflineEarnings::AdClaimMultiplier, 1.0f);
  g.ComputedAtUnix = now_unix;
  TakeUpgradeLevels(g);
}

}  // namespace

bool OfflineEarnings::TryResolve(std::int64_t now_unix, OfflineGrant& grant, std::int64_t extra_away_seconds) {
  LoadPending();
  // The stamp never moves back: a clock behind it (one that lies, or was set) pays nothing until it
  // has caught up, and then only the time since. Bringing the stamp back to it would pay the
  // difference at the next true start.
  if (g_pending && g_pending->ComputedAtUnix > now_unix) {
    g_pending->ComputedAtUnix = now_unix;
    Prefs().SetString(kPendingKey, ToJsonText(*g_pending));
  }
  const std::int64_t last_seen = PlayerData::OfflineLastSeenUnix();
  const std::int64_t extra = std::max<std::int64_t>(0, extra_away_seconds);
  const std::int64_t since = last_seen >= 1 && now_unix > last_seen ? now_unix - last_seen : 0;
  std::optional<OfflineGrant> next;
  if (g_pending && g_from_store && SaturatingAdd(since, extra) < std::max(0, MinSeconds)) {
    // A grant an earlier run left unclaimed waits, kept, for an absence long enough to welcome the
    // player back: a restart moments later shows no popup.
    grant = {};
    PlayerData::StampOfflineLastSeen(now_unix, false);
    return false;
  }
  if (g_pending) {
    next = *g_pending;
    const std::int64_t more = SaturatingAdd(since, extra);
    if (Enabled && more > 0) AddTimeAway(*next, more, now_unix);
  } else {
    const std::int32_t stage = Installed.onboarding_stage ? Installed.onboarding_stage() : PlayerData::OnboardingStage();
    const std::int64_t away = SaturatingAdd(since, extra);
    if (Enabled && last_seen >= 1 && stage >= MinOnboardingStage && away >= std::max(0, MinSeconds)) {
      const double cap_hours = CapHours();
      const std::int64_t cap_seconds = CapSeconds(cap_hours);
      const std::int64_t effective = std::min(away, cap_seconds);
      const BigDouble amount = IncomeFor(effective);
      if (amount.Sign() > 0) {
        next = OfflineGrant{away, effective, away > cap_seconds, cap_hours, amount, std::max(AdClaimMultiplier, 1.0f),
                            now_unix};
        TakeUpgradeLevels(*next);
      }
    }
  }
  if (!next) {
    // Too short, locked or worth nothing: the count restarts from now.
    grant = {};
    PlayerData::StampOfflineLastSeen(now_unix, false);
    return false;
  }
  // The grant and the stamp that ends the absence it pays reach the store in one flush, so a kill
  // can neither pay that absence twice nor lose it. Active play after this moment moves the stamp
  // on and never counts as time away.
  PlayerData::Batch([&] {
    g_pending = *next;
    g_from_store = false;
    Prefs().SetString(kPendingKey, ToJsonText(*g_pending));
    PlayerData::StampOfflineLastSeen(now_unix, true);
  });
  grant = *next;
  return true;
}

BigDouble OfflineEarnings::Claim(bool doubled, const std::string& claim_type) {
  LoadPending();
  if (!g_pending) return BigDouble::Zero();
  const OfflineGrant grant = *g_pending;
  const BigDouble paid = doubled ? grant.AmountWithAd() : grant.Amount;
  // The grant leaves the store in the same flush as the credits it pays: a kill cannot pay twice
  // nor lose it.
  PlayerData::Batch([&] {
    g_pending.reset();
    Prefs().DeleteKey(kPendingKey);
    if (paid.Sign() > 0) {
      if (Installed.before_award) Installed.before_award();
      PlayerData::Award(paid);
    }
    PlayerData::StampOfflineLastSeen(grant.ComputedAtUnix, true);
    PlayerData::Save();
  });
  if (Installed.track_claim) Installed.track_claim(grant, paid, doubled, claim_type);
  Claimed.Emit(grant, paid);
  return paid;
}

void OfflineEarnings::DiscardPending() {
  LoadPending();
  g_pending.reset();
  StorePending();
}

std::string OfflineEarnings::FormatAway(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(0, seconds);
  using U = Loc::TimeUnit;
  if (seconds < 60) return Loc::DurationUnit(seconds, U::Seconds);
  if (seconds < 3600) return Loc::DurationUnit(seconds / 60, U::Minutes);
  return Loc::DurationUnit(seconds / 3600, U::Hours) + " " + Loc::DurationUnit((seconds % 3600) / 60, U::Minutes);
}

}  // namespace orv
