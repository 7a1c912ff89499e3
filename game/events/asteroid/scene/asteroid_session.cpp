/*
 * Steps the run's fleet against the current field and works out the camera that shows them. Update
 * is the driver: it moves the fleet, counts down a cleared field's pause, builds the next field,
 * takes snapshots and then picks the view, which is the fly-in, the overview or the follow.
 * Framing is computed as a centre and a half height for the open part of the screen, and
 * ApplyCamera alone turns that into the real camera position. Clearing a field only sets flags;
 * its replacement waits for Update.
 */
#include "game/events/asteroid/scene/asteroid_session.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/math.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

// The share of the remaining distance to cover in this step, independent of the frame rate: at
// rate 3 a step of 0.1 covers about 26%, and two steps of 0.05 end at the same place. A dt of 0
// gives 0.
float Ease(float rate, float dt) { return math::Clamp01(1 - std::exp(-rate * dt)); }

}  // namespace

AsteroidSession::AsteroidSession(AsteroidEvent& event, run::PlayerShip ship_tuning, AsteroidCameraSettings camera,
                                 float aspect, float screen_height_px)
    : event_(event), camera_settings_(camera), aspect_(std::max(aspect, 0.1f)), screen_height_px_(screen_height_px) {
  // The fleet has to exist before BuildField, which hands it the field.
  fleet_ = std::make_unique<AsteroidFleet>(event_.run(), std::move(ship_tuning));
  zoom_half_ = MainHalf(false);
  BuildField(false);
}

AsteroidSession::~AsteroidSession() {
  for (Connection& c : hooks_) c.Disconnect();
}

void AsteroidSession::SetViewArea(float left, float right, float bottom, float top) {
  if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(bottom) && std::isfinite(top))) return;
  // Right is kept at least 0.05 beyond left, so 0.4 and 0.2 become 0.4 and 0.45 and the width
  // can't reach zero. Bottom and top are stored as given and limited when BandBottom and BandTop
  // read them.
  const float l = math::Clamp01(left), r = std::max(std::min(right, 1.0f), l + 0.05f);
  if (area_set_ && l == area_left_ && r == area_right_ && bottom == area_bottom_ && top == area_top_) return;
  area_set_ = true;
  area_left_ = l;
  area_right_ = r;
  area_bottom_ = bottom;
  area_top_ = top;
  FrameOverview();
}

void AsteroidSession::SetAspect(float aspect) {
  if (!std::isfinite(aspect) || aspect <= 0) return;
  aspect = std::max(aspect, 0.1f);
  // The scene view calls this every frame, so a change below 0.0001 is ignored rather than framed
  // again.
  if (std::abs(aspect - aspect_) < 1e-4f) return;
  aspect_ = aspect;
  FrameOverview();
}

void AsteroidSession::ClearViewArea() {
  if (!area_set_) return;
  area_set_ = false;
  FrameOverview();
}

void AsteroidSession::FrameOverview() {
  if (!field_) return;
  AsteroidRectF overview = field_->WorldRect();
  // Widens the rectangle on the left only, to leave room for the fleet beside the field.
  overview.x -= kFleetSpot;
  overview.width += kFleetSpot;
  FrameRect(overview, overview_centre_, overview_half_);
  // The area usually arrives with the HUD, just after the field was framed for the whole screen:
  // the overview showing then is framed again at once, not eased over from the wrong frame.
  if (overview_left_ > 0 && fly_left_ <= 0) {
    view_centre_ = overview_centre_;
    view_half_ = overview_half_;
    ApplyCamera({});
  }
}

// Visible half width is half height times `across`, so each ship's distance plus the margin is
// divided by it. A ship 8 to the side with a margin of 1 and `across` 0.5 needs a half height of
// 18. The result never drops below the `half` passed in.
float AsteroidSession::FitShips(Vec2 centre, float half) const {
  const float m = event_.config()->ViewMargin;
  const float across = std::max(0.1f, aspect_ * AreaWidth()), band = std::max(0.05f, Band());
  for (const AsteroidShip* ship : fleet_->Ships()) {
    const Vec2 d = ship->Position() - centre;
    half = std::max({half, (std::abs(d.x) + m) / across, (std::abs(d.y) + m) / band});
  }
  return half;
}

