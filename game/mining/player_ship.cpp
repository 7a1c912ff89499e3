/*
 * Flies the ship without a pilot and then ticks its weapons and skills from the pose just reached.
 * Tick does nothing until Init has supplied a planet and a credit economy; after that each frame
 * runs either the steering step or the cruise step. Steering adds a pull toward the nearest solid
 * cell to a push from nearby ones, filters the sum into a wanted direction, turns the heading
 * after it at a limited rate and moves in short steps that stop or slide at solid cells. A cruise
 * writes the position directly, with no such test. Boost, urgency, brake and turn rate carry over
 * between frames, so every mode change has to leave them consistent.
 */
#include "game/mining/player_ship.h"

#include <algorithm>
#include <cmath>

#include "game/seams/drone_hooks.h"
#include "game/seams/game_tracking.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"

namespace orv::run {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

float Sqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
float Len2(Vec2 v) { return v.x * v.x + v.y * v.y; }
float Len(Vec2 v) { return Sqrt(Len2(v)); }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// A vector of length 1e-5 or less becomes zero rather than a division by almost nothing, so
// callers that need a direction test the length first or supply a fallback.
Vec2 Normalized(Vec2 v) {
  const float l = Len(v);
  return l > 1e-5f ? Vec2{v.x / l, v.y / l} : Vec2{};
}
float AngleOf(Vec2 v) { return static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x))) * kRadToDeg; }
Vec2 FromAngle(float deg) {
  const double r = static_cast<double>(deg) * kDegToRad;
  return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}
