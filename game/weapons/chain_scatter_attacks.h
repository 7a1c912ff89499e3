#pragma once
// Two multi-target weapons. The chain arc strikes one cell and jumps from cell to cell, losing
// damage at every hop, drawn as one jagged bolt; the scatter burst fires a fan of short piercing
// pellets that each walk the grid like the laser.
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/attack_visuals.h"
#include "game/weapons/line_attacks.h"

namespace orv::weapons {

struct ChainArcLevel {
  std::int32_t Damage = 1;
  std::int32_t BounceCount = 4;
  std::int32_t MinIslandSize = 0;
};

struct ScatterBurstLevel {
  std::int32_t Damage = 1;
  std::int32_t PelletCount = 5;
  std::int32_t PiercePerPellet = 1;
};

class ChainArcAttack : public Attack {
 public:
  ChainArcAttack();
  std::int32_t BounceCount = 4;
  float DamageFalloff = 0.75f;
  std::int32_t MaxHopCells = 12;
  std::int32_t MinIslandSize = 0;
  Color BeamColor{0.8f, 0.9f, 1, 1};
  float BeamWidth = 0.05f;
  float BeamDuration = 0.12f;
  float Jitter = 0.06f;
  std::vector<ChainArcLevel> LevelSpecs;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  // One bolt per parallel shot index: the muzzle, then every struck cell's centre in order.
  const std::vector<BoltShot>& Bolts() const { return bolts_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 private:
  std::vector<BoltShot> bolts_;
  ImpactMarks impacts_;
  run::CellIndexSet visited_;
};

class ScatterBurstAttack : public Attack {
 public:
  ScatterBurstAttack();
  std::int32_t PelletCount = 5;
  float SpreadDegrees = 35;
  std::int32_t PiercePerPellet = 1;
  Color BeamColor{1, 0.85f, 0.5f, 1};
  float BeamWidth = 0.05f;
  float BeamDuration = 0.09f;
  std::vector<ScatterBurstLevel> LevelSpecs;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  // The pellet directions of a burst around an aim angle (degrees), first at the clockwise edge.
  static std::vector<float> PelletAngles(float aim_deg, std::int32_t pellet_count, float spread_deg);
  // One beam per pellet slot (count x index + pellet).
  const std::vector<BeamShot>& Beams() const { return beams_; }

 private:
  std::vector<BeamShot> beams_;
};

}  // namespace orv::weapons
