/*
 * A shot is planned in full and then dealt out over time. Fire picks a solid target cell, grows
 * branches breadth-first through frontier_, and writes them as plans_, which index ranges in the
 * shared plan_cells_. Planning deals no damage of its own; Tick later moves the clock through
 * AdvanceReveal, which strikes the cells, updates the beams and reports branch tips. A tree
 * belongs to the grid it was planned on, so grid_ is compared before stored cells are used again.
 * TickVisuals only fades what was drawn.
 */
#include "game/weapons/tree_lightning_attack.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {


// Depths below zero count as zero and give 1. With a falloff of 0.7, depth 2 gives 0.49.
float TreeLightningAttack::DepthFactor(int depth) const {
  const float q = std::clamp(Tuning.DamageFalloff, 0.05f, 1.0f);
  return wmath::Pow(q, static_cast<float>(std::max(0, depth)));
}

Vec2 TreeLightningAttack::Rotate(Vec2 v, float deg) { return wmath::RotateDeg(v, deg); }

// Estimates damage-weighted cells per second without a grid, assuming every branch hits and runs
// its full hop length. With 2 branches, depth 3, 5 hop cells, falloff 0.7 and a budget of 48, one
// shot counts 1 + 10 + 14 + 19.6 = 44.6 cells, before the shot rate and coverage factor.
float TreeLightningAttack::ComputeEffectiveTargetsPerSecond() const {
  const float n = static_cast<float>(std::max(Tuning.BranchFactor, 1));
  const int depth = std::max(BranchDepth, 1);
  const float h = static_cast<float>(std::max(Tuning.HopCells, 1));
  const float budget = static_cast<float>(std::max(Tuning.MaxNodes, 1));
  float t = 1, used = 0, width = 1;
  for (int k = 0; k < depth; ++k) {
    const float left = budget - used;
    if (left < 1) break;
    width *= n;
    // The generation that overruns the budget counts only for what is left: with 2 branches and 48
    // nodes, the fifth gets 18 instead of 32.
    const float c = std::min(width, left);
    t += DepthFactor(k) * h * c;
    used += c;
  }
  return t * RefShotsPerSecond() * std::max(Tuning.CoverageFactor, 0.01f);
}

void TreeLightningAttack::ApplyStarSpec() {
  const TreeLightningLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  // Without a spec for the current stars the previous values stay.
  if (!spec) return;
  BranchDepth = PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::BranchDepth, spec->BranchDepth);
  MinIslandSize = spec->MinIslandSize;
}

void TreeLightningAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  Attack::Tick(dt, ship, planet, credit);
  AdvanceReveal(dt, planet);
}

void TreeLightningAttack::EnqueueChildren(run::Cell from, Vec2 forward, int depth, int parent_plan) {
  const int n = std::max(Tuning.BranchFactor, 1);
  for (int i = 0; i < n; ++i) {
    // Children are spread evenly across the fan: 2 branches at 55 degrees start at -27.5 and
    // +27.5, before jitter. A single branch goes straight on, which also avoids dividing by n - 1
    // = 0.
    float angle = n >= 2 ? (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f) * Tuning.SpreadDegrees : 0.0f;
    angle += EngineRandom::Range(-Tuning.SpreadJitterDeg, Tuning.SpreadJitterDeg);
    Vec2 d = Rotate(forward, angle);
    if (d.sqrMagnitude() < 1e-8f) d = forward;
    frontier_.push_back({from, d.normalized(), depth, parent_plan});
  }
}

