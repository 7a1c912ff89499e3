#pragma once
// The idle source of satellite currency: one unit per interval up to a cap, counted on the
// server-corrected clock whether the game runs or not. Its state is three fields of the satellite
// record; the stock is always derived from them and the clock. Collection pays whole units times
// the offers' and the bonuses' multiplier and keeps the fraction.
#include <cstdint>

#include "game/satellites/satellite_save.h"

namespace orv::satellites {

class SatelliteObservatory {
 public:
  static int Cap();
  static double IntervalSeconds();
  static std::int64_t Now();
  static bool Started();
  static double Accrue(double stored, std::int64_t anchor, std::int64_t now);
  static double Stored();
  static int StoredWhole();
  static bool IsFull();
  static double SecondsUntilFull();
  static double OfferMultiplierFor(bool large);
  static double OfferMultiplier() { return OfferMultiplierFor(false) * OfferMultiplierFor(true); }
  static double TotalMultiplier();
  static std::int64_t PendingReward();
  // Marks the record's observatory started now; false when it had started (the caller saves).
  static bool StartIfNeeded(SatelliteData& record);
  // Pays the whole stored units; the amount paid (0 when nothing was).
  static std::int64_t Collect();
};

}  // namespace orv::satellites
