#pragma once
// The mortar: each shot lobs a shell at the nearest solid cell, driven a few cells deeper towards
// the planet centre; on landing it breaks a filled disc of cells at full damage, may sweep away
// small islands, and shows an expanding blast ring and a wider pressure ring. The damage lands
// after the shot, so each blast opens its own attribution scope.
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/attack_visuals.h"
#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct MortarLevel {
  std::int32_t Damage = 1;
  std::int32_t RadiusCells = 5;
  std::int32_t MinIslandSize = 0;
};

struct MortarTuning {
  std::int32_t BuryDepthCells = 4;  // steps from the aimed cell towards the planet centre
  float FlightTime = 0.5f;          // seconds from launch to landing
  float ArcHeight = 1.5f;           // world units at the top of the arc
  Color ShellColor{1, 0.8f, 0.3f, 1};
  float ShellSize = 0.16f;
  float AreaFillFactor = 0.7f;  // the share of a blast disc the estimate counts as solid
  bool operator==(const MortarTuning&) const = default;
};
ORV_RECORD(MortarTuning, BuryDepthCells, FlightTime, ArcHeight, ShellColor, ShellSize, AreaFillFactor)

// One shell in flight or bursting; reused once it has lingered after its blast.
struct MortarShell {
  static constexpr float kStreakSeconds = 0.06f;
  static constexpr float kLingerAfterBlast = 0.9f;
  static constexpr float kRingTime = 0.18f;
  static constexpr float kRing2Time = 0.42f;
  static constexpr float kImpactShake = 0.18f;
  static constexpr int kRingSegments = 40;

  bool Live = false;
  const run::MiningGrid* Grid = nullptr;  // the planet the shell was launched at
  Vec2 From;
  Vec2 Target;  // the impact cell's world centre, followed every frame
  run::Cell ImpactCell;
  float FlightTime = 0.5f;
  float ArcHeight = 1.5f;
  std::int32_t RadiusCells = 0;
  double Damage = 1;
  std::int32_t MinIslandSize = 0;
  float CellSize = 0;
  Color ShellColor;
  Color BlastColor;
  float T01 = 0;
  bool Exploded = false;
  float SinceBlast = 0;
  Vec2 BlastAt;

  // The flight arc: straight from From to Target plus 4 h t (1 - t) on the world y axis.
  Vec2 ArcPoint(float t) const;
  // The streak drawn while flying, from a point kStreakSeconds behind to the shell.
  Vec2 StreakTail() const { return ArcPoint(std::max(0.0f, T01 - kStreakSeconds / FlightTime)); }
  Vec2 StreakHead() const { return ArcPoint(T01); }
  struct Ring {
    bool Visible = false;
    float Radius = 0;
    Color Tint;
  };
  Ring BlastRing() const;
  Ring PressureRing() const;
};

class MortarAttack : public TunedAttack<AttackKind::Mortar, MortarLevel, MortarTuning> {
 public:
  std::int32_t RadiusCells = 5;
  std::int32_t MinIslandSize = 0;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  // Moves the shells of earlier shots, then runs the base cooldown cycle.
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }

  // The cell a shell aimed at `target` lands on: the last solid cell met on BuryDepthCells
  // one-cell steps from its centre towards the planet centre.
  run::Cell BuryCell(const PlanetFrame& planet, run::Cell target) const;

  // Every shell slot; the views draw the live ones.
  const std::vector<MortarShell>& Shells() const { return shells_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 private:
  void AdvanceShells(float dt, const PlanetFrame& planet);
  void Explode(MortarShell& shell, const PlanetFrame& planet);

  std::vector<MortarShell> shells_;
  ImpactMarks impacts_;
};

}  // namespace orv::weapons
