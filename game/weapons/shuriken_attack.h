#pragma once
// The shuriken: a volley throws spinning blades in a fan towards the nearest solid cell; each
// flies through the cells a set distance past the first solid cell it aims at, grinding every
// cell it enters, slows near its apex, hangs there briefly and flies back to the ship on an
// intercepting course, grinding again. The next volley waits until every blade is back and the
// cooldown has run out.
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/attack_visuals.h"
#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct ShurikenLevel {
  std::int32_t Damage = 1;
  std::int32_t ShurikenCount = 1;
  std::int32_t DistanceCells = 5;
};

struct ShurikenTuning {
  float FanDegrees = 30;  // the spread of a volley
  float ApexHoldSeconds = 0.15f;
  float ReturnSpeedMult = 1.35f;  // return speed over outward speed (at least 1)
  float SpinDegPerSec = 900;
  Color ShurikenColor{1, 0.15f, 0.35f, 1};
  float ShurikenSize = 0.85f;
  float TrailDensity = 1;
  float HitCoverageFactor = 0.75f;  // the share of a flight's cells the estimate counts as hit
  bool operator==(const ShurikenTuning&) const = default;
};
ORV_RECORD(ShurikenTuning, FanDegrees, ApexHoldSeconds, ReturnSpeedMult, SpinDegPerSec, ShurikenColor, ShurikenSize,
           TrailDensity, HitCoverageFactor)

struct ShurikenBlade {
  enum class Phase { Out = 0, ApexHold = 1, Return = 2 };
  static constexpr float kMaxFlightSeconds = 8;
  static constexpr float kSubstepCellFrac = 0.5f;
  static constexpr float kEaseCells = 1.2f;
  static constexpr float kEaseFloor = 0.35f;
  static constexpr float kCatchRadius = 0.4f;
  static constexpr int kMaxReaims = 3;
  static constexpr float kPacePad = 1.12f;
  static constexpr float kMinCellsPerSec = 5;
  static constexpr float kMaxCellsPerSec = 90;

  bool InFlight = false;
  const run::MiningGrid* Grid = nullptr;
  Phase Stage = Phase::Out;
  Vec2 Pos;
  Vec2 DirOut;
  float OutDistance = 0;
  float Speed = 0;  // world units per second, outward
  float TraveledOut = 0;
  float HoldUntil = 0;
  Vec2 DirReturn;
  float ReturnPlannedDist = 0;
  float TraveledReturn = 0;
  int Reaims = 0;
  Vec2 PrevShipPos;
  Vec2 ShipVel;
  float DieAt = 0;
  float SpinDeg = 0;
  run::Cell LastCell{INT_MIN, INT_MIN};
};

class ShurikenAttack : public TunedAttack<AttackKind::Shuriken, ShurikenLevel, ShurikenTuning> {
 public:
  static constexpr float kEmptyRetrySeconds = 0.25f;

  std::int32_t ShurikenCount = 1;
  std::int32_t DistanceCells = 5;

  float AttackSpeedMult() const;
  float LiveSpinDegPerSec() const { return Tuning.SpinDegPerSec * AttackSpeedMult(); }

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool HasLiveAction() const override;
  float DesiredFramingRadius() const override { return HasLiveAction() ? framing_radius_ : 0; }
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  // The volley is thrown by the tick.
  void Fire(const AttackOrigin&, int, PlayerShip&, const PlanetFrame&, CreditEconomy*) override {}
  void TickVisuals(float dt) override { impacts_.Tick(dt); }

  void ThrowVolley(const AttackOrigin& origin, PlayerShip& ship, const PlanetFrame& planet, float period);
  // The angles (degrees off the aim) blade i of n tries in turn: its fan offset, half of it, 0.
  static std::array<float, 3> TryAngles(int i, int n, float fan_degrees);

  const std::vector<ShurikenBlade>& Blades() const { return blades_; }
  const ImpactMarks& Impacts() const { return impacts_; }
  float Clock() const { return now_; }

 private:
  void Spawn(PlayerShip& ship, const PlanetFrame& planet, Vec2 from, Vec2 dir, Vec2 entry, float fly_time);
  void AdvanceBlade(ShurikenBlade& b, float dt, Vec2 ship, const PlanetFrame& planet);
  void Advance(ShurikenBlade& b, Vec2 dir, float step, const PlanetFrame& planet);
  void BeginReturn(ShurikenBlade& b, Vec2 ship);
  void GrindAlong(ShurikenBlade& b, Vec2 from, Vec2 to, const PlanetFrame& planet);

  std::vector<ShurikenBlade> blades_;  // reused once back
  ImpactMarks impacts_;
  float retry_timer_ = 0;
  float framing_radius_ = 0;
  float now_ = 0;  // game time of this weapon's blades
};

}  // namespace orv::weapons
