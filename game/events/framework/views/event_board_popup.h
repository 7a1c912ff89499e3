#pragma once
// The board of a mode while the player has joined its running window: the league and the
// countdown, whether the player's runs count yet, a header of the player's own rank and score
// (and, for a mode with stages, the stage's name, icon and progress), every member in a scrolled
// list with the
// promotion and relegation lines between them, the player's own row highlighted with the live
// score (a copy pinned to the list's top or bottom edge while its place is scrolled out of view),
// a progress button and the reward table. Only the rows in view exist and are re-bound as the list
// scrolls; names are other players' text and are shown as plain text.
#include <optional>
#include <vector>

#include "game/events/framework/event_view_model.h"
#include "game/events/framework/views/event_popup.h"
#include "game/events/framework/views/event_sticky_row.h"
#include "game/ui/widgets/virtual_scroll_list.h"

namespace orv::events {

class EventBoardRowUI final : public Component {
 public:
  Ref<ui::Image> Background;
  Ref<ui::Label> RankText, NameText, ScoreText;
  Ref<ui::Image> Flag;
  // The stage cell between the name and the score (none on a row without one).
  Ref<ui::Label> StageText;
  Ref<ui::Image> StageIcon;
  // `stage`: the row's stage cell (none: the cell, if built, stays empty).
  void Bind(const BoardRowView& row, const std::string& score, const RowStage* stage = nullptr);
  // The flag of a country code; none for an empty or unknown code.
  static SpritePtr FlagFor(const std::string& country_code);
  // A row of the board's look under `parent`, `height` tall (anchored to the parent's top), with
  // a stage cell when `stage_cell`.
  static EventBoardRowUI* Build(kit::Parent parent, const std::string& name, float height, bool stage_cell = false);
};

class EventBoardPopup final : public EventPopup {
 public:
  // `mode`: the mode the popup shows when the factory hands it no mode of its own.
  static Template MakeTemplate(EventModeId mode);

  Ref<ui::Label> DescriptionText, EmptyText;
  Ref<ui::Button> ProgressButton, RewardsButton;
  Ref<ui::Label> ProgressButtonText;
  Ref<GameObject> RowsRoot;
  Ref<widgets::VirtualScrollList> List;
  Ref<EventBoardRowUI> StickyRow;                    // the pinned copy of the own row
  Ref<ui::Label> PromotionLine, RelegationLine;      // separators, in the gaps between rows
  // The header: the own rank and score under their captions, and the stage panel.
  Ref<ui::Label> RankHeaderText, ScoreHeaderText, MyRankText, MyScoreText;
  Ref<GameObject> HeaderRoot, StageRoot;
  Ref<ui::Image> StageIcon, StageProgressFill;
  Ref<ui::Label> StageNameText, StageProgressText;

  void Init(Action on_complete) override;
  void Update() override;
  // Pins the own row's copy after the list has scrolled this frame.
  void LateUpdate() override;
  void OnDestroy() override;
  // Lays the board out from the system's rows (public for the benchmark and the tests).
  void Render();
  void Pull();

  const BoardView& Shown() const { return shown_; }
  // Puts the player's row into a board that lacks one, at `own.rank` (clamped into the rows),
  // the placed rows from there on one place further down; a board with an own row is unchanged.
  static void PlaceOwnRow(BoardView& board, const BoardOwnRow& own, const std::string& name,
                          const std::string& country_code);
  // Moves the player's row to where `rank` (1-based among the others) places it, the server's copy
  // dropped, and numbers every row by its place; `keep` false leaves the player off the board.
  static void PlaceOwnRowAt(BoardView& board, std::int32_t rank, const EventScore& score, bool keep,
                            const std::string& name, const std::string& country_code);
  // What the board counts as the player's score: the live one while it counts, else the best the
  // server confirmed.
  static EventScore OwnScore(EventSystem& sys);
  // The stage cell of a shown row by the mode's traits: the own row's stage as it stands now.
  static std::optional<RowStage> StageOf(const EventScreens& s, const BoardRowView& row);
  const EventStickyRow& Sticky() const { return sticky_; }
  int OwnIndex() const { return own_index_; }
  // The row widget that shows row `index` of Shown() now, or none while it is out of view.
  EventBoardRowUI* RowAt(int index) const;

 private:
  void ShowEmpty(const std::string& key);
  void RefreshDescription();
  void RefreshHeader();
  void RefreshStage();
  void BindRow(ui::RectTransform* row, int index);
  BoardRowView OwnView(const BoardRowView& row) const;
  void ShowRealRow(EventBoardRowUI* row, bool shown) const;
  // On a panel too short for four whole rows clear of the pinned own row, the buttons stand in a
  // column beside the rows when the screen has the width, and the stage panel beside the own rank
  // and score, so the rows get their height.
  void FitHeader();
  // The rewards button in the buttons' bar, or in the column beside the rows (`side`).
  void PlaceButtons(bool side);

  BoardView shown_;
  EventStickyRow sticky_;
  int own_index_ = -1;
  bool scroll_to_own_ = false;
  int scrolled_to_ = -1;  // the own place the list was last centred on
  bool dirty_ = false, pulling_ = false, registered_ = false;
  bool header_side_by_side_ = false, buttons_beside_ = false;
  float panel_width_ = 0;  // the panel's authored width
  struct BarPlace {
    Vec2 anchor_min, anchor_max, pivot, position, size;
  };
  std::optional<BarPlace> rewards_bar_;  // the rewards button's place in the bar
  int header_frame_ = -1, header_frames_ = 0;
  std::string shown_stage_;
  const Sprite* shown_stage_icon_ = nullptr;
  double next_header_ = 0;  // unscaled time of the next once-a-second header refresh
};

}  // namespace orv::events
