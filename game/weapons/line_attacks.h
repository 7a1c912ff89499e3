#pragma once
// The two straight-beam weapons: the basic laser, which walks the grid cell by cell from the ship
// and damages the first solid cells on its line, and the drill lance, a stronger bore that pierces
// more cells, may clear the small islands its shot leaves and always shows its beam.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/weapons/tuned_attack.h"

namespace orv::weapons {

struct BasicLineLevel {
  std::int32_t Damage = 1;
  std::int32_t PierceCount = 1;
};

struct DrillLanceLevel {
  std::int32_t Damage = 1;
  std::int32_t PierceCount = 6;
  std::int32_t MinIslandSize = 0;
};

struct BasicLineTuning {
  BeamLook Beam{{0.6f, 0.95f, 1, 1}, 0.06f, 0.08f};
  bool operator==(const BasicLineTuning&) const = default;
};
ORV_RECORD(BasicLineTuning, Beam)

struct DrillLanceTuning {
  BeamLook Beam{{1, 0.55f, 0.2f, 1}, 0.1f, 0.12f};
  bool operator==(const DrillLanceTuning&) const = default;
};
ORV_RECORD(DrillLanceTuning, Beam)

// The outcome of one line walk.
struct LineWalk {
  std::optional<run::Cell> last_hit;
  int hits = 0;
  int broken = 0;
};

// The normalised shot direction in cell space, or nothing when the shot is skipped (no target,
// target out of range, degenerate direction). `start` receives the origin's fractional cell.
std::optional<Vec2> LineDirection(const AttackOrigin& origin, const PlanetFrame& planet, Vec2& start);

// Walks the cells from `start` along `dir`, stamping `damage()` into the first `pierce` solid
// cells. Cells outside the grid are crossed like empty ones (as the grid's ray does), so a muzzle
// outside the grid still reaches the planet; the walk ends once it has left the grid again or
// after 3 x Size cells.
template <typename DamageFn>
LineWalk WalkLine(run::MiningGrid& grid, Vec2 start, Vec2 dir, int pierce, DamageFn&& damage);

class BasicLineAttack : public TunedAttack<AttackKind::Basic, BasicLineLevel, BasicLineTuning> {
 public:
  std::int32_t PierceCount = 1;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;
  const std::vector<BeamShot>& Beams() const { return beams_; }

 private:
  std::vector<BeamShot> beams_;
};

class DrillLanceAttack : public TunedAttack<AttackKind::DrillLance, DrillLanceLevel, DrillLanceTuning> {
 public:
  std::int32_t PierceCount = 6;
  std::int32_t MinIslandSize = 0;

  float ComputeEffectiveTargetsPerSecond() const override;
  void ApplyStarSpec() override;
  void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
            CreditEconomy* credit) override;
  void TickVisuals(float dt) override;
  const std::vector<BeamShot>& Beams() const { return beams_; }

 private:
  std::vector<BeamShot> beams_;
};

template <typename DamageFn>
LineWalk WalkLine(run::MiningGrid& grid, Vec2 start, Vec2 dir, int pierce, DamageFn&& damage) {
  LineWalk out;
  const float sx = start.x, sy = start.y;
  const float fx = std::floor(sx), fy = std::floor(sy);
  if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) return out;
  int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
  const float inf = math::kInfinity;
  const float delta_x = dir.x != 0 ? 1.0f / std::fabs(dir.x) : inf;
  const float delta_y = dir.y != 0 ? 1.0f / std::fabs(dir.y) : inf;
  float max_x = dir.x > 0 ? (fx + 1 - sx) * delta_x : dir.x < 0 ? (sx - fx) * delta_x : inf;
  float max_y = dir.y > 0 ? (fy + 1 - sy) * delta_y : dir.y < 0 ? (sy - fy) * delta_y : inf;
  pierce = std::max(1, pierce);
  int steps = 3 * grid.Size();
  bool was_inside = grid.IsInBounds(cx, cy);
  while (out.hits < pierce && steps > 0) {
    if (grid.IsSolid(cx, cy)) {
      if (grid.StampPoint(cx, cy, damage())) ++out.broken;
      out.last_hit = run::Cell{cx, cy};
      ++out.hits;
    }
    if (max_y <= max_x) {
      cy += dir.y >= 0 ? 1 : -1;
      max_y += delta_y;
    } else {
      cx += dir.x >= 0 ? 1 : -1;
      max_x += delta_x;
    }
    --steps;
    const bool inside = grid.IsInBounds(cx, cy);
    // A straight line that has left the square cannot enter it again.
    if (was_inside && !inside) break;
    was_inside = was_inside || inside;
  }
  return out;
}

}  // namespace orv::weapons
