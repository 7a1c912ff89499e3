#pragma once
// The strike weapons of drones: a beam, a drill and a nova. Each plans one strike as a list of
// timed hits on cells of the run's grid, tells the damage of one hit and draws a hit through the
// shot visuals it is handed. Planning and damage are headless; drawing goes to a `DroneShotSink`
// that the views implement (tests pass none or a recorder).
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/platform/json_record.h"
#include "engine/platform/math.h"
#include "game/mining/cell_ray.h"
#include "game/mining/planet_frame.h"
#include "game/mining/strike_patterns.h"

namespace orv::drones {

struct DroneStrikeHit {
  run::Cell Cell;
  float Delay = 0;  // seconds after the strike's start
  bool Lead = false;
};

// What a weapon draws with; every call only draws. Points are in the world.
class DroneShotSink {
 public:
  virtual ~DroneShotSink() = default;
  virtual Vec2 Muzzle() const = 0;
  virtual void Bolt(Vec2 to, float width, float duration) = 0;
  virtual void Beam(Vec2 from, Vec2 to, float width, float duration) = 0;
  virtual void Flash(Vec2 at, float size) = 0;
  virtual void Dust(Vec2 at) = 0;
  virtual void Burst(Vec2 at, float size, int sparks) = 0;
};

class DroneWeapon {
 public:
  virtual ~DroneWeapon() = default;
  float FireInterval = 1;

  // Finds a target from the world point `origin` and plans the strike into `hits` (cleared by the
  // caller); false and nothing planned without a solid cell in range.
  bool Plan(const run::PlanetFrame& planet, Vec2 origin, int range_cells, std::vector<DroneStrikeHit>& hits) const;
  virtual void PlanFrom(const run::PlanetFrame& planet, run::Cell entry, Vec2 origin,
                        std::vector<DroneStrikeHit>& hits) const = 0;
  virtual void DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
                       std::size_t index) const = 0;
  virtual void DrawLaunch(DroneShotSink&, const run::PlanetFrame&, const std::vector<DroneStrikeHit>&) const {}
  // One fire interval of the drone's DPS shared over the strike's hits, never below 1 per hit.
  double GetDamagePerHit(double drone_dps, std::size_t hit_count) const;

  static bool TryAcquire(const run::PlanetFrame& planet, Vec2 origin, int range_cells, run::Cell& cell);
  // The unit direction from a cell toward the planet's centre, in cell space.
  static Vec2 InwardFrom(const run::PlanetFrame& planet, run::Cell cell, Vec2 shot_origin);
  static Vec2 CellCenter(run::Cell cell) { return {static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f}; }

 protected:
  using CellRay = run::CellRay;
};

class DroneBeamWeapon final : public DroneWeapon {
 public:
  DroneBeamWeapon() { FireInterval = 0.6f; }
  float BeamWidth = 0.05f;
  float BeamDuration = 0.1f;
  void PlanFrom(const run::PlanetFrame& planet, run::Cell entry, Vec2 origin,
                std::vector<DroneStrikeHit>& hits) const override;
  void DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
               std::size_t index) const override;
};

class DroneDrillWeapon : public DroneWeapon {
 public:
  DroneDrillWeapon() { FireInterval = 1.2f; }
  std::int32_t PierceCount = 8;
  float CascadeInterval = 0.08f;
  float BeamWidth = 0.08f;
  float BeamDuration = 0.16f;
  float BlastSize = 0.85f;
  void PlanFrom(const run::PlanetFrame& planet, run::Cell entry, Vec2 origin,
                std::vector<DroneStrikeHit>& hits) const override;
  void DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
               std::size_t index) const override;
};

class DroneNovaWeapon final : public DroneWeapon {
 public:
  DroneNovaWeapon() { FireInterval = 3.5f; }
  std::int32_t Rows = 5;
  std::int32_t RowWidth = 9;
  float ShotInterval = 0.04f;
  float RowPause = 0.1f;
  float BeamWidth = 0.06f;
  float BeamDuration = 0.07f;
  void PlanFrom(const run::PlanetFrame& planet, run::Cell entry, Vec2 origin,
                std::vector<DroneStrikeHit>& hits) const override;
  void DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
               std::size_t index) const override;

 private:
  static inline std::unordered_set<int> planned_;  // scratch of one planning call, main thread only
};

ORV_RECORD(DroneBeamWeapon, FireInterval, BeamWidth, BeamDuration)
ORV_RECORD(DroneDrillWeapon, FireInterval, PierceCount, CascadeInterval, BeamWidth, BeamDuration, BlastSize)
ORV_RECORD(DroneNovaWeapon, FireInterval, Rows, RowWidth, ShotInterval, RowPause, BeamWidth, BeamDuration)

}  // namespace orv::drones