Vec2 Rotate(Vec2 v, float deg) {
  const double r = static_cast<double>(deg) * kDegToRad;
  const float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// The angle between u and v (0..180) with the sign of their cross product (0 counts as positive).
float SignedAngle(Vec2 u, Vec2 v) {
  const float d = Sqrt(Len2(u) * Len2(v));
  if (d < 1e-15f) return 0;
  // Rounding can push the quotient slightly past 1 for parallel vectors, and acos would then
  // return NaN, which would spread into the heading.
  const float cosv = std::clamp(Dot(u, v) / d, -1.0f, 1.0f);
  const float a = static_cast<float>(std::acos(static_cast<double>(cosv))) * kRadToDeg;
  const float cross = u.x * v.y - u.y * v.x;
  return cross >= 0 ? a : -a;
}
float UnsignedAngle(Vec2 u, Vec2 v) { return std::fabs(SignedAngle(u, v)); }
// The shortest difference from a to b, in (-180, 180].
float DeltaAngle(float a, float b) {
  // fmod keeps the sign of its first argument, so both ends need folding: from 350 to 10 gives
  // -340, then +20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}
// Turns a unit direction toward an angle by at most max_deg degrees, the shorter way.
Vec2 TurnToward(Vec2 dir, float target_deg, float max_deg) {
  const float cur = AngleOf(dir);
  const float d = DeltaAngle(cur, target_deg);
  // Landing exactly on the target within the last step keeps the direction from swinging back and
  // forth across it.
  if (std::fabs(d) <= max_deg) return FromAngle(target_deg);
  return FromAngle(cur + (d > 0 ? max_deg : -max_deg));
}
float SmoothStep01(float t) { return t * t * (3 - 2 * t); }
float MoveTowards(float v, float target, float step) { return math::MoveTowards(v, target, step); }
}  // namespace

void PlayerShip::Init(const PlanetFrame* planet, CreditEconomy* credit, EnergyEconomy* energy) {
  planet_ = planet;
  credit_ = credit;
  energy_ = energy;
}

// Places the ship at once: the filtered direction and the drawn angle snap to the heading and the
// turn rate is cleared, so no earlier turn carries on. A near-zero heading keeps the old one.
// Boost and cruise state are left alone.
void PlayerShip::SetState(Vec2 world_pos, Vec2 heading) {
  pos_ = world_pos;
  if (Len2(heading) > 1e-4f) heading_ = Normalized(heading);
  desired_smoothed_ = heading_;
  turn_vel_deg_ = 0;
  visual_angle_deg_ = AngleOf(heading_) - 90;
}

// All factors multiply, so a single zero stops the ship. MoveSpeed itself is not included, and the
// travel boost is applied separately by the callers.
float PlayerShip::SpeedBuffMultiplier() const {
  return SkillBuffs::MoveSpeedMultiplier() * InventoryStats::MoveSpeedMultiplier * DroneStats::MoveSpeedMultiplier *
         PrestigeEffects::MoveSpeedMult() * EventRunHooks::MoveSpeedMult() * PlayerData::AdSpeedBoostMultiplier();
}

float PlayerShip::EffectiveAttackSpeed() const {
  return AttackSpeed * PrestigeEffects::AttackSpeedMult() * EventRunHooks::AttackSpeedMult() *
         PlayerData::AdSpeedBoostMultiplier();
}

float PlayerShip::TravelBoostMultiplier() const {
  return 1 + (std::max(1.0f, BoostMaxMultiplier) - 1) * SmoothStep01(boost01_);
}

float PlayerShip::TravelFxIntensity01() const {
  if (cruising_) return 1;
  return std::max({boost01_, ad_boost_fx01_, arrival_fx01_});
}

// Eases from the start to the target speed over FinaleDescentEaseSeconds; zero or less means the
// target speed at once. From 1.25 to 4.5, halfway through the ease gives 2.875. An arrival sets
// both ends equal, so its speed is constant.
float PlayerShip::CurrentCruiseSpeed() const {
  const float t = FinaleDescentEaseSeconds <= 0 ? 1.0f : std::clamp(finale_t_ / FinaleDescentEaseSeconds, 0.0f, 1.0f);
  return cruise_start_speed_ + (cruise_target_speed_ - cruise_start_speed_) * SmoothStep01(t);
}

// Uses the drawn angle, which lags behind the heading, so the point stays on the nose as
// displayed. Target search in SteeringStep starts here, not at the ship's centre.
Vec2 PlayerShip::MuzzlePosition() const { return pos_ + Rotate(MuzzleLocalOffset, visual_angle_deg_); }

bool PlayerShip::HasLiveAttackAction() const {
  for (const auto& a : attacks_)
    if (a->HasLiveAction()) return true;
  return false;
}

float PlayerShip::DesiredFramingRadius() const {
  float r = 0;
  for (const auto& a : attacks_)
    if (a->HasLiveAction()) r = std::max(r, a->DesiredFramingRadius());
  return r;
}

void PlayerShip::AddAttack(std::shared_ptr<ShipWeapon> attack) {
  if (!attack) return;
  // A weapon listed twice would be ticked twice a frame.
  for (const auto& a : attacks_)
    if (a == attack) return;
  attacks_.push_back(std::move(attack));
}

bool PlayerShip::RemoveAttack(const ShipWeapon* attack) {
  auto it = std::find_if(attacks_.begin(), attacks_.end(), [&](const auto& a) { return a.get() == attack; });
  if (it == attacks_.end()) return false;
  // basic_ is a plain pointer that owns nothing; it must be cleared before the erase, which may
  // destroy the weapon.
  if (basic_ == attack) basic_ = nullptr;
  attacks_.erase(it);
  return true;
}

void PlayerShip::RegisterBasicAttack(std::shared_ptr<ShipWeapon> basic) {
  if (!basic) return;
  // Read before the move below, which leaves the shared pointer empty. A basic attack registered
  // earlier stays in the list as an ordinary one.
  basic_ = basic.get();
  AddAttack(std::move(basic));
}

void PlayerShip::AddSkill(std::shared_ptr<ShipSkill> skill) {
  if (!skill) return;
  for (const auto& s : skills_)
    if (s == skill) return;
  skills_.push_back(std::move(skill));
}

bool PlayerShip::RemoveSkill(const ShipSkill* skill) {
  auto it = std::find_if(skills_.begin(), skills_.end(), [&](const auto& s) { return s.get() == skill; });
  if (it == skills_.end()) return false;
  skills_.erase(it);
  return true;
}

ShipSkill* PlayerShip::FindSkill(SkillKind kind) const {
  for (const auto& s : skills_)
    if (s && s->Kind() == kind) return s.get();
  return nullptr;
}

bool PlayerShip::TryActivateSkill(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= skills_.size()) return false;
  // Goes through the kind, so if two entries share a kind the first in the list is the one
  // activated.
  return TryActivateSkill(skills_[static_cast<std::size_t>(index)]->Kind());
}