float AsteroidSession::FitDisc(Vec2 centre, Vec2 at, float radius, float half) const {
  const float m = event_.config()->ViewMargin;
  const float across = std::max(0.1f, aspect_ * AreaWidth()), band = std::max(0.05f, Band());
  const Vec2 d = at - centre;
  return std::max({half, (std::abs(d.x) + radius + m) / across, (std::abs(d.y) + radius + m) / band});
}

float AsteroidSession::BandBottom() const {
  return math::Clamp01(area_set_ ? area_bottom_ : event_.config()->ViewBottomScreenY);
}
// The top stays at least 0.05 above the bottom, since the framing divides by the band between
// them.
float AsteroidSession::BandTop() const {
  return std::max(std::min(area_set_ ? area_top_ : event_.config()->ViewTopScreenY, 1.0f), BandBottom() + 0.05f);
}

float AsteroidSession::MainHalf(bool fighting) const {
  if (!camera_settings_.present) return 20;
  const float zoom = fighting ? camera_settings_.combat_zoom : camera_settings_.rest_zoom;
  // A larger zoom gives a smaller half height: base 20 at zoom 0.8 is 25. FollowZoomOut can only
  // widen the view, as values below 1 count as 1.
  return camera_settings_.base_ortho_size / std::max(0.01f, zoom) * std::max(1.0f, event_.config()->FollowZoomOut);
}

float AsteroidSession::FieldProgress01() const {
  // Reads 0 from the clearing until the next field is built, not 1.
  if (!field_ || completing_ || field_->TotalCells() == 0) return 0;
  return math::Clamp01(1 - static_cast<float>(field_->SolidCount()) / static_cast<float>(field_->TotalCells()));
}

