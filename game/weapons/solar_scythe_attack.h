#pragma once
// The solar scythe (exotic kind 18): each shot swings a crescent blade around the ship's muzzle, a
// ring band at a fixed radius limited to a span centred on the nearest solid block, whose tip sweeps
// from one end of the span to the other and cuts every solid block of the band as it passes. The
// first evolution adds a twin blade further out sweeping the other way, or a great blade; the second
// adds burn rings igniting just outside the band after the sweep, or echo blades fanned to both
// sides. It fires on its plain cooldown, so several blades may be in flight at once.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/exotic_attack.h"

namespace orv::weapons {

struct SolarScytheLevel {
  std::string Description = "A blazing crescent blade swung around the ship.";
};

struct SolarScytheTuning {
  float RadiusCells = 5;
  float HalfThicknessCells = 0.55f;
  float HalfSpanDegrees = 72;
  float SweepSeconds = 0.2f;
  float TwinGapCells = 2.5f;
  float GreatRadiusCells = 7.5f;
  float GreatHalfThicknessCells = 0.95f;
  std::int32_t BurnCells = 2;
  float BurnRingSeconds = 0.07f;
  std::int32_t EchoCount = 2;
  float EchoFanDegrees = 26;
  float EchoDelaySeconds = 0.16f;
  float AreaFillFactor = 0.75f;
  bool operator==(const SolarScytheTuning&) const = default;
};
ORV_RECORD(SolarScytheTuning, RadiusCells, HalfThicknessCells, HalfSpanDegrees, SweepSeconds, TwinGapCells,
           GreatRadiusCells, GreatHalfThicknessCells, BurnCells, BurnRingSeconds, EchoCount, EchoFanDegrees,
           EchoDelaySeconds, AreaFillFactor)

// One blade, timed by its weapon and mirrored by the view. Angles are radians from the centre
// direction, counter-clockwise positive, already multiplied by the sweep direction, so the tip always
// runs from negative to positive.
struct SolarScytheFx {
  static constexpr float kMarginCells = 2.5f, kLeadRadians = 0.15f, kGlowSeconds = 0.2f, kTrailRadians = 1.5f,
                         kBurnLeadSeconds = 0.05f, kEmberShare = 0.45f, kKick = 0.07f;
  static constexpr int kMaxBurnRings = 6;
  static constexpr std::size_t kBandCapacity = 160, kRingCapacity = 64;
  struct Cut {
    std::int32_t X = 0, Y = 0;
    float Angle = 0;
  };

  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  Vec2 Pivot;            // cell space
  Vec2 Centre{0, 1};     // unit, cell space
  Vec2 WorldPivot;
  float Radius = 2, HalfThickness = 0.5f, HalfSpan = 0, Direction = 1;
  float Delay = 0, SweepSeconds = 0.2f, BurnRingSeconds = 0.07f, CellSize = 0;
  std::int32_t BurnRings = 0, NextRing = 0, Seed = 0;
  bool Kick = false, Kicked = false;
  float Age = 0, EndedAt = -1, SweepEnd = -1;
  std::size_t Cursor = 0;
  std::vector<Cut> Band;
  std::array<std::vector<Cut>, kMaxBurnRings> Rings;

  // Drawing state: the tip's angle, the blade's fade and the burn band's progress, in [0, 1].
  bool Shown = false;
  float Tip = 0, Fade = 0, Burn = 0;

  float OuterEdge() const { return Radius + HalfThickness; }
  // The world point at `angle` (cut space) and `radius` cells from the pivot.
  Vec2 WorldAt(float angle, float radius) const;
};

class SolarScytheAttack
    : public SupernovaTuned<AttackKind::SolarScythe, SolarScytheLevel, SolarScytheTuning, ExoticAttack> {
 public:
  float Radius = 9;
  float HalfThickness = 1;
  bool Twin = false;
  std::int32_t Burn = 0;
  std::int32_t Echoes = 0;

  // The blade's half span as it is swept (radians), the tuning bounded to 20 ... 150 degrees.
  float HalfSpanRadians() const;
  // The cells one blade of radius `r` covers in rock below a ship hovering over the surface.
  float CellsPerCrescent(float r) const;

  float ComputeEffectiveTargetsPerSecond() const override;
  bool HasLiveAction() const override;
  float DesiredFramingRadius() const override { return HasLiveAction() ? framing_radius_ : 0; }
  float ReachCells() const override {
    return Radius + (Twin ? Tuning.TwinGapCells : 0) + HalfThickness + static_cast<float>(Burn);
  }
  Vec2 ReachBox() const override { return {ReachCells(), std::max(2.0f, ReachCells() - 1.5f)}; }
  bool EffectActive() const override { return false; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  // The blades of its shots, live and parked (parked ones are reused).
  const std::vector<SolarScytheFx>& Blades() const { return blades_; }

 protected:
  void OnBuildChanged() override;
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  void Spawn(const PlanetFrame& planet, Vec2 pivot, Vec2 centre, float radius, float direction, float delay, bool kick);
  static void Gather(SolarScytheFx& f, const run::MiningGrid& grid);
  void Step(SolarScytheFx& f, float dt, const PlanetFrame& planet);
  void Cleave(SolarScytheFx& f, float tip, const PlanetFrame& planet);
  void Ignite(SolarScytheFx& f, std::int32_t ring, const PlanetFrame& planet);
  std::vector<SolarScytheFx> blades_;
  bool flip_ = false;
};

}  // namespace orv::weapons
