#pragma once
// The equipped satellites in the run, as logic: one shared orbit outside the planet's disc, evenly
// spaced agents that glide to new spacing, each firing on its own timer at the first solid cell on
// its line to the planet centre, its weapon's hits landing one by one through the grid's damage
// path (StampPoint), so broken blocks pay like any weapon's. Views read the agents and listen to
// launches and drawn hits; the logic never draws. Nothing is saved: a new run starts afresh.
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "game/mining/planet_frame.h"
#include "game/satellites/satellite_config.h"
#include "game/satellites/satellite_weapons.h"

namespace orv::satellites {

struct SatelliteAgent {
  const SatelliteDefinition* Definition = nullptr;
  int Slot = 0;
  float OffsetDeg = 0, TargetOffsetDeg = 0;
  float FireTimer = 0;
  float SpawnTime = 0;
  // Placement after the last tick: world position, uniform scale and rotation (degrees; the
  // sprite's up points away from the planet).
  Vec2 Position;
  float Scale = 0;
  float RotationDeg = 0;
  // The strike in progress: hits in play order, the next one due, its clock and damage per hit.
  std::vector<StrikeHit> Hits;
  std::size_t NextHit = 0;
  float StrikeClock = 0;
  double DamagePerHit = 0;
  bool Playing() const { return NextHit < Hits.size(); }
};

class SatelliteFleet {
 public:
  struct Listener {
    std::function<void(const SatelliteAgent&)> launched;                   // a strike began (agent in view)
    std::function<void(const SatelliteAgent&, std::size_t index)> hit;    // a hit landed (in view)
    std::function<void()> agents_changed;
  };
  // What the fleet asks of the run; `ship_dps` is read once per strike.
  struct Inputs {
    const SatelliteConfig* config = nullptr;
    const run::PlanetFrame* planet = nullptr;
    std::function<double()> ship_dps;
    std::function<bool(Vec2 world)> in_view;  // unset: everything is in view
    std::uint32_t seed = 1;
  };

  explicit SatelliteFleet(Inputs inputs);

  // The orbit: disc radius in cells (from the planet generator) plus one cell plus the gap.
  void SetDiskRadiusCells(int disk_radius);
  float OrbitRadiusWorld() const { return orbit_radius_; }
  float PhaseDeg() const { return phase_deg_; }

  // Brings the agents in line with the equipped satellites (SatelliteSystem).
  void RebuildAgents();
  void Tick(float dt);

  const std::vector<SatelliteAgent>& Agents() const { return agents_; }
  int AgentCount() const { return static_cast<int>(agents_.size()); }
  bool HasAgentFor(int slot) const;
  Listener listener;

  static float WrapDegrees(float a);

 private:
  void Place(SatelliteAgent& a) const;
  bool TryBeginStrike(SatelliteAgent& a);
  void PlayStrike(SatelliteAgent& a, float dt);
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  Inputs in_;
  std::vector<SatelliteAgent> agents_;
  float phase_deg_ = 90;
  float orbit_radius_ = 0;
  float time_ = 0;
  std::mt19937 rng_;
};

}  // namespace orv::satellites
