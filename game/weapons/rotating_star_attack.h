#pragma once
// The rotating star: a shot embeds a star of straight arms a few cells deep in the planet; for a
// fixed time the star spins about its anchor and every arm grinds the cells under it, dealing the
// weapon's damage per second of contact. While a star lives the cooldown stands still; it
// restarts in full when the star is gone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct RotatingStarLevel {
  std::int32_t Damage = 1;
  std::int32_t ArmCount = 6;
  std::int32_t ArmLengthCells = 8;
  std::int32_t MinIslandSize = 0;
};

struct RotatingStarTuning {
  float RotateDegPerSec = 60;
  std::int32_t EmbedDepthCells = 6;
  float Duration = 2.5f;
  Color StarColor{0.4f, 0.95f, 1, 1};
  float ArmWidth = 0.06f;
  bool operator==(const RotatingStarTuning&) const = default;
};
ORV_RECORD(RotatingStarTuning, RotateDegPerSec, EmbedDepthCells, Duration, StarColor, ArmWidth)

// One living star and its per-arm drawing state.
struct RotatingStar {
  static constexpr float kFadeOutSeconds = 0.3f;
  static constexpr float kIslandCullInterval = 0.2f;

  struct Arm {
    Vec2 From, To;  // world, anchor to tip
    bool Cutting = false;
    float CutT0 = 0, CutT1 = 0;  // the cutting part, in cells from the anchor
  };

  const run::MiningGrid* Grid = nullptr;
  run::Cell Anchor;
  std::int32_t ArmLengthCells = 1;
  float RotateDegPerSec = 60;
  float Duration = 2.5f;
  std::int32_t MinIslandSize = 0;
  Color Tint;
  float ArmWidth = 0.06f;
  float CellSize = 0;
  float AngleDeg = 0;
  float Elapsed = 0;
  float IslandCullTimer = 0;
  int ArmRotor = 0;
  std::vector<Arm> Arms;
  float Fade() const { return std::clamp((Duration - Elapsed) / kFadeOutSeconds, 0.0f, 1.0f); }
};

class RotatingAoeAttack : public TunedAttack<AttackKind::RotatingStar, RotatingStarLevel, RotatingStarTuning> {
 public:
  std::int32_t ArmCount = 6;
  std::int32_t ArmLengthCells = 8;
  std::int32_t MinIslandSize = 0;

  // The arms a star spawns and the estimate counts: a star has at least two arms, and the estimate
  // counts the arms that actually grind so the damage per cell matches the damage per second.
  std::int32_t StarArmCount() const { return std::max(ArmCount, 2); }

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  float CooldownProgress01() const override { return star_ ? 1.0f : Attack::CooldownProgress01(); }
  const std::vector<AttackOrigin>& SpawnPoints() const override { return arm_tips_; }
  bool DamagesPerSecond() const override { return true; }
  bool HasLiveAction() const override { return star_.has_value(); }
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  const std::optional<RotatingStar>& Star() const { return star_; }
  // Grinds one arm from `from` (fractional cell) along `u` for dt; returns the cells broken.
  int StampArm(run::MiningGrid& grid, Vec2 from, Vec2 u, float dt, float& first, float& last, bool& grinding);

 protected:
  // The steps a variant of the star shares with it. The cycle: while a live action runs
  // (HasLiveAction) the cooldown stands still and restarts in full once it is gone; a due shot
  // fires once from the ship.
  void StepCycle(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit);
  // The cell a shot from `origin` embeds at: the first solid cell towards the planet's centre
  // (else the nearest one) within range, then as deep as the last solid cell a few steps on.
  std::optional<run::Cell> EmbedAnchor(const AttackOrigin& origin, const PlanetFrame& planet) const;
  // Takes the level's arms, length and island size; true when the shape changed.
  bool TakeLevelShape();
  // Every cull interval while a shape with an island size of 2 or more lives: the small islands go.
  void CullIslands(run::MiningGrid& grid, std::int32_t min_island, float dt, float& timer) const;

 private:
  void AdvanceStar(float dt, const PlanetFrame& planet);

  std::optional<RotatingStar> star_;
  bool was_active_ = false;
  std::vector<AttackOrigin> arm_tips_;
  bool loop_on_ = false;
};

}  // namespace orv::weapons
