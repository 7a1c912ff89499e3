/*
 * Works out the price, length and effect of the run's timed boosters, with built-in numbers for
 * when no config is present. The state itself lives in the shared run. Bought boosts are counted
 * down by the time passed to Tick, while the ad boost keeps an expiry time and the collector an
 * anchor time, both compared with the run's clock on each read. Signals go out after the state is
 * written, so listeners read the new values.
 */
#include "game/events/asteroid/asteroid_boosts.h"

#include <algorithm>
#include <cmath>

#include "game/events/asteroid/asteroid_run.h"

namespace orv::events {

float AsteroidBoosts::Multiplier(bool x5) const {
  const auto* c = run_.config();
  if (!c) return x5 ? 5.0f : 2.0f;
  return x5 ? (*c)->BoostX5Multiplier : (*c)->BoostX2Multiplier;
}

float AsteroidBoosts::SecondsLeft(bool x5) const {
  return x5 ? run_.state().Run().BoostX5Seconds : run_.state().Run().BoostX2Seconds;
}

std::int32_t AsteroidBoosts::DurationSeconds(bool x5) const {
  const auto* c = run_.config();
  if (!c) return x5 ? 600 : 1800;
  return x5 ? (*c)->BoostX5Seconds : (*c)->BoostX2Seconds;
}

std::int32_t AsteroidBoosts::Cost(bool x5) const {
  const auto* c = run_.config();
  if (!c) return x5 ? 300 : 150;
  return x5 ? (*c)->BoostX5Cost : (*c)->BoostX2Cost;
}

double AsteroidBoosts::AcrMultiplier() const {
  // Both boosts may run together and then multiply: with the built-in 2 and 5 the result is 10.
  return (IsActive(false) ? Multiplier(false) : 1.0) * (IsActive(true) ? Multiplier(true) : 1.0);
}

bool AsteroidBoosts::CanUseNow() const { return run_.RunIsCurrent(); }

bool AsteroidBoosts::CanAfford(bool x5) const { return run_.gems.CanAfford(Cost(x5)); }

bool AsteroidBoosts::TryUse(bool x5) {
  // These checks come before TrySpend so that a refused purchase costs no gems. A boost that is
  // still running can't be bought again, so its time doesn't stack.
  if (!CanUseNow() || IsActive(x5)) return false;
  if (!run_.gems.TrySpend(Cost(x5), x5 ? "boost_x5" : "boost_x2")) return false;
  run_.state().AddBoostSeconds(x5, static_cast<float>(DurationSeconds(x5)));
  Changed();
  run_.RaiseMultiplierChanged();
  return true;
}

void AsteroidBoosts::Tick(float dt) {
  // Written as !(dt > 0) so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || (!IsActive(false) && !IsActive(true))) return;
  if (run_.state().TickBoosts(dt)) {
    Changed();
    run_.RaiseMultiplierChanged();
  }
}

std::int32_t AsteroidAdBoost::SecondsPerAd() const {
  return run_.config() ? (*run_.config())->AdBoostSecondsPerAd : 300;
}
std::int32_t AsteroidAdBoost::MaxSeconds() const { return run_.config() ? (*run_.config())->AdBoostMaxSeconds : 1500; }
float AsteroidAdBoost::SpeedBoost() const { return run_.config() ? (*run_.config())->AdBoostSpeedMultiplier : 2.0f; }

float AsteroidAdBoost::SecondsLeft() const {
  const double left = (static_cast<double>(run_.state().Run().AdBoostExpiryMs) - run_.NowMs()) / 1000.0;
  return static_cast<float>(std::max(0.0, left));
}

float AsteroidAdBoost::AcrMultiplier() const {
  const float m = run_.state().Run().AdBoostAcrMult;
  return IsActive() && m > 1 ? m : 1.0f;
}

void AsteroidAdBoost::Grant(float acr_multiplier) {
  const std::int64_t now = run_.NowMs();
  const std::int64_t old = run_.state().Run().AdBoostExpiryMs;
  // The new time is added to what is left, or to now if the old boost has run out, and the limit
  // is measured from now. With 300 seconds per ad and a limit of 1500, a boost with 1400 left ends
  // up at 1500.
  const std::int64_t expiry =
      std::min(std::max(now, old) + std::int64_t{SecondsPerAd()} * 1000, now + std::int64_t{MaxSeconds()} * 1000);
  const float mult = std::isfinite(acr_multiplier) ? std::max(1.0f, acr_multiplier) : 1.0f;
  ++run_.state().Run().AdBoostWatches;
  run_.state().SetAdBoost(expiry, mult);
  // Marks the start as already announced, so the next Tick doesn't raise the same change twice.
  was_active_ = true;
  Changed();
  run_.RaiseMultiplierChanged();
}

void AsteroidAdBoost::Tick() {
  const bool active = IsActive();
  if (active == was_active_) return;
  was_active_ = active;
  Changed();
  run_.RaiseMultiplierChanged();
}

std::int32_t AsteroidCollector::Cap() const { return std::max(1, run_.config() ? (*run_.config())->CollectorCap : 40); }

double AsteroidCollector::IntervalSeconds() const {
  const float minutes = run_.config() ? (*run_.config())->CollectorMinutesPerGem : 6.0f;
  const float bonus = run_.config() ? (*run_.config())->CollectorRateBonusPerField : 0.02f;
  // With 6 minutes, a bonus of 0.02 and 10 cleared fields this is 360 / 1.2, or 300 seconds per
  // gem.
  return std::max(0.1, static_cast<double>(minutes)) * 60.0 /
         (std::max(0.0, static_cast<double>(bonus)) * std::max(0, run_.state().FieldsCleared()) + 1.0);
}

bool AsteroidCollector::Started() const { return run_.state().Run().CollectorStarted; }
std::int64_t AsteroidCollector::Now() const { return run_.NowSeconds(); }

double AsteroidCollector::Accrue(double stored, std::int64_t anchor, std::int64_t now) const {
  // A clock that went backwards counts as no time passed, so stored gems aren't lost.
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - anchor));
  return std::min(static_cast<double>(Cap()), std::max(0.0, stored) + elapsed / std::max(1.0, IntervalSeconds()));
}

