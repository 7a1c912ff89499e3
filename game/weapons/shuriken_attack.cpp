/*
 * Throws volleys of blades and flies each through three stages: out to a fixed distance, a short
 * hold, then back to the moving ship. The tick advances the weapon's clock first, then the blades,
 * then the cooldown, and throws a new volley once no blade flies and the cooldown is zero. Blades
 * take their pace from the attack period, so that out, hold and return fit roughly into one
 * cooldown. All movement goes through one path that samples the cells under the blade and stamps
 * the solid ones. Finished blades stay in the list as free slots.
 */
#include "game/weapons/shuriken_attack.h"

#include <algorithm>
#include <cmath>

#include "game/seams/progression_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {


float ShurikenAttack::AttackSpeedMult() const {
  return PrestigeEffects::AttackSpeedMult() * EventRunHooks::AttackSpeedMult() *
         PrestigeWeaponEffects::AttackSpeed(static_cast<std::int32_t>(Kind)) * PlayerData::AdSpeedBoostMultiplier();
}

// The final 2 counts the way out and the way back. With the default tuning, one blade and 5 cells,
// a shot counts as 0.75 * 5 * 2 = 7.5 targets.
float ShurikenAttack::ComputeEffectiveTargetsPerSecond() const {
  return std::clamp(Tuning.HitCoverageFactor, 0.0f, 1.0f) * RefShotsPerSecond() *
         static_cast<float>(std::max(ShurikenCount, 1)) * static_cast<float>(std::max(DistanceCells, 1)) * 2;
}

void ShurikenAttack::ApplyStarSpec() {
  const ShurikenLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return;
  const auto kind = static_cast<std::int32_t>(Kind);
  ShurikenCount = PrestigeWeaponEffects::Count(kind, WeaponParamId::ShurikenCount, spec->ShurikenCount);
  DistanceCells = PrestigeWeaponEffects::Count(kind, WeaponParamId::ShurikenDistance, spec->DistanceCells);
}

bool ShurikenAttack::HasLiveAction() const {
  return std::any_of(blades_.begin(), blades_.end(), [](const ShurikenBlade& b) { return b.InFlight; });
}

// Three blades over 30 degrees get offsets of -15, 0 and 15, so blade 0 tries -15, -7.5 and 0. A
// lone blade gets 0 three times; the n > 1 test also avoids dividing by zero.
std::array<float, 3> ShurikenAttack::TryAngles(int i, int n, float fan_degrees) {
  float c = 0;
  if (n > 1) c = -fan_degrees / 2 + std::clamp(static_cast<float>(i) / static_cast<float>(n - 1), 0.0f, 1.0f) * fan_degrees;
  return {c, c / 2, 0.0f};
}

void ShurikenAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  (void)credit;
  now_ += std::max(0.0f, dt);
  // Runs before the grid check, so blades are also dropped when the planet has no grid.
  for (auto& b : blades_)
    if (b.InFlight) AdvanceBlade(b, dt, ship.Position(), planet);
  if (!planet.Grid()) return;
  SetCooldown(std::max(0.0f, CooldownRemaining() - dt), CooldownPeriod());
  if (HasLiveAction() || CooldownRemaining() > 0) return;
  // Counts down only while the weapon is otherwise ready. It spaces out the searches after a
  // volley that found nothing to hit.
  retry_timer_ -= dt;
  if (retry_timer_ > 0) return;
  const float rate = LiveFireRate(&ship);
  if (!(rate > 0)) return;
  const float period = 1 / rate;
  // The list must be empty before the throw: whether it holds anything afterwards tells if a blade
  // was spawned. An empty volley starts the short retry wait and leaves the cooldown at zero.
  ClearSpawnPoints();
  ThrowVolley(AttackOrigin::FromShip(ship), ship, planet, period);
  if (SpawnPoints().empty()) {
    retry_timer_ = kEmptyRetrySeconds;
    return;
  }
  SetCooldown(period, period);
  ship.NotifyAttackActivity();
  PlayFireSfx();
}

