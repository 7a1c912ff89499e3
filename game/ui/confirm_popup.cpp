/*
 * Shows a title, a body and two captioned buttons, and passes a single true or false to the
 * caller's callback. SetData has to run before Init, because Init writes the stored texts into the
 * labels and binds the buttons. Both buttons go through Complete, while a backdrop tap and a hide
 * go straight to FireResult, where result_fired_ lets just the first answer out.
 */
#include "game/ui/confirm_popup.h"

#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gameui {

namespace kit = ui::kit;

void ConfirmPopup::SetData(std::string title, std::string body, std::string confirm_label, std::string cancel_label,
                           std::function<void(bool)> on_result) {
  title_ = std::move(title);
  body_ = std::move(body);
  confirm_label_ = std::move(confirm_label);
  cancel_label_ = std::move(cancel_label);
  on_result_ = std::move(on_result);
  result_fired_ = false;
}

void ConfirmPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (confirmButton) kit::Rebind(confirmButton->onClick, this, [this] { Complete(true); });
  if (cancelButton) kit::Rebind(cancelButton->onClick, this, [this] { Complete(false); });
  if (titleText) Loc::SetText(*titleText, title_);
  if (bodyText) Loc::SetText(*bodyText, body_);
  if (confirmButtonText) Loc::SetText(*confirmButtonText, confirm_label_);
  if (cancelButtonText) Loc::SetText(*cancelButtonText, cancel_label_);
}

void ConfirmPopup::FireResult(bool confirmed) {
  if (result_fired_) return;
  // The flag is set before the callback runs, so a callback that closes the popup and so reaches
  // OnHide cannot be called a second time.
  result_fired_ = true;
  if (on_result_) on_result_(confirmed);
}

void ConfirmPopup::Complete(bool confirmed) {
  // Answering comes before closing: after a confirm, the false that OnHide sends finds the flag
  // set and is dropped. Closed first, a confirm could be reported as a cancel.
  FireResult(confirmed);
  if (GamePopupController* popups = GamePopupController::Instance()) {
    popups->ClosePopup(this, Callback());
  }
}

bool ConfirmPopup::OnDarkImageClicked() {
  FireResult(false);
  return true;
}

void ConfirmPopup::OnHide() { FireResult(false); }

Template ConfirmPopup::MakeTemplate() {
  return [] {
    auto popup = kit::Popup(nullptr, "", {600, 440});
    popup.Name("ConfirmPopup");
    auto* dialog = popup.object()->AddComponent<ConfirmPopup>();
    dialog->titleText = popup.title().label();
    dialog->bodyText = kit::Label(popup.body(), "").Wrap().Preferred(-1, 180).label();
    auto cancel = kit::Button(popup.buttons(), "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Cancel");
    auto confirm = kit::Button(popup.buttons(), "", kit::Accent::Action).Name("Confirm");
    dialog->cancelButton = cancel.button();
    dialog->cancelButtonText = cancel.caption();
    dialog->confirmButton = confirm.button();
    dialog->confirmButtonText = confirm.caption();
    return popup.object();
  };
}

}  // namespace orv::gameui