double AsteroidCollector::Stored() const {
  if (!Started()) return 0;
  const auto& r = run_.state().Run();
  return Accrue(r.CollectorStored, r.CollectorAnchor, Now());
}

std::int32_t AsteroidCollector::StoredWhole() const { return static_cast<std::int32_t>(std::floor(Stored() + 1e-9)); }
bool AsteroidCollector::IsFull() const { return Started() && Stored() >= Cap() - 1e-9; }

double AsteroidCollector::SecondsUntilFull() const {
  if (!Started() || IsFull()) return 0;
  return (Cap() - Stored()) * IntervalSeconds();
}

void AsteroidCollector::StartIfNeeded() {
  if (Started()) return;
  run_.state().SetCollector(true, 0, Now());
  Changed();
}

// Accrue prices the whole stretch since the anchor at the current interval, so time already passed
// has to be banked before that interval changes.
void AsteroidCollector::Settle() {
  if (!Started()) return;
  run_.state().SetCollector(true, Stored(), Now());
}

std::int64_t AsteroidCollector::Collect() {
  if (!Started()) return 0;
  const double stored = Stored();
  const double whole = std::floor(stored + 1e-9);
  if (whole <= 0) return 0;
  // The fraction stays behind: 3.7 stored pays 3 and keeps 0.7. The lower limit of 0 absorbs the
  // small tolerance added before rounding down.
  run_.state().SetCollector(true, std::max(0.0, stored - whole), Now());
  run_.state().CountCollect();
  const std::int64_t added = run_.gems.AwardIncome(whole, "collector");
  Changed();
  return added;
}

}  // namespace orv::events