void AsteroidSession::FrameRect(AsteroidRectF rect, Vec2& centre, float& half) const {
  const float m = event_.config()->ViewMargin;
  // Half of the padded size over the open share of the screen: height 40, margin 2 and band 0.55
  // give 0.5 * 44 / 0.55 = 40. A small field is never shown closer than the resting zoom.
  half = std::max(MainHalf(false),
                  0.5f * std::max((rect.height + 2 * m) / Band(),
                                  (rect.width + 2 * m) / std::max(0.1f, aspect_ * AreaWidth())));
  centre = {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

void AsteroidSession::BuildField(bool fly_in) {
  // Connections and the fleet let go of the old field before the assignment below destroys it.
  for (Connection& c : hooks_) c.Disconnect();
  hooks_.clear();
  fleet_->SetField(nullptr);
  field_ = std::make_unique<AsteroidField>(event_.run(), event_.state().Field());
  field_->on_cell_destroyed = [this] { event_.OnCellDestroyed(); };
  hooks_.push_back(field_->Cleared.Connect([this] { OnCleared(); }));
  hooks_.push_back(field_->CellPaid.Connect([this](std::int32_t x, std::int32_t y, const BigDouble& acr, BlockKind k) {
    if (k == BlockKind::Gold) GoldPaid(field_->CellToWorld(x, y), acr);
  }));
  // The larger value is taken, so a chain of detonations doesn't add up to a bigger shake.
  hooks_.push_back(field_->Detonated.Connect([this](std::int32_t, std::int32_t) { shake_ = std::max(shake_, 0.35f); }));
  fleet_->SetField(field_.get());

  // Zero keeps FrameOverview from applying the camera here; it only computes the frame, and the
  // camera is applied once the fly-in shift is known.
  overview_left_ = 0;
  FrameOverview();
  view_centre_ = overview_centre_;
  view_half_ = overview_half_;
  fly_left_ = 0;
  overview_left_ = std::max(0.0f, event_.config()->OpeningOverviewSeconds);
  if (fly_in) {
    // The countdown runs during the flight too, so of these 2.4 s about 1 s is left to hold the
    // overview after arrival.
    overview_left_ = kFlySeconds + kFlyOverviewHold;
    fly_left_ = kFlySeconds;
    // One full screen width plus 5%, so the flight starts with the view a whole screen to the
    // left.
    slide_ = overview_half_ * 2 * aspect_ * 1.05f;
    view_centre_.x -= slide_;
    const AsteroidRectF r = field_->WorldRect();
    fleet_->Hold({r.x - 3 - slide_, r.y + r.height / 2});
  }
  ApplyCamera({});
  starfield_.Boost();
  // Must be reset before the check below, because OnCleared returns at once while it is set. A
  // field that is restored with no solid cells then completes straight away.
  completing_ = false;
  FieldBuilt(*field_);
  if (field_->SolidCount() == 0) OnCleared();
}

void AsteroidSession::Snapshot() {
  // While completing, the event's state is already on the next field but `field_` is still the
  // cleared one, so it must not be captured.
  if (field_ && !completing_) field_->Capture();
}

void AsteroidSession::ShowOverview() {
  // Can lengthen an overview that is showing, never shorten it.
  overview_left_ = std::max(overview_left_, event_.config()->MinimapOverviewSeconds);
}

void AsteroidSession::ApplyCamera(Vec2 offset) {
  camera_.half_height = view_half_;
  // The view centre sits in the middle of the open area: the band's, and across the area's width.
  const float across = aspect_ * view_half_;
  // With `across` 10 and an open area from 0 to 0.6, the camera moves 4 to the right, which puts
  // the view centre at 0.3 of the screen, the middle of that area. The shake offset goes into the
  // camera only, so it never builds up in the view centre.
  camera_.position = {view_centre_.x - across * (AreaLeft() + AreaRight() - 1) + offset.x,
                      view_centre_.y - view_half_ * (2 * BandMiddle() - 1) + offset.y};
  if (field_) {
    const float half_w = across * AreaWidth();
    const Vec2 a = field_->WorldToCell({view_centre_.x - half_w, view_centre_.y - view_half_ * Band()});
    const Vec2 b = field_->WorldToCell({view_centre_.x + half_w, view_centre_.y + view_half_ * Band()});
    field_->ViewCells = {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  starfield_.Update(dt_, camera_.position, camera_.half_height, aspect_);
}

void AsteroidSession::OnCleared() {
  if (completing_) return;
  completing_ = true;
  completion_ = {};
  // Field, names, rank, time and purchases are read before CompleteField, which moves the state on
  // to the next field.
  completion_.CompletedField = event_.state().Field();
  completion_.FieldName = event_.config().FieldName(completion_.CompletedField);
  completion_.NextFieldName = event_.config().FieldName(completion_.CompletedField + 1);
  completion_.RankBefore = event_.system().BoardLoaded() ? event_.system().CurrentRank() : 0;
  completion_.Seconds = event_.state().Run().FieldSeconds;
  completion_.BoostersBought = event_.state().Run().PurchaseCount;
  completion_.GemsAwarded = event_.CompleteField();
  FieldCompleted.Emit(completion_);
  if (hold_gems && completion_.GemsAwarded > 0) hold_gems(completion_.GemsAwarded);
  pause_left_ = kClearedPauseSeconds;
  popup_open_ = false;
  build_next_ = false;
}

void AsteroidSession::Update(float dt, bool paused) {
  // The snapshot keeps to real time; motion takes at most a tenth of a second per frame.
  const float real = std::isfinite(dt) && dt > 0 ? dt : 0.0f;
  // A frame of 0.5 s moves things by 0.1 s but brings the snapshot 0.5 s nearer.
  dt = std::min(real, 0.1f);
  dt_ = dt;
  if (!field_) return;
  if (!paused) {
    fleet_->Update(dt);
    event_.TickInside(dt);
  }
  if (completing_ && !popup_open_) {
    if (!paused) pause_left_ -= dt;
    if (pause_left_ <= 0) {
      // The popup may outlive the session, so its callback checks this before touching a member.
      // It just sets a flag, and the field is replaced below, outside the popup's call.
      std::weak_ptr<int> alive = alive_;
      popup_open_ = completed_popup && completed_popup(completion_, [this, alive] {
                      if (alive.lock()) build_next_ = true;
                    });
      if (!popup_open_) {
        // Not shown: whatever the opener did with the close callback, the next field comes once.
        build_next_ = false;
        if (fly_gems && completion_.GemsAwarded > 0) fly_gems(completion_.GemsAwarded);
        BuildField(true);
        return;
      }
    }
  }
  if (build_next_) {
    build_next_ = false;
    popup_open_ = false;
    BuildField(true);
    return;
  }
  snapshot_in_ -= real;
  if (snapshot_in_ <= 0) {
    snapshot_in_ = kSnapshotSeconds;
    Snapshot();
  }
  if (!paused) overview_left_ -= dt;
  if (fly_left_ > 0) {
    fly_left_ = std::max(0.0f, fly_left_ - dt);
    // Cubic ease-out: halfway through the flight only 0.125 of the slide is left. View and held
    // fleet use the same factor and arrive together.
    const float f = std::pow(fly_left_ / kFlySeconds, 3.0f);
    view_centre_ = {overview_centre_.x - f * slide_, overview_centre_.y};
    view_half_ = overview_half_;
    const AsteroidRectF r = field_->WorldRect();
    if (fly_left_ > 0)
      fleet_->Hold({r.x - 3 - f * slide_, r.y + r.height / 2});
    else
      fleet_->Release();
    ApplyCamera({});
    return;
  }
  Vec2 target_centre;
  float target_half, rate;
  if (overview_left_ > 0) {
    target_centre = overview_centre_;
    target_half = overview_half_;
    rate = kZoomInRate;
  } else {
    // Smoothed separately from the view, so that shots starting and stopping don't jerk the zoom.
    zoom_half_ += Ease(kZoomRate, dt) * (MainHalf(AnyShipFiring()) - zoom_half_);
    target_half = zoom_half_;
    target_centre = fleet_->Centroid();
    // Leans a quarter of the way to the rock being worked: fleet at 0 and rock at 8 aim at 2. A
    // negative chunk means there is no rock.
    if (fleet_->Chunk() >= 0) target_centre += (field_->RockCenterWorld(fleet_->Chunk()) - target_centre) * kFollowLean;
    // A narrow open area (the landscape HUD's) would cut the fleet's orbit, and a big rock would
    // reach under the HUD: widen to keep both in.
    target_half = FitShips(target_centre, target_half);
    if (fleet_->Chunk() >= 0)
      target_half = FitDisc(target_centre, field_->RockCenterWorld(fleet_->Chunk()), field_->RockRadius(fleet_->Chunk()),
                            target_half);
    // Closes in faster while the view is over 15% too large, as after an overview: for a target of
    // 20, anything above 23.
    rate = view_half_ > 1.15f * target_half ? kZoomInRate : kFollowRate;
  }
  const float k = Ease(rate, dt);
  view_half_ += (target_half - view_half_) * k;
  view_centre_ += (target_centre - view_centre_) * k;
  if (shake_ > 0) {
    // Falls by 1.6 a second, so a detonation's 0.35 is gone in about 0.22 s; squaring it makes the
    // end fade softly.
    shake_ = std::max(0.0f, shake_ - kZoomRate * dt);
    ApplyCamera(EngineRandom::InsideUnitCircle() * (shake_ * shake_ * 1.2f));
  } else {
    ApplyCamera({});
  }
}

}  // namespace orv::events
