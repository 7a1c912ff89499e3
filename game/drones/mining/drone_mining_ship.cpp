/*
 * Moves the ship once per Tick: beams expire, a running shot counts down, Hover or Travel updates
 * position_, and Turn runs last because it reads the direction Travel has just set. Whether
 * travel_ is empty decides between hovering and flying. SetAnchor fills it, and Travel clears it
 * on arrival and hands its velocity to Hover through pos_vel_. Init must come before SetAnchor,
 * and the grid must outlive the ship, which keeps only a pointer to it. Stored callbacks are moved
 * out of their members before they run, so they can start the next aim or shot.
 */
#include "game/drones/mining/drone_mining_ship.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/platform/math.h"

namespace orv::drones {

namespace {

constexpr float kPi = 3.14159265358979f;

float Length(Vec3 v) { return static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z))); }

Vec3 Unit(Vec3 v) {
  const float l = Length(v);
  return l < 0.00001f ? Vec3{} : v / l;
}

float AngleDeg(Vec3 v) { return static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 / 3.141592653589793); }

// The shortest signed angle from a to b, in -180..180.
float DeltaAngle(float a, float b) {
  // fmod keeps the sign of b - a, so one correction is enough: from 170 to -170 gives -340, which
  // becomes a turn of +20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

void DroneMiningBeamFx::Show(Vec3 from, Vec3 to, MiningColor color, float width, float duration, float now) {
  From = from;
  To = to;
  Color = color;
  WidthScale = width;
  ShownAt = now;
  HideAt = now + duration;
  LiveWindow = duration;
  Visible = true;
}

void DroneMiningBeamFx::Tick(float now) {
  if (Visible && now >= HideAt) Visible = false;
}

float DroneMiningBeamFx::WidthAt(float now, float punch) const {
  // The factor runs from `punch` to 1 over kPunchSeconds. With a punch of 2, a beam 0.05 s old is
  // drawn at 1.5 times WidthScale.
  const float p = math::Clamp01((now - ShownAt) / kPunchSeconds);
  return (punch + (1.0f - punch) * p) * WidthScale;
}

float DroneMiningBeamFx::AlphaAt(float now) const {
  // A 0.08 s beam stays at full alpha until 0.04 s are left, and is at half with 0.02 s left. The
  // floor keeps a zero duration from dividing by zero.
  return Color.A * math::Clamp01((HideAt - now) / std::max(LiveWindow * kFadeFrac, 0.0001f));
}

// The floor keeps movement running at a multiplier of zero or less; the same floor guards the
// divisions by SpeedMultiplier below.
float DroneMiningShip::Dt(float dt) const { return dt * std::max(SpeedMultiplier, 0.01f); }

void DroneMiningShip::Init(const DroneMiningGrid& grid, MiningCell start, float scale, float sway_phase) {
  grid_ = &grid;
  scale_ = std::max(scale, 0.01f);
  anchor_ = start;
  position_ = grid.GridToWorldPosition(start);
  travel_.clear();
  heading_z_ = FacingAngleOffset - 90.0f;
  has_heading_ = true;
  rotation_z_ = heading_z_;
  sway_phase_ = sway_phase;
  RefreshSwayRoom();
}

Vec3 DroneMiningShip::MuzzlePosition() const {
  // Undoes FacingAngleOffset, since rotation_z_ is the flight angle plus that offset. After Init,
  // -180 minus -90 gives -90 degrees, so the nose points along negative y.
  const float a = (rotation_z_ - FacingAngleOffset) * kPi / 180.0f;
  return position_ + Vec3{std::cos(a), std::sin(a), 0.0f} * (MuzzleDistance * scale_);
}

// The anchor changes at once, so GridPosition already reports the destination while position_ is
// still on its way. A null path flies straight to `cell`; a given path should end there, because
// Hover pulls toward the anchor after arrival.
void DroneMiningShip::SetAnchor(MiningCell cell, const MiningPath* path_cells) {
  anchor_ = cell;
  BuildTravelPolyline(path_cells, cell);
  RefreshSwayRoom();
}

void DroneMiningShip::SnapTo(MiningCell cell) {
  anchor_ = cell;
  travel_.clear();
  if (grid_) position_ = grid_->GridToWorldPosition(cell);
  pos_vel_ = {};
  RefreshSwayRoom();
}

// Replaces a pending on_aimed without calling it, whereas SetAimTarget moves the point and keeps
// the callback waiting.
void DroneMiningShip::AimAt(Vec3 world_target, std::function<void()> on_aimed) {
  aim_world_ = world_target;
  on_aimed_ = std::move(on_aimed);
}

void DroneMiningShip::SetAimTarget(Vec3 world_target) { aim_world_ = world_target; }

void DroneMiningShip::ClearAim() {
  aim_world_.reset();
  on_aimed_ = nullptr;
}

// Reuses a hidden beam before growing the pool. Growth can move the vector's elements, so use the
// reference at once and don't keep it.
DroneMiningBeamFx& DroneMiningShip::FreeBeam() {
  for (DroneMiningBeamFx& b : beams_)
    if (b.IsIdle()) return b;
  beams_.emplace_back();
  return beams_.back();
}

void DroneMiningShip::ShowBeam(Vec3 target, MiningColor color, float width, float duration) {
  FreeBeam().Show(MuzzlePosition(), target, color, width, duration / std::max(SpeedMultiplier, 0.01f), now_);
  ++muzzle_flashes_;
}

void DroneMiningShip::FireAt(Vec3 target, std::function<void()> on_hit, std::function<void()> on_complete) {
  firing_ = false;
  on_complete_ = nullptr;
  ShowBeam(target, LaserBeamColor, LaserBeamWidth, LaserBeamDuration);
  // The shot always completes: a failing hit is logged, not passed on.
  try {
    if (on_hit) on_hit();
  } catch (const std::exception& e) {
    log::Error("DroneMining", std::string("A laser hit failed: ") + e.what());
  }
  // Set only after on_hit has returned, so IsFiring is false during the hit and the cooldown
  // starts after it.
  firing_ = true;
  fire_left_ = FireCooldown / std::max(SpeedMultiplier, 0.01f);
  on_complete_ = std::move(on_complete);
}

void DroneMiningShip::FireDrillShot(Vec3 target) { ShowBeam(target, DrillBeamColor, DrillBeamWidth, DrillBeamDuration); }
void DroneMiningShip::FireNovaShot(Vec3 target) { ShowBeam(target, NovaBeamColor, NovaBeamWidth, NovaBeamDuration); }

void DroneMiningShip::FireDrillTrace(Vec3 from, Vec3 to, float link_seconds) {
  FreeBeam().Show(from, to, DrillBeamColor, DrillBeamWidth * 0.8f, std::max(DrillBeamDuration, 2.0f * link_seconds), now_);
}

// Drops the pending aim and shot callbacks without calling them. The anchor stays, so a ship
// stopped in flight drifts to its destination under Hover.
void DroneMiningShip::StopAll() {
  firing_ = false;
  on_complete_ = nullptr;
  travel_.clear();
  FaceAimWhileTravelling = false;
  ClearAim();
  for (DroneMiningBeamFx& b : beams_) b.Visible = false;
}

// Counts up to two open cells on each side of the anchor, stopping at the first closed one. The
// counts are a snapshot, so they must be refreshed when neighbouring blocks change.
void DroneMiningShip::RefreshSwayRoom() {
  sway_open_left_ = sway_open_right_ = 0;
  if (!grid_) return;
  for (int i = 1; i <= 2 && grid_->IsOpen({anchor_.x - i, anchor_.y}); ++i) sway_open_left_ = i;
  for (int i = 1; i <= 2 && grid_->IsOpen({anchor_.x + i, anchor_.y}); ++i) sway_open_right_ = i;
}

void DroneMiningShip::BuildTravelPolyline(const MiningPath* path_cells, MiningCell cell) {
  travel_.clear();
  travel_seg_ = 0;
  travel_pos_ = position_;
  travel_speed_ = std::clamp(std::sqrt(pos_vel_.x * pos_vel_.x + pos_vel_.y * pos_vel_.y), 0.3f, MaxGlideSpeed);
  route_pts_.clear();
  route_pts_.push_back(position_);
  if (path_cells)
    for (MiningCell c : *path_cells) route_pts_.push_back(grid_->GridToWorldPosition(c));
  else
    route_pts_.push_back(grid_->GridToWorldPosition(cell));
  if (route_pts_.size() < 2) return;

  // Shortcuts where the straight corridor keeps its clearance from every block.
  const float c = grid_->CellSize();
  pulled_pts_.clear();
  std::size_t i = 0;
  pulled_pts_.push_back(route_pts_[0]);
  while (i < route_pts_.size() - 1) {
    std::size_t next = i + 1;
    // Tries the farthest point first, so the first clear corridor skips the most points. If none
    // is clear, the next route point is taken without a check, which guarantees progress.
    for (std::size_t j = route_pts_.size() - 1; j >= i + 2; --j) {
      if (grid_->IsCorridorClear(route_pts_[i], route_pts_[j], SwayClearance * c)) {
        next = j;
        break;
      }
    }
    pulled_pts_.push_back(route_pts_[next]);
    i = next;
  }

  // Rounded corners: each inner point becomes the in-point, the curve's middle and the out-point.
  travel_.push_back(pulled_pts_.front());
  for (std::size_t k = 1; k + 1 < pulled_pts_.size(); ++k) {
    const Vec3 a = pulled_pts_[k - 1], p = pulled_pts_[k], n = pulled_pts_[k + 1];
    // Half of each leg is the limit, so two corners sharing a leg can't overlap. A leg of 0.4
    // allows a radius of 0.2 at most.
    const float r = std::min({std::min(CornerRadius, 0.45f) * c, Length(p - a) / 2.0f, Length(n - p) / 2.0f});
    const Vec3 u = Unit(p - a), v = Unit(n - p);
    const Vec3 in = p - u * r, out = p + v * r;
    travel_.push_back(in);
    // The midpoint of the quadratic curve from `in` to `out` with `p` as its control point: a
    // quarter of each end plus half of `p`.
    travel_.push_back(((in + p) * 0.5f + (p + out) * 0.5f) * 0.5f);
    travel_.push_back(out);
  }
  travel_.push_back(pulled_pts_.back());
}

void DroneMiningShip::Tick(float frame_dt, float now) {
  now_ = now;
  for (DroneMiningBeamFx& b : beams_) b.Tick(now);
  if (!grid_) return;
  const float dt = Dt(frame_dt);
  if (firing_) {
    fire_left_ -= frame_dt;
    if (fire_left_ <= 0.0f) {
      firing_ = false;
      // Clearing firing_ and on_complete_ before the call lets the callback fire again without its
      // new state being overwritten.
      auto done = std::move(on_complete_);
      on_complete_ = nullptr;
      if (done) done();
    }
  }
  if (travel_.empty())
    Hover(dt, now);
  else
    Travel(dt);
  Turn(dt);
}

void DroneMiningShip::Hover(float dt, float now) {
  const float c = grid_->CellSize();
  const Vec3 base = grid_->GridToWorldPosition(anchor_);
  const float s = std::sin(sway_phase_ + now / std::max(SwayPeriod, 0.1f) * 2.0f * kPi);
  const int open = s < 0.0f ? sway_open_left_ : sway_open_right_;
  // The amplitude is in cells. With the defaults, no open neighbour caps it at 0.08, one gives 0.8
  // and two give 1.3. Changing sides causes no jump, because `s` is zero at that moment.
  const float amplitude = math::Clamp(SwayAmplitude + SwayOpenBonus * static_cast<float>(open), 0.0f,
                                      std::max(static_cast<float>(open) + 0.5f - SwayClearance, 0.03f));
  const float b = std::sin(sway_phase_ * 1.7f + now / std::max(BobPeriod, 0.1f) * 2.0f * kPi);
  const Vec2 target{base.x + c * s * amplitude, base.y + c * BobAmplitude * b};
  const Vec2 moved = math::SmoothDamp(Vec2{position_.x, position_.y}, target, pos_vel_, MoveSmoothTime, MaxGlideSpeed, dt);
  position_ = {moved.x, moved.y, base.z};
}

void DroneMiningShip::Travel(float dt) {
  float remaining = Length(travel_[std::min(travel_seg_ + 1, travel_.size() - 1)] - travel_pos_);
  for (std::size_t k = travel_seg_ + 1; k + 1 < travel_.size(); ++k) remaining += Length(travel_[k + 1] - travel_[k]);
  travel_speed_ = std::min(travel_speed_ + GlideAcceleration * dt, MaxGlideSpeed);
  // The highest speed from which GlideAcceleration can still stop in the remaining distance: at 4,
  // half a unit left allows 2.
  const float brake = static_cast<float>(std::sqrt(static_cast<double>(std::max(remaining, 0.0001f) * 2.0f * GlideAcceleration)));
  // The lower limit keeps the last stretch from slowing toward a standstill short of the end.
  const float speed = std::max(std::min(travel_speed_, brake), 0.4f);
  float left = speed * dt;
  // One step may pass several points, so closely spaced corner points don't cost a frame each.
  while (left > 0.0f && travel_seg_ + 1 < travel_.size()) {
    const Vec3 next = travel_[travel_seg_ + 1];
    const Vec3 to = next - travel_pos_;
    const float d = Length(to);
    if (d > 0.0001f) travel_dir_ = to / d;
    if (left >= d) {
      travel_pos_ = next;
      left -= d;
      ++travel_seg_;
    } else {
      travel_pos_ += travel_dir_ * left;
      left = 0.0f;
    }
  }
  position_ = travel_pos_;
  if (travel_seg_ + 1 >= travel_.size()) {
    travel_.clear();
    pos_vel_ = Vec2{travel_dir_.x, travel_dir_.y} * speed;
    RefreshSwayRoom();
  }
}

void DroneMiningShip::Turn(float dt) {
  const bool flying = !travel_.empty();
  if (flying && !(FaceAimWhileTravelling && aim_world_)) {
    if (travel_dir_.x * travel_dir_.x + travel_dir_.y * travel_dir_.y < 0.0001f) return;
    heading_z_ = AngleDeg(travel_dir_) + FacingAngleOffset;
    has_heading_ = true;
  } else if (aim_world_) {
    const Vec3 to = *aim_world_ - position_;
    // A target nearer than 0.9 cells leaves the heading as it was, since its direction would swing
    // with the hover. on_aimed_ can still be released against that old heading.
    if (Length(Vec3{to.x, to.y, 0.0f}) >= 0.9f * grid_->CellSize()) {
      heading_z_ = AngleDeg(to) + FacingAngleOffset;
      has_heading_ = true;
    }
  } else if (!has_heading_) {
    return;
  }
  if (!has_heading_) return;
  // Exponential easing makes the turn independent of the frame rate: at sharpness 9, a step of
  // 1/60 s closes about 14 percent of the gap.
  const float k = math::Clamp01(1.0f - static_cast<float>(std::exp(-static_cast<double>(RotationSharpness * dt))));
  rotation_z_ += k * DeltaAngle(rotation_z_, heading_z_);
  // Waits until the flight is over, even if the ship already faces its aim. aim_world_ stays set,
  // so the ship keeps tracking the point after the callback.
  if (!flying && aim_world_ && on_aimed_ && std::fabs(DeltaAngle(rotation_z_, heading_z_)) <= AimReleaseDegrees) {
    auto cb = std::move(on_aimed_);
    on_aimed_ = nullptr;
    cb();
  }
}

}  // namespace orv::drones