void ShurikenAttack::ThrowVolley(const AttackOrigin& origin, PlayerShip& ship, const PlanetFrame& planet, float period) {
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const Vec2 p0 = planet.WorldToCell(origin.Position);
  Vec2 aim;
  if (origin.HasDirection()) {
    aim = origin.Direction;
  } else {
    const auto target = grid->FindNearestSolid(p0, -1);
    if (!target || Vec2::Distance(planet.CellCenterToWorld(*target), origin.Position) > origin.Range) return;
    aim = wmath::CellCentre(*target) - p0;
    // The ship sits on the centre of the target cell, which gives no direction, so the aim falls
    // back to the planet's centre.
    if (aim.sqrMagnitude() < 1e-6f) aim = planet.WorldCenter() - origin.Position;
  }
  if (aim.sqrMagnitude() < 1e-6f) return;
  const Vec2 a = aim.normalized();
  const float fly_time = std::max(period - std::max(Tuning.ApexHoldSeconds, 0.0f), 0.1f);
  const int n = std::max(ShurikenCount, 1);
  const float reach = planet.CellSize() * static_cast<float>(std::max(DistanceCells, 1));
  const float max_ray = 2.0f * static_cast<float>(grid->Size());
  float widest = -1;
  for (int i = 0; i < n; ++i) {
    // The first angle whose ray meets a solid cell near enough wins. A blade that fails at all
    // three is left out of the volley.
    for (float angle : TryAngles(i, n, Tuning.FanDegrees)) {
      const Vec2 dir = wmath::RotateDeg(a, angle);
      const auto hit = grid->Raycast(p0, dir, max_ray);
      if (!hit) continue;
      const Vec2 entry = planet.CellCenterToWorld(*hit);
      const float h = Vec2::Distance(entry, origin.Position);
      if (h > 2 * origin.Range) continue;
      Spawn(ship, planet, origin.Position, dir, entry, fly_time);
      AddSpawnPoint(entry, dir);
      widest = std::max(widest, reach + h);
      break;
    }
  }
  if (widest >= 0) framing_radius_ = 1.1f * widest;
}

void ShurikenAttack::Spawn(PlayerShip& ship, const PlanetFrame& planet, Vec2 from, Vec2 dir, Vec2 entry,
                           float fly_time) {
  auto slot = std::find_if(blades_.begin(), blades_.end(), [](const ShurikenBlade& b) { return !b.InFlight; });
  if (slot == blades_.end()) slot = blades_.insert(blades_.end(), ShurikenBlade{});
  ShurikenBlade& b = *slot;
  const float cell = planet.CellSize();
  b = ShurikenBlade{};
  b.Grid = planet.Grid();
  b.Pos = from;
  b.DirOut = dir.normalized();
  b.OutDistance = Vec2::Distance(from, entry) + cell * static_cast<float>(std::max(DistanceCells, 1));
  const float ret = std::max(Tuning.ReturnSpeedMult, 1.0f);
  // Picks the speed that covers the way out, plus the way back at the faster return speed, within
  // fly_time, with 12 % to spare for the easing. With cells of size 1, a distance of 8.5, a return
  // factor of 1.35 and 0.85 s, this gives 8.5 * 1.741 / 0.85 * 1.12, about 19.5 units per second.
  b.Speed = std::clamp(b.OutDistance * (1 + 1 / ret) / std::max(fly_time, 0.1f) * ShurikenBlade::kPacePad,
                       ShurikenBlade::kMinCellsPerSec * cell, ShurikenBlade::kMaxCellsPerSec * cell);
  b.Stage = ShurikenBlade::Phase::Out;
  b.PrevShipPos = ship.Position();
  b.DieAt = now_ + ShurikenBlade::kMaxFlightSeconds;
  b.InFlight = true;
}

void ShurikenAttack::BeginReturn(ShurikenBlade& b, Vec2 ship) {
  const float v = b.Speed * std::max(Tuning.ReturnSpeedMult, 1.0f);
  Vec2 q = ship;
  float d = Vec2::Distance(b.Pos, ship);
  // Each round moves the meeting point to where the ship will be after the flight time to the
  // previous guess. For a ship 10 units away receding at 2, with v = 20, the guesses are 11, 11.1
  // and 11.11.
  for (int i = 0; i < 3; ++i) {
    const float t = v > 0 ? d / v : 0.0f;
    q = ship + b.ShipVel * t;
    d = Vec2::Distance(b.Pos, q);
  }
  const Vec2 to = q - b.Pos;
  // A blade already at the meeting point has no direction to normalize, so it turns back the way
  // it came.
  b.DirReturn = to.sqrMagnitude() <= 1e-6f ? -b.DirOut : to.normalized();
  b.TraveledReturn = 0;
  b.Stage = ShurikenBlade::Phase::Return;
  b.ReturnPlannedDist = Vec2::Distance(b.Pos, q);
  // The cell at the turning point may be struck again on the way back.
  b.LastCell = {INT_MIN, INT_MIN};
}

