/*
 * Works out how many units have built up since a saved stamp, and pays them out on request.
 * Nothing ticks here: Stored adds the time since ObservatoryAnchor to ObservatoryStored through
 * Accrue whenever it is asked, and the stock queries build on it. StartIfNeeded sets the first
 * stamp, without which the stock reads as 0, and Collect moves the stamp forward as it pays.
 */
#include "game/satellites/satellite_observatory.h"

#include <algorithm>
#include <cmath>

#include "game/analytics/analytics_events.h"
#include "game/core/server_clock.h"
#include "game/satellites/satellite_system.h"
#include "game/state/player_data.h"

namespace orv::satellites {

int SatelliteObservatory::Cap() {
  const auto* c = SatelliteSystem::Config();
  return c ? std::max(1, c->Data().ObservatoryCap) : 20;
}

double SatelliteObservatory::IntervalSeconds() {
  const auto* c = SatelliteSystem::Config();
  return c ? std::max(0.1, static_cast<double>(c->Data().ObservatoryMinutesPerUnit)) * 60.0 : 720.0;
}

std::int64_t SatelliteObservatory::Now() { return ServerClock::NowUnixSeconds(); }

bool SatelliteObservatory::Started() { return SatelliteSave::Get().ObservatoryStarted; }

// At the default 720 s per unit, 0.5 stored and 1800 s elapsed give 0.5 + 2.5 = 3. Time spent at
// the cap is lost, and a stamp ahead of now adds nothing.
double SatelliteObservatory::Accrue(double stored, std::int64_t anchor, std::int64_t now) {
  // The difference saturates: both stamps are outside input.
  const double elapsed = now > anchor ? static_cast<double>(now) - static_cast<double>(anchor) : 0.0;
  return std::min(static_cast<double>(Cap()), std::max(0.0, stored) + elapsed / std::max(1.0, IntervalSeconds()));
}

double SatelliteObservatory::Stored() {
  const SatelliteData& d = SatelliteSave::Get();
  return d.ObservatoryStarted ? Accrue(d.ObservatoryStored, d.ObservatoryAnchor, Now()) : 0.0;
}

// The small addition lets a stock that rounding left just under a whole number, such as
// 2.9999999999, count as 3; Collect uses the same one so that both agree.
int SatelliteObservatory::StoredWhole() { return static_cast<int>(std::floor(Stored() + 1e-9)); }

bool SatelliteObservatory::IsFull() { return Started() && Stored() >= Cap() - 1e-9; }

double SatelliteObservatory::SecondsUntilFull() {
  if (!Started() || IsFull()) return 0;
  return (Cap() - Stored()) * IntervalSeconds();
}

double SatelliteObservatory::OfferMultiplierFor(bool large) {
  const auto* c = SatelliteSystem::Config();
  if (!c) return 1;
  if (large)
    return PlayerData::HasLargeSatelliteOffer() ? std::max(1.0, static_cast<double>(c->Data().LargeSatelliteOffer.ObservatoryMultiplier)) : 1.0;
  return PlayerData::HasSatelliteOffer() ? std::max(1.0, static_cast<double>(c->Data().SatelliteOffer.ObservatoryMultiplier)) : 1.0;
}

double SatelliteObservatory::TotalMultiplier() {
  return OfferMultiplier() *
         (1 + (SatelliteSystem::ObservatoryStarBonusPercent() + SatelliteSystem::ObservatorySatelliteBonusPercent()) / 100);
}

std::int64_t SatelliteObservatory::PendingReward() {
  return static_cast<std::int64_t>(std::floor(TotalMultiplier() * StoredWhole() + 1e-9));
}

bool SatelliteObservatory::StartIfNeeded(SatelliteData& record) {
  if (record.ObservatoryStarted) return false;
  record.ObservatoryStarted = true;
  record.ObservatoryStored = 0;
  record.ObservatoryAnchor = Now();
  return true;
}

std::int64_t SatelliteObservatory::Collect() {
  if (!SatelliteSystem::IsUnlocked() || !Started()) return 0;
  const double stored = Stored();
  const double units = std::floor(stored + 1e-9);
  if (units <= 0) return 0;
  const double multiplier = TotalMultiplier();
  SatelliteData& d = SatelliteSave::Get();
  // Stock and stamp must change together, or time already paid for would count again. With 3.4
  // stored, 3 units are paid and 0.4 stays; the max catches a stock that was rounded up to the
  // next whole unit.
  d.ObservatoryStored = std::max(0.0, stored - units);
  d.ObservatoryAnchor = Now();
  const auto paid = static_cast<std::int64_t>(std::floor(multiplier * units + 1e-9));
  // AwardCurrency is not called for a payout below 1, so the reduced stock is saved and announced
  // here.
  if (paid < 1) {
    SatelliteSave::ForceSave();
    SatelliteSystem::RaiseChanged();
  } else {
    SatelliteSystem::AwardCurrency(paid, "observatory");
  }
  AnalyticsEvents::ObservatoryCollected(static_cast<std::int64_t>(units), paid, multiplier);
  return paid;
}

}  // namespace orv::satellites
