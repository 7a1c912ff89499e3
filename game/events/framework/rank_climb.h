#pragma once
// The climb of the player's own row on a board, as plain values: from the slot of the old rank to
// the slot of the new one, a lift (the row grows), a ride (the rank on the row counts through the
// ranks passed while the list follows) and a settle. A climb that is restarted midway goes on from
// the rank on display. Only better ranks climb; an equal or worse one jumps at once.
#include <cstdint>

namespace orv::events {

class RankClimb {
 public:
  static constexpr float kLiftSeconds = 0.2f, kRideSeconds = 1.8f, kSettleSeconds = 0.2f;
  static constexpr float kLiftScale = 1.05f;

  // The row the climb starts on for a list of `rows`: the old rank's, clamped to the last row;
  // an unknown old rank (below 1) starts on the last row.
  static std::int32_t StartIndex(std::int32_t from_rank, std::int32_t rows);
  // The rank on the row at ride progress t (eased), halves to even in single precision.
  static std::int32_t RankAt(float t, std::int32_t start_rank, std::int32_t end_rank);

  // Starts a climb over `rows` rows towards `to_rank`; a climb still running goes on from the rank
  // on display. Answers whether it climbs (false: it finished at once on the target).
  bool Play(std::int32_t from_rank, std::int32_t to_rank, std::int32_t rows);
  // Advances by `dt` seconds of unscaled time; answers true when the shown rank changed.
  bool Step(float dt);

  bool Running() const { return running_; }
  std::int32_t Shown() const { return shown_; }
  std::int32_t TargetIndex() const { return target_; }
  // The list's position as a fractional row index (the row centred), and the lifted row's scale.
  float Position() const;
  float Scale() const;

 private:
  bool Show(std::int32_t rank);
  bool running_ = false;
  std::int32_t start_ = 0, target_ = 0, shown_ = 0;
  float elapsed_ = 0;
};

}  // namespace orv::events
