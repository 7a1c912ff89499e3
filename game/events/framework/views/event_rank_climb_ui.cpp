/*
 * Shows a window of board rows and animates the player's own row from its old rank to its new one.
 * Play takes a snapshot of the rows through Layout, starts the climb and places the first frame;
 * Update then steps the climb and calls Place until it stops running. Place reuses a fixed set of
 * slots, binding each to the row that falls under it, while a separate lifted row stands in for
 * the own row during the ride.
 */
#include "game/events/framework/views/event_rank_climb_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "game/events/framework/views/event_screens.h"

namespace orv::events {

std::vector<BoardRowView> EventRankClimbUI::Layout(const EventSystem& system, std::int32_t to_rank) {
  std::vector<BoardRowView> rows;
  const std::string me = system.Uid();
  // The own row carries the player's flag like every other: the stored country, else the one the
  // server gave the player's row.
  std::string own_country = system.CountryCode();
  for (const RowRecord& r : system.Board()) {
    // The server's copy of the own row is left out, as a fresh one is inserted below; keeping both
    // would list the player twice.
    if (!me.empty() && r.user_id == me) {
      if (own_country.empty()) own_country = r.country_code;
      continue;
    }
    BoardRowView v;
    v.name = r.player_name;
    v.country_code = r.country_code;
    v.score = r.best;
    rows.push_back(std::move(v));
  }
  BoardRowView own;
  own.own = true;
  own.name = system.DisplayName();
  own.country_code = own_country;
  own.score = system.LiveScore();
  // Turns the rank into an insert position that is valid even for an empty board. With 20 other
  // rows, rank 3 gives position 2, while rank 25 is held at 20 and the own row ends up as number
  // 21.
  const auto at = static_cast<std::size_t>(std::clamp<std::int32_t>(to_rank - 1, 0, static_cast<std::int32_t>(rows.size())));
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(own));
  // Ranks are renumbered from the final order, so every row below the inserted one moves down by
  // one.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<std::int32_t>(i + 1);
  return rows;
}

void EventRankClimbUI::Play(std::int32_t from_rank, std::int32_t to_rank) {
  const EventSystem* sys = EventScreens::SystemOf(Mode);
  if (!sys) return;
  rows_ = Layout(*sys, to_rank);
  own_index_ = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].own) own_index_ = static_cast<std::int32_t>(i);
  climb_.Play(from_rank, to_rank, static_cast<std::int32_t>(rows_.size()));
  if (RankShown) RankShown(climb_.Shown());
  Place();
}

void EventRankClimbUI::Update() {
  if (!climb_.Running()) return;
  // RankShown hears only of steps that report a change, but Place runs each time. When a step ends
  // the climb, that last Place hides the lifted row and shows the own row in its slot again.
  if (climb_.Step(Time::unscaledDeltaTime()) && RankShown) RankShown(climb_.Shown());
  Place();
}

void EventRankClimbUI::Place() {
  const EventScreens* screens = EventScreens::Of(Mode);
  auto score = [screens](const BoardRowView& r) { return screens ? screens->FormatScore(r.score) : std::string(); };
  // The position is a fractional row index: the whole part picks the rows, the rest shifts them.
  // At 7.25, slot 3 shows index 7 - 2 - 1 + 3 = 7 and sits at -(3 - 1 - 0.25) * 60 = -105, a
  // quarter row off its resting place at -120.
  const float pos = climb_.Position();
  const float base = std::floor(pos);
  const float frac = pos - base;
  const int centre = kVisibleRows / 2;
  const bool riding = climb_.Running();
  for (std::size_t k = 0; k < Slots.size(); ++k) {
    EventBoardRowUI* slot = Slots[k].get();
    if (!slot) continue;
    // Slot 0 lies one row above the window, so a row scrolls in from the edge.
    const int index = static_cast<int>(base) - centre - 1 + static_cast<int>(k);
    const bool shown = index >= 0 && index < static_cast<int>(rows_.size());
    slot->gameObject()->SetActive(shown);
    if (!shown) continue;
    BoardRowView row = rows_[static_cast<std::size_t>(index)];
    const bool hidden_own = riding && row.own;
    slot->Bind(row, score(row));
    if (auto* g = slot->GetComponent<ui::RectTransform>())
      g->setAnchoredPosition({0, -(static_cast<float>(k) - 1 - frac) * kRowHeight});
    // While riding, the own row's slot stays empty, as the lifted row shows it. This comes after
    // Bind so that it has the last word on visibility.
    slot->gameObject()->SetActive(!hidden_own);
  }
  EventBoardRowUI* lifted = Lifted.get();
  if (!lifted) return;
  lifted->gameObject()->SetActive(riding && own_index_ >= 0);
  if (!riding || own_index_ < 0) return;
  BoardRowView own = rows_[static_cast<std::size_t>(own_index_)];
  own.rank = climb_.Shown();
  lifted->Bind(own, score(own));
  // The lifted row rides over the others: opaque, the own row's tint over the panel.
  if (ui::Image* bg = lifted->Background.get()) {
    const kit::Palette& pal = kit::Theme::Current().palette;
    // Mixes 28% of the action colour into the panel colour by hand instead of using alpha: 0.1 and
    // 0.6 give 0.24, and the rows below don't shine through.
    const float k = 0.28f;
    bg->setColor({pal.panel.r + (pal.action.r - pal.panel.r) * k, pal.panel.g + (pal.action.g - pal.panel.g) * k,
                  pal.panel.b + (pal.action.b - pal.panel.b) * k, 1});
  }
  const float s = climb_.Scale();
  lifted->transform()->setLocalScale({s, s, 1});
}

EventRankClimbUI* BuildRankClimb(kit::Parent parent, EventModeId mode) {
  kit::Element root = kit::Rect(parent, "RankClimb").Fill();
  auto* ui = root.object()->AddComponent<EventRankClimbUI>();
  ui->Mode = mode;
  kit::Element viewport = kit::Rect(root, "Viewport").Anchor({0.5f, 0.5f}).Pivot({0.5f, 0.5f});
  viewport.Anchors({0, 0.5f}, {1, 0.5f}).Size(0, EventRankClimbUI::kVisibleRows * EventRankClimbUI::kRowHeight);
  viewport.object()->AddComponent<ui::RectMask>();
  ui->Viewport = viewport.rect();
  for (int k = 0; k < EventRankClimbUI::kVisibleRows + 2; ++k)
    ui->Slots.emplace_back(EventBoardRowUI::Build(viewport, "Slot" + std::to_string(k), EventRankClimbUI::kRowHeight));
  // The lifted row sits on the window's middle slot.
  kit::Element lift = kit::Rect(root, "Lift").Anchors({0, 0.5f}, {1, 0.5f}).Size(0, EventRankClimbUI::kRowHeight);
  lift.Pos(0, 0);
  // Its holder hangs under the root and not the viewport, so the mask doesn't cut the row when it
  // grows.
  EventBoardRowUI* lifted = EventBoardRowUI::Build(lift, "Lifted", EventRankClimbUI::kRowHeight);
  if (auto* rt = lifted->GetComponent<ui::RectTransform>()) rt->setAnchoredPosition({0, 0});
  ui->Lifted = Ref<EventBoardRowUI>(lifted);
  lifted->gameObject()->SetActive(false);
  return ui;
}

}  // namespace orv::events
