/*
 * Derives the whole climb from one elapsed time. Play picks the start and target rows, Step adds
 * time and updates the shown rank, and Position and Scale compute the row's place and size from
 * that same time. Row indexes count from 0 and ranks from 1, hence the steps of one between them.
 */
#include "game/events/framework/rank_climb.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ease.h"

namespace orv::events {

std::int32_t RankClimb::StartIndex(std::int32_t from_rank, std::int32_t rows) {
  const std::int32_t last = std::max<std::int32_t>(0, rows - 1);
  // With 10 rows, rank 12 gives index 9 and so does rank 0. With no rows the index is 0.
  return from_rank < 1 ? last : std::min(from_rank - 1, last);
}

std::int32_t RankClimb::RankAt(float t, std::int32_t start_rank, std::int32_t end_rank) {
  t = std::clamp(t, 0.0f, 1.0f);
  // From rank 4 to rank 1, t = 0.5 gives 2.5, which is shown as 2.
  const float r = static_cast<float>(start_rank) + t * static_cast<float>(end_rank - start_rank);
  return static_cast<std::int32_t>(std::nearbyint(r));  // the default rounding: halves to even
}

bool RankClimb::Play(std::int32_t from_rank, std::int32_t to_rank, std::int32_t rows) {
  if (running_ && shown_ >= 1) from_rank = shown_;
  start_ = StartIndex(from_rank, rows);
  target_ = std::clamp<std::int32_t>(to_rank - 1, 0, std::max<std::int32_t>(0, rows - 1));
  elapsed_ = 0;
  // A smaller index is a better rank. From rank 8 to 3 in 10 rows, start_ is 7 and target_ is 2,
  // so the row climbs.
  running_ = start_ > target_;
  if (!running_) {
    Show(target_ + 1);
    return false;
  }
  Show(start_ + 1);
  return true;
}

float RankClimb::Position() const {
  if (!running_) return static_cast<float>(target_);
  // The clamp holds the list at the start row during the lift and at the target during the settle.
  // Step uses the same ride and easing, which keeps the number and the list together.
  const float ride = std::clamp((elapsed_ - kLiftSeconds) / kRideSeconds, 0.0f, 1.0f);
  const float e = anim::Evaluate(anim::Ease::InOutCubic, ride);
  return static_cast<float>(start_) + e * static_cast<float>(target_ - start_);
}

float RankClimb::Scale() const {
  if (!running_) return 1;
  if (elapsed_ < kLiftSeconds) return 1 + (kLiftScale - 1) * anim::Evaluate(anim::Ease::OutQuad, elapsed_ / kLiftSeconds);
  const float settle = elapsed_ - kLiftSeconds - kRideSeconds;
  if (settle <= 0) return kLiftScale;
  return kLiftScale - (kLiftScale - 1) * anim::Evaluate(anim::Ease::OutQuad, settle / kSettleSeconds);
}

bool RankClimb::Step(float dt) {
  if (!running_) return false;
  // A negative dt counts as 0, so the climb cannot run backwards.
  elapsed_ += std::max(0.0f, dt);
  if (elapsed_ >= kLiftSeconds + kRideSeconds + kSettleSeconds) {
    running_ = false;
    // The ride may already have shown the target rank, so this can answer false on the last step.
    // Running() tells that the climb is over.
    return Show(target_ + 1);
  }
  const float ride = std::clamp((elapsed_ - kLiftSeconds) / kRideSeconds, 0.0f, 1.0f);
  return Show(RankAt(anim::Evaluate(anim::Ease::InOutCubic, ride), start_ + 1, target_ + 1));
}

bool RankClimb::Show(std::int32_t rank) {
  rank = std::max<std::int32_t>(1, rank);
  if (rank == shown_) return false;
  shown_ = rank;
  return true;
}

}  // namespace orv::events
