#pragma once
// One ship of the asteroid fleet: it picks a cell to shoot at, keeps it in reach and ticks its
// weapons. Its flight blends a seek toward a cell of the current rock, repulsion from nearby solid
// cells, separation from and alignment with the other ships and a leash back to the group; the
// blend is filtered, turned at a limited rate, boosted on long trips and braked before walls. It
// never flies into a solid cell: a step that would enter one slides along it or stops. The tuning
// is the main game's ship template. Positions are world points (one cell is one world unit).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/mining/player_ship.h"
#include "game/mining/ship_content.h"

namespace orv::events {

class AsteroidField;
class AsteroidFleet;
class AsteroidRun;
class AsteroidWeapon;

class AsteroidShip {
 public:
  static constexpr float kSeparationCells = 2.5f, kSeparationWeight = 1.6f, kAlignWeight = 0.3f;
  static constexpr float kLeashCells = 6, kHardLeashCells = 9, kLeashRampCells = 4, kLeashWeight = 2;
  static constexpr float kSeekRefreshSeconds = 0.25f, kSearchSeconds = 0.25f, kSpriteFacingDeg = -90;

  AsteroidShip(AsteroidFleet& fleet, AsteroidRun& run, std::int32_t index, const run::PlayerShip& tuning, Vec2 at,
               float now);
  ~AsteroidShip();
  AsteroidShip(const AsteroidShip&) = delete;
  AsteroidShip& operator=(const AsteroidShip&) = delete;

  std::int32_t Index() const { return index_; }
  const AsteroidShipDef& Def() const { return def_; }
  AsteroidField* Field() const { return field_; }
  AsteroidRun& Run() const { return run_; }
  float Reach() const { return reach_; }
  std::int32_t TargetCell() const { return target_; }
  Vec2 TargetCellCenter() const;
  bool CanFire() const { return can_fire_; }
  Vec2 Position() const { return pos_; }
  Vec2 Heading() const { return heading_; }
  float DrawnAngle() const { return angle_; }
  // The hull's grow-in scale (0 to 1 over the first 0.3 s).
  float HullScale() const { return hull_scale_; }
  const std::vector<std::unique_ptr<AsteroidWeapon>>& Weapons() const { return weapons_; }

  void SetField(AsteroidField* field, Vec2 entry);
  void SetPosition(Vec2 p) { pos_ = p; }
  void ResetMotion();
  void Mount(std::unique_ptr<AsteroidWeapon> weapon);
  void Unmount(std::int32_t weapon);
  bool HasWeapon(std::int32_t weapon) const;
  AsteroidWeapon* FindWeapon(std::int32_t weapon) const;

  // One frame: dt the scaled time step, now the game time.
  void Update(float dt, float now);

 private:
  Vec2 Here() const;  // fractional cell position
  bool InReach(std::int32_t cell, Vec2 from) const;
  std::int32_t NearestTarget(Vec2 from, std::int32_t rock);
  std::int32_t NearestCellOf(std::int32_t rock, Vec2 from);
  std::int32_t SeekCell(std::int32_t rock, Vec2 muzzle, bool for_group, Vec2 middle, float dt);
  void Steer(std::int32_t rock, float dt);
  void UpdateTravelBoost(float distance, float dt);
  float EffectiveSpeed() const;
  float TravelBoostMultiplier() const;
  void AdvanceAlong(float dt);
  Vec2 SlideAlongObstacle(Vec2 from, Vec2 dir, float distance) const;
  bool WouldHitSolid(Vec2 world) const;
  float ApplyReverse(float a);

  AsteroidFleet& fleet_;
  AsteroidRun& run_;
  std::int32_t index_;
  AsteroidShipDef def_;
  run::PlayerShip tuning_;
  AsteroidField* field_ = nullptr;
  float reach_ = 11;
  float spawn_time_ = 0;
  std::vector<std::int32_t> rock_cells_;
  std::vector<std::unique_ptr<AsteroidWeapon>> weapons_;

  Vec2 pos_;
  Vec2 heading_{1, 0};
  Vec2 desired_{1, 0};
  std::int32_t target_ = -1;
  bool can_fire_ = false;
  float search_timer_ = 0;
  float turn_velocity_ = 0;
  int reverse_side_ = 0;
  float boost_ = 0, urgency_ = 0, brake_ = 1;
  float angle_ = -90;
  float hull_scale_ = 0;
  std::int32_t seek_cell_ = -1;
  float seek_timer_ = 0;
  bool seek_for_group_ = false;
};

}  // namespace orv::events
