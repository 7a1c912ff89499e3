/*
 * Decides when an interstitial may interrupt the game and runs it through an optional countdown.
 * Frame is the driver: it follows the session and the screens at each call, and at intervals
 * checks eligibility, the limits and the cooldown before picking a trigger. Game events register a
 * break, of which one at a time is pending; an idle trigger steps in when none is usable.
 * StartSequence consumes the trigger, and FinishSequence shows the ad and counts it against the
 * session.
 */
#include "game/monetisation/interstitial_director.h"

#include <algorithm>

#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "game/monetisation/ads_settings.h"

namespace orv::monetisation {

namespace {
// A hook that isn't installed answers with the fallback, so each call site chooses what its
// absence means.
template <typename R, typename F>
R Ask(const F& f, R fallback) {
  return f ? f() : fallback;
}
}  // namespace

InterstitialDirector::InterstitialDirector(Ads ads, Game game) : ads_(std::move(ads)), game_(std::move(game)) {}

// These breaks may use the shorter break cooldown, and a screen return can't push them out.
bool InterstitialDirector::IsPriorityBreak(const std::string& trigger) {
  return trigger == TriggerPlanetComplete || trigger == TriggerPrestige;
}

double InterstitialDirector::Now() const { return Ask(game_.now, 0.0); }

void InterstitialDirector::Frame() {
  if (!ads_.set_demand || !Ask(game_.user_loaded, true)) return;
  const double now = Now();
  // Both trackers run ahead of the interval check, as a screen opened and closed between two
  // checks would otherwise go unnoticed.
  TrackSession(now);
  TrackScreenReturn(now);
  if (now < next_check_at_) return;
  next_check_at_ = now + CheckIntervalSeconds;

  eligible_ = ComputeEligible();
  // Told at each check, also when not eligible, so the ad side learns that demand has ended.
  ads_.set_demand(Ask(game_.has_no_ads, false), eligible_);
  if (!eligible_ || sequence_running_) return;

  const bool free = IsMomentFree();
  // Comes before the limits, so a pending break ages and runs out even while they forbid an ad.
  UpdateBreakWindow(now, free);
  if (!BaseLimitsAllow(now)) {
    allowed_since_ = -1;
    return;
  }
  // With no ad closed yet the time since the last one is infinite and passes any cooldown.
  const double since_ad = now - Ask(ads_.last_ad_closed, -std::numeric_limits<double>::infinity());
  if (since_ad < AdsSettings::InterCooldownSeconds) {
    allowed_since_ = -1;
  } else if (allowed_since_ < 0) {
    // Marks the start of the unbroken stretch in which an ordinary ad was allowed; the idle
    // trigger measures from here.
    allowed_since_ = now;
  }
  const auto trigger = PickTrigger(now, since_ad);
  // When the moment isn't free or no ad is loaded, the break is kept and tried again at the next
  // check until its window closes.
  if (free && trigger && Ask(ads_.interstitial_loaded, false)) StartSequence(*trigger);
}

// A new session id restarts the start-up delay and the ad count, and drops a break left from the
// session before.
void InterstitialDirector::TrackSession(double now) {
  const std::int64_t id = Ask(game_.session_id, std::int64_t{0});
  if (id == session_.id) return;
  session_.id = id;
  session_.started_at = now;
  session_.shown = 0;
  break_trigger_.reset();
}

// Counts local calendar days, starting at 1: registered at 23:50 and asked at 00:10 the same
// night, it is already day 2. A clock set back still gives 1, while 0 means the registration time
// is unknown.
std::int32_t InterstitialDirector::InstallDay() const {
  if (!game_.register_time_s || !game_.now_s) return 0;
  const std::int64_t registered = game_.register_time_s();
  if (registered < 0) return 0;
  const std::int64_t days = clock::LocalDayNumber(game_.now_s()) - clock::LocalDayNumber(registered);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(days + 1, 1, std::numeric_limits<std::int32_t>::max()));
}

bool InterstitialDirector::ComputeEligible() const {
  if (!AdsSettings::InterEnabled) return false;
  if (Ask(game_.has_no_ads, false)) return false;
  if (!AdsSettings::IsInterSegment(Ask(game_.segment, std::string()))) return false;
  if (AdsSettings::InterExcludePayers && Ask(game_.lifetime_purchases, 0) >= 1) return false;
  if (InstallDay() < AdsSettings::InterMinInstallDay) return false;
  // A missing onboarding hook counts as far enough along.
  return Ask(game_.onboarding_stage, 6) >= 6;
}

// Each missing hook counts as not in the way.
bool InterstitialDirector::IsMomentFree() const {
  if (Ask(game_.in_event_mode, false) || Ask(game_.main_screen_covered, false) || Ask(game_.popup_busy, false) ||
      Ask(ads_.showing_ad, false) || Ask(game_.pointing_prestige, false) || Ask(game_.completion_running, false))
    return false;
  return Ask(game_.game_state_free, true);
}

