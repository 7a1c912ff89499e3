#pragma once
// One gates run, simulated in fixed steps of 1/60 s: the ship and its drone army, their volleys
// and beams, the rocks, gate rows and boss the level schedules, rewards, crashes, gates taken and
// the four ends. It knows nothing of drawing or input: the session steps it with the x the
// player's drag asks for and follows it through its fields and notifications. Single precision
// throughout except rock hit points, so a level plays the same on every device.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/gates/gates_config.h"
#include "game/mining/mining_grid.h"

namespace orv::gates {

struct GatesRock {
  int Id = 0;
  Vec2 Pos, PrevPos;
  float ExtraSpeed = 0;  // minions fall faster
  int Radius = 1;  // cells
  float CellSize = 0.5f;
  std::unique_ptr<run::MiningGrid> Grid;  // (2 Radius + 3) cells a side
  int TotalCells = 0;
  double Hp = 1, MaxHp = 1;
  GatesReward Reward;
  bool IsBoss = false, IsMinion = false, IsCover = false;
  float PinY = 0;
  bool Parked = false;
  bool Dead = false;  // killed or crashed; removed at the next cleanup
  void* View = nullptr;  // the drawing side's

  float WorldRadius() const { return CellSize * (static_cast<float>(Radius) + 0.5f); }
  double HpFraction() const { return MaxHp > 0 ? Hp / MaxHp : 0; }
  Vec2 GridOrigin() const;
  // The body left: it keeps its top edge and shrinks from below as cells are peeled.
  float RemainingRadius() const;
  float RemainingCentreY() const { return Pos.y + (WorldRadius() - RemainingRadius()); }
};

struct GatesGate {
  int Id = 0;
  int Row = 0;  // gates of one row share it; rows count from 1
  Vec2 Pos, PrevPos;
  float HalfWidth = 0, HalfHeight = 0;
  GatesGateOp Op = GatesGateOp::Add;
  int Value = 0;
  bool Growing = false;
  float PendingHits = 0;  // hit weight not yet turned into a point
  bool Passed = false;  // its row was resolved
  bool Taken = false;  // the gate the army went through
  void* View = nullptr;

  bool IsGood() const { return Op == GatesGateOp::Multiply || (Op == GatesGateOp::Add && Value >= 0); }
};

struct GatesHero {
  int DefIndex = 0;
  int Level = 0;
  float Cooldown = 0.2f;
  int Slot = 0;  // 0 left of the ship, 1 right
  void* View = nullptr;
};

struct GatesBullet {
  Vec2 Pos, Vel;
  float Damage = 0;
  int Pierce = 0;  // further rocks it may pass through
  int LastHit = 0;  // the rock it last passed through
  float Age = 0;
  float GateWeight = 1;  // what one hit counts on a growing gate
  const GatesWeaponDef* Def = nullptr;
};

struct GatesShot {
  Vec2 From, To;
  const GatesWeaponDef* Def = nullptr;
  int Hero = -1;  // the hero's slot; -1 for the ship and drones
  bool Arc = false;  // a chain jump; else a beam
};

class GatesWorld {
 public:
  static constexpr float Step = 1.0f / 60.0f;
  static constexpr float GoldenAngle = 2.3999631f;
  static constexpr int MaxBullets = 2048;
  static constexpr float LaneTolerance = 0.3f;

  GatesWorld(const GatesConfig& cfg, const GatesLevelDef& level, const GatesPlayfield& field, GatesUpgradeLevels upgrades);
  GatesWorld(const GatesWorld&) = delete;
  GatesWorld& operator=(const GatesWorld&) = delete;

  // Spawns what is due at time 0, so the first picture shows it.
  void Prewarm() { SpawnDue(); }
  void Tick(float target_x);
  // After the end: bullets finish their flight without hitting anything.
  void DrainBullets(float dt);
  void End(GatesOutcome outcome);
  void DebugEnd(GatesOutcome outcome) { End(outcome); }
  void GainDrones(int amount, Vec2 from);
  void LoseDrones(int amount, Vec2 at);

  Vec2 UnitPos(int unit) const;
  Vec2 HeroOffset(int slot) const;
  float FormationHalfWidth(int units) const;
  float FootprintHalfWidth() const;
  float FootprintHalfHeight() const;
  bool Projectiles() const { return cfg_.FireMode == GatesFireMode::Projectile; }
  float RangeTop() const;
  float SpawnY() const { return field_.Height() + cfg_.SpawnMargin; }
  int DrawnDrones() const { return std::min(ActiveArmy - 1, cap_); }
  int Waiting() const { return pending_count_; }
  float DamageMul() const { return damage_mul_; }
  float FireMul() const { return fire_mul_; }
  const GatesLevelDef& Level() const { return level_; }
  const GatesPlayfield& Field() const { return field_; }
  const GatesUpgradeLevels& Upgrades() const { return upgrades_; }
  float CooldownOf(int unit) const { return cooldown_[static_cast<std::size_t>(unit)]; }

