#pragma once
// The question put when this device's save and the account's cloud save both moved on: each side
// described, and three answers. Keeping this device overwrites the cloud after a confirmation;
// using the cloud or logging out give up this device's progress. Exactly one of the choice and the
// close action runs, however the popup goes.
#include <functional>
#include <string>

#include "game/online/account_controller.h"
#include "game/ui/popup.h"

namespace orv::ui {
class Button;
class Label;
class RectTransform;
}  // namespace orv::ui

namespace orv::gameui {
class PopupPanelFit;
class TwoColumnRows;
}  // namespace orv::gameui

namespace orv::online {

class CloudSaveConflictPopup final : public gameui::Popup {
 public:
  Ref<ui::Label> titleText, descriptionText, warningText, localTitleText, cloudTitleText, LocalInfoText, CloudInfoText;
  Ref<ui::Button> logOutButton, useCloudButton, keepButton;

  // The age wording of a saved time (the account flows' FormatAgo).
  using AgeText = std::function<std::string(std::int64_t unix_ms)>;
  void SetData(ConflictSides sides, AgeText age, std::function<void(ConflictChoice)> on_choice,
               std::function<void()> on_closed);
  void Init(Action on_complete) override;
  void OnHide() override;
  void LateUpdate() override;

  // The lines describing one side; the nickname is another player's text and stays plain.
  static std::string Describe(const CloudSaveSummary& s, std::int64_t saved_ms, const AgeText& age);
  void Choose(ConflictChoice choice);

  static Template MakeTemplate();

 private:
  Ref<gameui::TwoColumnRows> columns_;
  Ref<gameui::PopupPanelFit> fit_;
  Ref<ui::RectTransform> rows_;  // the rows' column, as tall as what it holds
  float rows_room_ = 0;          // the panel's height outside the rows
  Vec2 tall_{};                  // the authored one-column size, the least it takes
  ConflictSides sides_;
  AgeText age_;
  std::function<void(ConflictChoice)> on_choice_;
  std::function<void()> on_closed_;
};

}  // namespace orv::online
