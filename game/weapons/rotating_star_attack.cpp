/*
 * Plants a star of turning arms inside the rock and grinds every cell under the arms for as long
 * as it lives. Tick first advances the star, then runs the firing cycle, so a star that ends in a
 * tick is already gone when the cycle looks for one. Fire copies level shape and tuning into
 * star_, and AdvanceStar turns it, stamps damage through StampArm and culls small islands. Dealing
 * damage can call back into this object and reset star_, so code after a stamp must check that the
 * star still exists.
 */
#include "game/weapons/rotating_star_attack.h"

#include <algorithm>

#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/attack_visuals.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {


float RotatingAoeAttack::ComputeEffectiveTargetsPerSecond() const {
  const float s = RefShotsPerSecond();
  const float d = Tuning.Duration;
  const float alive = d / std::max(d + 1 / std::max(s, 0.0001f), 0.0001f);
  return alive * static_cast<float>(StarArmCount()) * static_cast<float>(std::max(ArmLengthCells, 1));
}

// Reports whether the level and prestige values changed the shape. With no spec for the level the
// old shape stays and counts as unchanged.
bool RotatingAoeAttack::TakeLevelShape() {
  const RotatingStarLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return false;
  const auto kind = static_cast<std::int32_t>(Kind);
  const std::int32_t arms = PrestigeWeaponEffects::Count(kind, WeaponParamId::ArmCount, spec->ArmCount);
  const std::int32_t length = PrestigeWeaponEffects::Count(kind, WeaponParamId::ArmLength, spec->ArmLengthCells);
  const bool changed = arms != ArmCount || length != ArmLengthCells || spec->MinIslandSize != MinIslandSize;
  ArmCount = arms;
  ArmLengthCells = length;
  MinIslandSize = spec->MinIslandSize;
  return changed;
}

void RotatingAoeAttack::ApplyStarSpec() {
  // The next star takes the new shape after a full cooldown.
  if (TakeLevelShape()) star_.reset();
}

void RotatingAoeAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  AdvanceStar(dt, planet);
  StepCycle(dt, ship, planet, credit);
}

void RotatingAoeAttack::StepCycle(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  const float rate = LiveFireRate(&ship);
  // Written this way round so that a NaN rate also stops here; the cooldown then stands still.
  if (!(rate > 0) || !planet.Grid()) return;
  if (HasLiveAction()) {
    was_active_ = true;
    return;
  }
  const float period = 1 / rate;
  // First tick after the action ended: the wait starts from a full period, since the cooldown did
  // not run while it was live.
  if (was_active_) {
    was_active_ = false;
    SetCooldown(period, period);
  }
  const float left = CooldownRemaining() - dt;
  SetCooldown(left, CooldownPeriod());
  if (left > 0) return;
  // The period is charged before Fire, so an attempt that finds no anchor also waits a full period
  // before the next one.
  SetCooldown(period, period);
  ClearSpawnPoints();
  Fire(AttackOrigin::FromShip(ship), 0, ship, planet, credit);
  if (HasLiveAction()) {
    ship.NotifyAttackActivity();
    PlayFireSfx();
  }
}

// Looks for the surface block along the line to the planet's centre, then falls back to the
// nearest solid block if the ray misses or its hit is out of range. Rays and steps are in cell
// space, the range test in world units.
std::optional<run::Cell> RotatingAoeAttack::EmbedAnchor(const AttackOrigin& origin, const PlanetFrame& planet) const {
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return std::nullopt;
  const Vec2 p = planet.WorldToCell(origin.Position);
  const Vec2 c = planet.WorldToCell(planet.WorldCenter());
  if ((c - p).sqrMagnitude() < 1e-6f) return std::nullopt;
  Vec2 dir = (c - p).normalized();
  std::optional<run::Cell> chosen = grid->Raycast(p, dir, 2.0f * static_cast<float>(grid->Size()));
  if (chosen && Vec2::Distance(planet.CellCenterToWorld(*chosen), origin.Position) > origin.Range) chosen.reset();
  if (!chosen) {
    chosen = grid->FindNearestSolid(p, -1);
    if (!chosen || Vec2::Distance(planet.CellCenterToWorld(*chosen), origin.Position) > origin.Range)
      return std::nullopt;
    const Vec2 d = wmath::CellCentre(*chosen) - p;
    if (d.sqrMagnitude() < 1e-6f) return std::nullopt;
    // The fallback block may lie off the centre line, so the star is pushed in along the line to
    // that block instead.
    dir = d.normalized();
  }
  run::Cell anchor = *chosen;
  Vec2 q = wmath::CellCentre(*chosen);
  for (std::int32_t i = 0; i < Tuning.EmbedDepthCells; ++i) {
    q += dir;
    const run::Cell cell = wmath::CellUnder(q);
    // Empty cells do not stop the walk; the last solid one wins. With a depth of 3 over solid,
    // empty, solid, the anchor is the third cell, and with only empty cells it stays the surface
    // block.
    if (grid->IsSolid(cell.x, cell.y)) anchor = cell;
  }
  return anchor;
}

void RotatingAoeAttack::CullIslands(run::MiningGrid& grid, std::int32_t min_island, float dt, float& timer) const {
  // An island has at least one cell, so a minimum below 2 could remove nothing.
  if (min_island < 2) return;
  timer -= dt;
  if (timer > 0) return;
  timer = RotatingStar::kIslandCullInterval;
  AttributionScope scope(Kind);
  grid.RemoveSmallIslands(min_island);
}

void RotatingAoeAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                             CreditEconomy* credit) {
  (void)ship;
  (void)credit;
  const run::MiningGrid* grid = planet.Grid();
  if (index > 0 || star_ || !grid) return;
  const std::optional<run::Cell> anchor = EmbedAnchor(origin, planet);
  if (!anchor) return;
  RotatingStar s;
  s.Grid = grid;
  s.Anchor = *anchor;
  s.ArmLengthCells = std::max(ArmLengthCells, 1);
  s.RotateDegPerSec = Tuning.RotateDegPerSec;
  s.Duration = std::max(Tuning.Duration, 0.1f);
  s.MinIslandSize = MinIslandSize;
  s.Tint = Tuning.StarColor;
  s.ArmWidth = Tuning.ArmWidth;
  s.CellSize = planet.CellSize();
  s.Arms.resize(static_cast<std::size_t>(StarArmCount()));
  star_ = std::move(s);
}

// Grinds one arm for one tick and returns the number of cells it broke. first and last receive the
// distances, in cells, of the nearest and farthest solid cells met.
int RotatingAoeAttack::StampArm(run::MiningGrid& grid, Vec2 from, Vec2 u, float dt, float& first, float& last,
                                bool& grinding) {
  const double damage = Damage() * static_cast<double>(dt);
  first = last = 0;
  grinding = false;
  const int length = star_ ? star_->ArmLengthCells : std::max(ArmLengthCells, 1);
  AttributionScope scope(Kind);
  int broken = 0;
  bool have_prev = false;
  run::Cell prev;
  // Half-cell steps keep a slanted arm from jumping over much of a cell, but can land in one cell
  // twice running. A straight line never returns to a cell, so comparing with the previous one is
  // enough to stamp each once.
  for (int k = 0; k <= 2 * length; ++k) {
    const float s = 0.5f * static_cast<float>(k);
    const run::Cell cell = wmath::CellUnder(from + u * s);
    if (have_prev && cell == prev) continue;
    have_prev = true;
    prev = cell;
    // Tested before the stamp, so a cell that breaks now still counts as ground.
    if (grid.IsSolid(cell.x, cell.y)) {
      if (!grinding) first = s;
      last = s;
      grinding = true;
    }
    if (grid.StampPoint(cell.x, cell.y, damage)) ++broken;
  }
  return broken;
}

void RotatingAoeAttack::AdvanceStar(float dt, const PlanetFrame& planet) {
  if (!star_) return;
  run::MiningGrid* grid = planet.Grid();
  if (!grid || grid != star_->Grid) {
    star_.reset();
    return;
  }
  RotatingStar& s = *star_;
  s.Elapsed += dt;
  if (s.Elapsed >= s.Duration) {
    star_.reset();
    return;
  }
  s.AngleDeg += dt * s.RotateDegPerSec;
  const Vec2 a = planet.CellCenterToWorld(s.Anchor);
  const int n = static_cast<int>(s.Arms.size());
  // Another arm goes first each tick, so no single arm always has first go at cells the arms
  // share, such as the anchor.
  s.ArmRotor = (s.ArmRotor + 1) % n;
  // Exponential easing makes the cut marks move at the same pace at any frame rate: about 0.21 of
  // the way in a tick of 1/60 s.
  const float k = std::clamp(1 - wmath::Exp(-14 * dt), 0.0f, 1.0f);
  const Vec2 from = wmath::CellCentre(s.Anchor);
  for (int i = 0; i < n; ++i) {
    const int j = (i + s.ArmRotor) % n;
    const Vec2 u = wmath::FromAngleDeg(s.AngleDeg + static_cast<float>(j) * 360.0f / static_cast<float>(n));
    RotatingStar::Arm& arm = s.Arms[static_cast<std::size_t>(j)];
    arm.From = a;
    arm.To = a + u * (static_cast<float>(s.ArmLengthCells) * s.CellSize);
    float first = 0, last = 0;
    bool grinding = false;
    StampArm(*grid, from, u, dt, first, last, grinding);
    // s and arm refer into the star, so neither may be touched after a reset.
    if (!star_) return;  // a level change inside a damage listener ended the star
    if (grinding) {
      // The mark reaches just under half a cell past the outer sample points but stays on the arm:
      // 1 to 2.5 on an arm of 3 gives 0.55 to 2.95. A fresh contact takes these values at once, an
      // ongoing one eases to them.
      const float t0 = std::max(0.0f, first - 0.45f);
      const float t1 = std::min(last + 0.45f, static_cast<float>(s.ArmLengthCells));
      if (arm.Cutting) {
        arm.CutT0 += (t0 - arm.CutT0) * k;
        arm.CutT1 += (t1 - arm.CutT1) * k;
      } else {
        arm.CutT0 = t0;
        arm.CutT1 = t1;
      }
      arm.Cutting = true;
    } else {
      arm.Cutting = false;
    }
  }
  CullIslands(*grid, s.MinIslandSize, dt, s.IslandCullTimer);
}

void RotatingAoeAttack::TickVisuals(float dt) {
  (void)dt;
  const bool live = star_.has_value();
  // The loop is switched only when the star appears or goes, not on every call.
  if (live != loop_on_) {
    loop_on_ = live;
    WeaponFeedback::Loop(Kind, live);
  }
  arm_tips_.clear();
  if (!star_) return;
  for (const auto& arm : star_->Arms) {
    const Vec2 d = arm.To - arm.From;
    arm_tips_.push_back(AttackOrigin::AtPoint(arm.To, d.normalized()));
  }
}

}  // namespace orv::weapons
