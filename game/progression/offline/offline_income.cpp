/*
 * Turns the owned weapons' DPS, plus the drone and satellite shares worked out from it, into
 * credits per second, capped by the current planet's HP before the credit multiplier applies.
 */
#include "game/progression/offline/offline_income.h"

#include <cmath>

#include "game/progression/offline_earnings.h"
#include "game/mining/sector_progress.h"
#include "game/state/balance.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"
#include "game/weapons/attack.h"

namespace orv::progression {

double OfflineIncome::PermanentWeaponDps() {
  double sum = 0;
  for (const AttackState& s : PlayerData::GetOwnedAttacksOrdered()) {
    const double dps = weapons::Attack::PermanentEffectiveDps(s.Kind, s.UnlockStep, s.Level);
    // A NaN or infinite DPS would spoil the whole sum, so that weapon counts as nothing.
    if (std::isfinite(dps) && dps > 0) sum += dps;
  }
  return sum;
}

double OfflineIncome::PermanentDps() {
  const double weapons = PermanentWeaponDps();
  const double drones = DronesDps ? DronesDps(weapons) : 0.0;
  const double satellites = SatellitesDps ? SatellitesDps(weapons) : 0.0;
  return weapons + drones + satellites;
}

BigDouble OfflineIncome::PlanetYieldCapPerSecond() {
  // With 6000 HP, a galaxy multiplier of 1 and a ratio of 1/60, the cap is 100 per second.
  return Balance::PlanetTotalHp(run::SectorProgress::Current()) *
         BigDouble(Balance::GalaxyHealthMult(run::SectorProgress::Galaxy())) *
         BigDouble(static_cast<double>(OfflineEarnings::PlanetYieldRatio));
}

BigDouble OfflineIncome::OfflineMiningRate() {
  BigDouble rate(PermanentDps());
  // A ratio of 0 lifts the cap instead of stopping the income.
  if (OfflineEarnings::PlanetYieldRatio > 0) {
    const BigDouble cap = PlanetYieldCapPerSecond();
    if (cap < rate) rate = cap;
  }
  return rate;
}

BigDouble OfflineIncome::PermanentIncomePerSecond() {
  return OfflineMiningRate() * BigDouble(CreditEconomy::PermanentCreditMultiplier());
}

}  // namespace orv::progression