// Walks the grid one cell edge at a time along dir and appends the cells to plan_cells_. The seed
// cell is left out because the parent's path already holds it. Returns the number of cells added,
// 0 when the first step leaves the grid.
int TreeLightningAttack::PlanBranch(const run::MiningGrid& grid, const PlanetFrame& planet, run::Cell from, Vec2 dir,
                                    run::Cell& end, bool& hit_any) {
  end = from;
  hit_any = false;
  const std::size_t first = plan_cells_.size();
  std::size_t last_solid = 0;
  const float inf = math::kInfinity;
  const float delta_x = dir.x != 0 ? 1.0f / std::fabs(dir.x) : inf;
  const float delta_y = dir.y != 0 ? 1.0f / std::fabs(dir.y) : inf;
  // From the seed cell's centre the first boundary is half a cell away on either axis.
  float max_x = dir.x != 0 ? 0.5f * delta_x : inf;
  float max_y = dir.y != 0 ? 0.5f * delta_y : inf;
  int cx = from.x, cy = from.y;
  const int steps = std::max(Tuning.HopCells, 1);
  for (int s = 0; s < steps; ++s) {
    // max_x and max_y are the distances along the ray to the next boundary on each axis, and the
    // nearer one is crossed. For dir (0.6, 0.8) they start at 0.83 and 0.625, so the walk steps in
    // y, then x, then y. Ties go to y.
    if (max_y <= max_x) {
      cy += dir.y >= 0 ? 1 : -1;
      max_y += delta_y;
    } else {
      cx += dir.x >= 0 ? 1 : -1;
      max_x += delta_x;
    }
    if (!grid.IsInBounds(cx, cy)) break;
    const bool solid = grid.IsSolid(cx, cy);
    plan_cells_.push_back({{cx, cy}, solid, planet.CellCenterToWorld(cx, cy)});
    end = {cx, cy};
    if (solid) {
      hit_any = true;
      last_solid = plan_cells_.size();
    }
  }
  if (hit_any) {
    // Cells past the last solid one are dropped, so the branch ends on rock and its children start
    // there: solid, empty, solid, empty, empty becomes 3 cells. A path that met nothing solid
    // keeps its full length.
    plan_cells_.resize(last_solid);
    end = plan_cells_.back().Cell;
  }
  return static_cast<int>(plan_cells_.size() - first);
}

// Deals the unrevealed part of the tree at once, without drawing it. Solidity is tested again
// because an earlier strike, perhaps from a crossing branch, may have cleared the cell.
void TreeLightningAttack::StrikeRemaining(run::MiningGrid& grid) {
  for (auto& plan : plans_) {
    for (int i = plan.Revealed; i < plan.CellCount; ++i) {
      const PlanCell& pc = plan_cells_[static_cast<std::size_t>(plan.CellStart + i)];
      if (pc.Solid && grid.IsSolid(pc.Cell.x, pc.Cell.y)) grid.StampPoint(pc.Cell.x, pc.Cell.y, plan.Dmg);
    }
    plan.Revealed = plan.CellCount;
  }
}

void TreeLightningAttack::FinishReveal(run::MiningGrid& grid) {
  revealing_ = false;
  if (MinIslandSize > 1) grid.RemoveSmallIslands(MinIslandSize);
}

void TreeLightningAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                               CreditEconomy* credit) {
  (void)ship;
  (void)credit;
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  // The flag survives an origin that finds no target in range, so the first origin that does find
  // one starts the new tree. Later origins of the same shot add further roots to it.
  if (index == 0) new_cycle_ = true;
  const Vec2 p = planet.WorldToCell(origin.Position);
  const auto target = origin.HasDirection() ? grid->Raycast(p, origin.Direction, 2.0f * static_cast<float>(grid->Size()))
                                            : grid->FindNearestSolid(p, -1);
  if (!target) return;
  const Vec2 w = planet.CellCenterToWorld(*target);
  if (Vec2::Distance(w, origin.Position) > origin.Range) return;

  if (new_cycle_) {
    // A tree still revealing when the next shot comes deals the rest of its damage now: the
    // damage per hit assumes every planned cell is struck once per shot.
    if (revealing_ && grid == grid_) {
      // This must come before the plans are cleared. A tree planned on a different grid is dropped
      // instead, since its cells mean nothing here.
      StrikeRemaining(*grid);
      FinishReveal(*grid);
    }
    plans_.clear();
    plan_cells_.clear();
    reveal_time_ = 0;
    revealing_ = true;
    new_cycle_ = false;
    grid_ = grid;
    OnNewTree();
  }
  Vec2 d = origin.HasDirection() ? origin.Direction : wmath::CellCentre(*target) - p;
  // A muzzle on the target cell's centre gives no direction, so the shot aims at the planet's
  // centre, and failing that along +y. The normalization below needs a nonzero vector.
  if (d.sqrMagnitude() < 1e-6f) d = planet.WorldToCell(planet.WorldCenter()) - p;
  if (d.sqrMagnitude() < 1e-6f) d = {0, 1};
  d = d.normalized();

  const int root = static_cast<int>(plans_.size());
  plan_cells_.push_back({*target, grid->IsSolid(target->x, target->y), w});
  BranchPlan rp;
  rp.Parent = -1;
  rp.Depth = -1;
  rp.CellStart = static_cast<int>(plan_cells_.size()) - 1;
  rp.CellCount = 1;
  rp.StartWorld = origin.Position;
  rp.EndWorld = w;
  rp.EndDir = d;
  rp.HitAny = true;
  // Nothing in the planning below deals damage, so one reading serves every branch of the shot.
  const double dmg = Damage();
  rp.Dmg = dmg;
  // The root's spawn point is added right here, so AdvanceReveal must not report its tip again.
  rp.TipReported = true;
  plans_.push_back(rp);
  AddSpawnPoint(w, d);

  frontier_.clear();
  EnqueueChildren(*target, d, 0, root);
  int nodes = 1;
  const int budget = std::max(Tuning.MaxNodes, 1);
  // Taking seeds from the front finishes each generation before the next, so shallow branches use
  // the node budget first. kMaxSeeds caps the work whatever the tuning.
  for (int guard = 0; !frontier_.empty() && guard < kMaxSeeds; ++guard) {
    const BranchSeed seed = frontier_.front();
    frontier_.pop_front();
    const int start = static_cast<int>(plan_cells_.size());
    run::Cell end;
    bool hit = false;
    const int k = PlanBranch(*grid, planet, seed.From, seed.Dir, end, hit);
    if (k < 1) continue;
    BranchPlan bp;
    bp.Parent = seed.ParentPlan;
    bp.Depth = seed.Depth;
    bp.CellStart = start;
    bp.CellCount = k;
    bp.StartWorld = planet.CellCenterToWorld(seed.From);
    bp.EndWorld = planet.CellCenterToWorld(hit ? end : seed.From);
    bp.EndDir = seed.Dir;
    bp.HitAny = hit;
    // Deep branches still deal at least 1: damage 2 at falloff 0.7 and depth 2 would be 0.98.
    bp.Dmg = std::max(1.0, dmg * static_cast<double>(DepthFactor(seed.Depth)));
    plans_.push_back(bp);
    // Only branches that hit count as nodes and may have children. Reaching the budget stops new
    // seeds, while those already queued are still planned. A BranchDepth of 3 allows depths 0, 1
    // and 2.
    if (hit) {
      ++nodes;
      if (nodes < budget && seed.Depth + 1 < BranchDepth)
        EnqueueChildren(end, seed.Dir, seed.Depth + 1, static_cast<int>(plans_.size()) - 1);
    }
  }
  frontier_.clear();

  // Only the plans of this shot are timed: a further root added to a tree keeps what the tree
  // has revealed already, so no cell is struck twice.
  const float c = std::max(Tuning.RevealCellTime, 0.0001f);
  float last = 0;
  for (std::size_t i = 0; i < plans_.size(); ++i) {
    BranchPlan& plan = plans_[i];
    if (static_cast<int>(i) >= root) {
      // A branch starts when its parent's last cell is revealed. Parents precede their children in
      // plans_, so their start time is already set. At 0.04 per cell, children of the one-cell
      // root start at 0.04, and a 5-cell child ends at 0.24.
      plan.StartTime = plan.Parent < 0 ? 0.0f
                                       : plans_[static_cast<std::size_t>(plan.Parent)].StartTime +
                                             c * static_cast<float>(plans_[static_cast<std::size_t>(plan.Parent)].CellCount);
      plan.Revealed = 0;
    }
    last = std::max(last, plan.StartTime + c * static_cast<float>(plan.CellCount));
  }
  total_reveal_time_ = last + 0.5f * std::max(Tuning.Bolt.Duration, 0.0001f);
}