bool PlayerShip::TryActivateSkill(SkillKind kind) {
  ShipSkill* found = FindSkill(kind);
  if (!found) return false;
  // Held: an activation's listeners may rebuild the list.
  std::shared_ptr<ShipSkill> skill;
  for (const auto& s : skills_)
    if (s.get() == found) skill = s;
  // The sound, the signal and the tracking follow only a successful activation; a refusal returns
  // without any of them.
  if (!skill->TryActivate(this, planet_, energy_)) return false;
  if (SkillActivateSound) SkillActivateSound();
  SkillActivations::Activated.Emit();
  GameTracking::SkillActivated();
  return true;
}

void PlayerShip::Tick(float dt) {
  if (!planet_ || !credit_) return;
  if (GamePaused && GamePaused()) return;
  // The negated comparison also rejects NaN, which would otherwise stick in the clock and the
  // position. A dt of zero passes.
  if (!(dt >= 0) || !std::isfinite(dt)) return;
  time_ += dt;
  const float ad_target = PlayerData::AdSpeedBoostMultiplier() > 1 ? 1.0f : 0.0f;
  // Ramp times are for the full 0 to 1 range, hence the step of dt / time; zero or less jumps
  // straight to the target.
  const float ad_time = ad_target > ad_boost_fx01_ ? BoostRampUpSeconds : BoostRampDownSeconds;
  ad_boost_fx01_ = ad_time <= 0 ? ad_target : MoveTowards(ad_boost_fx01_, ad_target, dt / ad_time);
  // Works from either side of 1, as the ship may leave an arrival cruise faster or slower than its
  // normal speed. It runs before the movement, so the frame that releases the cruise still moves
  // at the full carried-over speed.
  if (arrival_speed_mult_ != 1) arrival_speed_mult_ = MoveTowards(arrival_speed_mult_, 1, dt * arrival_speed_rate_);
  if (arrival_fx01_ > 0) arrival_fx01_ = MoveTowards(arrival_fx01_, 0, dt / std::max(BoostRampDownSeconds, 1e-4f));
  // Movement comes before the weapons so that they act from this frame's position and heading.
  if (cruising_) {
    CruiseStep(dt);
  } else {
    SteeringStep(dt);
  }
  // Copies: a weapon may change the ship's lists while it runs.
  for (std::size_t i = 0; i < attacks_.size(); ++i) {
    // The loop uses an index and rereads the size, since an add or erase during a tick would
    // invalidate iterators. The held copy keeps a weapon that removes itself alive until its
    // visuals have ticked.
    auto a = attacks_[i];
    a->Tick(dt, *this, *planet_, credit_);
    a->TickVisuals(dt);
  }
  for (std::size_t i = 0; i < skills_.size(); ++i) {
    auto s = skills_[i];
    s->Tick(dt);
  }
}

void PlayerShip::BoostTowardZero(float dt) {
  boost01_ = BoostRampDownSeconds <= 0 ? 0.0f : MoveTowards(boost01_, 0, dt / BoostRampDownSeconds);
}

