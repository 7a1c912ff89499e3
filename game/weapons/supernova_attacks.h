#pragma once
// The five supernova weapons (kinds 12 to 16) as logic. Each deals its damage only through its
// effects, one damage-attribution scope per damaging step, and states how many cells it hits per
// second, so its per-hit damage is its damage per second over that figure. The black hole, the
// nebula and the quasar keep one effect alive at a time and start their cooldown only once it has
// ended; the starfall and the void seekers fire on the plain cooldown and may have several effects
// in flight. Effects are timed here and exposed for the view (game/weapons/fx/supernova_weapon_fx),
// which also draws the lit cells and chips they record in `SupernovaCellFx`.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/mining/mining_grid.h"
#include "game/weapons/attack_visuals.h"
#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

// The shared palette and the rules every supernova weapon aims and blasts with.
struct SupernovaFxKit {
  static constexpr Color Navy{0.10f, 0.16f, 0.55f, 1};
  static constexpr Color Blue{0.25f, 0.50f, 1, 1};
  static constexpr Color Violet{0.58f, 0.32f, 1, 1};
  static constexpr Color Pink{1, 0.38f, 0.86f, 1};
  static constexpr Color Hot{1, 0.88f, 1, 1};

  // A per-cell value in [0, 1) that repeats between frames and runs.
  static float Hash01(int x, int y, int seed);
  // Inside a disc whose every cell has its own radius between 0.85 and 1.15 of the nominal one.
  static bool InRagged(float dx, float dy, float radius_cells, int x, int y, int seed);
  // The cell a weapon acts on: the solid cell nearest the origin (within its range), walked
  // `bury_cells` steps inward to the last solid cell met.
  static bool TryAim(const AttackOrigin& origin, const PlanetFrame& planet, int bury_cells, run::Cell& anchor,
                     Vec2& inward, float& ship_to_anchor);
  // Every solid cell of a ragged disc takes the full damage; the caller opens the scope.
  static void Blast(const PlanetFrame& planet, run::Cell centre, int radius_cells, double damage, Color colour,
                    int seed);
  static Vec2 SafeNormal(Vec2 v);  // (0, 1) for no length, (0, 0) for a near-zero one
  static Vec2 CellPointToWorld(const PlanetFrame& planet, Vec2 p);
  static int RandomSeed();
};

// Lit cells and chips recorded by the effects for the view to draw; bounded like the particle
// systems that show them, so a run without a view cannot grow them.
class SupernovaCellFx {
 public:
  static constexpr std::size_t kCapacity = 3000;
  struct Lit {
    Vec2 At;
    float Size = 0;
    Color Tint;
    float Seconds = 0;
  };
  struct Chip {
    Vec2 At, Velocity;
    Color Tint;
    float Size = 0, Seconds = 0;
  };
  static void Light(const PlanetFrame& planet, int x, int y, Color tint, float seconds);
  static void ThrowChip(Vec2 at, Vec2 velocity, Color tint, float size, float seconds);
  static std::vector<Lit>& Lights() { return lights_; }
  static std::vector<Chip>& Chips() { return chips_; }
  static void Clear() {
    lights_.clear();
    chips_.clear();
  }

 private:
  static inline std::vector<Lit> lights_;
  static inline std::vector<Chip> chips_;
};

// ---- Level specs and tunings

struct BlackHoleLevel {
  std::string Description = "A black hole that devours the rock around it.";
  std::int32_t RadiusCells = 4;
  std::int32_t PulseCount = 6;
};
struct BlackHoleTuning {
  std::int32_t BuryDepthCells = 1;
  float PulseInterval = 0.4f;
  Color CoreColor{1, 0.86f, 0.97f, 1};
  Color SwirlColor{0.66f, 0.34f, 1, 1};
  Color RimColor{0.2f, 0.34f, 1, 1};
  float AreaFillFactor = 0.6f;
  bool operator==(const BlackHoleTuning&) const = default;
};
ORV_RECORD(BlackHoleTuning, BuryDepthCells, PulseInterval, CoreColor, SwirlColor, RimColor, AreaFillFactor)

