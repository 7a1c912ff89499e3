#pragma once
// The satellite fleet on screen: a component on the ship's object that owns the fleet's logic for
// this run, the "SatelliteFleetRoot" object with one figure per satellite and the dashed orbit
// ring, the lances of the drills and novas and the bomber's flying shells. It dies with the ship
// at every rebuild, taking the root with it. Launch and hit visuals are drawn only in view.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/satellites/satellite_fleet.h"

namespace orv::run {
class PlanetRenderer;
class PlayerShip;
}  // namespace orv::run
namespace orv::weapons {
class BeamFx;
}

namespace orv::satellites {

class SatelliteFleetView final : public Component {
 public:
  // The fleet of the current run, or none.
  static inline SatelliteFleetView* Active = nullptr;

  // Adds the view to the ship's object; nothing without a ship, planet or configuration.
  // `ship_dps` is the ship's permanent DPS (read once per strike); `disk_radius` in cells.
  static SatelliteFleetView* Attach(GameObject* ship_object, run::PlanetRenderer* planet,
                                    std::function<double()> ship_dps, int disk_radius);

  SatelliteFleet* Fleet() const { return fleet_.get(); }
  GameObject* Root() const { return root_.get(); }
  bool RingVisible() const;
  int LiveShells() const;
  // Advances the fleet and its looks (the feature list's tick; paused frames pass 0).
  void Step(float dt);

  void OnDestroy() override;

 private:
  struct AgentLook {
    Ref<GameObject> object;
    std::vector<std::unique_ptr<weapons::BeamFx>> lances;
    std::size_t next_lance = 0;
    Color tint;
  };
  struct Shell {
    Ref<GameObject> object;
    Ref<SpriteRenderer> ball;
    Ref<LineRenderer> ring;
    Vec2 from, outward;
    run::Cell impact;
    float flight = 0.05f, t01 = 0, arc = 0, radius = 0, since_blast = -1;
    Color tint, blast;
    bool live = false;
  };

  void SyncLooks();
  void OnLaunched(const SatelliteAgent& a);
  void OnHit(const SatelliteAgent& a, std::size_t index);
  AgentLook* LookOf(const SatelliteAgent& a);
  weapons::BeamFx& NextLance(AgentLook& look);
  void SpawnShell(Vec2 from, run::Cell impact, float flight, const Color& tint);
  void StepShells(float dt);
  bool InView(Vec2 world) const;
  void BuildRing();

  std::unique_ptr<SatelliteFleet> fleet_;
  Ref<run::PlanetRenderer> planet_;
  Ref<GameObject> root_;
  Ref<GameObject> ring_;
  std::vector<AgentLook> looks_;  // in the fleet's agent order
  std::vector<Shell> shells_;
  ScopedConnection changed_;
};

}  // namespace orv::satellites
