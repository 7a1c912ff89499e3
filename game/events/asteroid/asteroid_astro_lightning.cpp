/*
 * Plans a branching lightning strike through solid cells in one go, then plays it back over time.
 * Fire picks one of two trees and Plan fills it with cells, branches, start times and a damage
 * share per cell. Animate advances the live trees through Grow, which reveals cells, deals their
 * shares and draws the beams. Damage that could not be dealt stays in Unspent and is delivered at
 * the root when the tree finishes. A field change drops both trees without dealing anything.
 */
#include "game/events/asteroid/asteroid_astro_lightning.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kDeg2Rad = 0.017453292519943295f;

}  // namespace

void AsteroidAstroLightning::Fire() {
  if (Ship().TargetCell() < 0 || !Field()) return;
  Tree* t = !trees_[0].Live ? &trees_[0] : !trees_[1].Live ? &trees_[1] : nullptr;
  if (!t) {
    // With both trees live, the one that has played longer makes way: times of 0.4 and 0.1 end the
    // first. Finishing it before replanning delivers its unspent damage, which Plan would
    // otherwise overwrite.
    t = trees_[1].Time > trees_[0].Time ? &trees_[1] : &trees_[0];
    Finish(*t);
  }
  Plan(*t);
}

// Queues two seeds, one to each side of forward. Each side rolls its own jitter, so a branch
// leaves at 9.5 to 45.5 degrees and the pair never swaps sides.
void AsteroidAstroLightning::EnqueueChildren(std::int32_t x, std::int32_t y, Vec2 forward, std::int32_t depth,
                                             std::int32_t parent) {
  for (float side : {-27.5f, 27.5f}) {
    const float r = EngineRandom::Range(-18.0f, 18.0f);
    Vec2 d = Rotate(forward, (side + r) * kDeg2Rad);
    d = d.sqrMagnitude() > 0 ? d.normalized() : forward;
    frontier_.push_back({x, y, d, depth, parent});
  }
}

// Appends the entered cells to t.Cells as one unbroken run and returns their count, which lets a
// branch be stored as a start and a length. With no cell entered, the last position is the seed
// itself.
std::int32_t AsteroidAstroLightning::Trace(Tree& t, const Seed& s, std::int32_t& last_x, std::int32_t& last_y) {
  // Grid walk from the seed cell's centre: across the nearer boundary each step, y on a tie.
  std::int32_t x = s.X, y = s.Y, entered = 0;
  const std::int32_t sx = s.Dir.x > 0 ? 1 : -1, sy = s.Dir.y > 0 ? 1 : -1;
  const float inf = 1e30f;
  // Distances along the ray to the next vertical and horizontal boundary, half a cell away at
  // first. For direction (0.8, 0.6) they are 0.625 and 0.833, so x steps first and tx grows by
  // 1.25 to 1.875; y steps next. An axis with no movement gets the huge value and is never chosen.
  float tx = s.Dir.x != 0 ? 0.5f / std::fabs(s.Dir.x) : inf, ty = s.Dir.y != 0 ? 0.5f / std::fabs(s.Dir.y) : inf;
  const float dx = s.Dir.x != 0 ? 1 / std::fabs(s.Dir.x) : inf, dy = s.Dir.y != 0 ? 1 / std::fabs(s.Dir.y) : inf;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::int32_t nx = x, ny = y;
    if (tx < ty) {
      nx += sx;
      tx += dx;
    } else {
      ny += sy;
      ty += dy;
    }
    if (!Field()->IsSolid(nx, ny)) break;
    // The bolt stays inside the rock it struck; a negative root rock lifts this limit.
    if (t.Rock >= 0 && Field()->RockAt(nx, ny) != t.Rock) break;
    x = nx, y = ny;
    t.Cells.push_back({x, y, true, Field()->CellToWorld(x, y), 0});
    ++entered;
  }
  last_x = x, last_y = y;
  return entered;
}