struct StarfallLevel {
  std::string Description = "A volley of comets raining on the surface.";
  std::int32_t CometCount = 5;
  std::int32_t RadiusCells = 2;
};
struct StarfallTuning {
  float ScatterCells = 7;
  float VolleySeconds = 0.45f;
  float FallSeconds = 0.32f;
  Color HeadColor{0.78f, 0.86f, 1, 1};
  Color TailColor = SupernovaFxKit::Violet;
  Color BurstColor = SupernovaFxKit::Pink;
  float AreaFillFactor = 0.55f;
  bool operator==(const StarfallTuning&) const = default;
};
ORV_RECORD(StarfallTuning, ScatterCells, VolleySeconds, FallSeconds, HeadColor, TailColor, BurstColor, AreaFillFactor)

struct VoidSeekersLevel {
  std::string Description = "Homing wisps that hunt the valuable blocks.";
  std::int32_t SeekerCount = 3;
  std::int32_t RadiusCells = 2;
};
struct VoidSeekersTuning {
  std::int32_t SeekRangeCells = 10;
  float SpeedCellsPerSec = 24;
  bool HuntSpecialBlocks = true;
  Color HeadColor = SupernovaFxKit::Pink;
  Color TrailColor = SupernovaFxKit::Violet;
  float AreaFillFactor = 0.7f;
  bool operator==(const VoidSeekersTuning&) const = default;
};
ORV_RECORD(VoidSeekersTuning, SeekRangeCells, SpeedCellsPerSec, HuntSpecialBlocks, HeadColor, TrailColor, AreaFillFactor)

struct QuasarLevel {
  std::string Description = "A core in the rock that scatters turning rays.";
  std::int32_t RayCount = 5;
  std::int32_t SpinDegPerSec = 55;
};
struct QuasarTuning {
  std::int32_t EmbedDepthCells = 10;
  float Duration = 3;
  Color RayColorA{0.3f, 0.52f, 1, 1};
  Color RayColorMid{0.62f, 0.34f, 1, 1};
  Color RayColorB{1, 0.42f, 0.86f, 1};
  bool operator==(const QuasarTuning&) const = default;
};
ORV_RECORD(QuasarTuning, EmbedDepthCells, Duration, RayColorA, RayColorMid, RayColorB)

struct NebulaLevel {
  std::string Description = "A wave of dark matter that sweeps through the rock.";
  std::int32_t RadiusCells = 3;
  std::int32_t ReachCells = 8;
};
struct NebulaTuning {
  float DriftCellsPerSec = 5;
  float TickInterval = 0.2f;
  Color WaveColor{0.85f, 0.35f, 1, 1};
  Color TailColor{0.36f, 0.26f, 1, 1};
  float AreaFillFactor = 0.55f;
  bool operator==(const NebulaTuning&) const = default;
};
ORV_RECORD(NebulaTuning, DriftCellsPerSec, TickInterval, WaveColor, TailColor, AreaFillFactor)

// ---- Weapon bases

// The level spec, the tuning and the kind of one supernova weapon over its base.
template <AttackKind K, typename LevelT, typename TuningT, typename Base>
class SupernovaTuned : public Base {
 public:
  static constexpr AttackKind kKind = K;
  using LevelType = LevelT;
  using TuningType = TuningT;
  SupernovaTuned() {
    this->Kind = K;
    this->Name = Attack::NameOf(K);
  }
  TuningT Tuning;
  std::vector<LevelT> LevelSpecs;
  const LevelT* Spec() const {
    if (LevelSpecs.empty()) return nullptr;
    const auto last = static_cast<std::int32_t>(LevelSpecs.size()) - 1;
    return &LevelSpecs[static_cast<std::size_t>(std::clamp(this->Stars(), 0, last))];
  }
  std::string StarDescription() const { return Spec() ? Spec()->Description : std::string(); }
};

// One effect at a time; the cooldown runs only while none is acting and restarts in full after one.
class CycledSupernovaAttack : public Attack {
 public:
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  virtual bool EffectActive() const = 0;
  bool HasLiveAction() const override { return EffectActive(); }
  float CooldownProgress01() const override { return EffectActive() ? 1.0f : Attack::CooldownProgress01(); }
  float DesiredFramingRadius() const override { return HasLiveAction() ? framing_radius_ : 0; }
  float NominalRestSeconds() const { return 1 / std::max(0.0001f, RefShotsPerSecond()); }

 protected:
  // Moves the effect on by one frame (before the cooldown is looked at).
  virtual void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) = 0;
  float framing_radius_ = 0;

 private:
  bool was_active_ = false;
};

// Several effects in flight on the plain cooldown.
class VolleySupernovaAttack : public Attack {
 public:
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  float DesiredFramingRadius() const override { return HasLiveAction() ? framing_radius_ : 0; }

