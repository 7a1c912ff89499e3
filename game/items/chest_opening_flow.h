#pragma once
// The steps of the chest opening screen, apart from its drawing: each tap reveals the next reward,
// then grids the chest's rewards, then moves on to the next queued chest, a summary of every chest
// shown (two or more), or the close. Open all takes every queued chest in one player-state batch.
#include <cstdint>
#include <vector>

#include "game/items/chest_controller.h"

namespace orv::items {

// How the summary scrolls itself: when its cards overflow the view it glides to the bottom,
// starting as the first card of the last fully visible row begins to pop and ending as the last
// card has popped (never quicker than a quarter of the open-all scroll time).
struct SummaryScroll {
  static constexpr float kOpenAllScrollDuration = 1.2f;
  bool scrollable = false;  // the content exceeds the view by more than a unit
  bool animate = false;
  float delay = 0, duration = 0;
  float bottom = 0;  // the content offset at the bottom
  static SummaryScroll Plan(int cards, int columns, float row_height, float content_height, float view_height,
                            float stagger, float pop_duration);
};

class ChestOpeningFlow {
 public:
  enum class Step { None, OpenedChest, RevealedCard, Gridded, NextChest, Summary, SkippedAnimation, Closed };

  void Begin(ChestType type, std::vector<ChestRewardEntry> rewards, ChestBatchProvider next);
  // `animating`: a summary's pop-in is still running (the tap completes it first).
  Step Tap(bool animating = false);
  Step OpenAll();

  ChestType Type() const { return type_; }
  const std::vector<ChestRewardEntry>& Rewards() const { return rewards_; }
  const std::vector<ChestRewardEntry>& Shown() const { return shown_; }
  std::int32_t Revealed() const { return revealed_; }
  std::int32_t Remaining() const { return static_cast<std::int32_t>(rewards_.size()) - revealed_; }
  std::int32_t ChestsShown() const { return chests_; }
  bool Gridded() const { return gridded_; }
  bool OpenedAll() const { return opened_all_; }
  bool Active() const { return active_; }
  // The reward the last reveal showed.
  const ChestRewardEntry* Current() const {
    return revealed_ > 0 ? &rewards_[static_cast<std::size_t>(revealed_ - 1)] : nullptr;
  }

 private:
  void Start(ChestType type, std::vector<ChestRewardEntry> rewards);
  Step Finish();

  ChestBatchProvider next_;
  ChestType type_ = ChestType::Small;
  std::vector<ChestRewardEntry> rewards_, shown_;
  std::int32_t revealed_ = 0, chests_ = 0;
  bool gridded_ = false, opened_all_ = false, active_ = false;
};

}  // namespace orv::items