void TreeLightningAttack::AdvanceReveal(float dt, const PlanetFrame& planet) {
  run::MiningGrid* grid = planet.Grid();
  if (!revealing_ || !grid) return;
  if (grid != grid_) {
    // The planet was rebuilt under the tree.
    revealing_ = false;
    return;
  }
  reveal_time_ += dt;
  AttributionScope scope(Kind);
  // Must match the cell time used in Fire, or branches would run out of step with their start
  // times; the floor also prevents a division by zero.
  const float c = std::max(Tuning.RevealCellTime, 0.0001f);
  for (std::size_t pi = 0; pi < plans_.size(); ++pi) {
    BranchPlan& plan = plans_[pi];
    if (plan.StartTime > reveal_time_) continue;
    // At time 0.13, a branch started at 0.04 with 0.04 per cell has 2 cells revealed. A long frame
    // may reveal several, and the loop below strikes just those not yet counted in Revealed.
    const int f = wmath::ClampToInt(std::floor((reveal_time_ - plan.StartTime) / c), 0, plan.CellCount);
    for (int i = plan.Revealed; i < f; ++i) {
      const PlanCell& pc = plan_cells_[static_cast<std::size_t>(plan.CellStart + i)];
      if (pc.Solid && grid->IsSolid(pc.Cell.x, pc.Cell.y)) grid->StampPoint(pc.Cell.x, pc.Cell.y, plan.Dmg);
    }
    plan.Revealed = std::max(plan.Revealed, f);
    ShowPartial(static_cast<int>(pi), plan);
    // Fires once per branch, when its last cell is revealed; a branch without a hit is marked done
    // silently.
    if (!plan.TipReported && f == plan.CellCount) {
      if (plan.HitAny) {
        AddSpawnPoint(plan.EndWorld, plan.EndDir);
        OnBranchTip(plan.EndWorld, plan.Depth);
      }
      plan.TipReported = true;
    }
  }
  if (reveal_time_ >= total_reveal_time_) FinishReveal(*grid);
}

void TreeLightningAttack::ShowPartial(int beam_index, const BranchPlan& plan) {
  if (plan.Revealed < 1) return;
  const auto need = static_cast<std::size_t>(plan.Revealed) + 1;
  // The buffer is shared by all branches and only grows, with 4 spare points to save
  // reallocations.
  if (poly_buf_.size() < need) poly_buf_.resize(need + 4);
  poly_buf_[0] = plan.StartWorld;
  for (int i = 0; i < plan.Revealed; ++i)
    poly_buf_[static_cast<std::size_t>(i) + 1] = plan_cells_[static_cast<std::size_t>(plan.CellStart + i)].World;
  DrawBranch(beam_index, poly_buf_.data(), plan.Revealed + 1, plan.Depth);
}

void TreeLightningAttack::DrawBranch(int index, const Vec2* points, int count, int depth) {
  (void)depth;
  const auto i = static_cast<std::size_t>(std::max(0, index));
  if (beams_.size() <= i) beams_.resize(i + 1);
  BoltShot& b = beams_[i];
  b.Nodes.assign(points, points + count);
  // Each redraw restarts the bolt's lifetime, so a branch stays lit during the reveal and fades
  // once drawing stops.
  b.Remaining = Tuning.Bolt.Duration;
  ++b.Shot;
}

void TreeLightningAttack::OnBranchTip(Vec2 at, int depth) {
  impacts_.Flash(at, Tuning.Bolt.Tint, depth == 0 ? 0.8f : 0.5f);
}

void TreeLightningAttack::TickVisuals(float dt) {
  for (auto& b : beams_)
    if (b.Remaining > 0) b.Remaining = std::max(0.0f, b.Remaining - dt);
  impacts_.Tick(dt);
}

}  // namespace orv::weapons
