#pragma once
// The award paths of the run: every mined credit passes the credit multiplier stack, the single
// definition shared by the HUD, the breakdown popup and offline earnings; energy goes to the
// player's capped wallet. One pair is built per run build and detached when the run goes away.
#include <cstdint>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/state/records.h"

namespace orv {

// Economy tuning of the run (energy, block rewards, gems, offline earnings, skill rolls).
struct EconomyConfig {
  std::int64_t MaxEnergy = 100;
  float EnergyRegenPerSecond = 1;
  std::int32_t GoldMultiplier = 10;
  std::int32_t EnergyPerBlock = 1;
  std::int32_t GemsPerAttackMilestone = 1;
  std::int32_t GemsPerPlanetComplete = 10;
  bool OfflineEarningsEnabled = true;
  float BaseOfflineCapHours = 4;
  float OfflineEfficiency = 0.1f;
  float OfflinePlanetYieldRatio = 0.016666668f;
  std::int32_t MinOfflineSeconds = 180;
  float OfflineAdClaimMultiplier = 2;
  OnboardingStage OfflineMinOnboardingStage = OnboardingStage::PrestigeRevealed;
  std::int32_t SkillBuyGemCost = 100;
};

class CreditEconomy {
 public:
  // Forwards the player's CreditsChanged to Changed until detached.
  CreditEconomy();
  ~CreditEconomy();
  CreditEconomy(const CreditEconomy&) = delete;
  CreditEconomy& operator=(const CreditEconomy&) = delete;

  void Detach();
  // Pays mined credits through the stack; returns what was paid (zero for 0 or less).
  BigDouble Award(const BigDouble& amount);

  Signal<BigDouble> Changed;

  // The stack applied to a raw amount, never below the raw amount.
  static BigDouble ApplyMiningProfit(const BigDouble& raw);

  static double TotalCreditMultiplier();
  static double GearCreditMultiplier();
  static double ItemsCreditMultiplier();
  static double ItemsAndDronesCreditMultiplier();
  static double DronesCreditMultiplier();
  static double SatellitesCreditMultiplier();
  static double EventCreditMultiplier();
  static double EventTimedBoostMultiplier();
  static double PermanentCreditMultiplier();

 private:
  Connection subscription_;
};

class EnergyEconomy {
 public:
  EnergyEconomy();
  ~EnergyEconomy();
  EnergyEconomy(const EnergyEconomy&) = delete;
  EnergyEconomy& operator=(const EnergyEconomy&) = delete;

  void Detach();
  std::int64_t Energy() const;
  void Award(std::int64_t amount);
  bool TrySpend(std::int64_t amount);

  Signal<std::int64_t> Changed;

 private:
  Connection subscription_;
};

}  // namespace orv
