#pragma once
// The prism lattice (exotic kind 21): each shot outlines a grid-aligned square buried beyond the
// block nearest the ship and lays full-width lines across it, a row and a column in turn, from the
// side nearest the ship to the far side; every line strikes the solid blocks along it. The first
// evolution tightens the spacing or widens the square; the second adds a diagonal sweep after the
// lines, or a second weave laid between them. One shot at a time.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/weapons/exotic_attack.h"

namespace orv::weapons {

struct PrismLatticeLevel {
  std::string Description = "A square of light laid line by line through the rock.";
};

struct PrismLatticeTuning {
  std::int32_t HalfSizeCells = 4;
  std::int32_t SpacingCells = 3;
  float LineSeconds = 0.07f;
  float LineLifeSeconds = 0.55f;
  std::int32_t FineSpacingCells = 2;
  std::int32_t WideHalfSizeCells = 6;
  float SweepSeconds = 0.5f;
  float WeavePauseSeconds = 0.12f;
  float AreaFillFactor = 0.85f;
  bool operator==(const PrismLatticeTuning&) const = default;
};
ORV_RECORD(PrismLatticeTuning, HalfSizeCells, SpacingCells, LineSeconds, LineLifeSeconds, FineSpacingCells,
           WideHalfSizeCells, SweepSeconds, WeavePauseSeconds, AreaFillFactor)

struct PrismLatticeFx {
  static constexpr int kMaxHalf = 10;
  static constexpr float kOutlineWidth = 0.8f, kWaitingWidth = 0.65f, kSweepWidth = 2.6f, kOutroSeconds = 0.14f,
                         kEmberShare = 0.22f, kKick = 0.05f, kSweepKick = 0.08f;
  struct Line {
    bool Down = false;  // a column; a row otherwise
    std::int32_t Offset = 0;
    float At = 0;
  };

  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  run::Cell Centre;
  Vec2 WorldOrigin;  // the world position of cell space's origin
  std::int32_t Half = 4, Sx = 1, Sy = 1, Seed = 0, SweepReached = 0;
  float LineLife = 0.55f, SweepSeconds = 0.5f, CellSize = 0, Age = 0, EndedAt = -1, GridEnd = 0, DoneAt = 0;
  bool Sweep = false, Kicked = false;
  std::size_t NextLine = 0, FirstPass = 0;
  std::vector<Line> Schedule;
  std::unordered_set<int> Struck;
  // Drawing state: the beams of this frame.
  std::vector<ExoticBeam> Beams;

  // The sweep's diagonal front in lattice units; before the sweep, one past the nearest corner.
  float SweepFront() const;
  float LastVisibleAt() const;
};

class PrismLatticeAttack
    : public SupernovaTuned<AttackKind::PrismLattice, PrismLatticeLevel, PrismLatticeTuning, ExoticAttack> {
 public:
  std::int32_t Half = 4;
  std::int32_t Spacing = 3;
  bool Sweep = false;
  bool SecondWeave = false;

  std::int32_t LinesEachWay() const { return 2 * Half / Spacing + 1; }
  std::int32_t WeaveLinesEachWay() const { return (2 * Half - 1) / Spacing + 1; }
  float Duration() const;

  float ComputeEffectiveTargetsPerSecond() const override;
  float ReachCells() const override { return (static_cast<float>(Half) + 0.5f) * 1.42f; }
  Vec2 ReachBox() const override { return {static_cast<float>(Half) + 0.5f, 2.0f * static_cast<float>(Half) + 1}; }
  bool OneAtATime() const override { return true; }
  bool EffectActive() const override { return fx_.Alive; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  const PrismLatticeFx& Effect() const { return fx_; }

 protected:
  void OnBuildChanged() override;
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  void Strike(const PlanetFrame& planet, int x, int y, double damage);
  void Cut(const PlanetFrame& planet, const PrismLatticeFx::Line& line, double damage);
  void SweepTo(const PlanetFrame& planet, double damage);
  void Draw();
  PrismLatticeFx fx_;
};

}  // namespace orv::weapons
