/*
 * Makes a weapon of the requested kind and runs its firing clock. A tick empties the last tick's
 * events, lowers the cooldown, fires the shots that are due and then animates, with a statistics
 * scope open around each shot and around the animation so that damage is booked to this weapon's
 * position. The rest are helpers for the kinds: geometry, rays and leftover damage go through the
 * ship's current field, with a fallback when there is none.
 */
#include "game/events/asteroid/asteroid_weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_astro_lightning.h"
#include "game/events/asteroid/asteroid_cluster_bomb.h"
#include "game/events/asteroid/asteroid_cutter_beam.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_grapple_ripper.h"
#include "game/events/asteroid/asteroid_prism_lance.h"
#include "game/events/asteroid/asteroid_resonator.h"
#include "game/events/asteroid/asteroid_ricochet_drill.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/asteroid_shock_mortar.h"
#include "game/events/asteroid/asteroid_singularity.h"
#include "game/events/asteroid/asteroid_swarm_mites.h"

namespace orv::events {

AsteroidWeapon::AsteroidWeapon(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
    : def_(def), position_(position), ship_(ship) {}

std::unique_ptr<AsteroidWeapon> AsteroidWeapon::Create(const AsteroidWeaponDef& def, std::int32_t position,
                                                       AsteroidShip& ship) {
  std::unique_ptr<AsteroidWeapon> w;
  switch (def.Kind) {
    case AsteroidWeaponKind::GrappleRipper: w.reset(new AsteroidGrappleRipper(def, position, ship)); break;
    case AsteroidWeaponKind::AstroLightning: w.reset(new AsteroidAstroLightning(def, position, ship)); break;
    case AsteroidWeaponKind::SwarmMites: w.reset(new AsteroidSwarmMites(def, position, ship)); break;
    case AsteroidWeaponKind::ShockMortar: w.reset(new AsteroidShockMortar(def, position, ship)); break;
    case AsteroidWeaponKind::RicochetDrill: w.reset(new AsteroidRicochetDrill(def, position, ship)); break;
    case AsteroidWeaponKind::Resonator: w.reset(new AsteroidResonator(def, position, ship)); break;
    case AsteroidWeaponKind::PrismLance: w.reset(new AsteroidPrismLance(def, position, ship)); break;
    case AsteroidWeaponKind::ClusterBomb: w.reset(new AsteroidClusterBomb(def, position, ship)); break;
    case AsteroidWeaponKind::Singularity: w.reset(new AsteroidSingularity(def, position, ship)); break;
    default: w.reset(new AsteroidCutterBeam(def, position, ship)); break;
  }
  // A random start keeps weapons with the same interval from firing in step; without a positive
  // interval the weapon is ready at once.
  w->cooldown_ = def.FireInterval > 0 ? EngineRandom::Range(0.0f, def.FireInterval) : 0.0f;
  // Build is pure virtual in the base, so it has to wait until the kind is fully constructed.
  w->Build();
  return w;
}

AsteroidField* AsteroidWeapon::Field() const { return ship_.Field(); }
Vec2 AsteroidWeapon::Muzzle() const { return ship_.Position(); }
Vec2 AsteroidWeapon::MuzzleCell() const { return Field() ? Field()->WorldToCell(Muzzle()) : Muzzle(); }

Vec2 AsteroidWeapon::CellCenter(std::int32_t index) const {
  // Indices run row by row: with size 10, index 23 gives (3.5, 2.5). The size of 1 used without a
  // field keeps the division valid.
  const std::int32_t n = Field() ? Field()->Size() : 1;
  return {index % n + 0.5f, index / n + 0.5f};
}

double AsteroidWeapon::Dps() const { return ship_.Run().economy.WeaponDps(position_); }
double AsteroidWeapon::StrikeBudget() const { return Dps() * def_.FireInterval; }

float AsteroidWeapon::CooldownProgress01() const {
  const float c = cooldown_ / std::max(def_.FireInterval, 0.01f);
  return 1 - std::clamp(c, 0.0f, 1.0f);
}

void AsteroidWeapon::Tick(float dt) {
  events_.clear();  // the events of one tick; the views read them after the fleet's update
  AsteroidRun& run = ship_.Run();
  cooldown_ -= run.economy.AttackSpeedMult() * dt;
  if (ship_.CanFire() && cooldown_ <= 0) {
    // One long tick can owe several shots: at an interval of 0.1 a cooldown of -0.25 climbs to
    // -0.15, -0.05 and 0.05, so three are fired. With an interval of 0 the cap is what ends the
    // loop.
    for (int i = 0; i < kMaxShotsPerTick; ++i) {
      {
        AsteroidShotScope scope(run.stats, position_);
        Fire();
      }
      cooldown_ += def_.FireInterval;
      if (cooldown_ > 0) break;
    }
  }
  // Debt beyond the cap is dropped, and a weapon that may not fire waits at zero, so it does not
  // burst later to catch up.
  if (cooldown_ < 0) cooldown_ = 0;
  // All damage dealt while animating in one tick shares this scope, so it counts as a single shot
  // for the best hit.
  AsteroidShotScope scope(run.stats, position_);
  Animate(dt);
}

void AsteroidWeapon::CellOf(Vec2 p, std::int32_t& x, std::int32_t& y) {
  x = static_cast<std::int32_t>(std::floor(p.x));
  y = static_cast<std::int32_t>(std::floor(p.y));
}

std::int32_t AsteroidWeapon::RaycastToward(Vec2 from_cell, Vec2 to_cell, float reach) const {
  const Vec2 d = to_cell - from_cell;
  if (d.sqrMagnitude() < 1e-6f || !Field()) return -1;
  const auto hit = Field()->Grid().Raycast(from_cell, d.normalized(), reach);
  return hit ? hit->x + hit->y * Field()->Size() : -1;
}

void AsteroidWeapon::DeliverRemainder(Vec2 cell, double damage) {
  // Written this way round, the test also turns away NaN.
  if (!(damage > 0) || !Field()) return;
  std::int32_t k = -1;
  if (const auto n = Field()->Grid().FindNearestSolid(cell, 8)) k = n->x + n->y * Field()->Size();
  // When no solid cell is found, the ship's target takes the damage; without a target it is
  // dropped.
  if (k < 0) k = ship_.TargetCell();
  if (k < 0) return;
  Field()->Hit(k % Field()->Size(), k / Field()->Size(), damage);
}

Vec2 AsteroidWeapon::Rotate(Vec2 v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

void AsteroidWeapon::SetCircle(std::size_t line, Vec2 centre, float rx, float ry, float phase) {
  AsteroidFxLine& l = lines_[line];
  if (ry < 0) ry = rx;
  // The points stop short of a full turn: four of them sit at 0, 90, 180 and 270 degrees, and the
  // line's closed flag has to join the ends.
  const std::size_t n = std::max<std::size_t>(l.points.size(), 3);
  l.points.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const float a = phase + 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
    l.points[k] = {centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry};
  }
}

Vec2 AsteroidWeapon::World(Vec2 cell) const { return Field() ? Field()->CellPointToWorld(cell) : cell; }

Vec2 AsteroidWeapon::TurnToward(Vec2 dir, Vec2 to, float max_deg) {
  const float ld = dir.magnitude(), lt = to.magnitude();
  if (ld < 1e-6f || lt < 1e-6f) return dir;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  const float cosv = std::clamp(Vec2::Dot(dir, to) / (ld * lt), -1.0f, 1.0f);
  float a = std::acos(cosv) * 57.29578f;
  // acos gives no side, so the cross product does: from (1, 0) toward (0, -1) with a limit of 30
  // the angle is 90, then -90, then -30.
  if (dir.x * to.y - dir.y * to.x < 0) a = -a;
  a = std::clamp(a, -max_deg, max_deg);
  return Rotate(dir, a * 0.017453292f).normalized();
}

Vec2 AsteroidWeapon::InsideUnitCircle() { return EngineRandom::InsideUnitCircle(); }

std::size_t AsteroidWeapon::NewLine(const std::string& name, Color color, float width, std::size_t points, bool closed) {
  AsteroidFxLine l;
  l.name = name;
  l.start = l.end = color;
  l.width = width;
  l.closed = closed;
  l.points.resize(points);
  // push_back may move the lines, so keep the index rather than a reference from Line.
  lines_.push_back(std::move(l));
  return lines_.size() - 1;
}

}  // namespace orv::events
