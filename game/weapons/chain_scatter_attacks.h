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

struct ChainArcTuning {
  float DamageFalloff = 0.75f;
  std::int32_t MaxHopCells = 12;
  BeamLook Beam{{0.8f, 0.9f, 1, 1}, 0.05f, 0.12f};
  float Jitter = 0.06f;
  bool operator==(const ChainArcTuning&) const = default;
};
ORV_RECORD(ChainArcTuning, DamageFalloff, MaxHopCells, Beam, Jitter)

struct ScatterBurstLevel {
  std::int32_t Damage = 1;
  std::int32_t PelletCount = 5;
  std::int32_t PiercePerPellet = 1;
};

struct ScatterBurstTuning {
  float SpreadDegrees = 35;
  BeamLook Beam{{1, 0.85f, 0.5f, 1}, 0.05f, 0.09f};
  bool operator==(const ScatterBurstTuning&) const = default;
};
ORV_RECORD(ScatterBurstTuning, SpreadDegrees, Beam)

class ChainArcAttack : public TunedAttack<AttackKind::ChainArc, ChainArcLevel, ChainArcTuning> {
 public:
  std::int32_t BounceCount = 4;
  std::int32_t MinIslandSize = 0;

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

class ScatterBurstAttack : public TunedAttack<AttackKind::ScatterBurst, ScatterBurstLevel, ScatterBurstTuning> {
 public:
  std::int32_t PelletCount = 5;
  std::int32_t PiercePerPellet = 1;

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
