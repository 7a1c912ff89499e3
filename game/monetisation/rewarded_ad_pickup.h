#pragma once
// The flying rewarded-ad pickup's life on screen (plain logic; RewardedAdOfferUI draws it): it
// arms after the initial delay and every cooldown, spawns on a broken cell while nothing covers
// the play field, sits there, trails behind the ship and flies off to one side. Positions are in
// the pickup's own layout rectangle; the view lends the conversions and the screen's state. A
// tap rolls the reward from the recent income it keeps.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/base/math_types.h"
#include "game/monetisation/rewarded_offer.h"

namespace orv::monetisation {

class RewardedAdPickup {
 public:
  enum class Phase { Idle = 0, Follow = 1, Exit = 2 };
  struct Services {
    std::function<bool()> playable;             // the copy's mode and a loaded or playing game
    std::function<bool()> main_screen_covered;  // a tab page or a reveal panel
    std::function<bool()> popups_busy;          // a popup open, closing or waiting in the queue
    std::function<std::int32_t()> daily_remaining;
    std::function<double()> random01;
    std::function<std::optional<Vec2>(int x, int y)> cell_layout;  // the spawn cell, where it is now
    std::function<std::optional<Vec3>()> ship_world;
    std::function<std::optional<Vec2>(Vec3 world)> world_layout;
    std::function<float()> cell_size;  // world units; 0 without a planet
  };
  static constexpr float kEdgeMargin = 40;

  RewardedAdPickup(Services services, RewardedAdOfferConfig config, OfferChannel channel);

  // Once, at `now` (unscaled seconds): the first arming waits the initial delay.
  void Init(double now);
  // An event copy entering its event: no pickup before the initial delay.
  void EnteredEvent(double now);
  // Every frame: `now` unscaled seconds, `dt` the frame's scaled time.
  void Frame(double now, float dt);
  // A broken cell at its screen point (z < 0: behind the camera) in a screen of that size;
  // `layout` is the point in the pickup's rectangle. True when the pickup started there.
  bool OnCellDestroyed(int x, int y, Vec3 screen, Vec2 screen_size, std::optional<Vec2> layout);
  // A tap on the live pickup: its reward, and the pickup hides with its cooldown waiting for the
  // popups to close. None when there is nothing to tap.
  std::optional<OfferReward> Tap(double now, bool skills_done);
  // Hidden without a cooldown (an event mode entered, the copy disabled).
  void Dismiss();

  static bool InsideScreen(Vec3 screen, Vec2 size);
  OfferReward ResolveReward(double now, bool skills_done);

  IncomeWindow& Income() { return income_; }
  const RewardedAdOfferConfig& Config() const { return config_; }
  bool armed() const { return armed_; }
  bool active() const { return active_; }
  bool cooldown_pending() const { return cooldown_pending_; }
  double next_offer_time() const { return next_offer_time_; }
  Phase phase() const { return phase_; }
  // The pose: position in the rectangle, scale, rotation (degrees) and the bobbing child's height.
  Vec2 position() const { return position_; }
  float scale() const { return scale_; }
  float rotation() const { return rotation_; }
  float bob() const { return bob_; }
  float half_width = 360;  // half the pickup's rectangle: the exit flies past it

 private:
  bool Ask(const std::function<bool()>& f) const { return f && f(); }
  double Random() const;
  void Start(int x, int y, Vec2 at);
  void Hide(bool rearm, double now);
  void EnterFollow();
  void StepIdle();
  void StepFollow(float dt);
  void StepExit(double now);
  void StepSway(float dt);

  Services services_;
  RewardedAdOfferConfig config_;
  OfferChannel channel_;
  IncomeWindow income_;
  bool initialized_ = false, armed_ = false, active_ = false, clicked_ = false, cooldown_pending_ = false;
  double next_offer_time_ = 0;
  Phase phase_ = Phase::Idle;
  float phase_time_ = 0;
  int cell_x_ = 0, cell_y_ = 0;
  Vec2 follow_vel_{}, trail_dir_{0, -1}, exit_from_{};
  Vec3 prev_ship_{};
  bool have_prev_ship_ = false;
  float exit_dir_ = 1;
  float rot_angle_ = 0, rot_dir_ = 1, rot_time_ = 0;
  float scale_from_ = 1, scale_time_ = -1;  // the follow scale-up, -1 when none runs
  float sway_time_ = 0, bob_time_ = 0;
  Vec2 position_{};
  float scale_ = 1, rotation_ = 0, bob_ = 0;
};

}  // namespace orv::monetisation
