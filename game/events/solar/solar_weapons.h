#pragma once
// The five solar weapons: variants of the main weapons of the same kinds that keep their level
// specs, damage chain, target rates and star texts and differ in how they find targets, stamp
// damage into the cell grid and are drawn. The tendrils grind with curling arms around a seed, the
// comet stamps the cells of a drill line as it reaches them, the lash sears with whips held by the
// ship, the constellation draws the tree lightning's tree as straight lines and stars, and the
// crescent flies one loop out and back.
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "game/weapons/line_attacks.h"
#include "game/weapons/orbiting_saw_attack.h"
#include "game/weapons/rotating_star_attack.h"
#include "game/weapons/shuriken_attack.h"
#include "game/weapons/tree_lightning_attack.h"

namespace orv::events {

// ---- Solar tendrils (rotating star) ----

struct SolarTendrilsEffect {
  static constexpr int kPoints = 12;
  static constexpr float kGrowSeconds = 0.2f;
  static constexpr float kFadeSeconds = 0.3f;
  const run::MiningGrid* Grid = nullptr;
  run::Cell Anchor;
  std::int32_t Length = 1;
  float SpinDegPerSec = 60;
  float Duration = 2.5f;
  std::int32_t MinIsland = 0;
  std::int32_t Count = 2;
  float Angle = 0;
  float Elapsed = 0;
  float CullTimer = 0;
  // Drawing state of this frame: each tendril's points (world), the seed's ends and the widths.
  std::vector<std::array<Vec2, kPoints>> Lines;
  Vec2 SeedFrom, SeedTo;
  float Fade = 1, SeedWidth = 1;
};

class SolarTendrilsAttack : public weapons::RotatingAoeAttack {
 public:
  SolarTendrilsAttack();
  float CurlDegrees = 55;
  float WrithDegrees = 14;
  Color CoreColor{1, 0.92f, 0.7f, 1};
  Color EdgeColor{1, 0.3f, 0.12f, 1};
  float Width = 0.1f;

  // The base's estimate counts straight arms; a curled tendril crosses more cells than its length.
  float ComputeEffectiveTargetsPerSecond() const override;
  // Distinct cells one tendril grinds in a frame, averaged over its turn (writhe left out).
  float CellsPerTendril() const;
  void ApplyStarSpec() override;
  // The plain cooldown fraction: the base's looks only at its own star.
  float CooldownProgress01() const override { return weapons::Attack::CooldownProgress01(); }
  const std::vector<weapons::AttackOrigin>& SpawnPoints() const override { return points_; }
  bool HasLiveAction() const override { return effect_.has_value(); }
  void Tick(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const weapons::AttackOrigin& origin, int index, run::PlayerShip& ship, const run::PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  // Direction of tendril k at fraction s of its length, with base angle `base_deg`.
  Vec2 TendrilDirection(int k, float base_deg, float s, float elapsed) const;
  const std::optional<SolarTendrilsEffect>& Effect() const { return effect_; }
  int Sparks() const { return sparks_; }

 private:
  void AdvanceEffect(float dt, const run::PlanetFrame& planet);
  std::optional<SolarTendrilsEffect> effect_;
  // The last estimate's shape and its cells (every hit reads the estimate).
  mutable std::int32_t cells_for_length_ = -1;
  mutable float cells_for_curl_ = 0;
  mutable float cells_per_tendril_ = 1;
  bool loop_on_ = false;
  int sparks_ = 0;
  std::vector<weapons::AttackOrigin> origins_;
  std::vector<weapons::AttackOrigin> points_;
};

// ---- Comet drill (drill lance) ----

struct CometFlight {
  Vec2 From, To;
  float Length = 0.01f;
  float Travelled = 0;
  std::vector<run::Cell> Cells;
  std::vector<float> CellAt;  // distance along the flight at which each cell is reached
  std::size_t Next = 0;
  bool DestroyedAny = false;
  bool Flying = false;
  Vec2 Position;
  float AngleRad = 0;
};

class CometDrillAttack : public weapons::DrillLanceAttack {
 public:
  CometDrillAttack();
  float CellsPerSecond = 38;
  Color HeadColor{1, 0.98f, 0.9f, 1};
  Color TailColor{0.45f, 0.8f, 1, 1};
  float HeadSize = 0.2f;
  float TailSeconds = 0.22f;

