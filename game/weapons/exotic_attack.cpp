/*
 * Holds the strike effects the exotic weapons share and the base that ties a weapon to its star
 * and evolutions. A strike checks the grid, lights the cell through SupernovaCellFx and only then
 * stamps damage, so the light goes on while the cell is still solid. ApplyStarSpec and LockBuild
 * both end in OnBuildChanged, where the derived weapon rebuilds its geometry. Tick then either
 * runs the one-at-a-time cycle or lets effects overlap.
 */
#include "game/weapons/exotic_attack.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/seams/supernova_hooks.h"
#include "game/weapons/attack_math.h"

namespace orv::weapons {

// ---- Kit

bool ExoticFxKit::IsLive(const PlanetFrame& planet) { return planet.Grid() && !planet.Grid()->Detached; }

void ExoticFxKit::Shake(const PlanetFrame& planet, float amount) {
  if (IsLive(planet)) WeaponFeedback::Shake(amount);
}

void ExoticFxKit::Glow(Vec2 at, Color colour, float size, float seconds) {
  // A full list drops the new glow and keeps the old ones; Clear makes room again.
  if (glows_.size() >= kGlowCapacity) return;
  glows_.push_back({at, colour, 0.4f * size, 0.8f * seconds});
}

bool ExoticFxKit::Hit(const PlanetFrame& planet, int x, int y, double damage, Color colour, float seconds) {
  run::MiningGrid* grid = planet.Grid();
  if (!grid || !grid->IsSolid(x, y)) return false;
  const Color lit = wmath::Toward(colour, Lime, 0.7f);
  SupernovaCellFx::Light(planet, x, y, WithAlpha(lit, std::min(colour.a, 0.7f)), std::min(seconds, 0.2f));
  return grid->StampPoint(x, y, damage);
}

void ExoticFxKit::Ember(const PlanetFrame& planet, int x, int y, Vec2 direction, Color colour, float speed_cells) {
  const float c = planet.CellSize();
  const float len = direction.magnitude();
  const Vec2 d = len <= 0.00001f ? Vec2{} : direction / len;
  const Vec2 r = EngineRandom::InsideUnitCircle();
  const float k = EngineRandom::Range(0.6f, 1.3f);
  // The random part is at most 0.6 of the unit direction, so a chip keeps roughly to its heading;
  // a zero direction leaves only the scatter. At 5.5 cells the speed lies between 5.5 * 0.4 * 0.6
  // = 1.3 and 5.5 * 1.6 * 1.3 = 11.4 cells.
  SupernovaCellFx::ThrowChip(planet.CellCenterToWorld(x, y), (d + r * 0.6f) * (c * speed_cells * k), colour,
                             c * EngineRandom::Range(0.2f, 0.36f), EngineRandom::Range(0.28f, 0.5f));
}

void ExoticFxKit::Blast(const PlanetFrame& planet, run::Cell centre, float radius_cells, double damage, int seed,
                        ImpactMarks* impacts) {
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const int e = static_cast<int>(std::ceil(radius_cells)) + 1;
  const Color ember = wmath::Toward(Lime, Hot, 0.35f);
  for (int dy = -e; dy <= e; ++dy)
    for (int dx = -e; dx <= e; ++dx) {
      const int x = centre.x + dx, y = centre.y + dy;
      const auto fx = static_cast<float>(dx), fy = static_cast<float>(dy);
      if (!SupernovaFxKit::InRagged(fx, fy, radius_cells, x, y, seed) || !grid->IsSolid(x, y)) continue;
      // Heat is 1 at the centre and falls outwards: radius 3 at distance 3 gives 1 - 3/4 = 0.25,
      // hence an alpha of 0.625.
      const float h = 1 - std::sqrt(fx * fx + fy * fy) / (radius_cells + 1);
      const float t = std::clamp(0.7f * h, 0.0f, 1.0f);
      SupernovaCellFx::Light(planet, x, y, WithAlpha(wmath::Toward(Lime, Hot, t), 0.5f + 0.5f * h), 0.3f);
      if (SupernovaFxKit::Hash01(x, y, seed + 7) < 0.4f) {
        const Vec2 dir = fx * fx + fy * fy < 0.01f ? EngineRandom::InsideUnitCircle() : Vec2{fx, fy};
        Ember(planet, x, y, dir, ember, 5.5f);
      }
      grid->StampPoint(x, y, damage);
    }
  if (impacts) impacts->Burst(planet.CellCenterToWorld(centre.x, centre.y), Lime, 0.3f * radius_cells + 0.6f, 8);
}

float ExoticFxKit::RaggedDiscCells(float r) {
  const int e = static_cast<int>(std::ceil(r * 1.15f)) + 1;
  float n = 0;
  for (int dy = -e; dy <= e; ++dy)
    for (int dx = -e; dx <= e; ++dx) {
      const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      // Adds the chance that the cell's hash lets it in, so the sum is an expected count. At d = r
      // the chance is 1 - 0.15/0.3 = 0.5; a radius of zero counts the centre alone.
      n += r > 0 ? std::clamp(1 - (d / r - 0.85f) / 0.3f, 0.0f, 1.0f) : (dx == 0 && dy == 0 ? 1.0f : 0.0f);
    }
  return n;
}

// ---- Weapon base

void ExoticAttack::ApplyStarSpec() {
  // A locked build skips the hooks but still rebuilds its geometry below.
  if (!build_locked_) {
    const auto k = static_cast<std::int32_t>(Kind);
    const std::int32_t s = ExoticHooks::Stars(k);
    exotic_star_ = s < 2 ? 1 : s;
    evo1_ = s < ExoticHooks::EvolutionStar(0) ? 0 : std::clamp(ExoticHooks::Evolution(k, 0), 0, 2);
    evo2_ = s < ExoticHooks::EvolutionStar(1) ? 0 : std::clamp(ExoticHooks::Evolution(k, 1), 0, 2);
  }
  OnBuildChanged();
}

void ExoticAttack::LockBuild(std::int32_t star, std::int32_t evo1, std::int32_t evo2) {
  build_locked_ = true;
  exotic_star_ = std::max(star, 1);
  evo1_ = std::clamp(evo1, 0, 2);
  evo2_ = std::clamp(evo2, 0, 2);
  OnBuildChanged();
}

void ExoticAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  if (OneAtATime()) {
    CycledSupernovaAttack::Tick(dt, ship, planet, credit);
    return;
  }
  // Running effects advance first, so whatever Attack::Tick starts now gets its first step next
  // frame.
  Advance(dt, ship, planet);
  Attack::Tick(dt, ship, planet, credit);
}

int ExoticAttack::FlightSide(Vec2 heading, Vec2 inward) {
  // The cross product of inward and heading. With inward (0, -1), heading (1, 0) gives 1 and so
  // +1, heading (-1, 0) gives -1. Headings close to the inward line, or no heading, fall to +1.
  const float s = inward.x * heading.y - inward.y * heading.x;
  return s < -0.25f ? -1 : 1;
}

}  // namespace orv::weapons
