/*
 * Flies one ship and chooses what it shoots at. Update drives each frame: while the fleet holds,
 * the ship is pinned to its slot; otherwise it keeps or searches a target, and Steer picks a cell
 * to fly toward, turns the heading and moves through AdvanceAlong. The target cell and the seek
 * cell are separate: firing depends on the first, flight on the second. Weapons tick last, after
 * the move and the new can_fire_ value. SetField has to come first, since Update does nothing
 * without a field.
 */
#include "game/events/asteroid/asteroid_ship.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/math.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {
namespace {

constexpr float kRad2Deg = 57.29577951308232f;
constexpr float kDeg2Rad = 0.017453292519943295f;

float SignedAngleDeg(Vec2 from, Vec2 to) {
  return std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y) * kRad2Deg;
}
Vec2 RotateDeg(Vec2 v, float deg) {
  const float a = deg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
float MoveToward(float v, float target, float step) {
  if (std::fabs(target - v) <= step) return target;
  return v + (target > v ? step : -step);
}
// Shortest signed turn in degrees: from 350 to 10 the remainder is -340, which becomes 20.
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

AsteroidShip::AsteroidShip(AsteroidFleet& fleet, AsteroidRun& run, std::int32_t index, const run::PlayerShip& tuning,
                           Vec2 at, float now)
    : fleet_(fleet), run_(run), index_(index), tuning_(), pos_(at) {
  run::ApplyShipTuning(tuning, tuning_);
  const auto* ships = run_.economy.Ships();
  // An index outside the configured ships leaves def_ at its defaults.
  if (ships && index >= 0 && index < static_cast<std::int32_t>(ships->size())) def_ = (*ships)[index];
  reach_ = run_.config() ? (*run_.config())->ShipReach : 11.0f;
  spawn_time_ = now;
  ResetMotion();
}

AsteroidShip::~AsteroidShip() = default;

Vec2 AsteroidShip::Here() const { return field_ ? field_->WorldToCell(pos_) : pos_; }

Vec2 AsteroidShip::TargetCellCenter() const {
  if (target_ < 0 || !field_) return Here();
  // A cell index is x + y * Size, so cell 23 on a field 10 wide has its centre at (3.5, 2.5).
  return {target_ % field_->Size() + 0.5f, target_ / field_->Size() + 0.5f};
}

// Cell indices belong to one field, so the target and, through ResetMotion, the seek cell are
// dropped here. The weapons are told last, when the ship already has its new field and position.
void AsteroidShip::SetField(AsteroidField* field, Vec2 entry) {
  field_ = field;
  pos_ = entry;
  ResetMotion();
  search_timer_ = 0;
  target_ = -1;
  for (auto& w : weapons_) w->OnFieldChanged();
}

void AsteroidShip::ResetMotion() {
  boost_ = urgency_ = 0;
  turn_velocity_ = 0;
  reverse_side_ = 0;
  brake_ = 1;
  angle_ = -90;
  heading_ = desired_ = {1, 0};
  seek_cell_ = -1;
  seek_timer_ = 0;
}

void AsteroidShip::Mount(std::unique_ptr<AsteroidWeapon> weapon) { weapons_.push_back(std::move(weapon)); }

void AsteroidShip::Unmount(std::int32_t weapon) {
  // Walks backwards so that an erase does not shift entries still to be checked. Erasing destroys
  // the weapon, so pointers from FindWeapon must not outlive this call.
  for (std::size_t i = weapons_.size(); i-- > 0;)
    if (weapons_[i]->Position() == weapon) weapons_.erase(weapons_.begin() + static_cast<std::ptrdiff_t>(i));
}

bool AsteroidShip::HasWeapon(std::int32_t weapon) const { return FindWeapon(weapon) != nullptr; }

AsteroidWeapon* AsteroidShip::FindWeapon(std::int32_t weapon) const {
  for (const auto& w : weapons_)
    if (w->Position() == weapon) return w.get();
  return nullptr;
}

bool AsteroidShip::InReach(std::int32_t cell, Vec2 from) const {
  if (!field_ || !field_->IsSolid(cell)) return false;
  const Vec2 c{cell % field_->Size() + 0.5f, cell / field_->Size() + 0.5f};
  // The extra 1.5 cells keep a target from dropping out at the very edge: with a reach of 11 it is
  // held up to 12.5 cells away.
  return (c - from).sqrMagnitude() <= (reach_ + 1.5f) * (reach_ + 1.5f);
}

// Fills the shared scratch list rock_cells_ and needs a field. Returns -1 for no rock or a rock
// without cells; on equal distances the first cell wins.
std::int32_t AsteroidShip::NearestCellOf(std::int32_t rock, Vec2 from) {
  if (rock < 0) return -1;
  field_->RockCells(rock, rock_cells_);
  std::int32_t best = -1;
  float best_d = 0;
  for (std::int32_t k : rock_cells_) {
    const Vec2 c{k % field_->Size() + 0.5f, k / field_->Size() + 0.5f};
    const float d = (c - from).sqrMagnitude();
    if (best < 0 || d < best_d) best = k, best_d = d;
  }
  return best;
}

// Prefers the fleet's current rock, but only when its nearest cell lies within the plain reach;
// otherwise the nearest solid cell of whatever rock is taken. The result can still fail InReach,
// so Update tests it again.
std::int32_t AsteroidShip::NearestTarget(Vec2 from, std::int32_t rock) {
  const auto n = field_->Grid().FindNearestSolid(from, static_cast<int>(std::ceil(reach_)) + 2);
  if (!n) return -1;
  const std::int32_t ni = n->x + n->y * field_->Size();
  if (rock < 0 || field_->RockAt(n->x, n->y) == rock) return ni;
  const std::int32_t c = NearestCellOf(rock, from);
  if (c < 0) return ni;
  const Vec2 cc{c % field_->Size() + 0.5f, c / field_->Size() + 0.5f};
  return (cc - from).sqrMagnitude() <= reach_ * reach_ ? c : ni;
}

// Chooses the cell to fly toward. Normally that is the nearest solid cell if it belongs to the
// rock, found afresh each frame; if another rock is nearer, the cached cell of the wanted rock is
// used. For a ship away from its group, distance is measured from the middle of the others, which
// draws it back to them.
std::int32_t AsteroidShip::SeekCell(std::int32_t rock, Vec2 muzzle, bool for_group, Vec2 middle, float dt) {
  const Vec2 from = field_->WorldToCell(muzzle);
  if (!for_group) {
    const auto n = field_->Grid().FindNearestSolid(from, -1);
    if (!n) return -1;
    if (rock < 0 || field_->RockAt(n->x, n->y) == rock) {
      seek_cell_ = -1;
      return n->x + n->y * field_->Size();
    }
  } else if (rock < 0) {
    return -1;
  }
  seek_timer_ -= dt;
  // Scanning a whole rock is limited to once per refresh period, unless the cached cell is gone or
  // the point it was measured from has changed kind.
  if (seek_cell_ < 0 || !field_->IsSolid(seek_cell_) || seek_for_group_ != for_group || seek_timer_ <= 0) {
    seek_timer_ = kSeekRefreshSeconds;
    seek_for_group_ = for_group;
    seek_cell_ = NearestCellOf(rock, for_group ? field_->WorldToCell(middle) : from);
  }
  return seek_cell_;
}

float AsteroidShip::EffectiveSpeed() const {
  return (run_.config() ? (*run_.config())->ShipSpeed : 1.35f) * run_.economy.FlightSpeedMult();
}

float AsteroidShip::TravelBoostMultiplier() const {
  const float b = boost_;
  // Smoothstep of boost_, so speed changes gently at both ends: with a maximum of 3 and boost_ at
  // 0.5 the result is 2.
  return 1 + (std::max(tuning_.BoostMaxMultiplier, 1.0f) - 1) * b * b * (3 - 2 * b);
}

void AsteroidShip::UpdateTravelBoost(float distance, float dt) {
  float goal = 0;
  const float v = EffectiveSpeed();
  if (distance > 0 && tuning_.BoostMaxMultiplier > 1 && tuning_.BoostStartTripSeconds < tuning_.BoostFullTripSeconds &&
      v > 0.0001f) {
    // The trip is timed at unboosted speed. With a start of 2 s and a full boost at 6 s, a trip of
    // 4 s gives a goal of 0.5.
    goal = (distance / v - tuning_.BoostStartTripSeconds) / (tuning_.BoostFullTripSeconds - tuning_.BoostStartTripSeconds);
    goal = std::isfinite(goal) ? math::Clamp01(goal) : 0;
  }
  const float ramp = goal > boost_ ? tuning_.BoostRampUpSeconds : tuning_.BoostRampDownSeconds;
  // The ramp times are for the whole way from 0 to 1; zero or less jumps straight to the goal.
  boost_ = ramp <= 0 ? goal : MoveToward(boost_, goal, dt / ramp);
}

// Near a half turn the sign of the angle flips easily, which would make the ship waver. The side
// chosen at 165 degrees or more is kept until the angle falls below 120: after 170, an angle of
// -175 is returned as 175. Both turning steps in Steer share this side.
float AsteroidShip::ApplyReverse(float a) {
  if (std::fabs(a) >= 165) {
    if (reverse_side_ == 0) reverse_side_ = a >= 0 ? 1 : -1;
    return std::fabs(a) * static_cast<float>(reverse_side_);
  }
  if (std::fabs(a) < 120) reverse_side_ = 0;
  return a;
}

bool AsteroidShip::WouldHitSolid(Vec2 world) const {
  const Vec2 c = field_->WorldToCell(world);
  return field_->IsSolid(static_cast<std::int32_t>(std::floor(c.x)), static_cast<std::int32_t>(std::floor(c.y)));
}

Vec2 AsteroidShip::SlideAlongObstacle(Vec2 from, Vec2 dir, float distance) const {
  const Vec2 a = field_->WorldToCell(from), b = field_->WorldToCell(from + dir * distance);
  const Vec2 d = b - a;
  if (d.sqrMagnitude() < 1e-8f) return {};
  const auto hit = field_->Grid().Raycast(a, d.normalized(), d.magnitude() + 1);
  if (!hit) return dir * distance;
  const Vec2 c = field_->CellToWorld(hit->x, hit->y);
  const float dx = from.x - c.x, dy = from.y - c.y;
  // The face hit is judged from the axis on which the ship is farther from the cell's centre.
  const Vec2 normal = std::fabs(dx) >= std::fabs(dy) ? Vec2{dx >= 0 ? 1.0f : -1.0f, 0} : Vec2{0, dy >= 0 ? 1.0f : -1.0f};
  const float k = -Vec2::Dot(dir, normal);
  if (k <= 0) return dir * distance;
  // Removes the part of the direction that runs into the face. For (0.8, 0.6) against a face with
  // normal (-1, 0), k is 0.8 and (0, 0.6) remains, stretched back to the full distance. A head-on
  // hit leaves nothing, and the ship stays put.
  const Vec2 slide = dir + normal * k;
  return slide.magnitude() >= 0.0001f ? slide.normalized() * distance : Vec2{};
}

void AsteroidShip::AdvanceAlong(float dt) {
  const float step = EffectiveSpeed() * TravelBoostMultiplier() * brake_ * dt;
  // Substeps of at most 0.4 cells keep a fast ship from jumping over a wall: a step of 1 becomes
  // three. Past kMaxSubSteps they grow longer instead.
  const int n = std::clamp(static_cast<int>(std::ceil(step / 0.4f)), 1, run::PlayerShip::kMaxSubSteps);
  const float sub = step / static_cast<float>(n);
  Vec2 q = pos_;
  for (int i = 0; i < n; ++i) {
    Vec2 candidate = q + heading_ * sub;
    if (WouldHitSolid(candidate)) {
      const Vec2 move = SlideAlongObstacle(q, heading_, sub);
      if (move.sqrMagnitude() <= 1e-8f) break;
      candidate = q + move;
      // The slide may lead into another solid cell, so it is tested too; the distance already
      // covered is kept.
      if (WouldHitSolid(candidate)) break;
    }
    q = candidate;
  }
  pos_ = q;
}

void AsteroidShip::Steer(std::int32_t rock, float dt) {
  const Vec2 p = pos_, h = heading_;
  const Vec2 muzzle = p + h * tuning_.MuzzleLocalOffset.y;
  const auto& ships = fleet_.Ships();
  Vec2 middle;
  float d = 0;
  bool for_group = false;
  if (ships.size() > 1) {
    // The middle leaves this ship out, so its own position does not weaken the leash.
    for (const AsteroidShip* s : ships)
      if (s != this) middle += s->pos_;
    middle /= static_cast<float>(ships.size() - 1);
    d = (p - middle).magnitude();
    for_group = d > kLeashCells;
  }
  const std::int32_t seek = SeekCell(rock, muzzle, for_group, middle, dt);
  // With nothing to seek the ship flies straight on, without brake, while its boost runs down.
  if (seek < 0) {
    UpdateTravelBoost(0, dt);
    urgency_ = 0;
    brake_ = 1;
    AdvanceAlong(dt);
    return;
  }
  const Vec2 v = field_->CellToWorld(seek) - muzzle;
  UpdateTravelBoost(v.magnitude(), dt);
  const Vec2 s = v.sqrMagnitude() > 1e-6f ? v.normalized() : h;

  Vec2 repel;
  const float rho = tuning_.AttackDistance * tuning_.RepelRadiusMultiplier;
  const auto k = static_cast<std::int32_t>(std::ceil(rho));
  const Vec2 here = Here();
  const auto bx = static_cast<std::int32_t>(std::floor(here.x)), by = static_cast<std::int32_t>(std::floor(here.y));
  for (std::int32_t i = -k; i <= k; ++i)
    for (std::int32_t j = -k; j <= k; ++j) {
      if (!field_->IsSolid(bx + j, by + i)) continue;
      const Vec2 e = p - field_->CellToWorld(bx + j, by + i);
      const float e2 = e.sqrMagnitude();
      if (e2 < 1e-6f || e2 > rho * rho) continue;
      // The push grows steeply close to a cell and fades to zero at rho: with rho at 2 it is 0.75
      // at distance 1.
      repel += e / std::sqrt(e2) * (1 / e2 - 1 / (rho * rho));
    }

  Vec2 fleet_term;
  if (ships.size() > 1) {
    Vec2 separation, headings;
    for (const AsteroidShip* o : ships) {
      if (o == this) continue;
      headings += o->heading_;
      const float g = (p - o->pos_).magnitude();
      // Falls linearly with distance, 0.5 at 1.25 cells. The 2.5 has to match kSeparationCells, or
      // the push would not end at zero there.
      if (g > 0.0001f && g < kSeparationCells) separation += (p - o->pos_) / g * ((2.5f - g) / 2.5f);
    }
    fleet_term = separation * kSeparationWeight + (headings.sqrMagnitude() > 1e-6f ? headings.normalized() : Vec2{}) * kAlignWeight;
    // The pull grows from 9 cells to its full weight at 13; at 11 it is half, 1.0. The 9 has to
    // match kHardLeashCells.
    if (d > kHardLeashCells)
      fleet_term += (middle - p).normalized() * math::Clamp01((d - 9) / kLeashRampCells) * kLeashWeight;
  }
  Vec2 desired = fleet_term + s * tuning_.SeekStrength + repel * tuning_.RepelStrength;
  // Forces can cancel out; then desired_ keeps its last direction instead of being turned toward a
  // zero vector.
  const bool normalised = desired.sqrMagnitude() > 1e-6f;
  if (normalised) desired = desired.normalized();

  const float m = std::max(run_.economy.FlightSpeedMult(), 1.0f);
  float r = 0;
  // Urgency matters only to ships sped up by the flight multiplier, which would otherwise turn too
  // wide.
  if (m > 1.01f) {
    if (normalised) {
      const float e = std::fabs(SignedAngleDeg(desired, h));
      // At least one degree above the soft error, so the division below has a positive span.
      const float hard = std::max(tuning_.HardTurnErrorDeg, tuning_.SoftTurnErrorDeg + 1);
      r = hard != tuning_.SoftTurnErrorDeg ? math::Clamp01((e - tuning_.SoftTurnErrorDeg) / (hard - tuning_.SoftTurnErrorDeg)) : 0;
    }
    const float look = EffectiveSpeed() * TravelBoostMultiplier() * std::max(tuning_.BrakeLookaheadSeconds, 0.0f);
    if (look > 0.001f)
      for (float t : {0.25f, 0.5f, 0.75f, 1.0f})
        if (WouldHitSolid(p + h * look * t)) {
          // The nearest of four probes along the heading decides: a wall at a quarter of the
          // lookahead gives 1, one at the full distance 0.25.
          r = std::max(r, 1.25f - t);
          break;
        }
  }
  urgency_ = MoveToward(urgency_, r, dt / std::max(tuning_.UrgencySmoothSeconds, 0.02f));
  // With a multiplier of 2 and urgency 0.5, u is 1.5: the turn limit grows by 1.5 and the turn
  // acceleration by 2.25.
  const float u = 1 + (m - 1) * math::Clamp01(urgency_);
  if (normalised) {
    const float a = ApplyReverse(SignedAngleDeg(desired_, desired));
    const float lim = u * tuning_.DesiredFilterDegPerSec * dt;
    desired_ = RotateDeg(desired_, std::clamp(a, -lim, lim)).normalized();
  }
  const float a = ApplyReverse(SignedAngleDeg(h, desired_));
  const float tb = std::sqrt(TravelBoostMultiplier());
  const float max_turn = u * tb * tuning_.MaxTurnDegPerSec;
  // The wanted rate is four times the remaining angle, so a 20 degree error asks for 80 degrees
  // per second and the turn eases out.
  const float wanted = std::clamp(4 * a, -max_turn, max_turn);
  turn_velocity_ = MoveToward(turn_velocity_, wanted, tb * u * u * tuning_.TurnAccelDegPerSec2 * dt);
  const Vec2 nh = RotateDeg(h, turn_velocity_ * dt);
  heading_ = nh.sqrMagnitude() > 0 ? nh.normalized() : Vec2{};
  // At full braking this cancels the flight multiplier: with m at 2, brake_ is 0.5.
  brake_ = 1 + (1 / m - 1) * math::Clamp01(urgency_ * tuning_.TurnBrakeStrength);
  AdvanceAlong(dt);
}

void AsteroidShip::Update(float dt, float now) {
  if (!field_) return;
  if (fleet_.Holding()) {
    pos_ = field_->CellPointToWorld(fleet_.HoldSlot(*this));
    ResetMotion();
    target_ = -1;
  } else {
    const std::int32_t rock = fleet_.Chunk();
    const Vec2 here = Here();
    if (!InReach(target_, here)) {
      // A target just lost is replaced at once; after a failed search the ship waits out
      // kSearchSeconds.
      const float t = (target_ >= 0 ? 0 : search_timer_) - dt;
      target_ = -1;
      search_timer_ = t;
      if (t <= 0) {
        search_timer_ = kSearchSeconds;
        const std::int32_t c = NearestTarget(here, rock);
        if (InReach(c, here)) target_ = c;
      }
    }
    Steer(rock, dt);
  }
  // Tested after the move, since the ship may have left or entered range.
  can_fire_ = InReach(target_, Here());
  const float t = math::Clamp01((now - spawn_time_) / 0.3f);
  hull_scale_ = t * t * (3 - 2 * t);
  const float goal = std::atan2(heading_.y, heading_.x) * kRad2Deg + kSpriteFacingDeg;
  // Exponential smoothing gives the same motion at different frame rates; 0.1 s closes about 63
  // percent of the gap.
  angle_ += DeltaAngle(angle_, goal) * math::Clamp01(1 - std::exp(-10 * dt));
  // Indexing keeps the loop valid if a Tick mounts a weapon and the vector grows.
  for (std::size_t i = 0; i < weapons_.size(); ++i) weapons_[i]->Tick(dt);
}

}  // namespace orv::events
