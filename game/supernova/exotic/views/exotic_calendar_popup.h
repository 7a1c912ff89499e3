#pragma once
// The rotation calendar: one row per exotic weapon, this week's first and the others in the order
// they come back, each with when it ends or returns, its stars and its shard progress. A week that
// turns while the popup is open rebinds the rows within a second.
#include <array>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::exotic {

class ExoticCalendarPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static constexpr int kStars = 5;
  static Template MakeTemplate();
  struct Row {
    Ref<ui::Label> NameText, WhenText, AmountText;
    std::array<Ref<ui::Image>, kStars> Stars;
    Ref<ui::Image> Fill;
    Ref<GameObject> CurrentFrame;
    AttackKind Kind = AttackKind::GravityClaw;
  };

  Ref<ui::Button> CloseButton;
  Ref<ui::Label> TitleText, DescriptionText;
  std::vector<Row> Rows;

  void Init(Action on_complete) override;
  void Update() override;
  void Refresh();
  std::int32_t BoundWeek() const { return week_; }

 private:
  void Bind();
  void RefreshRow(Row& row);
  std::int32_t week_ = 0;
  float next_tick_ = 0;
  bool subscribed_ = false;
};

}  // namespace orv::exotic
