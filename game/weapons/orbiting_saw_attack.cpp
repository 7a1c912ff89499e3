/*
 * Keeps a ring of blades circling the ship and striking the rock they pass over. Fire puts the
 * blades out once, and from then on Tick sweeps them each frame before the base cooldown runs.
 * They are withdrawn when their planet's grid changes or a new star spec alters their count or
 * radius, and the next Fire puts them out again. Since a strike can itself cause that withdrawal,
 * the sweep checks spawned_ after every stamp.
 */
#include "game/weapons/orbiting_saw_attack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/seams/progression_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/attack_visuals.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
bool ApproximatelyEqual(float a, float b) {
  // The tolerance is relative, about 1.4e-6 for a radius of 1.4. The tiny floor lets two zeros
  // compare equal under the strict test.
  const float tol = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::denorm_min());
  return std::fabs(b - a) < tol;
}
}  // namespace

Vec2 SawBlade::OrbitPoint(Vec2 ship, float orbit_angle_deg) const {
  return ship + wmath::FromAngleDeg(PhaseDeg + orbit_angle_deg) * OrbitRadius;
}


float OrbitingSawAttack::AttackSpeedMult() const {
  return PrestigeEffects::AttackSpeedMult() * EventRunHooks::AttackSpeedMult() *
         PrestigeWeaponEffects::AttackSpeed(static_cast<std::int32_t>(Kind)) * PlayerData::AdSpeedBoostMultiplier();
}

float OrbitingSawAttack::ComputeEffectiveTargetsPerSecond() const {
  return std::max(Tuning.HitsPerSec, 0.01f) * static_cast<float>(std::max(BladeCount, 1)) *
         std::clamp(Tuning.DutyCycle, 0.0f, 1.0f);
}

void OrbitingSawAttack::ApplyStarSpec() {
  const OrbitingSawLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return;
  const std::int32_t blades =
      PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::BladeCount, spec->BladeCount);
  // Only the count and the radius matter here, so a spec that changes neither leaves the blades
  // circling.
  const bool changed = blades != BladeCount || !ApproximatelyEqual(spec->OrbitRadius, OrbitRadius);
  BladeCount = blades;
  OrbitRadius = spec->OrbitRadius;
  // The blades come back in the new shape at the next cooldown expiry.
  if (changed) DespawnBlades();
}

float OrbitingSawAttack::CooldownProgress01() const {
  if (spawned_ && !blades_.empty()) {
    // While blades are out the progress shows the first one's way round its orbit: 450 degrees
    // wraps to 90 and reads 0.25.
    float a = std::fmod(blades_.front().OrbitAngleDeg, 360.0f);
    if (a < 0) a += 360;
    return a / 360;
  }
  return Attack::CooldownProgress01();
}

// This destroys the blades, so a reference to one must not be used after a call that may lead
// here.
void OrbitingSawAttack::DespawnBlades() {
  blades_.clear();
  blade_origins_.clear();
  spawned_ = false;
  grid_ = nullptr;
}

void OrbitingSawAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                             CreditEconomy* credit) {
  (void)origin;
  (void)index;
  (void)credit;
  // Later cooldown expiries, and further origins of the same shot, find the blades already out and
  // do nothing.
  if (spawned_) return;
  spawned_ = true;
  grid_ = planet.Grid();
  const int n = std::max(BladeCount, 1);
  blades_.assign(static_cast<std::size_t>(n), SawBlade{});
  for (int i = 0; i < n; ++i) {
    SawBlade& b = blades_[static_cast<std::size_t>(i)];
    b.PhaseDeg = static_cast<float>(i) * 360.0f / static_cast<float>(n);
    b.OrbitRadius = OrbitRadius;
    b.Position = b.OrbitPoint(ship.Position(), 0);
  }
  // The saw leaves no shot spawn points, so the base cycle plays nothing for it.
  PlayFireSfx();
}

