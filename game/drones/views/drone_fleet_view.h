#pragma once
// The drone fleet on screen: a "DroneFleetRoot" object beside the run's ship and planet that owns
// the fleet's logic, keeps one drone object per agent (a glow and the drone's sprite tinted with
// its rarity colour, scaled and rolled as the agent flies) and draws the strikes through pooled
// beams, one jagged bolt per drone and the shared impact effects. It ends itself when the ship or
// the planet goes; the drones' feature steps it once per run frame.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/drones/drone_fleet.h"

namespace orv::run {
class PlanetRenderer;
class ShipView;
}  // namespace orv::run

namespace orv::drones {

class DroneShotFx;

class DroneFleetView final : public Component {
 public:
  // Null without ship, planet or catalogue (then nothing flies).
  static DroneFleetView* Attach(run::ShipView* ship, run::PlanetRenderer* planet, const DroneConfig* config);

  void Step(float dt);
  DroneFleet* Fleet() const { return fleet_.get(); }
  std::size_t DroneObjectCount() const { return objects_.size(); }

  void OnDestroy() override;

 private:
  struct DroneObject {
    Ref<GameObject> object;
    Ref<SpriteRenderer> body;
    std::unique_ptr<DroneShotFx> fx;
  };
  void Spawn(DroneAgent& agent);
  void Remove(DroneAgent& agent);
  void Sync();

  Ref<run::ShipView> ship_;
  Ref<run::PlanetRenderer> planet_;
  std::unique_ptr<DroneFleet> fleet_;
  std::unordered_map<DroneAgent*, DroneObject> objects_;
  ScopedConnection changed_;
  float now_ = 0;
};

}  // namespace orv::drones
