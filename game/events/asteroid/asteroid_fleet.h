#pragma once
// The ships of the asteroid event: one for every ship the run owns, each weapon mounted on the ship
// the economy names (every-ship weapons on all of them), placed at the field's entry, parked in a V
// while the scene holds them, and an orbit anchor around the current rock that places ships bought
// while the fleet works. Headless; the scene's views draw the ships and their weapons.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/signal.h"
#include "game/mining/player_ship.h"
#include "game/mining/ship_content.h"

namespace orv::events {

class AsteroidField;
class AsteroidRun;
class AsteroidShip;
class AsteroidWeapon;

class AsteroidFleet {
 public:
  static constexpr float kGroupRadius = 3, kFaceSlide = 4, kHuntSpeed = 3, kHuntRetargetSeconds = 0.3f;

  AsteroidFleet(AsteroidRun& run, run::PlayerShip tuning);
  ~AsteroidFleet();
  AsteroidFleet(const AsteroidFleet&) = delete;
  AsteroidFleet& operator=(const AsteroidFleet&) = delete;

  AsteroidRun& Run() const { return run_; }
  const std::vector<AsteroidShip*>& Ships() const { return ships_; }
  AsteroidField* Field() const { return field_; }
  std::int32_t Chunk() const { return chunk_; }
  bool Holding() const { return holding_; }
  Vec2 AnchorCell() const { return anchor_cell_; }
  float Now() const { return now_; }

  void SetField(AsteroidField* field);
  void Sync();
  void Hold(Vec2 world);
  void Release();
  Vec2 HoldSlot(const AsteroidShip& ship) const;  // cell point
  Vec2 EntryPoint(std::int32_t slot) const;       // world point
  Vec2 Centroid() const;
  AsteroidShip* ShipAt(std::int32_t ship) const;
  std::int32_t SlotOf(const AsteroidShip& ship) const;
  AsteroidWeapon* FindWeapon(std::int32_t weapon, std::int32_t ship) const;
  bool AnyShipFiring() const;

  // One frame: the fleet's orbit, then every ship (and its weapons) in slot order.
  void Update(float dt);

 private:
  void AlignOrbit();
  float FaceDistance(std::int32_t rock, Vec2 centre, Vec2 dir) const;
  void UpdateAnchor(float dt);
  float NearestBlockAngle();

  AsteroidRun& run_;
  run::PlayerShip tuning_;
  std::vector<std::unique_ptr<AsteroidShip>> owned_;
  std::vector<AsteroidShip*> ships_;      // slot order
  std::vector<AsteroidShip*> by_number_;  // ship number
  std::vector<std::int32_t> mounted_on_;  // weapon number -> ship, -1 none
  AsteroidField* field_ = nullptr;
  std::int32_t chunk_ = -1;
  bool holding_ = false;
  Vec2 hold_cell_;
  float phase_ = 0, face_ = -1, hunt_timer_ = 0, hunt_angle_ = 0;
  Vec2 anchor_cell_, anchor_normal_{1, 0};
  std::vector<std::int32_t> cells_;
  float now_ = 0;
  Connection fleet_changed_, weapon_unlocked_;
};

}  // namespace orv::events