void InterstitialDirector::TrackScreenReturn(double now) {
  const bool in_event = Ask(game_.in_event_mode, false);
  const bool covered = Ask(game_.main_screen_covered, false) || in_event || Ask(game_.popup_showing, false);
  if (in_event) break_trigger_.reset();
  if (covered) {
    // Screens that follow each other without a gap count as one cover, timed from the first; the
    // last one seen decides whether it was a break.
    if (!was_covered_) covered_since_ = now;
    // While a popup is closing with no other active, the earlier answer is kept, since there may
    // be no top screen left to ask about.
    if (!Ask(game_.popup_closing_without_active, false)) last_screen_is_break_ = Ask(game_.break_screen_on_top, false);
  } else if (was_covered_ && !sequence_running_) {
    // Acts on the frame the main screen comes back. A long enough break screen registers a screen
    // return; leaving any other screen cancels a screen return still pending.
    if (last_screen_is_break_) {
      if (now - covered_since_ >= ScreenReturnMinCoveredSeconds) RegisterBreak(TriggerScreenReturn, ScreenReturnDelaySeconds);
    } else if (break_trigger_ == TriggerScreenReturn) {
      break_trigger_.reset();
    }
  }
  was_covered_ = covered;
}

// The latest break replaces the pending one, except that a screen return yields to a priority
// break. Eligibility is the answer of the last check in Frame, so nothing is registered before the
// first.
void InterstitialDirector::RegisterBreak(const std::string& trigger, float delay) {
  if (!eligible_) return;
  if (trigger == TriggerScreenReturn && break_trigger_ && IsPriorityBreak(*break_trigger_)) return;
  break_trigger_ = trigger;
  break_ready_at_ = Now() + delay;
  // Infinity means the window hasn't opened; UpdateBreakWindow sets the real end.
  break_expires_at_ = std::numeric_limits<double>::infinity();
}

void InterstitialDirector::OnPlanetCompleted() {
  // Done whether or not the player is eligible for the break below.
  if (ads_.retry_floor_units) ads_.retry_floor_units();
  RegisterBreak(TriggerPlanetComplete, PlanetCompleteDelaySeconds);
}

void InterstitialDirector::OnPrestigePerformed(bool ad_boosted) {
  if (!ad_boosted) RegisterBreak(TriggerPrestige, 0);
}

// The later end is kept, so regaining focus never shortens a block already running.
void InterstitialDirector::OnFocusRegained() { no_inter_until_ = std::max(no_inter_until_, Now() + ResumeGraceSeconds); }

void InterstitialDirector::UpdateBreakWindow(double now, bool free) {
  if (!break_trigger_ || now < break_ready_at_) return;
  // The window opens at the first free moment after the delay, so a break that falls behind a
  // popup isn't lost while the popup is up.
  if (break_expires_at_ == std::numeric_limits<double>::infinity()) {
    if (free) break_expires_at_ = now + BreakWindowSeconds;
  } else if (now > break_expires_at_) {
    break_trigger_.reset();
  }
}

bool InterstitialDirector::BaseLimitsAllow(double now) const {
  if (now - session_.started_at < AdsSettings::InterSessionStartDelaySeconds) return false;
  if (now < no_inter_until_) return false;
  // A maximum below 1 means no limit.
  return AdsSettings::InterMaxPerSession < 1 || session_.shown < AdsSettings::InterMaxPerSession;
}

double InterstitialDirector::RequiredSinceLastAd(const std::string& trigger) const {
  // The smaller of the two, so a break never waits longer than an ordinary ad: 60 against 180
  // gives 60, 240 against 180 gives 180.
  if (IsPriorityBreak(trigger)) return std::min(AdsSettings::InterBreakCooldownSeconds, AdsSettings::InterCooldownSeconds);
  return AdsSettings::InterCooldownSeconds;
}

std::optional<std::string> InterstitialDirector::PickTrigger(double now, double since_ad) const {
  // A usable break goes before idle. With a cooldown of 180 and an idle time of 60, an idle ad
  // comes no sooner than 240 seconds after the last one.
  if (break_trigger_ && now >= break_ready_at_ && since_ad >= RequiredSinceLastAd(*break_trigger_)) return break_trigger_;
  if (AdsSettings::InterIdleTriggerSeconds > 0 && allowed_since_ >= 0 &&
      now - allowed_since_ >= AdsSettings::InterIdleTriggerSeconds)
    return std::string(TriggerIdle);
  return std::nullopt;
}

void InterstitialDirector::StartSequence(const std::string& trigger) {
  // Set first: while it is on, Frame starts no second sequence and a closing screen registers no
  // break.
  sequence_running_ = true;
  // `trigger` refers to Frame's own copy, so it stays valid after this reset.
  break_trigger_.reset();
  allowed_since_ = -1;
  const std::string placement = "inter_" + trigger;
  log::Info("Ads", "interstitial: " + trigger + " (install day " + std::to_string(InstallDay()) + ", #" +
                       std::to_string(session_.shown + 1) + " since start-up)");
  if (AdsSettings::AdBreakSeconds > 0 && game_.show_ad_break) {
    std::weak_ptr<bool> alive = alive_;
    // True hands the ending over to the callback, which has to come or no further sequence starts;
    // false goes on to the ad at once. The weak pointer turns a callback after the director's end
    // into nothing.
    if (game_.show_ad_break(AdsSettings::AdBreakSeconds, [this, alive, placement] {
          if (alive.lock()) FinishSequence(placement);
        }))
      return;
  }
  FinishSequence(placement);
}

void InterstitialDirector::FinishSequence(const std::string& placement) {
  sequence_running_ = false;
  if (!ads_.show_interstitial) return;
  // Asked again because focus may have been lost and regained during the countdown.
  if (Now() < no_inter_until_) return;
  if (ads_.show_interstitial(placement)) {
    // Only an ad that was accepted counts towards the session's maximum. After a failure the
    // trigger is already used up, so that break isn't retried.
    ++session_.shown;
  } else {
    log::Info("Ads", "interstitial: no ad ready when the countdown ended — skipped.");
  }
}

}  // namespace orv::monetisation
