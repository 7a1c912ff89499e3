#pragma once
// The beams and bolts of the ship's and drones' instant shots on the effects toolkit, pooled per
// weapon: an effect is reused once its display time is over, and a full pool restarts its first.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "game/events/gates/gates_world.h"
#include "game/weapons/fx/beam_fx.h"

namespace orv::gates {

class GatesShotFx {
 public:
  static constexpr int MaxPerPool = 160;

  GatesShotFx(Transform* root, float width_scale) : root_(root), width_scale_(width_scale) {}
  // A chain jump, or any shot of a chain weapon, is a bolt; every other shot a beam.
  void Draw(const GatesShot& shot, float now);
  void Tick(float dt);
  int Effects() const;

 private:
  struct Pool {
    std::vector<std::unique_ptr<weapons::BeamFx>> beams;
    std::vector<float> beam_free;
    std::vector<std::unique_ptr<weapons::PolyBeamFx>> bolts;
    std::vector<float> bolt_free;
  };
  static int Pick(std::vector<float>& free_at, float now);

  Transform* root_;
  float width_scale_;
  std::map<const GatesWeaponDef*, Pool> pools_;
};

}  // namespace orv::gates