  float ArmorShare = 0;
  float Time = 0;
  GatesOutcome Outcome = GatesOutcome::Playing;
  float ShipX = 0;
  int Army = 1, ActiveArmy = 1, PeakArmy = 1;
  int WeaponIndex = 0, WeaponLevel = 0;
  int Kills = 0;
  GatesRock* Boss = nullptr;  // once it appeared, until it is removed
  std::vector<std::unique_ptr<GatesRock>> Rocks;
  std::vector<std::unique_ptr<GatesGate>> Gates;
  std::vector<GatesHero> Heroes;
  std::vector<GatesShot> Shots;  // since last emptied by the drawing side
  std::vector<GatesBullet> Bullets;  // the pool; the first BulletCount are live
  int BulletCount = 0;
  int ShotsFired = 0;  // volleys since the session last set it to 0
  std::vector<Vec2> Slots;  // each unit's place relative to the ship; 0 is the ship
  std::vector<Vec2> JustJoined;  // where drones that took their place came from

  Signal<GatesRock*> RockSpawned, RockKilled, RockRemoved, BossSpawned;
  Signal<GatesRock*, Vec2, float> RockHit;
  Signal<GatesRock*, int> RockCrashed;
  Signal<GatesGate*> GateSpawned, GateFlipped, GateRemoved;
  Signal<GatesGate*, Vec2> GateHit;
  Signal<GatesGate*, int> GateTaken;
  Signal<int, int, Vec2> WeaponChanged;
  Signal<const GatesHero&, Vec2> HeroJoined;
  std::function<void(int, Vec2)> ArmyGained;
  Signal<int, Vec2> ArmyLost;
  Signal<Vec2, float, Color> Blasted;
  Signal<GatesOutcome> Ended;

  // Exposed for tests: the segment-box entry fraction, and a rock's peel order.
  static std::optional<float> SegmentBox(Vec2 p0, Vec2 p1, float hx, float hy);
  static std::optional<run::Cell> PeelCandidate(const run::MiningGrid& grid, float impact_x);
  // A rock as the world makes it (not added to the world).
  std::unique_ptr<GatesRock> CreateRock(int radius, double hp);
  // Damage landing on a rock at a cell (with the weapon's splash and chain).
  void LandOnRock(const GatesWeaponDef& w, GatesRock& rock, run::Cell cell, float damage, Vec2 point, int hero);
  void DamageRock(GatesRock& rock, run::Cell cell, float damage, Vec2 point);
  void HitGate(GatesGate& gate, Vec2 point, float weight);
  void GrantReward(const GatesReward& reward, Vec2 point);
  void TakeRow(int row);

 private:
  struct WaitingRun {
    Vec2 From;
    int Count = 0;
  };
  struct RockHitAt {
    GatesRock* Rock = nullptr;
    run::Cell Cell;
    float Fraction = 0;
  };

  bool Playing() const { return Outcome == GatesOutcome::Playing; }
  float Phase(int unit) const;
  void SpawnDue();
  void SpawnRock(const GatesSpawn& e, float late);
  void SpawnGateRow(const GatesSpawn& e, float late);
  void AddGate(const GatesGateDef& def, int row, Vec2 pos, float half_width);
  GatesRock& AddRock(std::unique_ptr<GatesRock> rock);
  void MoveShip(float target_x);
  void Pour();
  void MoveEntities();
  void BossThrows();
  void Fire();
  void Volley(const GatesWeaponDef& w, Vec2 origin, float damage);
  bool Zap(const GatesWeaponDef& w, Vec2 origin, float damage, int hero);
  bool Ray(const GatesWeaponDef& w, Vec2 start, Vec2 dir, float damage, int hero);
  void MoveBullets();
  bool Collide(GatesBullet& b, Vec2 a, Vec2 c);
  std::optional<RockHitAt> RaycastRock(GatesRock& rock, Vec2 start, Vec2 end) const;
  Vec2 CellCentre(const GatesRock& rock, run::Cell cell) const;
  run::Cell NearestCell(const GatesRock& rock, Vec2 point) const;
  void Splash(Vec2 point, const GatesWeaponDef& w, float damage, const GatesRock& direct);
  void Chain(Vec2 point, const GatesWeaponDef& w, float damage, const GatesRock& direct, int hero);
  void KillRock(GatesRock& rock);
  void Contacts();
  void PassGates();
  void Cleanup();
  Vec2 Direction(int k, int n, float spread_deg) const;

  const GatesConfig& cfg_;
  const GatesLevelDef& level_;
  const GatesPlayfield& field_;
  const GatesUpgradeLevels upgrades_;
  float damage_mul_ = 1, fire_mul_ = 1;
  int cap_ = 1;
  std::vector<float> cooldown_;
  std::deque<WaitingRun> pending_;  // drones gained and not yet placed, as runs from one point
  int pending_count_ = 0;
  float pour_acc_ = 0;
  int shot_count_ = 0;
  std::vector<int> hit_ids_, shot_gates_;
  std::vector<GatesRock*> scratch_;
  std::size_t spawn_index_ = 0;
  int next_id_ = 1, next_row_ = 1;
  bool boss_spawned_ = false;
  float minion_timer_ = 0;
};

}  // namespace orv::gates