// Sets the boost from how long the trip would take at unboosted speed. With the defaults and no
// buffs, 7.1875 units at 1.25 take 5.75 s, and (5.75 - 3.5) / (8 - 3.5) gives a target of 0.5.
// Unusable tuning, such as a start time not below the full time, leaves the target at 0, so the
// boost ramps down.
void PlayerShip::UpdateBoost(float dist, float dt) {
  float target = 0;
  const float v = MoveSpeed * SpeedBuffMultiplier();
  if (dist > 0 && BoostMaxMultiplier > 1 && v > 1e-4f && BoostStartTripSeconds < BoostFullTripSeconds) {
    const float t = (dist / v - BoostStartTripSeconds) / (BoostFullTripSeconds - BoostStartTripSeconds);
    if (t >= 0) target = std::min(t, 1.0f);
  }
  const float time = target > boost01_ ? BoostRampUpSeconds : BoostRampDownSeconds;
  boost01_ = time <= 0 ? target : MoveTowards(boost01_, target, dt / time);
}

// Keeps the turning side when the goal lies almost straight behind, where the sign of the angle
// can flip each frame and the ship would dither. After +170, an input of -170 still returns +170.
// The side is held until an angle drops below 120; between 120 and 165 the input passes unchanged.
// SteeringStep calls this for both of its angles, and they share the one stored side.
float PlayerShip::ResolveAngle(float e) {
  const float a = std::fabs(e);
  if (a >= 165) {
    if (reverse_side_ == 0) reverse_side_ = e >= 0 ? 1 : -1;
    return a * static_cast<float>(reverse_side_);
  }
  if (a < 120) reverse_side_ = 0;
  return e;
}

bool PlayerShip::InSolid(Vec2 world) const {
  const Vec2 c = planet_->WorldToCell(world);
  const float fx = std::floor(c.x), fy = std::floor(c.y);
  // Converting a float outside int's range is undefined, so far-off and NaN positions count as
  // empty space before the cast. The caller must already know that the planet has a grid.
  if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) return false;
  return planet_->Grid()->IsSolid(static_cast<int>(fx), static_cast<int>(fy));
}