void AsteroidAstroLightning::Plan(Tree& t) {
  AsteroidField& f = *Field();
  const std::int32_t target = Ship().TargetCell();
  const std::int32_t x = target % f.Size(), y = target / f.Size();
  t.Cells.clear();
  t.Plans.clear();
  t.Root = {x + 0.5f, y + 0.5f};
  t.Rock = f.RockAt(x, y);
  Vec2 forward = t.Root - MuzzleCell();
  // A target practically on the muzzle gives no usable direction, so the bolt points along
  // positive y.
  forward = forward.sqrMagnitude() > 1e-6f ? forward.normalized() : Vec2{0, 1};
  t.Cells.push_back({x, y, f.IsSolid(x, y), f.CellToWorld(x, y), 0});
  BranchPlan root;
  root.CellCount = 1;
  root.StartWorld = Muzzle();
  root.EndWorld = f.CellToWorld(x, y);
  root.HitAny = true;
  root.TipShown = true;
  t.Plans.push_back(root);
  frontier_.clear();
  EnqueueChildren(x, y, forward, 0, 0);
  // First in, first out, so a parent's plan always precedes its children's; the start-time pass
  // below relies on that. A seed that enters no cell leaves no plan and no children, and the tree
  // has at most 1 + 2 + 4 branches.
  while (!frontier_.empty()) {
    const Seed s = frontier_.front();
    frontier_.pop_front();
    const auto start = static_cast<std::int32_t>(t.Cells.size());
    const auto index = static_cast<std::int32_t>(t.Plans.size());
    std::int32_t lx, ly;
    const std::int32_t n = Trace(t, s, lx, ly);
    if (n == 0) continue;
    BranchPlan b;
    b.Parent = s.Parent;
    b.Depth = s.Depth;
    b.CellStart = start;
    b.CellCount = n;
    b.StartWorld = f.CellToWorld(s.X, s.Y);
    b.EndWorld = f.CellToWorld(lx, ly);
    b.HitAny = true;
    t.Plans.push_back(b);
    if (s.Depth == 0) EnqueueChildren(lx, ly, s.Dir, 1, index);
  }
  const double budget = StrikeBudget();
  double w = 0;
  // Weights are 1 per solid cell at depth 0 and 0.7 at depth 1. A solid root, 6 cells at depth 0
  // and 4 at depth 1 give 9.8, so a budget of 98 pays 10 or 7 per cell.
  for (const BranchPlan& b : t.Plans)
    for (std::int32_t i = 0; i < b.CellCount; ++i)
      if (t.Cells[b.CellStart + i].Solid) w += std::pow(0.7, std::max(0, b.Depth));
  for (const BranchPlan& b : t.Plans)
    for (std::int32_t i = 0; i < b.CellCount; ++i) {
      PlanCell& c = t.Cells[b.CellStart + i];
      c.Share = c.Solid && w > 0 ? budget * std::pow(0.7, std::max(0, b.Depth)) / w : 0;
    }
  float total = 0;
  for (BranchPlan& b : t.Plans) {
    // A child starts once its parent's last cell has been reached.
    if (b.Parent >= 0) b.StartTime = t.Plans[b.Parent].StartTime + t.Plans[b.Parent].CellCount * kCellSeconds;
    total = std::max(total, b.StartTime + b.CellCount * kCellSeconds);
  }
  t.TotalTime = total + kTailSeconds;
  t.Time = 0;
  t.Unspent = budget;
  t.Live = true;
}

void AsteroidAstroLightning::Draw(Tree& t, std::size_t branch) {
  const BranchPlan& b = t.Plans[branch];
  if (b.Revealed == 0) return;
  // Beams are created on first need and reused by later strikes, with the same index as the plan.
  while (t.Beams.size() <= branch)
    t.Beams.push_back(NewLine("AstroLightningBeam" + std::to_string(t.Beams.size()), kBoltColor, 0.045f, 0));
  AsteroidFxLine& l = Line(t.Beams[branch]);
  l.points.clear();
  l.points.push_back(b.StartWorld);
  for (std::int32_t i = 0; i < b.Revealed; ++i) l.points.push_back(t.Cells[b.CellStart + i].World);
  l.visible = true;
}

void AsteroidAstroLightning::Grow(Tree& t, float dt) {
  t.Time += dt;
  for (std::size_t i = 0; i < t.Plans.size(); ++i) {
    BranchPlan& b = t.Plans[i];
    if (b.StartTime > t.Time) continue;
    const auto reached =
        std::clamp(static_cast<std::int32_t>(std::floor((t.Time - b.StartTime) / kCellSeconds)), 0, b.CellCount);
    // Resuming from Revealed pays every cell skipped by a long frame, and none twice.
    for (std::int32_t c = b.Revealed; c < reached; ++c) {
      const PlanCell& cell = t.Cells[b.CellStart + c];
      // The cell may have broken since planning, or been hit through an overlapping branch; its
      // share then stays in Unspent.
      if (cell.Share > 0 && Field()->IsSolid(cell.X, cell.Y)) {
        Field()->Hit(cell.X, cell.Y, cell.Share);
        t.Unspent -= cell.Share;
      }
    }
    b.Revealed = std::max(b.Revealed, reached);
    Draw(t, i);
    if (!b.TipShown && b.Revealed >= b.CellCount) {
      if (b.HitAny) Flash(b.EndWorld, kBoltColor, b.Depth == 0 ? 0.8f : 0.5f);
      b.TipShown = true;
    }
  }
  if (t.Time >= t.TotalTime) Finish(t);
}

void AsteroidAstroLightning::Finish(Tree& t) {
  if (t.Live && t.Unspent > 0) DeliverRemainder(t.Root, t.Unspent);
  t.Unspent = 0;
  t.Live = false;
  for (std::size_t b : t.Beams) Line(b).visible = false;
}

void AsteroidAstroLightning::Animate(float dt) {
  if (!Field()) return;
  for (Tree& t : trees_)
    if (t.Live) Grow(t, dt);
}

// Planned cells refer to the previous field, so the trees are dropped directly: Finish would
// deliver their remainder to the changed one.
void AsteroidAstroLightning::OnFieldChanged() {
  for (Tree& t : trees_) {
    t.Live = false;
    t.Unspent = 0;
    for (std::size_t b : t.Beams) Line(b).visible = false;
  }
}

}  // namespace orv::events
