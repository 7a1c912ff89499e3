#pragma once
// The shockwave nova: each shot starts a ring at the nearest solid cell that grows at constant
// speed to its final radius; each frame it damages exactly the cells its front passed since the
// previous frame, so every cell inside the final circle is hit once per shot. At the end it may
// sweep away small islands. The damage lands over later frames, each in its own scope.
#include <array>
#include <cstdint>
#include <string>
#include <span>
#include <vector>

#include "game/weapons/attack_visuals.h"
#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct ShockwaveNovaLevel {
  std::int32_t Damage = 1;
  std::int32_t MaxRadiusCells = 10;
  std::int32_t MinIslandSize = 0;
};

struct ShockwaveNovaTuning {
  float Duration = 0.6f;
  Color RingColor{0.6f, 0.85f, 1, 1};
  float RingWidth = 0.08f;
  float AreaFillFactor = 0.5f;
  bool operator==(const ShockwaveNovaTuning&) const = default;
};
ORV_RECORD(ShockwaveNovaTuning, Duration, RingColor, RingWidth, AreaFillFactor)

// One ring from its shot until it reaches its final radius.
struct NovaRing {
  static constexpr int kRingSegments = 64;
  static constexpr float kFadeFrac = 0.35f;
  static constexpr float kCrackleAmp = 0.45f;  // cells
  // How long the crackle holds one shape before it is re-rolled.
  static constexpr float kCrackleRerollSeconds = 0.05f;

  bool Live = false;
  std::uint64_t Serial = 0;
  const run::MiningGrid* Grid = nullptr;
  Vec2 CentreCellF;
  Vec2 CentreWorld;
  std::int32_t MaxRadiusCells = 1;
  float Duration = 0.6f;
  double Damage = 1;
  AttackKind Kind = AttackKind::ShockwaveNova;
  std::int32_t MinIslandSize = 0;
  Color Tint;
  float Width = 0.08f;
  float CellSize = 0;
  float Elapsed = 0;
  float PrevRadiusCells = 0;
  std::int32_t CrackleSeed = 0;
  float CrackleRerollIn = 0;

  // Drawing state of the current frame: the front's world radius and the fade (1 for the first
  // 65 % of the duration, then linear to 0).
  float RadiusWorld() const { return PrevRadiusCells * CellSize; }
  float Fade() const;
  // The crackle line's point k of kRingSegments: the front's radius with a seeded jitter.
  std::vector<Vec2> CracklePoints() const;
  // The same points written into `out` (kRingSegments of them), for a frame that draws them.
  void CracklePoints(std::span<Vec2, kRingSegments> out) const;

 private:
  // The seed's jitter per point (2q - 1), drawn once per seed: a shape holds for several frames.
  mutable std::array<float, kRingSegments> crackle_jitter_{};
  mutable std::int32_t crackle_jitter_seed_ = 0;
  mutable bool crackle_jitter_drawn_ = false;
};

class ShockwaveNovaAttack : public TunedAttack<AttackKind::ShockwaveNova, ShockwaveNovaLevel, ShockwaveNovaTuning> {
 public:
  std::int32_t MaxRadiusCells = 10;
  std::int32_t MinIslandSize = 0;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool HasLiveAction() const override;
  float DesiredFramingRadius() const override { return HasLiveAction() ? framing_radius_ : 0; }
  // Grows the rings of earlier shots, then runs the base cooldown cycle.
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }

  // Stamps the cells whose centre distance from the ring's centre lies in [inner, outer).
  static void DamageAnnulus(run::MiningGrid& grid, const NovaRing& ring, float inner, float outer);

  const std::vector<NovaRing>& Rings() const { return rings_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 private:
  void AdvanceRings(float dt, const PlanetFrame& planet);

  std::vector<NovaRing> rings_;
  ImpactMarks impacts_;
  std::uint64_t latest_ = 0;  // serial of the latest shot's ring; 0 before the first
  std::uint64_t next_serial_ = 1;
  float framing_radius_ = 0;
};

}  // namespace orv::weapons
