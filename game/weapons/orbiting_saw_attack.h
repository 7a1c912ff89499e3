#pragma once
// The orbiting saw: its first shot puts saw blades on a circle around the ship; from then on they
// keep circling and each strikes the solid cells it sweeps over at a limited hit rate, never the
// same cell twice in a row without having left it. A frame's arc is swept in sub-steps of at most
// half a cell so that a fast blade skips no cell. Spin and hit rate follow the live attack-speed
// bonuses.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct OrbitingSawLevel {
  std::int32_t Damage = 1;
  std::int32_t BladeCount = 2;
  float OrbitRadius = 1.4f;
};

struct OrbitingSawTuning {
  float SpinDegPerSec = 220;  // orbit speed before the attack-speed bonuses
  float HitsPerSec = 6;       // strikes per blade, likewise
  Color BladeColor{0.85f, 0.9f, 0.98f, 1};
  float BladeSize = 0.24f;
  float DutyCycle = 0.5f;  // the share of the time a blade strikes, for the estimate
  bool operator==(const OrbitingSawTuning&) const = default;
};
ORV_RECORD(OrbitingSawTuning, SpinDegPerSec, HitsPerSec, BladeColor, BladeSize, DutyCycle)

struct SawBlade {
  static constexpr float kMaxSweepStepCells = 0.5f;
  static constexpr int kMaxSweepSteps = 128;

  float PhaseDeg = 0;
  float OrbitRadius = 1.4f;
  float OrbitAngleDeg = 0;
  float HitCooldown = 0;
  run::Cell LastHit{INT_MIN, INT_MIN};
  bool AwayFromLastHit = true;
  Vec2 Position;          // world, this frame
  float DiscAngleDeg = 0;  // the spinning disc's local angle
  int HitsThisFrame = 0;
  Vec2 LastHitPoint;  // where this frame's last hit was sampled (sparks)

  Vec2 OrbitPoint(Vec2 ship, float orbit_angle_deg) const;
};

class OrbitingSawAttack : public TunedAttack<AttackKind::OrbitingSaw, OrbitingSawLevel, OrbitingSawTuning> {
 public:
  std::int32_t BladeCount = 2;
  float OrbitRadius = 1.4f;

  float AttackSpeedMult() const;
  float LiveHitsPerSec() const { return Tuning.HitsPerSec * AttackSpeedMult(); }
  float LiveSpinDegPerSec() const { return Tuning.SpinDegPerSec * AttackSpeedMult(); }

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  float CooldownProgress01() const override;
  const std::vector<AttackOrigin>& SpawnPoints() const override { return blade_origins_; }
  bool HasLiveAction() const override { return spawned_; }
  // Moves the blades that are out, then runs the base cooldown cycle.
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  void DespawnBlades();
  const std::vector<SawBlade>& Blades() const { return blades_; }

 private:
  void AdvanceBlade(SawBlade& blade, float dt, Vec2 ship, const PlanetFrame& planet);

  bool spawned_ = false;
  const run::MiningGrid* grid_ = nullptr;
  std::vector<SawBlade> blades_;
  std::vector<AttackOrigin> blade_origins_;
  bool loop_on_ = false;
};

}  // namespace orv::weapons
