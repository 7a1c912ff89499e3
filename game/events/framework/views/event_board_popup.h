#pragma once
// The board of a mode while the player has joined its running window: the league and the
// countdown, whether the player's runs count yet, the top ten rows with the promotion and
// relegation lines between them, the player's own row highlighted with the live score (pinned
// below the ten when the player is further down), a progress button and the reward table. The
// rows are made once and re-bound; names are other players' text and are shown as plain text.
#include <vector>

#include "game/events/framework/event_view_model.h"
#include "game/events/framework/views/event_popup.h"

namespace orv::events {

class EventBoardRowUI final : public Component {
 public:
  Ref<ui::Image> Background;
  Ref<ui::Label> RankText, NameText, ScoreText;
  Ref<ui::Image> Flag;
  void Bind(const BoardRowView& row, const std::string& score);
  // The flag of a country code; none for an empty or unknown code.
  static SpritePtr FlagFor(const std::string& country_code);
  // A row of the board's look under `parent`, `height` tall (anchored to the parent's top).
  static EventBoardRowUI* Build(kit::Parent parent, const std::string& name, float height);
};

class EventBoardPopup final : public EventPopup {
 public:
  static constexpr int kTopRows = 10;
  // `mode`: the mode the popup shows when the factory hands it no mode of its own.
  static Template MakeTemplate(EventModeId mode = EventModeId::Tournament);

  Ref<ui::Label> DescriptionText, EmptyText;
  Ref<ui::Button> ProgressButton, RewardsButton;
  Ref<ui::Label> ProgressButtonText;
  Ref<GameObject> RowsRoot;
  std::vector<Ref<EventBoardRowUI>> Rows;            // kTopRows + the pinned own row
  Ref<ui::Label> PromotionLine, RelegationLine;      // separators, placed between rows
  Ref<GameObject> PinGap;                            // the gap above a pinned own row

  void Init(Action on_complete) override;
  void Update() override;
  void OnDestroy() override;
  // Lays the board out from the system's rows (public for the benchmark and the tests).
  void Render();
  void Pull();

  const BoardView& Shown() const { return shown_; }

 private:
  void ShowEmpty(const std::string& key);
  void RefreshDescription();

  BoardView shown_;
  bool dirty_ = false, pulling_ = false, registered_ = false;
};

}  // namespace orv::events
