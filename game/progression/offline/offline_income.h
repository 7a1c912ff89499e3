#pragma once
// The permanent mining income that runs while the game is away: the owned weapons' permanent DPS
// (plus the drones' and satellites' share), never faster than one current planet per
// 1 / PlanetYieldRatio seconds, times the credit multiplier without its timed parts.
#include <functional>

#include "engine/core/hook.h"
#include "engine/platform/bignum.h"

namespace orv::progression {

struct OfflineIncome {
  // The drones' and satellites' DPS on top of a weapon DPS; 0 until those systems install them.
  static inline Hook<double(double weapon_dps)> DronesDps{"OfflineIncome::DronesDps"};
  static inline Hook<double(double weapon_dps)> SatellitesDps{"OfflineIncome::SatellitesDps"};

  static double PermanentWeaponDps();
  static double PermanentDps();
  static BigDouble PlanetYieldCapPerSecond();
  static BigDouble OfflineMiningRate();
  static BigDouble PermanentIncomePerSecond();
};

}  // namespace orv::progression
