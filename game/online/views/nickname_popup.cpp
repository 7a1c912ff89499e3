/*
 * Lets the player type a nickname, checks it and hands it on. Init prepares the buttons and the
 * field; OnEnter normalises the text, validates it, and either shows a warning or passes the name
 * to the Submit hook, or to the local user record when no hook is set. Both routes finish in the
 * same callback, which closes the form or opens it for another try. The submitting_ flag spans the
 * time between sending and that callback.
 */
#include "game/online/views/nickname_popup.h"

#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/seams/online_hooks.h"
#include "game/ui/game_popup_controller.h"

namespace orv::online {

namespace kit = ui::kit;

// Returns the text from Loc::Get, ready for ShowWarning. The check sees the string as given, so
// callers normalise first, as OnEnter does.
std::optional<std::string> NicknamePopup::Validate(const std::string& typed) {
  switch (NicknameRules::Check(typed)) {
    case NicknameVerdict::Length: return Loc::Get("Messages.Nickname.Length", NicknameRules::MinLength, NicknameRules::MaxLength);
    case NicknameVerdict::InvalidCharacters: return Loc::Get("Messages.Nickname.InvalidCharacters");
    case NicknameVerdict::Profanity: return Loc::Get("Messages.Nickname.Profanity");
    case NicknameVerdict::Ok: break;
  }
  return std::nullopt;
}

void NicknamePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  Ref<NicknamePopup> self(this);
  if (EnterButton) {
    // Clearing before connecting leaves one handler on the button even if Init runs again on the
    // same popup.
    EnterButton->onClick.Clear();
    EnterButton->onClick.Connect(this, [self] {
      if (self) self->OnEnter();
    });
    EnterButton->gameObject()->SetActive(true);
  }
  if (CloseButton) {
    CloseButton->onClick.Clear();
    CloseButton->onClick.Connect(this, [self] {
      if (self) self->Close();
    });
  }
  if (NicknameInputField) {
    NicknameInputField->setCharacterLimit(NicknameRules::MaxLength);
    // An existing name is offered for editing; with no loaded user or an empty name the field
    // keeps what it has.
    if (UserController::IsUserLoaded() && !UserController::GetNickname().empty())
      NicknameInputField->setText(UserController::GetNickname());
  }
}

void NicknamePopup::OnEnter() {
  if (submitting_) return;
  // The normalised form is what gets checked, sent and stored. A missing field counts as an empty
  // name.
  const std::string name = NicknameRules::Normalize(NicknameInputField ? NicknameInputField->text() : "");
  auto* popups = gameui::GamePopupController::Instance();
  if (auto message = Validate(name)) {
    if (popups) popups->ShowWarning(*message);
    return;
  }
  // Must be set before Submit is called, because the callback may run at once, for example when
  // the server functions are unavailable. Setting it afterwards would leave the form stuck as
  // submitting.
  submitting_ = true;
  if (EnterButton) EnterButton->gameObject()->SetActive(false);
  Ref<NicknamePopup> self(this);
  auto done = [self](bool success, std::string message) {
    if (!self) return;
    self->submitting_ = false;
    if (self->EnterButton) self->EnterButton->gameObject()->SetActive(true);
    if (success) return self->Close();
    // A refusal without a message just brings the Enter button back.
    if (auto* p = gameui::GamePopupController::Instance(); p && !message.empty()) p->ShowWarning(message);
  };
  if (Submit) return Submit(name, done);
  // With no hook the name is stored locally, and the shared callback then closes the form as after
  // a server success.
  UserController::SetNickname(name);
  done(true, {});
}

// The completion callback given to Init is handed to the controller together with the close
// request.
void NicknamePopup::Close() {
  if (auto* popups = gameui::GamePopupController::Instance()) popups->CloseActivePopup(true, Callback());
  else Kill();
}

Template NicknamePopup::MakeTemplate() {
  // The texts are looked up when this function runs, so a popup made after a language change gets
  // the new language.
  return [] {
    auto popup = kit::Popup(nullptr, Loc::Get("Popups.Nickname.Title"), {600, 440});
    popup.Name("NicknamePopup");
    auto* p = popup.object()->AddComponent<NicknamePopup>();
    p->TitleText = popup.title().label();
    auto box = kit::Box(popup.body(), kit::Theme::Current().palette.backdrop, "NicknameInput").Preferred(-1, 72);
    box.Raycast(true);
    auto* field = box.object()->AddComponent<ui::InputField>();
    auto text = kit::Label(box, "").Fill(ui::Padding{20, 20, 0, 0}).Align(ui::HAlign::Left);
    auto placeholder = kit::Label(box, Loc::Get("Popups.Nickname.Placeholder"), kit::TextStyle::Muted)
                           .Fill(ui::Padding{20, 20, 0, 0})
                           .Align(ui::HAlign::Left);
    field->setTextComponent(text.label());
    field->setPlaceholder(placeholder.label());
    field->setCharacterLimit(NicknameRules::MaxLength);
    p->NicknameInputField = field;
    auto close = kit::Button(popup.buttons(), Loc::Get("Common.Close"), kit::Accent::Action, kit::ButtonKind::Secondary);
    auto enter = kit::Button(popup.buttons(), Loc::Get("Popups.Nickname.Confirm"), kit::Accent::Action);
    p->CloseButton = close.button();
    p->EnterButton = enter.button();
    p->EnterButtonText = enter.caption();
    return popup.object();
  };
}

}  // namespace orv::online
