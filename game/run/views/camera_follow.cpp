/*
 * Moves and zooms the camera once per late frame. Step smooths follow_pos_ toward the target plus
 * lookahead and vertical offset, adds the shake on top, then picks a wanted zoom and eases zoom_
 * toward it. Init must have supplied a camera and a target, or Step does nothing. Shake reaches
 * the camera through Active, which is the one initialised last.
 */
#include "game/run/views/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/math.h"
#include "engine/platform/random.h"

namespace orv::run {

// Base size, rest zoom and vertical offset are left out because Init takes them as arguments, so
// the two calls can come in either order.
void CameraFollow::Configure(const CameraConfig& cfg) {
  CombatZoom = cfg.CombatZoom;
  CombatHold = cfg.CombatHold;
  ZoomOutTime = cfg.ZoomOutTime;
  ZoomInTime = cfg.ZoomInTime;
  FollowSmoothTime = cfg.FollowSmoothTime;
  FramingMargin = cfg.FramingMargin;
  MinZoom = cfg.MinZoom;
  TravelZoom = cfg.TravelZoom;
  TravelLookahead = cfg.TravelLookahead;
  FinaleZoom = cfg.FinaleZoom;
  FinaleZoomTime = cfg.FinaleZoomTime;
}

void CameraFollow::Init(Camera* camera, Ref<Transform> target, float y_offset, float rest_zoom,
                        float base_ortho_size, Ref<ShipView> ship) {
  cam_ = camera;
  target_ = target;
  ship_ = ship;
  BaseOrthoSize = base_ortho_size;
  RestZoom = rest_zoom;
  YOffset = y_offset;
  // Only the first Init snaps position and zoom. A later one keeps both, and Step glides from
  // there to the new target.
  if (!has_init_) {
    has_init_ = true;
    zoom_ = RestZoom;
    if (Transform* t = target_.get()) {
      const Vec3 p = t->position();
      follow_pos_ = {p.x, p.y + YOffset};
    } else if (camera) {
      const Vec3 p = camera->transform()->position();
      follow_pos_ = {p.x, p.y};
    }
    pos_vel_ = {};
    if (camera) {
      const Vec3 p = camera->transform()->position();
      camera->transform()->setPosition({follow_pos_.x, follow_pos_.y, p.z});
    }
  }
  finale_ = false;
  y_offset_current_ = YOffset;
  Active = this;
  ApplyZoom();
}

void CameraFollow::Shake(float amount) {
  if (amount <= 0 || !Active) return;
  Active->AddTrauma(amount);
}

void CameraFollow::AddTrauma(float amount) {
  if (amount <= 0) return;
  trauma_ = std::clamp(trauma_ + amount, 0.0f, 1.0f);
}

// The zoom stays frozen while the ship reports its finale descent; after that Step eases it to
// FinaleZoom.
void CameraFollow::BeginFinale() {
  finale_ = true;
  hold_ = true;
}

// Camera and smoothed position move by the same offset; shifting the camera alone would be undone
// by the next Step, which places it from follow_pos_.
void CameraFollow::ShiftBy(Vec3 offset) {
  follow_pos_ = {follow_pos_.x + offset.x, follow_pos_.y + offset.y};
  if (Camera* cam = cam_.get()) {
    const Vec3 p = cam->transform()->position();
    cam->transform()->setPosition({p.x + offset.x, p.y + offset.y, p.z + offset.z});
  }
  hold_ = true;
  slow_relax_ = true;
}

bool CameraFollow::CombatEngaged() const {
  const PlayerShip* ship = Ship();
  if (!ship) return false;
  if (ship->HasLiveAttackAction()) return true;
  return ship->TimeSinceAttackActivity() <= CombatHold;
}

void CameraFollow::ApplyZoom() {
  if (Camera* cam = cam_.get(); cam && zoom_ > 0.0001f) cam->orthographicSize = BaseOrthoSize / zoom_;
}

void CameraFollow::Step(float dt) {
  Camera* cam = cam_.get();
  Transform* target = target_.get();
  if (!cam || !target) return;
  // GamePaused is an optional hook, and unset means running. A pause also freezes the shake and
  // the zoom.
  if (PlayerShip::GamePaused && PlayerShip::GamePaused()) return;
  const PlayerShip* ship = Ship();
  const float b = ship && !finale_ ? ship->TravelBoost01() : 0.0f;

  Vec2 look_goal{};
  if (b > 0 && TravelLookahead > 0 && ship) {
    const Vec2 h = ship->Heading();
    look_goal = {h.x * b * TravelLookahead, h.y * b * TravelLookahead};
  }
  lookahead_ = math::SmoothDamp(lookahead_, look_goal, lookahead_vel_, 0.35f, math::kInfinity, dt);
  y_offset_current_ = math::SmoothDamp(y_offset_current_, YOffset, y_offset_vel_, 0.6f, math::kInfinity, dt);

  const Vec3 tp = target->position();
  const Vec2 goal{tp.x + lookahead_.x, tp.y + lookahead_.y + y_offset_current_};
  if (FollowSmoothTime > 0.0001f) {
    follow_pos_ = math::SmoothDamp(follow_pos_, goal, pos_vel_, FollowSmoothTime, math::kInfinity, dt);
  } else {
    follow_pos_ = goal;
  }

  Vec2 offset{};
  if (trauma_ > 0) {
    const Vec2 r = EngineRandom::InsideUnitCircle();
    // Squaring makes small trauma gentle: 0.5 moves the camera by at most 0.25 * 0.25 = 0.0625
    // units. The offset never enters follow_pos_, so the shake does not disturb the smoothing.
    const float amp = trauma_ * trauma_ * ShakeMaxOffset;
    offset = {r.x * amp, r.y * amp};
    trauma_ = std::max(0.0f, trauma_ - dt / std::max(ShakeDecay, 0.0001f));
  }
  const Vec3 cp = cam->transform()->position();
  cam->transform()->setPosition({follow_pos_.x + offset.x, follow_pos_.y + offset.y, cp.z});

  float z;
  if (finale_) {
    z = FinaleZoom;
  } else {
    z = CombatEngaged() ? CombatZoom : RestZoom;
    const float reach = ship ? ship->DesiredFramingRadius() : 0.0f;
    if (reach > 0 && BaseOrthoSize > 0) {
      // A smaller zoom shows more. With a base size of 6, reach 7, margin 0.75 and offset 1.5 the
      // limit is 6 / 9.25 = 0.65, which wins over a combat zoom of 0.9.
      z = std::min(z, BaseOrthoSize / (reach + FramingMargin + std::fabs(y_offset_current_)));
    }
    // Blends toward TravelZoom but never zooms in: from 1.5 with b = 0.5 and TravelZoom 0.7 it
    // gives 1.1. MinZoom comes last and overrides the framing limit.
    if (b > 0) z += std::clamp(b, 0.0f, 1.0f) * (std::min(z, TravelZoom) - z);
    z = std::max(z, MinZoom);
  }
  if (hold_) {
    if (!ship || !ship->FinaleDescending()) {
      hold_ = false;
    } else {
      z = zoom_;
      zoom_vel_ = 0;
    }
  }
  auto normal_time = [&] { return finale_ ? FinaleZoomTime : (z < zoom_ ? ZoomOutTime : ZoomInTime); };
  float t = normal_time();
  if (slow_relax_) {
    if (std::fabs(zoom_ - z) <= 0.02f) {
      slow_relax_ = false;
    } else {
      t = finale_ ? FinaleZoomTime : ZoomInTime;
    }
  }
  zoom_ = math::SmoothDamp(zoom_, z, zoom_vel_, std::max(t, 0.0001f), math::kInfinity, dt);
  ApplyZoom();
}

void CameraFollow::LateUpdate() { Step(Time::deltaTime()); }

void CameraFollow::OnDestroy() {
  // A camera initialised later may already have taken Active, and must keep it.
  if (Active == this) Active = nullptr;
}

}  // namespace orv::run
