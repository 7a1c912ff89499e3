#include "game/drones/drone_energy_bonus.h"

#include <algorithm>

#include "game/seams/drone_hooks.h"
#include "game/state/player_data.h"

namespace orv::drones {

void DroneEnergyBonus::Capture() {
  // A value the build left as this wrote it still carries the old bonus.
  base_max_ = applied_ && PlayerData::MaxEnergy == written_max_ ? base_max_ : PlayerData::MaxEnergy;
  base_regen_ = applied_ && PlayerData::EnergyRegenPerSecond == written_regen_ ? base_regen_ : PlayerData::EnergyRegenPerSecond;
  Apply();
}

void DroneEnergyBonus::Refresh() {
  if (!applied_) return;
  // Whatever moved the value since it was written (gear's own difference) stays in the base.
  base_max_ += PlayerData::MaxEnergy - written_max_;
  base_regen_ += PlayerData::EnergyRegenPerSecond - written_regen_;
  Apply();
}

void DroneEnergyBonus::Apply() {
  // No cap stays no cap.
  written_max_ = base_max_ > 0 ? base_max_ + std::max<std::int64_t>(DroneStats::MaxEnergyBonus, 0) : base_max_;
  written_regen_ = base_regen_ + std::max(DroneStats::EnergyRegenBonus, 0.0f);
  PlayerData::MaxEnergy = written_max_;
  PlayerData::EnergyRegenPerSecond = written_regen_;
  applied_ = true;
}

void DroneEnergyBonus::Restore() {
  if (!applied_) return;
  if (PlayerData::MaxEnergy == written_max_) PlayerData::MaxEnergy = base_max_;
  if (PlayerData::EnergyRegenPerSecond == written_regen_) PlayerData::EnergyRegenPerSecond = base_regen_;
  applied_ = false;
}

}  // namespace orv::drones