void PlayerShip::SteeringStep(float dt) {
  MiningGrid* grid = planet_->Grid();
  if (MoveSpeed <= 0 || !grid) return;
  const Vec2 pos = pos_;
  const float c = planet_->CellSize();
  Vec2 desired;
  if (Len2(ExternalIntent) > 1e-4f) {
    BoostTowardZero(dt);
    desired = Normalized(ExternalIntent);
  } else {
    const Vec2 muzzle = MuzzlePosition();
    const auto target = grid->FindNearestSolid(planet_->WorldToCell(muzzle), -1);
    // With nothing solid left the ship coasts along its heading, and urgency and brake are reset
    // so that no old braking slows it.
    if (!target && grid->SolidCount() < 1) {
      BoostTowardZero(dt);
      urgency01_ = 0;
      brake_factor_ = 1;
      Advance(heading_, dt);
      return;
    }
    // No target although solid cells remain: head for the middle of the grid. This path turns the
    // heading directly, so the filtered direction and turn rate are reset to match it for when
    // normal steering resumes.
    if (!target) {
      const Vec2 centre = planet_->CellCenterToWorld(grid->Size() / 2, grid->Size() / 2);
      UpdateBoost(Len(centre - muzzle), dt);
      heading_ = TurnToward(heading_, AngleOf(centre - pos), MaxTurnDegPerSec * std::max(1.0f, SpeedBuffMultiplier()) * dt);
      desired_smoothed_ = heading_;
      turn_vel_deg_ = 0;
      urgency01_ = 0;
      brake_factor_ = 1;
      Advance(heading_, dt);
      return;
    }
    const Vec2 d = planet_->CellCenterToWorld(*target) - muzzle;
    UpdateBoost(Len(d), dt);
    desired = Len2(d) > 1e-6f ? Normalized(d) : heading_;
  }

  // Avoidance: solid cells within the repel radius push the ship away, harder the nearer they are.
  const float r = AttackDistance * RepelRadiusMultiplier;
  Vec2 repel{};
  if (r > 0 && c > 0) {
    const int n = static_cast<int>(std::ceil(r / c));
    const Vec2 own = planet_->WorldToCell(pos);
    const float ox = std::floor(own.x), oy = std::floor(own.y);
    if (std::fabs(ox) < 1e9f && std::fabs(oy) < 1e9f) {
      const int sx = static_cast<int>(ox), sy = static_cast<int>(oy);
      const float r2 = r * r, inv_r2 = 1.0f / r2;
      // Only the rows and columns inside the grid can hold solid cells.
      const int y0 = std::max(sy - n, 0), y1 = std::min(sy + n, grid->Size() - 1);
      const int x0 = std::max(sx - n, 0), x1 = std::min(sx + n, grid->Size() - 1);
      grid->ForEachSolidIn(x0, y0, x1 + 1, y1 + 1, [&](int x, int y) {
        const Vec2 v = pos - planet_->CellCenterToWorld(x, y);
        const float b = Len2(v);
        // The push has length 1/d² - 1/r², which fades to zero at the radius, so cells entering it
        // cause no jolt. With r = 3, a cell at distance 1 pushes 0.89 and one at distance 2 pushes
        // 0.14. A cell centre right on the ship is skipped, as it gives no direction and would
        // divide by zero.
        if (b >= 1e-6f && b <= r2) repel = repel + v * ((1.0f / b - inv_r2) / Sqrt(b));
      });
    }
  }

  // Floored at 1 so that a slowdown does not also weaken the turning.
  const float m = std::max(1.0f, SpeedBuffMultiplier());
  const Vec2 steer = desired * SeekStrength + repel * RepelStrength;
  float u = 0;
  // Urgency matters only when buffs make the ship faster than its turning was tuned for. It rises
  // with the heading error: with limits of 25 and 90 degrees, an error of 57.5 gives 0.5.
  if (m > 1.01f) {
    if (Len2(steer) > 1e-6f) {
      const float a = UnsignedAngle(steer, heading_);
      const float soft = SoftTurnErrorDeg, hard = std::max(HardTurnErrorDeg, soft + 1);
      u = std::clamp((a - soft) / (hard - soft), 0.0f, 1.0f);
    }
    const float look = std::max(0.0f, BrakeLookaheadSeconds) * MoveSpeed * SpeedBuffMultiplier() * TravelBoostMultiplier();
    if (look > 0.001f) {
      // Samples the path ahead at quarters of the lookahead distance, nearest first. A hit gives
      // 1, 0.75, 0.5 or 0.25, so the first one found is the strongest and the loop can stop.
      for (int j = 1; j <= 4; ++j) {
        if (InSolid(pos + heading_ * (look * 0.25f * static_cast<float>(j)))) {
          u = std::max(u, 1.25f - 0.25f * static_cast<float>(j));
          break;
        }
      }
    }
  }
  urgency01_ = MoveTowards(urgency01_, u, dt / std::max(UrgencySmoothSeconds, 0.02f));
  // Scales turning from 1 when calm up to the full speed factor when urgent: m = 2 with urgency
  // 0.5 gives 1.5.
  const float k = (m - 1) * std::clamp(urgency01_, 0.0f, 1.0f) + 1;
  if (Len2(steer) > 1e-6f) {
    const float e = ResolveAngle(SignedAngle(desired_smoothed_, steer));
    const float lim = k * DesiredFilterDegPerSec * dt;
    desired_smoothed_ = Rotate(desired_smoothed_, std::clamp(e, -lim, lim));
  }
  const float b = Sqrt(TravelBoostMultiplier());
  const float err = ResolveAngle(SignedAngle(heading_, desired_smoothed_));
  const float max_rate = k * b * MaxTurnDegPerSec;
  // The wanted rate shrinks with the remaining error, so the turn eases out instead of
  // overshooting. At a limit of 270 degrees per second it is capped beyond 67.5 degrees.
  const float want = std::clamp(4 * err, -max_rate, max_rate);
  // Acceleration grows with k squared because the angle covered while reaching a rate is rate² /
  // (2 * acceleration); with the rate scaled by k, that angle stays the same.
  turn_vel_deg_ = MoveTowards(turn_vel_deg_, want, b * k * k * TurnAccelDegPerSec2 * dt);
  heading_ = Normalized(Rotate(heading_, turn_vel_deg_ * dt));
  // Braking can at most cancel the speed buff, never go below the unbuffed speed. With m = 2, full
  // urgency and strength 0.65 the factor is 0.675.
  brake_factor_ = 1 + (1 / m - 1) * std::clamp(urgency01_ * TurnBrakeStrength, 0.0f, 1.0f);
  Advance(heading_, dt);
}

