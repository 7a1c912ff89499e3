#pragma once
// The drones that fly beside the run's ship: one agent per drone equipped in an unlocked slot,
// each keeping a drifting offset around the ship, wandering a little, keeping clear of the other
// drones, the ship and the planet's rock, banking as it moves, and every few seconds striking the
// nearest solid cell in range with its weapon through the grid's damage path (credited to the
// drones' own damage source). Headless: the view follows `Agents()` and hands each agent its
// shot visuals. Main thread, one Tick per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/math.h"
#include "game/drones/drone_config.h"
#include "game/drones/drone_weapons.h"
#include "game/mining/planet_frame.h"

namespace orv::drones {

// A strike in progress; one per agent, reused.
class DroneStrike {
 public:
  std::vector<DroneStrikeHit> Hits;
  const DroneWeapon* Weapon = nullptr;
  double DamagePerHit = 0;
  bool IsPlaying = false;

  void Begin(const DroneWeapon* weapon, double damage_per_hit);
  // The next hit whose delay has come; advances past it and ends the strike after the last.
  bool TryTakeDue(std::size_t& index);
  void Advance(float dt);
  float Elapsed() const { return elapsed_; }

 private:
  float elapsed_ = 0;
  std::size_t next_ = 0;
};

// Where the ship is and how fast it flies, read every frame.
struct FleetShip {
  std::function<Vec2()> position;
  std::function<float()> speed;  // effective move speed x travel boost
  std::function<double()> dps;   // the ship's permanent DPS
};

class DroneFleet;

class DroneAgent {
 public:
  const DroneDefinition* Definition = nullptr;
  DroneStrike Strike;
  DroneShotSink* Fx = nullptr;  // set by the view; none: hits land undrawn

  Vec2 Position;
  Vec2 Velocity;
  Vec2 Offset;
  Vec2 OffsetGoal;
  float AngleDeg = 0;
  float Scale = 0;  // local scale with the grow-in
  float FireTimer = 0;

  const DroneWeapon& Weapon() const;
  void Tick(float dt, float now);
  void ResampleOffsetGoal();
  bool IsClearOfRock(Vec2 world, float clearance_cells) const;
  Vec2 RockRepel(Vec2 pos) const;
  Vec2 CommitMove(Vec2 pos, Vec2 delta);
  bool WouldHitSolid(Vec2 world) const;
  Vec2 SlideAlongObstacle(Vec2 from, Vec2 dir, float distance) const;
  void PlayStrike(float dt);

 private:
  friend class DroneFleet;
  DroneFleet* fleet_ = nullptr;
  float max_speed_factor_ = 1, accel_ = 3, drag_ = 0.8f, turn_bias_ = 1, wander_freq_ = 0.7f, wander_phase_ = 0;
  float dwell_ = 0;
  Vec2 vel_smooth_;
  float spawn_time_ = 0;
};

class DroneFleet {
 public:
  // Nothing flies without a catalogue or a planet.
  DroneFleet(const DroneConfig* config, const run::PlanetFrame* planet, FleetShip ship);

  const std::vector<std::unique_ptr<DroneAgent>>& Agents() const { return agents_; }
  const DroneConfig* Config() const { return config_; }
  const run::PlanetFrame* Planet() const { return planet_; }
  Vec2 ShipPosition() const { return ship_.position ? ship_.position() : Vec2{}; }
  float ShipSpeed() const { return ship_.speed ? ship_.speed() : 0.0f; }
  double ShipDps() const { return ship_.dps ? ship_.dps() : 0.0; }

  // One agent per equipped drone in slot order: agents whose drone left go, new drones spawn
  // beside the ship, staying agents keep their place and timers.
  void RebuildAgents(float now);
  // Every agent in list order; `paused`: nothing moves and strikes wait where they are.
  void Tick(float dt, float now, bool paused = false);
  bool TryBeginStrike(DroneAgent& agent);

  // Raised when an agent is created and just before one is destroyed (the view's objects).
  std::function<void(DroneAgent&)> on_spawn, on_remove;

 private:
  const DroneConfig* config_;
  const run::PlanetFrame* planet_;
  FleetShip ship_;
  std::vector<std::unique_ptr<DroneAgent>> agents_;
  std::vector<const DroneDefinition*> desired_;
};

}  // namespace orv::drones