  // The comets fly first, then the base cycle fires.
  void Tick(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const weapons::AttackOrigin& origin, int index, run::PlayerShip& ship, const run::PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }

  // The comets in flight and landed (kept for reuse).
  const std::vector<CometFlight>& Comets() const { return comets_; }
  const weapons::ImpactMarks& Impacts() const { return impacts_; }

 private:
  void Advance(CometFlight& c, float dt, const run::PlanetFrame& planet);
  void Land(CometFlight& c, run::MiningGrid& grid);
  std::vector<run::Cell> cells_;
  std::vector<CometFlight> comets_;
  const run::MiningGrid* grid_ = nullptr;
  weapons::ImpactMarks impacts_;
};

// ---- Flare lash (orbiting saw) ----

struct FlareLashWhip {
  enum class Phase : std::int32_t { Hidden = 0, Appear = 1, Lash = 2, Fade = 3 };
  static constexpr int kPoints = 14;
  static constexpr float kOvershootCells = 2;
  static constexpr float kTipWeight = 3;
  static constexpr int kMaxHitsPerFrame = 8;
  static constexpr float kRetrySeconds = 0.2f;
  Phase Stage = Phase::Hidden;
  float PhaseTime = 0;
  float Cooldown = 1, CooldownPeriod = 1;
  float LashTime = 0;
  float PhaseOffset = 0;
  float HitCooldown = 0;
  Vec2 TargetWorld;
  run::Cell Target;
  std::array<Vec2, kPoints> Points{};
  float Strength = 0;
  std::vector<run::Cell> Touched;
  std::vector<float> Weights;
  bool Visible() const { return Stage != Phase::Hidden; }
};

class FlareLashAttack : public weapons::OrbitingSawAttack {
 public:
  static constexpr float kAppearSeconds = 0.18f;
  static constexpr float kFadeSeconds = 0.3f;
  FlareLashAttack();
  float LashSeconds = 1.8f;
  float RestSeconds = 1.2f;
  float SweepDegrees = 40;
  std::int32_t MinSeparationCells = 4;
  Color CoreColor{1, 0.96f, 0.78f, 1};
  Color EdgeColor{1, 0.45f, 0.1f, 1};
  float Width = 0.12f;

  void ApplyStarSpec() override;
  float CooldownProgress01() const override;
  const std::vector<weapons::AttackOrigin>& SpawnPoints() const override { return tips_; }
  bool HasLiveAction() const override;
  // The whips move first, then the base cycle (which spawns them once).
  void Tick(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const weapons::AttackOrigin& origin, int index, run::PlayerShip& ship, const run::PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  float LiveRestSeconds() const;
  float LashHitsPerSec() const;
  bool PickTarget(int whip, const run::PlayerShip& ship, const run::PlanetFrame& planet, run::Cell& out) const;
  bool TakenByOther(int whip, run::Cell cell) const;
  void Despawn();
  const std::vector<FlareLashWhip>& Whips() const { return whips_; }

 private:
  void AdvanceWhip(int index, float dt, run::PlayerShip& ship, const run::PlanetFrame& planet);
  void Draw(FlareLashWhip& w, Vec2 ship, float cell_size, float reach, float strength) const;
  void Sear(FlareLashWhip& w, float dt, const run::PlanetFrame& planet);
  std::vector<FlareLashWhip> whips_;
  std::vector<weapons::AttackOrigin> tips_;
  const run::MiningGrid* grid_ = nullptr;
  bool loop_on_ = false;
};

// ---- Constellation (tree lightning) ----

class ConstellationAttack : public weapons::TreeLightningAttack {
 public:
  struct Line {
    Vec2 From, To;
    float LastDrawn = 0;
    float Alpha = 0;
    bool Live = false;
  };
  struct Star {
    Vec2 World;
    float Born = 0;
    float Size = 0;
    float Scale = 0;  // this frame's scale
    float Spin = 0;   // degrees about z
    float Alpha = 0;
    bool Live = false;
  };
  ConstellationAttack();
  Color LineColor{0.85f, 0.9f, 1, 1};
  Color StarColor{1, 0.95f, 0.75f, 1};
  float LineWidth = 0.035f;
  float StarSize = 0.34f;
  float HoldSeconds = 0.35f;
  float FadeSeconds = 0.45f;
  float StarSeconds = 0.9f;