 protected:
  virtual void Advance(float dt, const PlanetFrame& planet) = 0;
  float framing_radius_ = 0;
};

// ---- Black hole

struct BlackHoleFx {
  static constexpr float kOpenSeconds = 0.4f, kCloseSeconds = 0.45f, kEmberSeconds = 0.7f;
  static constexpr float kCoreCells = 1.3f, kFlareSeconds = 0.5f, kSuckCellsPerSec = 5;
  static constexpr float kStreamPerSecond = 12, kEmbersPerBite = 14, kGlowEvery = 0.06f, kGlowSeconds = 0.3f;

  bool Alive = false;   // still damaging
  bool Parked = true;   // finished, visuals too
  const run::MiningGrid* Grid = nullptr;
  run::Cell Centre;
  Vec2 CentreWorld;
  std::int32_t R = 1;
  float CellSize = 0, Extent = 0;
  std::int32_t Seed = 0, Pulses = 1, PulsesLeft = 1;
  float Interval = 0.4f, NextPulse = 0, NextGlow = 0, Age = 0, EndedAt = -1;
  bool BurstDone = false;
  float Spin = 0, Flow = 0, FlareAt = -10, StreamBudget = 0;
  // Drawing state: the disc's half size in world units (0 hidden), how much has been eaten, the flash.
  float DiscRadius = 0, Feed = 0, Flare = 0;
};

