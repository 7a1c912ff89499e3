#pragma once
// A mode's board around the player's own row, playing the climb from the old rank to the new one:
// a few rows of the bucket in a masked window, the own row lifted over them, growing, riding up
// while the rows scroll past and its rank counts down, then settling (RankClimb's timing, on
// unscaled time). The rows are the other members in the bucket's order with the own row inserted
// at its new rank; names are plain text.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/kit/kit.h"
#include "game/events/framework/event_view_model.h"
#include "game/events/framework/rank_climb.h"
#include "game/events/framework/views/event_board_popup.h"

namespace orv::events {

class EventRankClimbUI final : public Component {
 public:
  static constexpr int kVisibleRows = 5;
  static constexpr float kRowHeight = 60;

  EventModeId Mode = EventModeId::Tournament;
  std::vector<Ref<EventBoardRowUI>> Slots;  // kVisibleRows + 2 (one above and one below to scroll in)
  Ref<EventBoardRowUI> Lifted;
  Ref<ui::RectTransform> Viewport;
  std::function<void(std::int32_t)> RankShown;

  // The board's rows with the own row at `to_rank`, then the climb from `from_rank`.
  void Play(std::int32_t from_rank, std::int32_t to_rank);
  void Update() override;
  const RankClimb& Climb() const { return climb_; }
  const std::vector<BoardRowView>& Rows() const { return rows_; }
  // The rows as Play lays them out (public for the tests).
  static std::vector<BoardRowView> Layout(const EventSystem& system, std::int32_t to_rank);

 private:
  void Place();
  RankClimb climb_;
  std::vector<BoardRowView> rows_;
  std::int32_t own_index_ = -1;
};

// Builds the widget under `parent`, filling it.
EventRankClimbUI* BuildRankClimb(kit::Parent parent, EventModeId mode);

}  // namespace orv::events
