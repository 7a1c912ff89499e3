#pragma once
// The generic yes/no dialog. It reports exactly one answer however it closes: confirm, cancel,
// a backdrop tap (a cancel) or any close by the stack (a cancel).
#include <functional>
#include <string>

#include "game/ui/popup.h"

namespace orv::ui {
class Button;
class Label;
}  // namespace orv::ui

namespace orv::gameui {

class ConfirmPopup final : public Popup {
 public:
  Ref<ui::Button> confirmButton, cancelButton;
  Ref<ui::Label> titleText, bodyText, confirmButtonText, cancelButtonText;

  // Texts already localised by the caller.
  void SetData(std::string title, std::string body, std::string confirm_label, std::string cancel_label,
               std::function<void(bool)> on_result);
  void Init(Action on_complete) override;
  void Complete(bool confirmed);
  void FireResult(bool confirmed);
  bool OnDarkImageClicked() override;
  void OnHide() override;
  bool resultFired() const { return result_fired_; }

  // The dialog built with the kit.
  static Template MakeTemplate();

 private:
  std::string title_, body_, confirm_label_, cancel_label_;
  std::function<void(bool)> on_result_;
  bool result_fired_ = false;
};

}  // namespace orv::gameui