void OrbitingSawAttack::AdvanceBlade(SawBlade& b, float dt, Vec2 ship, const PlanetFrame& planet) {
  run::MiningGrid& grid = *planet.Grid();
  const float a0 = b.OrbitAngleDeg;
  b.OrbitAngleDeg = a0 + dt * LiveSpinDegPerSec();
  b.Position = b.OrbitPoint(ship, b.OrbitAngleDeg);
  b.DiscAngleDeg = -2.5f * b.OrbitAngleDeg;
  b.HitsThisFrame = 0;
  // One full turn already passes every cell on the circle, so a longer sweep would only repeat it.
  const float w = std::min(b.OrbitAngleDeg - a0, 360.0f);
  const float cell = planet.CellSize();
  // Arc length in cells: 90 degrees at radius 1.4 and cell size 0.2 is about 11 cells, which makes
  // 22 steps.
  const float arc = cell > 0 ? w * wmath::kPi / 180 * b.OrbitRadius / cell : 0.0f;
  const int steps = wmath::ClampToInt(std::ceil(arc / SawBlade::kMaxSweepStepCells), 1, SawBlade::kMaxSweepSteps);
  // The frame time is shared among the steps so that the cooldown runs down along the arc and a
  // long frame can hold several hits.
  const float h = dt / static_cast<float>(steps);
  const float live_hits = LiveHitsPerSec();
  const float interval = live_hits > 0 ? 1 / live_hits : 0.15f;
  double damage = 0;
  bool damage_read = false;
  for (int k = 1; k <= steps; ++k) {
    const Vec2 p = k == steps ? b.Position
                              : b.OrbitPoint(ship, b.OrbitAngleDeg - w * (1 - static_cast<float>(k) / static_cast<float>(steps)));
    const run::Cell c = wmath::CellUnder(planet.WorldToCell(p));
    // One sample outside the last struck cell is enough to allow that cell to be hit again.
    if (!(c == b.LastHit)) b.AwayFromLastHit = true;
    b.HitCooldown -= h;
    if (b.HitCooldown <= 0 && b.AwayFromLastHit && grid.IsSolid(c.x, c.y)) {
      // Adding to the overshoot instead of restarting keeps the average rate: -0.02 with an
      // interval of 0.15 leaves 0.13. The clamp drops any larger debt built up over empty cells.
      b.HitCooldown = std::max(0.0f, b.HitCooldown + interval);
      if (!damage_read) {
        // Read at the first hit and reused, so one blade deals the same damage throughout a frame.
        damage = Damage();
        damage_read = true;
      }
      {
        AttributionScope scope(Kind);
        grid.StampPoint(c.x, c.y, damage);
      }
      // The blade reference is dangling by then, so this must come before any further use of it.
      if (!spawned_) return;  // a level change raised by the stamp withdrew the blades
      b.LastHit = c;
      b.AwayFromLastHit = false;
      ++b.HitsThisFrame;
      b.LastHitPoint = p;
    }
  }
}

void OrbitingSawAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  if (spawned_) {
    if (!planet.Grid() || planet.Grid() != grid_) {
      // The blades went with their planet; the next expiry puts new ones out.
      DespawnBlades();
    } else {
      // Indexing is used because a sweep can empty the list while the loop runs.
      for (std::size_t i = 0; i < blades_.size(); ++i) {
        AdvanceBlade(blades_[i], dt, ship.Position(), planet);
        if (!spawned_) break;  // withdrawn by a level change during the sweep
      }
    }
  }
  // Running the base cycle last means that blades put out in this tick first move in the next one.
  Attack::Tick(dt, ship, planet, credit);
}

void OrbitingSawAttack::TickVisuals(float dt) {
  (void)dt;
  // The loop is switched only when the state differs from the last visual tick, so a withdrawal
  // and return in between leaves it playing.
  if (spawned_ != loop_on_) {
    loop_on_ = spawned_;
    WeaponFeedback::Loop(Kind, spawned_);
  }
  // Rebuilt from the current positions, so the reported spawn points follow the blades and are
  // empty when none are out.
  blade_origins_.clear();
  for (const auto& b : blades_) blade_origins_.push_back(AttackOrigin::AtPoint(b.Position, {}));
}

}  // namespace orv::weapons