void PlayerShip::Advance(Vec2 dir, float dt) {
  const float c = planet_->CellSize();
  float dist = arrival_speed_mult_ * brake_factor_ * MoveSpeed * SpeedBuffMultiplier() * TravelBoostMultiplier() * dt;
  if (std::isfinite(dist) && dist > 0 && planet_->Grid()) {
    // Steps of at most 0.4 of a cell keep the solid test from jumping over one. With cells of 0.1,
    // a move of 0.1 becomes three steps of about 0.033.
    const float max_step = std::max(0.4f * c, 0.01f);
    // A pathological frame (a huge speed factor) is shortened rather than taken in long steps
    // that could pass through cells.
    dist = std::min(dist, max_step * static_cast<float>(kMaxSubSteps));
    const int n = std::max(1, static_cast<int>(std::ceil(dist / max_step)));
    const float step = dist / static_cast<float>(n);
    Vec2 current = pos_;
    for (int i = 0; i < n; ++i) {
      Vec2 next = current + dir * step;
      if (InSolid(next)) {
        // A blocked step is tried again along the cell's face, and the result is tested too, since
        // it may run into a neighbour. If that fails, the ship keeps the distance already covered.
        const Vec2 s = Slide(current, dir, step);
        if (Len2(s) <= 1e-8f) break;
        next = current + s;
        if (InSolid(next)) break;
      }
      current = next;
    }
    pos_ = current;
  }
  FollowVisualAngle(dt);
}

void PlayerShip::FollowVisualAngle(float dt) {
  // The exponential makes the catch-up independent of frame rate: 0.1 s closes about 63% of the
  // gap, whether in one frame or several. The 90 taken off below converts from a heading angle,
  // where 0 points right, to the drawn angle, where 0 points up.
  const float f = std::clamp(1.0f - static_cast<float>(std::exp(-10.0 * static_cast<double>(dt))), 0.0f, 1.0f);
  visual_angle_deg_ += DeltaAngle(visual_angle_deg_, AngleOf(heading_) - 90) * f;
}

// Returns the step to take along the face of the blocking cell, or zero when the ship meets it
// head-on. The face is chosen by the larger offset between the ship and the cell's centre.
Vec2 PlayerShip::Slide(Vec2 from, Vec2 dir, float length) const {
  const Vec2 a = planet_->WorldToCell(from);
  const Vec2 bpos = planet_->WorldToCell(from + dir * length);
  const Vec2 d = bpos - a;
  if (Len2(d) < 1e-8f) return {};
  const auto hit = planet_->Grid()->Raycast(a, Normalized(d), Len(d) + 1);
  if (!hit) return dir * length;
  const Vec2 h = planet_->CellCenterToWorld(*hit);
  const float dx = from.x - h.x, dy = from.y - h.y;
  const Vec2 normal = std::fabs(dx) >= std::fabs(dy) ? Vec2{dx >= 0 ? 1.0f : -1.0f, 0} : Vec2{0, dy >= 0 ? 1.0f : -1.0f};
  const float f = -Dot(dir, normal);
  if (f <= 0) return dir * length;
  const Vec2 w = dir + normal * f;
  const float wl = Len(w);
  if (wl < 1e-4f) return {};
  // Stretched back to the full step, so sliding costs no speed: direction (0.6, -0.8) against a
  // normal of (0, 1) leaves (0.6, 0), which becomes (length, 0).
  return w * (length / wl);
}

