#pragma once
// The ion cage (exotic kind 20): each shot seats a regular polygon cage (a triangle, or a hexagon
// after the first evolution) over the solid blocks nearest the ship; pylons light its corners, an
// optional lattice of lines strikes across it, then it collapses and hits every block inside once.
// The evolutions add the hexagon, a chain of cages along the surface, the lattice lines, or a shock
// that rings outward from each collapsed cage. One shot at a time.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/exotic_attack.h"

namespace orv::weapons {

struct IonCageLevel {
  std::string Description = "A cage of charge that collapses on the rock inside it.";
};

struct IonCageTuning {
  float RadiusCells = 3.2f;
  float FormSeconds = 0.35f;
  float ChargeSeconds = 0.55f;
  float HexRadiusCells = 3.2f;
  std::int32_t ChainCount = 3;
  float ChainSeconds = 0.4f;
  float LatticeLineSeconds = 0.07f;
  std::int32_t ShockCells = 2;
  float AreaFillFactor = 0.85f;
  bool operator==(const IonCageTuning&) const = default;
};
ORV_RECORD(IonCageTuning, RadiusCells, FormSeconds, ChargeSeconds, HexRadiusCells, ChainCount, ChainSeconds,
           LatticeLineSeconds, ShockCells, AreaFillFactor)

struct IonCageFx {
  static constexpr float CollapseSeconds = 0.13f, ShockSeconds = 0.24f, ChainStep = 1.7f, kPylonShare = 0.32f,
                         kLingerSeconds = 0.35f, kEmberShare = 0.3f, kCollapseShake = 0.11f, kLineReachCells = 0.62f,
                         kInsideTolerance = 0.15f;
  static constexpr int kMaxLines = 9, kMaxShockRings = 6;

  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  Vec2 PlanetCentre, Centre, Apex, Tangent, FirstCentre;  // cell space
  Vec2 WorldOrigin;  // the world position of cell space's origin, for the view
  std::int32_t Sides = 3, Cages = 1, CageIndex = 0, Lines = 0, ShockRings = 0, Pylons = 0, NextLine = 0, Seed = 0;
  float Radius = 3.2f, CellSize = 0, T = 0, Form = 0.35f, Charge = 0.55f, Spacing = 0.07f, Flow = 0, Age = 0,
        EndedAt = -1;
  bool Collapsed = false, ChainDone = false;
  // The shock of the last collapse.
  bool ShockLive = false;
  float ShockT = 0;
  std::int32_t ShockNext = 0;
  Vec2 ShockCentre, ShockApex;
  std::vector<run::Cell> Inside;
  std::array<std::vector<run::Cell>, kMaxLines> LineCells;
  std::array<std::vector<run::Cell>, kMaxShockRings> Rings;
  // Drawing state, each in [0, 1]: the pylons, the outline, the charge, the lattice, the collapse
  // flash; the cage's size factor (it shrinks into its centre on collapse); the shock's reach
  // factor over the cage and its fade. A hidden cage has CageShown false.
  bool CageShown = false, ShockShown = false;
  float PylonA = 0, DrawA = 0, ChargeA = 0, LatticeA = 0, FlashA = 0, CageScale = 1, ShockScale = 1, ShockFade = 0;

  // Corner i of the current cage, relative to its centre (clockwise from the apex).
  Vec2 Corner(int i) const;
  // The two ends of lattice line k, relative to the centre.
  void LineEnds(int k, Vec2& a, Vec2& b) const;
  // The signed distance of an offset from the centre to the cage's outline (negative inside).
  float Outline(Vec2 q) const { return OutlineOf(q, Apex, Sides, Radius); }
  static float OutlineOf(Vec2 q, Vec2 apex, int sides, float radius);
};

class IonCageAttack : public SupernovaTuned<AttackKind::IonCage, IonCageLevel, IonCageTuning, ExoticAttack> {
 public:
  std::int32_t Sides = 3;
  float Radius = 5;
  std::int32_t Cages = 1;
  bool Lattice = false;
  std::int32_t Shock = 0;
  // The cells one shot strikes inside solid rock (collapse, lattice lines and shock rings of every
  // cage), worked out from the build's own cage so the rate model matches what a shot deals.
  float ShotCells = 1;

  std::int32_t LatticeLines() const { return Lattice ? (Sides == 6 ? 9 : 3) : 0; }
  float CageSeconds(std::int32_t index) const;
  float Duration() const;
  std::int32_t BuryCells() const;

  float ComputeEffectiveTargetsPerSecond() const override;
  float ReachCells() const override;
  Vec2 ReachBox() const override;
  bool OneAtATime() const override { return true; }
  bool EffectActive() const override { return fx_.Alive; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const IonCageFx& Effect() const { return fx_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 protected:
  void OnBuildChanged() override;
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  // The cells of the seated cage (and its lattice lines), and of the shock around it, from
  // `solid`(x, y).
  template <typename Solid>
  static void GatherCage(IonCageFx& f, Solid&& solid);
  template <typename Solid>
  static void GatherShock(IonCageFx& f, Solid&& solid);
  void Seat(const PlanetFrame& planet, Vec2 centre, Vec2 apex);
  void FireLine(const PlanetFrame& planet, int k);
  void Collapse(const PlanetFrame& planet);
  void NextCage(const PlanetFrame& planet);
  void StartShock(const run::MiningGrid& grid);
  void AdvanceShock(float dt, const PlanetFrame& planet);
  void DrawCage();
  IonCageFx fx_;
  ImpactMarks impacts_;
};

}  // namespace orv::weapons
