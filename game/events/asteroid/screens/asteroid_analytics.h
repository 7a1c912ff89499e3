#pragma once
// The asteroid event's own analytics events, raised where they happen: a ship, a fleet upgrade,
// a weapon unlocked from the pick, a booster bought with event gems, a store product granted, a
// field cleared, and the taps that fell short of the price ("currency_short"). The framework
// reports the joins, entries, leaves and claims of every mode itself. With no analytics installed
// (tests, scenarios) nothing is sent.
#include <cstdint>
#include <string>

#include "game/events/asteroid/asteroid_records.h"
#include "game/events/asteroid/asteroid_run.h"

namespace orv::events {

class AsteroidAnalytics {
 public:
  static constexpr const char* kGemCurrency = "asteroid_gem";
  static constexpr const char* kAcrCurrency = "acr";

  static void ShipBought(AsteroidRun& run, std::int32_t ship);
  static void UpgradeBought(AsteroidRun& run, AsteroidUpgradeKind kind);
  static void WeaponUnlocked(AsteroidRun& run, std::int32_t weapon, std::int32_t ship);
  static void BoosterGranted(AsteroidRun& run, bool x5);
  static void ProductGranted(AsteroidRun& run, const std::string& product);
  // A cleared field: its number, its play time and the run's purchase count.
  static void FieldCompleted(AsteroidRun& run, const AsteroidFieldCompletion& completion);
  // A buy tap the balance did not cover (nothing sent when it did).
  static void Short(const std::string& currency, const std::string& sink, std::int64_t cost, std::int64_t balance);
  // The same for a big-number price (the ACR), both sides saturated to 64 bits.
  static void Short(const std::string& currency, const std::string& sink, const BigDouble& cost,
                    const BigDouble& balance);
};

}  // namespace orv::events