void PlayerShip::BeginDepartureCruise(Vec2 dir) {
  // A repeated call during a departure must not restart the ease, but a departure may take over
  // from an arrival.
  if (cruising_ && !arrival_) return;
  const float start = MoveSpeed * SpeedBuffMultiplier() * TravelBoostMultiplier();
  finale_t_ = 0;
  cruising_ = true;
  arrival_ = false;
  // The heading is not snapped here; CruiseStep turns it gradually. No release condition applies
  // to a departure, so it lasts until BeginArrivalCruise replaces it.
  cruise_dir_ = Len2(dir) <= 1e-4f ? Vec2{0, -1} : Normalized(dir);
  cruise_start_speed_ = start;
  cruise_target_speed_ = std::max(FinaleDescentSpeed, MoveSpeed * SpeedBuffMultiplier());
  ExternalIntent = {};
}

void PlayerShip::BeginArrivalCruise(Vec2 dir, float speed) {
  finale_t_ = 0;
  cruising_ = true;
  arrival_ = true;
  cruise_dir_ = Len2(dir) <= 1e-4f ? Vec2{0, -1} : Normalized(dir);
  heading_ = cruise_dir_;
  const float v = speed <= 0 ? FinaleDescentSpeed : speed;
  cruise_start_speed_ = cruise_target_speed_ = v;
  // Must be cleared, because any leftover intent would make CruiseStep release the arrival on its
  // first frame.
  ExternalIntent = {};
}

bool PlayerShip::NearArrivalRock() const {
  const MiningGrid* grid = planet_->Grid();
  if (!grid) return false;
  const auto cell = grid->FindNearestSolid(planet_->WorldToCell(pos_), -1);
  if (!cell) return false;
  // The reach grows to half a second of flight at high speed, so a fast ship is released in time:
  // at speed 8 it is 4 units instead of the default 3.
  const float reach = std::max(ArrivalReleaseDistance, CurrentCruiseSpeed() * 0.5f);
  return Len(planet_->CellCenterToWorld(*cell) - pos_) <= reach;
}

void PlayerShip::ReleaseArrivalCruise() {
  const float speed = CurrentCruiseSpeed();
  cruising_ = false;
  arrival_ = false;
  desired_smoothed_ = heading_;
  turn_vel_deg_ = 0;
  urgency01_ = 0;
  brake_factor_ = 1;
  const float normal = MoveSpeed * SpeedBuffMultiplier() * TravelBoostMultiplier();
  // Carries the cruise speed over as a factor on the normal speed, which Tick then brings back to
  // 1. From 4.5 to a normal 1.25 the factor is 3.6, and the rate of 2.6 / 0.6 ends the blend after
  // 0.6 s.
  arrival_speed_mult_ = normal <= 1e-4f ? 1.0f : speed / normal;
  arrival_speed_rate_ = std::fabs(arrival_speed_mult_ - 1) / std::max(ArrivalSpeedBlendSeconds, 0.05f);
  arrival_fx01_ = 1;
}

void PlayerShip::CruiseStep(float dt) {
  if (arrival_) {
    bool release = Len2(ExternalIntent) > 1e-4f;
    if (!release && planet_->Grid()) {
      const int half = planet_->Grid()->Size() / 2;
      // The dot product turns zero or negative once the ship is level with or past the grid's
      // middle, which ends the arrival even when no rock was near.
      release = NearArrivalRock() || Dot(cruise_dir_, planet_->CellCenterToWorld(half, half) - pos_) <= 0;
    }
    if (release) {
      ReleaseArrivalCruise();
      // Steering takes over in the same frame, so the ship does not stand still for one, and the
      // solid test applies before it moves any further.
      SteeringStep(dt);
      return;
    }
  }
  finale_t_ += dt;
  const float v = CurrentCruiseSpeed();
  heading_ = TurnToward(heading_, AngleOf(cruise_dir_), FinaleTurnDegPerSec * dt);
  pos_ = pos_ + heading_ * (v * dt);
  FollowVisualAngle(dt);
}

}  // namespace orv::run