class BlackHoleAttack : public SupernovaTuned<AttackKind::BlackHole, BlackHoleLevel, BlackHoleTuning, CycledSupernovaAttack> {
 public:
  std::int32_t RadiusCells = 4;
  std::int32_t PulseCount = 6;
  float Duration() const { return std::max(0.05f, Tuning.PulseInterval) * static_cast<float>(std::max(1, PulseCount)); }
  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool EffectActive() const override { return fx_.Alive; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const BlackHoleFx& Effect() const { return fx_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 protected:
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  void Bite(const PlanetFrame& planet, run::MiningGrid& grid);
  void Stream(const PlanetFrame& planet, float dt);
  void Swallow(const PlanetFrame& planet, int x, int y);
  void Glow(const PlanetFrame& planet);
  void Draw();
  BlackHoleFx fx_;
  ImpactMarks impacts_;
};

// ---- Nebula

struct NebulaFx {
  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  Vec2 Position;  // cell space
  Vec2 Direction, Heading;
  float Speed = 5;
  std::int32_t R = 1, TicksLeft = 0, TickIndex = 0;
  float TickInterval = 0.2f, NextTick = 0, NextGlow = 0, Age = 0, EndedAt = -1, Flow = 0;
  std::int32_t Seed = 0;
  // Drawing state: the cloud's world centre, its half length along the heading and across, its fade.
  Vec2 DrawCentre;
  float HalfLength = 0, HalfWidth = 0, Fade = 0;
};

class NebulaAttack : public SupernovaTuned<AttackKind::Nebula, NebulaLevel, NebulaTuning, CycledSupernovaAttack> {
 public:
  std::int32_t RadiusCells = 3;
  std::int32_t ReachCells = 8;
  float Duration() const;
  std::int32_t TicksPerCloud() const;
  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool EffectActive() const override { return fx_.Alive; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  const NebulaFx& Effect() const { return fx_; }

 protected:
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  template <typename F>
  void ForDisc(const run::MiningGrid& grid, F&& f) const;
  void Grind(const PlanetFrame& planet);
  void Glow(const PlanetFrame& planet);
  void Draw(const PlanetFrame& planet);
  NebulaFx fx_;
};

// ---- Quasar

struct QuasarRay {
  float Speed = 1, Offset = 0, WobbleFreq = 2, WobblePhase = 0, PulseFreq = 3, Jump = 1, Blink = 0;
  Vec2 Dir;
  float Reach = 0;
  Color Tint;
  std::vector<run::Cell> Line;
  // Drawing state: the world end of the ray and its brightness.
  Vec2 End;
  float Brightness = 0;
};

struct QuasarFx {
  static constexpr int kMaxRays = 12;
  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  Vec2 Hub;  // cell space
  Vec2 CoreWorld;
  std::int32_t Count = 1;
  float SpinRate = 55, T = 0, Spin = 0, EndedAt = -1, LostFor = 0, Duration = 3;
  bool GoingOut = false;
  float Leash = 0, Budget = 0, BurnEnd = 0, SinceBurn = 0, Fan = 360, FanCentre = 90, CellSize = 0;
  std::array<QuasarRay, kMaxRays> Rays;
  // Drawing state: the feed from the ship, the prism's size and alpha.
  bool FeedShown = false;
  Vec2 FeedFrom;
  float FeedAlpha = 0, PrismScale = 0, PrismAlpha = 0;
};

class QuasarAttack : public SupernovaTuned<AttackKind::Quasar, QuasarLevel, QuasarTuning, CycledSupernovaAttack> {
 public:
  std::int32_t RayCount = 5;
  std::int32_t SpinDegPerSec = 55;
  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool EffectActive() const override { return fx_.Alive; }
  float DesiredFramingRadius() const override { return 0; }
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const QuasarFx& Effect() const { return fx_; }
  const ImpactMarks& Impacts() const { return impacts_; }
  // The cells crossed by a ray from `hub` (cell space) along `dir`, solid ones appended in order;
  // answers the ray parameter of the middle of the last one, 0 when none.
  static float March(const run::MiningGrid& grid, Vec2 hub, Vec2 dir, std::vector<run::Cell>& line);

 protected:
  void Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) override;

 private:
  Vec2 RayDirection(const QuasarRay& ray) const;
  void Scatter(QuasarRay& ray, bool first, const run::MiningGrid& grid);
  void Burn(run::MiningGrid& grid, const PlanetFrame& planet, float amount, float seconds);
  void GoOut();
  QuasarFx fx_;
  ImpactMarks impacts_;
};

// ---- Starfall

struct Comet {
  Vec2 From, To;
  run::Cell Target;
  bool Landed = false;
  float LeaveAt = 0, LandAt = 0, GlitterCarry = 0;
  // Drawing state: the streak from its head back (empty when hidden).
  Vec2 Head;
  float Length = 0;
  bool Shown = false;
};

struct StarfallVolley {
  bool Alive = false;
  const run::MiningGrid* Grid = nullptr;
  float Age = 0, EndAt = 0, CellSize = 0;
  std::int32_t Landed = 0, Seed = 0;
  std::vector<Comet> Comets;
};

class StarfallAttack : public SupernovaTuned<AttackKind::Starfall, StarfallLevel, StarfallTuning, VolleySupernovaAttack> {
 public:
  static constexpr int kMaxComets = 24;
  std::int32_t CometCount = 5;
  std::int32_t RadiusCells = 2;
  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool HasLiveAction() const override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const std::vector<StarfallVolley>& Volleys() const { return volleys_; }
  const ImpactMarks& Impacts() const { return impacts_; }

 protected:
  void Advance(float dt, const PlanetFrame& planet) override;

 private:
  void Land(StarfallVolley& v, Comet& c, const PlanetFrame& planet);
  std::vector<StarfallVolley> volleys_;
  ImpactMarks impacts_;
};

// ---- Void seekers

struct VoidSeekerFx {
  bool Alive = false, Parked = true;
  const run::MiningGrid* Grid = nullptr;
  Vec2 Position, Direction;  // world
  float Speed = 0;
  run::Cell Target;
  Vec2 TargetPoint;
  bool Retargeted = false;
  float Age = 0, BurstAt = -1, GlitterCarry = 0, CellSize = 0;
  std::int32_t Seed = 0;
  std::vector<Vec2> Trail;  // recent positions, newest last
};

class VoidSeekersAttack
    : public SupernovaTuned<AttackKind::VoidSeekers, VoidSeekersLevel, VoidSeekersTuning, VolleySupernovaAttack> {
 public:
  static constexpr int kMaxSeekers = 16;
  std::int32_t SeekerCount = 3;
  std::int32_t RadiusCells = 2;
  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool HasLiveAction() const override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override { impacts_.Tick(dt); }
  const std::vector<VoidSeekerFx>& Seekers() const { return seekers_; }
  const ImpactMarks& Impacts() const { return impacts_; }
  // The targets of one launch: the nearest special blocks when hunting, then spread cells, then
  // the anchor itself.
  std::vector<run::Cell> PickTargets(const run::MiningGrid& grid, run::Cell anchor, Vec2 inward, int count) const;

 protected:
  void Advance(float dt, const PlanetFrame& planet) override;

 private:
  void Burst(VoidSeekerFx& s, const PlanetFrame& planet);
  std::vector<VoidSeekerFx> seekers_;
  ImpactMarks impacts_;
};

}  // namespace orv::weapons
