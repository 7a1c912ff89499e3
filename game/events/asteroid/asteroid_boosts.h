#pragma once
// The run's timed boosters: the x2 and x5 ACR boosts bought with event gems (they run down with
// play time inside the event), the ad speed boost (server clock, also while away) and the idle gem
// collector (server clock, faster with every field cleared).
#include <cstdint>

#include "engine/core/signal.h"

namespace orv::events {

class AsteroidRun;

class AsteroidBoosts {
 public:
  explicit AsteroidBoosts(AsteroidRun& run) : run_(run) {}

  float Multiplier(bool x5) const;
  float SecondsLeft(bool x5) const;
  bool IsActive(bool x5) const { return SecondsLeft(x5) > 0; }
  std::int32_t DurationSeconds(bool x5) const;
  std::int32_t Cost(bool x5) const;
  double AcrMultiplier() const;
  bool CanUseNow() const;
  bool CanAfford(bool x5) const;
  bool TryUse(bool x5);
  // Game time inside the event.
  void Tick(float dt);

  Signal<> Changed;

 private:
  AsteroidRun& run_;
};

class AsteroidAdBoost {
 public:
  explicit AsteroidAdBoost(AsteroidRun& run) : run_(run) {}

  std::int32_t SecondsPerAd() const;
  std::int32_t MaxSeconds() const;
  float SpeedBoost() const;
  float SecondsLeft() const;
  bool IsActive() const { return SecondsLeft() > 0; }
  bool IsFull() const { return SecondsLeft() >= static_cast<float>(MaxSeconds()); }
  float SpeedMultiplier() const { return IsActive() ? SpeedBoost() : 1.0f; }
  float AcrMultiplier() const;
  // A watched ad paid out with the ad ladder's ACR multiplier.
  void Grant(float acr_multiplier);
  // Raises the change when the boost ran out (or began) since the last check.
  void Tick();

  Signal<> Changed;

 private:
  AsteroidRun& run_;
  bool was_active_ = false;
};

class AsteroidCollector {
 public:
  explicit AsteroidCollector(AsteroidRun& run) : run_(run) {}

  std::int32_t Cap() const;
  double IntervalSeconds() const;
  bool Started() const;
  std::int64_t Now() const;
  double Stored() const;
  std::int32_t StoredWhole() const;
  bool IsFull() const;
  double SecondsUntilFull() const;
  double Accrue(double stored, std::int64_t anchor, std::int64_t now) const;
  void StartIfNeeded();
  // Before the cleared-field count rises, so the faster rate applies from now on.
  void Settle();
  std::int64_t Collect();

  Signal<> Changed;

 private:
  AsteroidRun& run_;
};

}  // namespace orv::events
