#pragma once
// Tree lightning: a shot plans, all at once, a branching tree of straight cell paths (a root bolt
// from the muzzle to the nearest solid cell, then a fan of child branches at every end that met
// solid cells, down to a depth limit and a node budget) and reveals it cell by cell; every
// revealed cell that was solid when planned and still is takes its branch's damage, which falls
// off with depth. Derived weapons may draw the same tree differently through the three hooks.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/weapons/attack_visuals.h"
#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct TreeLightningLevel {
  std::int32_t Damage = 1;
  std::int32_t BranchDepth = 3;
  std::int32_t MinIslandSize = 0;
};

struct TreeLightningTuning {
  std::int32_t BranchFactor = 2;
  std::int32_t HopCells = 5;
  float RevealCellTime = 0.04f;
  float SpreadDegrees = 55;
  float SpreadJitterDeg = 18;
  float DamageFalloff = 0.7f;
  std::int32_t MaxNodes = 48;
  BeamLook Bolt{{0.7f, 0.85f, 1, 1}, 0.07f, 0.14f};
  float Jitter = 0.05f;
  float CoverageFactor = 0.5f;
  bool operator==(const TreeLightningTuning&) const = default;
};
ORV_RECORD(TreeLightningTuning, BranchFactor, HopCells, RevealCellTime, SpreadDegrees, SpreadJitterDeg, DamageFalloff,
           MaxNodes, Bolt, Jitter, CoverageFactor)

class TreeLightningAttack : public TunedAttack<AttackKind::TreeLightning, TreeLightningLevel, TreeLightningTuning> {
 public:
  static constexpr int kMaxSeeds = 8192;

  struct PlanCell {
    run::Cell Cell;
    bool Solid = false;
    Vec2 World;
  };
  struct BranchPlan {
    int Parent = -1;
    int Depth = -1;  // -1 for the root, 0 for the first generation
    int CellStart = 0, CellCount = 0;
    Vec2 StartWorld, EndWorld;
    Vec2 EndDir;
    bool HitAny = false;
    double Dmg = 1;
    float StartTime = 0;
    int Revealed = 0;
    bool TipReported = false;
  };
  struct BranchSeed {
    run::Cell From;
    Vec2 Dir;
    int Depth = 0;
    int ParentPlan = -1;
  };

  std::int32_t BranchDepth = 4;
  std::int32_t MinIslandSize = 0;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  bool HasLiveAction() const override { return revealing_; }
  // The base cooldown cycle, then the reveal of the current tree.
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;

  // Hooks for weapons that draw the same tree differently.
  virtual void OnNewTree() {}
  // Called every revealing frame for each started branch with at least one revealed cell; the
  // points (start, then the revealed cells' centres) are valid only during the call.
  virtual void DrawBranch(int index, const Vec2* points, int count, int depth);
  virtual void OnBranchTip(Vec2 at, int depth);

  void AdvanceReveal(float dt, const PlanetFrame& planet);
  // The damage factor of a branch generation: clamp(falloff, 0.05, 1) ^ depth.
  float DepthFactor(int depth) const;
  static Vec2 Rotate(Vec2 v, float deg);

  const std::vector<BranchPlan>& Plans() const { return plans_; }
  const std::vector<PlanCell>& PlanCells() const { return plan_cells_; }
  const std::vector<BoltShot>& Beams() const { return beams_; }
  const ImpactMarks& Impacts() const { return impacts_; }
  float RevealTime() const { return reveal_time_; }
  float TotalRevealTime() const { return total_reveal_time_; }

 private:
  void EnqueueChildren(run::Cell from, Vec2 forward, int depth, int parent_plan);
  int PlanBranch(const run::MiningGrid& grid, const PlanetFrame& planet, run::Cell from, Vec2 dir, run::Cell& end,
                 bool& hit_any);
  void ShowPartial(int beam_index, const BranchPlan& plan);
  void StrikeRemaining(run::MiningGrid& grid);
  void FinishReveal(run::MiningGrid& grid);

  std::vector<PlanCell> plan_cells_;
  std::vector<BranchPlan> plans_;
  std::deque<BranchSeed> frontier_;
  std::vector<BoltShot> beams_;
  std::vector<Vec2> poly_buf_ = std::vector<Vec2>(16);
  ImpactMarks impacts_;
  bool revealing_ = false;
  bool new_cycle_ = false;
  float reveal_time_ = 0;
  float total_reveal_time_ = 0;
  const run::MiningGrid* grid_ = nullptr;
};

}  // namespace orv::weapons
