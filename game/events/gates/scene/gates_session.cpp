/*
 * Turns uneven frame times into fixed world steps and walks one level through its states. Prepare
 * ends in Waiting, Begin moves to Intro, a held drag to Playing, the world's Ended signal to
 * Ending, and a timer to Done, where the callback gets the outcome. Frame drives everything after
 * Begin and returns the fraction that ShipXAt uses to blend the last two ship positions. The
 * outcome is captured when the world ends, not when it is reported.
 */
#include "game/events/gates/scene/gates_session.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/format.h"
#include "game/events/gates/gates_level_generator.h"

namespace orv::gates {

GatesSession::GatesSession(GatesConfig config)
    : config_(std::move(config)), field_(config_.FieldWidth, config_.FieldHeight) {}

void GatesSession::Prepare(int level) {
  ended_ = ScopedConnection{};
  boss_seen_ = ScopedConnection{};
  on_ended_ = nullptr;
  world_.reset();
  def_ = std::make_unique<GatesLevelDef>(GatesLevelGenerator::Generate(config_, level));
  // The level actually built (the generator starts at 1), which is what the run reports.
  level_ = def_->Level;
  // The new world, both its links and the cleared boss flag must be in place before Prewarm, so
  // that a boss spawned there would still be recorded.
  world_ = std::make_unique<GatesWorld>(config_, *def_, field_, Upgrades);
  ended_ = world_->Ended.Connect([this](GatesOutcome o) { OnEnded(o); });
  boss_seen_ = world_->BossSpawned.Connect([this](GatesRock*) { reached_boss_ = true; });
  reached_boss_ = false;
  Prepared.Emit(*world_);
  world_->Prewarm();
  acc_ = 0;
  bullet_fade_ = 1;
  end_timer_ = 0;
  steps_last_frame_ = 0;
  target_x_ = prev_ship_x_ = world_->ShipX;
  state_ = GatesSessionState::Waiting;
}

void GatesSession::Begin(EndCallback on_ended) {
  if (state_ != GatesSessionState::Waiting) return;
  on_ended_ = std::move(on_ended);
  state_ = GatesSessionState::Intro;
}

float GatesSession::Frame(const GatesFrameInput& in) {
  steps_last_frame_ = 0;
  if (!world_) return 1;
  // Frame times and drags from outside: a non-finite or negative one counts as none.
  auto sane = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  const float dt = std::max(0.0f, sane(in.dt)), unscaled_dt = std::max(0.0f, sane(in.unscaled_dt));
  const float delta = in.popup ? 0.0f : sane(in.drag);
  float alpha = 1;
  if (state_ == GatesSessionState::Intro || state_ == GatesSessionState::Playing) {
    const float h = field_.Width() / 2;
    target_x_ += delta;
    // The stored target is clamped, not just the ship, so dragging past the edge builds up no
    // excess and a reversed drag acts at once. With a width of 10 and a margin of 0.5 it stays
    // within -4.5 to 4.5.
    if (target_x_ < config_.EdgeMargin - h) target_x_ = config_.EdgeMargin - h;
    else target_x_ = std::min(target_x_, h - config_.EdgeMargin);
    // Tests the drag itself rather than the target's movement, so a push against the edge also
    // starts the run.
    if (state_ == GatesSessionState::Intro && !in.popup && std::fabs(delta) > StartDrag && in.held) {
      state_ = GatesSessionState::Playing;
      Started.Emit();
    }
    if (state_ == GatesSessionState::Playing) {
      // A 0.1 s frame gives about 6 steps; a 1 s stall is cut to 0.25 s, about 15 steps, and the
      // rest is dropped.
      acc_ = std::min(acc_ + dt, MaxCatchUp);
      // Tick can end the level through OnEnded, so the state is tested before each step. The
      // leftover time is then not played and alpha stays 1, which draws the final step.
      while (acc_ >= GatesWorld::Step && state_ == GatesSessionState::Playing) {
        prev_ship_x_ = world_->ShipX;
        world_->Tick(target_x_);
        acc_ -= GatesWorld::Step;
        ++steps_last_frame_;
      }
      if (state_ == GatesSessionState::Playing) alpha = std::clamp(acc_ / GatesWorld::Step, 0.0f, 1.0f);
    } else {
      prev_ship_x_ = world_->ShipX;
    }
  }
  // Not an else branch: a level that ended in the loop above starts draining and counting down in
  // the same frame.
  if (state_ == GatesSessionState::Ending || state_ == GatesSessionState::Done) {
    world_->DrainBullets(dt);
    bullet_fade_ = std::max(0.0f, bullet_fade_ - dt / BulletFadeSeconds);
  }
  if (state_ == GatesSessionState::Ending) {
    end_timer_ -= unscaled_dt;
    if (end_timer_ <= 0) Report();
  }
  return alpha;
}

float GatesSession::ShipXAt(float alpha) const {
  if (!world_) return 0;
  return prev_ship_x_ + std::clamp(alpha, 0.0f, 1.0f) * (world_->ShipX - prev_ship_x_);
}

float GatesSession::StageProgress() const {
  if (!world_ || !def_) return 0;
  const float t = def_->Boss.Hp > 0 ? def_->Boss.Time : def_->TimeLimit;
  return std::clamp(world_->Time / std::max(1.0f, t), 0.0f, 1.0f);
}

GatesRunOutcome GatesSession::Outcome() const {
  GatesRunOutcome r;
  r.Level = level_;
  if (!world_) return r;
  r.Outcome = world_->Outcome;
  // The world forgets a boss once it is removed (killed or crashed); the session does not.
  const GatesRock* boss = world_->Boss;
  r.ReachedBoss = reached_boss_ || boss != nullptr;
  if (r.ReachedBoss) {
    r.ProgressPercent = 100;
    // Rounded up and held at 1 or more while the boss lives, so 0.3 percent left shows as 1 and
    // never as a kill.
    r.BossHpLeftPercent = !boss || boss->Dead || boss->Hp <= 0
                              ? 0
                              : std::clamp(static_cast<int>(std::ceil(boss->HpFraction() * 100)), 1, 100);
  } else {
    // Capped at 99 because 100 is kept for runs that reached the boss; 99.7 would otherwise round
    // up to it.
    r.ProgressPercent = std::clamp(static_cast<int>(fmt::RoundHalfEven(StageProgress() * 100.0)), 0, 99);
  }
  return r;
}

void GatesSession::OnEnded(GatesOutcome) {
  // Taken now: the world's cleanup later in this step may drop the boss it reports on.
  ending_ = Outcome();
  state_ = GatesSessionState::Ending;
  end_timer_ = EndingSeconds;
}

void GatesSession::Report() {
  state_ = GatesSessionState::Done;
  const GatesRunOutcome r = ending_;
  // State and callback are settled before the call, so the callback may Prepare this session again
  // without its new state being overwritten afterwards.
  EndCallback cb = std::move(on_ended_);
  on_ended_ = nullptr;
  if (cb) cb(r);
}

// The unrounded size picks the unit and decimals: 12345 gives 12.3K, 250000 gives 250K and 2500000
// gives 2.50M. NaN reads as 0.
std::string GatesSession::Short(double value) {
  if (std::isnan(value)) value = 0;
  const std::string sign = value < 0 ? "-" : "";
  const double v = std::fabs(value);
  if (v < 10000) return sign + fmt::Format(static_cast<std::int64_t>(fmt::RoundHalfEven(v)), "0");
  if (v < 1000000) {
    const bool one = v < 100000;
    return sign + fmt::Format(fmt::RoundHalfEven(v / 1000, one ? 1 : 0), one ? "0.0" : "0") + "K";
  }
  if (v < 1000000000) {
    const bool two = v < 10000000;
    return sign + fmt::Format(fmt::RoundHalfEven(v / 1000000, two ? 2 : 1), two ? "0.00" : "0.0") + "M";
  }
  return sign + fmt::Format(fmt::RoundHalfEven(v / 1000000000, 2), "0.00") + "B";
}

}  // namespace orv::gates
