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
  // Pays mined credits through the stack; returns what was paid (zero for 0 or less). Inside an
  // engine frame the stack's multiplier is computed once per frame (its sources walk the
  // inventory, drones and satellites for every cell otherwise) and again after
  // InvalidateMultiplier, which the owner connects to the multiplier's source signals.
  BigDouble Award(const BigDouble& amount);
  void InvalidateMultiplier() { frame_multiplier_.valid = false; }

  Signal<BigDouble> Changed;

  // The stack applied to a raw amount, never below the raw amount.
  static BigDouble ApplyMiningProfit(const BigDouble& raw);
  // The stack over a given TotalCreditMultiplier.
  static BigDouble ApplyMiningProfit(const BigDouble& raw, double multiplier);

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
  double FrameMultiplier();

  // What the frame's multiplier was computed for: besides the frame, the economy (an event
  // economy played on the main run, or the main game's) and the galaxy, so a mode switch or a travel inside a frame
  // recomputes it without a source signal.
  struct CachedMultiplier {
    bool valid = false;
    std::int64_t frame = 0;
    bool event_economy = false;
    std::int32_t galaxy = 0;
    double value = 1;
  };
  CachedMultiplier frame_multiplier_;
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