void ShurikenAttack::GrindAlong(ShurikenBlade& b, Vec2 from, Vec2 to, const PlanetFrame& planet) {
  run::MiningGrid& grid = *planet.Grid();
  const float cell = planet.CellSize();
  const float len = Vec2::Distance(from, to);
  // Samples lie at most half a cell apart: a move of 1.2 cells takes 3. The loop starts at 1
  // because the start point was the previous move's last sample.
  const int k = cell > 0 ? wmath::ClampToInt(std::ceil(len / (ShurikenBlade::kSubstepCellFrac * cell)), 1, 1 << 20) : 1;
  for (int i = 1; i <= k; ++i) {
    const Vec2 p = Vec2::LerpUnclamped(from, to, static_cast<float>(i) / static_cast<float>(k));
    const run::Cell c = wmath::CellUnder(planet.WorldToCell(p));
    // Several samples can fall in one cell; remembering the last one, solid or not, strikes it
    // once per crossing.
    if (c == b.LastCell) continue;
    b.LastCell = c;
    if (!grid.IsSolid(c.x, c.y)) continue;
    {
      AttributionScope scope(Kind);
      grid.StampPoint(c.x, c.y, Damage());
    }
    impacts_.Flash(planet.CellCenterToWorld(c), Tuning.ShurikenColor, 0.9f);
  }
}

void ShurikenAttack::Advance(ShurikenBlade& b, Vec2 dir, float step, const PlanetFrame& planet) {
  if (!(step > 0)) return;
  const Vec2 target = b.Pos + dir * step;
  GrindAlong(b, b.Pos, target, planet);
  b.Pos = target;
}

void ShurikenAttack::AdvanceBlade(ShurikenBlade& b, float dt, Vec2 ship, const PlanetFrame& planet) {
  if (!planet.Grid() || planet.Grid() != b.Grid) {
    b.InFlight = false;
    return;
  }
  // The ship's velocity below is divided by dt.
  if (!(dt > 0)) return;
  if (now_ >= b.DieAt) {
    b.InFlight = false;
    return;
  }
  const float cell = planet.CellSize();
  const float ease = ShurikenBlade::kEaseCells * cell;
  b.ShipVel += ((ship - b.PrevShipPos) / dt - b.ShipVel) * 0.35f;
  b.PrevShipPos = ship;
  const float ret = std::max(Tuning.ReturnSpeedMult, 1.0f);
  // Scales the speed from 35 % at the apex to full at 1.2 cells away; at 0.6 cells it is 0.675.
  // The floor above zero keeps a blade from stalling there.
  auto ease_factor = [&](float d) {
    const float x = ease > 0 ? std::clamp(d / ease, 0.0f, 1.0f) : 1.0f;
    return ShurikenBlade::kEaseFloor + (1 - ShurikenBlade::kEaseFloor) * x;
  };
  switch (b.Stage) {
    case ShurikenBlade::Phase::Out: {
      const float remaining = b.OutDistance - b.TraveledOut;
      float step = dt * b.Speed * ease_factor(remaining);
      if (step >= remaining) {
        b.Stage = ShurikenBlade::Phase::ApexHold;
        b.HoldUntil = now_ + std::max(Tuning.ApexHoldSeconds, 0.0f);
        step = remaining;
      }
      b.TraveledOut += step;
      Advance(b, b.DirOut, step, planet);
      break;
    }
    case ShurikenBlade::Phase::ApexHold:
      if (now_ >= b.HoldUntil) BeginReturn(b, ship);
      break;
    case ShurikenBlade::Phase::Return: {
      if (Vec2::Distance(ship, b.Pos) <= ShurikenBlade::kCatchRadius) {
        b.InFlight = false;
        return;
      }
      const float step = dt * b.Speed * ret * ease_factor(b.TraveledReturn);
      b.TraveledReturn += step;
      Advance(b, b.DirReturn, step, planet);
      // The catch radius grows with the step, so a fast blade cannot jump over the ship between
      // two frames.
      if (Vec2::Distance(ship, b.Pos) <= std::max(step, ShurikenBlade::kCatchRadius)) {
        b.InFlight = false;
        return;
      }
      // The blade has flown a cell past the planned meeting point, so the ship changed course. It
      // aims anew up to three times, and the fourth overshoot ends the flight.
      if (b.TraveledReturn > b.ReturnPlannedDist + cell) {
        if (++b.Reaims > ShurikenBlade::kMaxReaims) {
          b.InFlight = false;
          return;
        }
        BeginReturn(b, ship);
      }
      break;
    }
  }
  float spin = std::fmod(b.SpinDeg + dt * LiveSpinDegPerSec(), 360.0f);
  // fmod keeps the sign, so a negative spin speed needs the shift: -10 becomes 350.
  if (spin < 0) spin += 360;
  b.SpinDeg = spin;
}

}  // namespace orv::weapons
