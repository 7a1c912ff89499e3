/*
 * Runs one pickup as a small state machine driven by Frame, with times passed in and the world
 * reached through optional callbacks. While nothing is on screen, Frame waits out the next offer
 * time and arms; OnCellDestroyed then turns an armed state into a live pickup. The phases run
 * Idle, Follow, Exit, sharing phase_time_, which restarts at each change. Hide ends every life,
 * whether by exit, tap or dismissal. Init must run first, since nothing arms or spawns before it.
 */
#include "game/monetisation/rewarded_ad_pickup.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/math.h"
#include "engine/platform/random.h"

namespace orv::monetisation {

namespace {

constexpr float kPi = 3.14159265358979f;

float OutBack(float p) {
  const float q = p - 1;
  return 1 + 2.70158f * q * q * q + 1.70158f * q * q;
}

float SineInOut(float t) { return -(std::cos(kPi * t) - 1) / 2; }

// A back-and-forth tween between a and b, `leg` seconds each way, at `time`.
float YoYo(float a, float b, float leg, float time) {
  // PingPong climbs to leg and falls back, so t runs 0 to 1 to 0. With a leg of 2 seconds, time 3
  // gives t = 0.5, halfway back to a.
  const float t = math::PingPong(time, leg) / leg;
  return a + (b - a) * SineInOut(t);
}

// A vector too short to have a usable direction becomes zero instead of being divided by a tiny
// length.
Vec2 Normalised(Vec2 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len <= 1e-5f ? Vec2{0, 0} : Vec2{v.x / len, v.y / len};
}

}  // namespace

RewardedAdPickup::RewardedAdPickup(Services services, RewardedAdOfferConfig config, OfferChannel channel)
    : services_(std::move(services)), config_(config), channel_(channel) {}

double RewardedAdPickup::Random() const { return services_.random01 ? services_.random01() : EngineRandom::Value(); }

void RewardedAdPickup::Init(double now) {
  cooldown_pending_ = false;
  next_offer_time_ = now + std::max(config_.InitialDelay, 0.0f);
  // Keeps recorded income just as long as ResolveReward looks back, so Record does not drop
  // entries the reward still needs.
  income_.RetentionSeconds = config_.CreditRewardWindowSeconds;
  initialized_ = true;
}

void RewardedAdPickup::EnteredEvent(double now) {
  // Only ever moves the next offer later. At now = 80 with a delay of 30, an offer due at 100
  // moves to 110, but one due at 200 stays.
  if (initialized_) next_offer_time_ = std::max(next_offer_time_, now + std::max(config_.InitialDelay, 0.0f));
}

// Points behind the camera or within the margin of an edge are refused: on a screen 1080 wide, x
// must lie between 40 and 1040.
bool RewardedAdPickup::InsideScreen(Vec3 screen, Vec2 size) {
  return screen.z >= 0 && screen.x >= kEdgeMargin && screen.y >= kEdgeMargin && screen.x <= size.x - kEdgeMargin &&
         screen.y <= size.y - kEdgeMargin;
}

void RewardedAdPickup::Frame(double now, float dt) {
  if (active_) {
    phase_time_ += dt;
    switch (phase_) {
      case Phase::Idle: StepIdle(); break;
      case Phase::Follow: StepFollow(dt); break;
      case Phase::Exit: StepExit(now); break;
    }
    // StepExit may just have hidden the pickup, so active_ is tested again; otherwise the sway
    // would overwrite the pose that Hide reset.
    if (active_ && phase_ != Phase::Idle) StepSway(dt);
    return;
  }
  if (!initialized_ || !config_.Enabled) return;
  if (cooldown_pending_) {
    // The cooldown of a tapped pickup starts once the claim and every other popup are gone.
    if (Ask(services_.popups_busy)) return;
    cooldown_pending_ = false;
    next_offer_time_ = now + std::max(config_.Cooldown, 1.0f);
    return;
  }
  if (armed_ || now < next_offer_time_ || !Ask(services_.playable)) return;
  // The daily count is a lookup in the player's records: asked only once an offer is due.
  const std::int32_t left = services_.daily_remaining ? services_.daily_remaining() : 1;
  // With none left it stays unarmed and the due time stands, so later frames ask again and it can
  // arm once the count allows.
  if (left > 0) armed_ = true;
}

// An armed pickup waits here for a suitable break. A failed check or a lost roll leaves armed_
// set, so the next broken cell gets its own chance; only a spawn uses it up.
bool RewardedAdPickup::OnCellDestroyed(int x, int y, Vec3 screen, Vec2 screen_size, std::optional<Vec2> layout) {
  if (!initialized_ || !armed_ || active_ || !config_.Enabled) return false;
  if (!Ask(services_.playable) || Ask(services_.main_screen_covered) || Ask(services_.popups_busy)) return false;
  if (!InsideScreen(screen, screen_size) || !layout) return false;  // stays armed for a later break
  if (Random() > config_.SpawnChancePerBreak) return false;
  armed_ = false;
  Start(x, y, *layout);
  return true;
}

void RewardedAdPickup::Start(int x, int y, Vec2 at) {
  active_ = true;
  clicked_ = false;
  cell_x_ = x;
  cell_y_ = y;
  position_ = at;
  scale_ = 0;
  rotation_ = 0;
  bob_ = 0;
  scale_time_ = -1;
  phase_ = Phase::Idle;
  phase_time_ = 0;
}

void RewardedAdPickup::StepIdle() {
  // The cell's place is read again each frame so the pickup stays on it while the view moves.
  // Without an answer the last position holds.
  if (services_.cell_layout)
    if (auto p = services_.cell_layout(cell_x_, cell_y_)) position_ = *p;
  const float p = std::clamp(phase_time_ / std::max(config_.SpawnScaleInDuration, 0.01f), 0.0f, 1.0f);
  scale_ = OutBack(p);
  if (phase_time_ >= std::max(config_.IdleDuration, 0.0f)) EnterFollow();
}

// Sets up the chase. The trail direction starts from the ship towards the pickup, so it does not
// first swing round to a fixed side; if the two are within one layout unit, or the ship is
// unknown, the default direction stays.
void RewardedAdPickup::EnterFollow() {
  phase_ = Phase::Follow;
  phase_time_ = 0;
  follow_vel_ = {0, 0};
  trail_dir_ = {0, -1};
  have_prev_ship_ = false;
  if (auto ship = services_.ship_world ? services_.ship_world() : std::nullopt) {
    prev_ship_ = *ship;
    have_prev_ship_ = true;
    if (auto sl = services_.world_layout ? services_.world_layout(*ship) : std::nullopt) {
      const Vec2 d{position_.x - sl->x, position_.y - sl->y};
      if (d.x * d.x + d.y * d.y > 1) trail_dir_ = Normalised(d);
    }
  }
  // A follow scale of 1 needs no tween, because the spawn tween already ends at 1.
  if (std::abs(config_.FollowScale - 1) > 1e-4f) {
    scale_from_ = scale_;
    scale_time_ = 0;
  }
  rot_time_ = 0;
  sway_time_ = 0;
  bob_time_ = 0;
  if (config_.SelfRotation) {
    rot_angle_ = 0;
    rot_dir_ = Random() < 0.5 ? 1.0f : -1.0f;
  } else if (config_.RotationSway > 0.01f) {
    // Starts at the end of the swing where StepSway's tween stands at time zero.
    rotation_ = -config_.RotationSway;
  }
}

void RewardedAdPickup::StepFollow(float dt) {
  const auto ship = services_.ship_world ? services_.ship_world() : std::nullopt;
  const auto ship_layout = ship && services_.world_layout ? services_.world_layout(*ship) : std::nullopt;
  if (ship_layout) {
    // On the first sighting of the ship the previous position is set to the current one, so no
    // false motion turns the trail.
    if (!have_prev_ship_) {
      prev_ship_ = *ship;
      have_prev_ship_ = true;
    }
    const Vec3 motion{ship->x - prev_ship_.x, ship->y - prev_ship_.y, ship->z - prev_ship_.z};
    prev_ship_ = *ship;
    const float sq = motion.x * motion.x + motion.y * motion.y + motion.z * motion.z;
    const float cell = services_.cell_size ? services_.cell_size() : 0;
    if (sq > 1e-6f && cell > 0) {
      const float len = std::sqrt(sq);
      const Vec3 dir = len <= 1e-5f ? Vec3{0, 0, 0} : Vec3{motion.x / len, motion.y / len, motion.z / len};
      const float ahead = std::max(cell, 0.1f);
      // The world direction is turned into a layout direction by projecting a point one cell ahead
      // of the ship and taking the difference from the ship's own layout point.
      if (auto a = services_.world_layout(Vec3{ship->x + dir.x * ahead, ship->y + dir.y * ahead, ship->z + dir.z * ahead})) {
        Vec2 travel{a->x - ship_layout->x, a->y - ship_layout->y};
        if (travel.x * travel.x + travel.y * travel.y > 1e-4f) {
          travel = Normalised(travel);
          // The share of the turn made this frame: dt = 0.02 with a smoothing time of 0.2 gives k
          // = 0.1. The trail eases towards the opposite of the travel, and the clamp stops a long
          // frame from overshooting.
          const float k = std::clamp(dt / std::max(config_.FollowTurnSmoothTime, 0.02f), 0.0f, 1.0f);
          trail_dir_ = Normalised({trail_dir_.x + (-travel.x - trail_dir_.x) * k, trail_dir_.y + (-travel.y - trail_dir_.y) * k});
        }
      }
    }
    // The target sits behind the ship: ship at (100, 50), trail (0, -1) and distance 80 give (100,
    // -30).
    const float dist = std::max(config_.FollowDistance, 0.0f);
    const Vec2 target{ship_layout->x + trail_dir_.x * dist, ship_layout->y + trail_dir_.y * dist};
    position_ = math::SmoothDamp(position_, target, follow_vel_, std::max(config_.FollowSmoothTime, 0.05f),
                                 std::max(config_.FollowMaxSpeed, 1.0f), dt);
  }
  // Tested outside the ship block, so the phase still ends when there is no ship to follow.
  if (phase_time_ >= std::max(config_.FollowDuration, 0.0f)) {
    phase_ = Phase::Exit;
    phase_time_ = 0;
    exit_from_ = position_;
    exit_dir_ = Random() < 0.5 ? -1.0f : 1.0f;
  }
}

void RewardedAdPickup::StepExit(double now) {
  const float t = std::clamp(phase_time_ / std::max(config_.ExitDuration, 0.05f), 0.0f, 1.0f);
  // Smoothstep, slow at both ends. From x = 100 towards 660 (the default half width plus 300),
  // half the duration gives s = 0.5 and x = 380.
  const float s = t * t * (3 - 2 * t);
  position_.x = exit_from_.x + ((half_width + 300) * exit_dir_ - exit_from_.x) * s;
  position_.y = exit_from_.y;
  // An untapped pickup starts its cooldown at once, as no claim has to finish first.
  if (t >= 1) Hide(true, now);
}

void RewardedAdPickup::StepSway(float dt) {
  if (scale_time_ >= 0) {
    scale_time_ += dt;
    const float p = std::clamp(scale_time_ / std::max(config_.FollowScaleDuration, 0.01f), 0.0f, 1.0f);
    scale_ = scale_from_ + (config_.FollowScale - scale_from_) * OutBack(p);
    if (p >= 1) scale_time_ = -1;
  }
  bob_time_ += dt;
  // Each leg takes half of BobPeriod: a period of 2 rises for one second and falls for one.
  bob_ = YoYo(0, config_.BobAmplitude, std::max(config_.BobPeriod * 0.5f, 0.05f), bob_time_);
  if (config_.SelfRotation) {
    rot_time_ += dt;
    const float wobble = std::sin(rot_time_ * 2 * kPi / std::max(config_.SelfRotationVariationPeriod, 0.1f));
    // The wobble changes the speed, not the angle: speed 90 with variation 30 turns at 60 to 120
    // degrees a second, always in the direction rolled in EnterFollow.
    rot_angle_ += dt * rot_dir_ * (config_.SelfRotationSpeed + config_.SelfRotationSpeedVariation * wobble);
    rotation_ = rot_angle_;
  } else if (config_.RotationSway > 0.01f) {
    sway_time_ += dt;
    rotation_ = YoYo(-config_.RotationSway, config_.RotationSway, std::max(config_.RotationSwayPeriod, 0.1f), sway_time_);
  }
}

// With rearm false the next offer time is left alone, so the caller decides when the next one may
// come. After Dismiss, a due time already past lets Frame arm again as soon as play allows.
void RewardedAdPickup::Hide(bool rearm, double now) {
  armed_ = false;
  active_ = false;
  scale_ = 1;
  rotation_ = 0;
  bob_ = 0;
  scale_time_ = -1;
  if (rearm) next_offer_time_ = now + std::max(config_.Cooldown, 1.0f);
}

void RewardedAdPickup::Dismiss() { Hide(false, 0); }

std::optional<OfferReward> RewardedAdPickup::Tap(double now, bool skills_done) {
  if (!active_ || clicked_) return std::nullopt;
  // Hide clears active_ and clicked_ stays set until the next Start, so a second tap on the same
  // pickup pays nothing.
  clicked_ = true;
  OfferReward reward = ResolveReward(now, skills_done);
  cooldown_pending_ = true;
  // No rearm here: Frame sets the next offer time once cooldown_pending_ is set and the popups are
  // gone.
  Hide(false, now);
  return reward;
}

OfferReward RewardedAdPickup::ResolveReward(double now, bool skills_done) {
  OfferReward r;
  // Before the skills tutorial the main pickup always pays credits.
  if (channel_ != OfferChannel::Main || skills_done) r.Kind = config_.RollKind(channel_, Random());
  else r.Kind = OfferRewardKind::Credits;
  if (OfferChannels::IsGems(r.Kind)) r.Gems = config_.RollGems(r.Kind);
  else r.Credits = config_.ComputeCreditReward(income_.SumLast(now, config_.CreditRewardWindowSeconds));
  return r;
}

}  // namespace orv::monetisation