  void Tick(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet, CreditEconomy* credit) override;
  void TickVisuals(float dt) override;
  void OnNewTree() override { root_starred_.clear(); }
  void DrawBranch(int index, const Vec2* points, int count, int depth) override;
  void OnBranchTip(Vec2 at, int depth) override;

  const std::vector<Line>& Lines() const { return lines_; }
  const std::vector<Star>& Stars() const { return stars_; }
  float Now() const { return now_; }

 private:
  void SpawnStar(Vec2 at, float scale);
  std::vector<Line> lines_;
  std::vector<Star> stars_;
  std::set<int> root_starred_;
  float now_ = 0;
};

// ---- Crescent boomerang (shuriken) ----

struct BoomerangFlight {
  static constexpr float kPacePad = 1.1f;
  static constexpr float kMinSeconds = 0.35f;
  static constexpr float kSubstepCells = 0.5f;
  static constexpr float kEmberSpacing = 0.06f;
  Vec2 Origin;
  Vec2 Dir, Side;
  float Reach = 0, Width = 0;
  float Duration = 0.35f;
  float T = 0;
  bool Returning = false;
  Vec2 Pos;
  float Spin = 0;
  float EmberCarry = 0;
  int Embers = 0;
  int LastX = INT_MIN, LastY = INT_MIN;
  bool InFlight = false;
};

class CrescentBoomerangAttack : public weapons::ShurikenAttack {
 public:
  CrescentBoomerangAttack();
  float LoopWidth = 0.34f;
  Color BoomerangColor{1, 0.78f, 0.25f, 1};
  Color GlowColor{1, 0.45f, 0.1f, 1};

  // The base's estimate counts a straight flight out and back; the loop is longer and wider.
  float ComputeEffectiveTargetsPerSecond() const override;
  // Distinct cells one crescent enters over a loop into solid rock, averaged over throw directions.
  float CellsPerFlight() const;
  bool HasLiveAction() const override;
  float DesiredFramingRadius() const override { return HasLiveAction() ? framing_radius_ : 0; }
  void Tick(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet, CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  void ThrowVolley(const weapons::AttackOrigin& origin, run::PlayerShip& ship, const run::PlanetFrame& planet, float period);
  // A flight's position at fraction t, coming home to `ship`.
  static Vec2 PathAt(const BoomerangFlight& f, float t, Vec2 ship);

  const std::vector<BoomerangFlight>& Flights() const { return flights_; }
  const weapons::ImpactMarks& Impacts() const { return impacts_; }

 private:
  void Advance(BoomerangFlight& f, float dt, Vec2 ship, const run::PlanetFrame& planet);
  void Grind(BoomerangFlight& f, Vec2 from, Vec2 to, const run::PlanetFrame& planet);
  std::vector<BoomerangFlight> flights_;  // reused once back
  mutable std::int32_t cells_for_distance_ = -1;
  mutable float cells_for_width_ = 0;
  mutable float cells_per_flight_ = 1;
  const run::MiningGrid* grid_ = nullptr;
  float retry_timer_ = 0;
  float framing_radius_ = 0;
  weapons::ImpactMarks impacts_;
};

}  // namespace orv::events
