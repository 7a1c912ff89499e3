#pragma once
// The run's energy with the equipped drones' bonus on top. The run build writes its own base each
// time and others (gear equipped mid-run) move the value by their own difference; what this adds
// is remembered so a later change replaces the bonus instead of stacking it or dropping theirs.
#include <cstdint>

namespace orv::drones {

class DroneEnergyBonus {
 public:
  // After a run build: the value found is the new base, unless it is still the one last written.
  void Capture();
  // The drones changed: the bonus is replaced on the value as it stands now.
  void Refresh();
  // The run goes: the bonus comes off again.
  void Restore();

  bool applied() const { return applied_; }

 private:
  void Apply();

  std::int64_t base_max_ = 0, written_max_ = 0;
  float base_regen_ = 0, written_regen_ = 0;
  bool applied_ = false;
};

}  // namespace orv::drones
