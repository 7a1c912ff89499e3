/*
 * Runs the sign-in and sign-up form: it checks the input, sends it to the AccountController and
 * shows the answer as a toast. MakeTemplate builds the widgets, and Init connects the buttons and
 * sets the first mode. mode_ picks the texts and the request, while busy_ marks a running request,
 * hides the buttons and makes the handlers return early. Both are read by SetMode and SetLoading,
 * so the two can run in either order and still agree on which buttons show.
 */
#include "game/online/views/account_popup.h"

#include <cctype>

#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/online/account_controller.h"
#include "game/ui/game_popup_controller.h"

namespace orv::online {

namespace kit = ui::kit;

namespace {
// Narrows the range [a, b) from both ends: " me " ends with a = 1 and b = 3 and gives "me". Text
// of blanks alone stops with a equal to b and gives an empty string. The cast is needed because
// isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}
void SetShown(const Ref<ui::Button>& b, bool on) {
  if (b) b->gameObject()->SetActive(on);
}
}  // namespace

void AccountPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  Ref<AccountPopup> self(this);
  auto bind = [&](Ref<ui::Button>& b, void (AccountPopup::*fn)()) {
    if (!b) return;
    // Init may run again on the same object; without the clear, one tap would then call the
    // handler twice.
    b->onClick.Clear();
    // The handler tests its reference first, so a tap delivered after the popup is gone does
    // nothing.
    b->onClick.Connect(this, [self, fn] {
      if (self) (self.get()->*fn)();
    });
  };
  bind(PrimaryButton, &AccountPopup::OnPrimary);
  bind(SwitchModeButton, &AccountPopup::OnSwitchMode);
  bind(ForgotPasswordButton, &AccountPopup::OnForgotPassword);
  bind(CloseButton, &AccountPopup::Close);
  if (EmailInputField) {
    EmailInputField->setContentType(ui::ContentType::EmailAddress);
    EmailInputField->setCharacterLimit(254);
    if (!PrefillEmail.empty()) EmailInputField->setText(PrefillEmail);
  }
  if (PasswordInputField) {
    PasswordInputField->setContentType(ui::ContentType::Password);
    PasswordInputField->setCharacterLimit(128);
  }
  // StartMode is overruled when the install has to reconnect, since sign-up would offer a way that
  // OnSwitchMode refuses.
  SetMode(CanSwitchMode() ? StartMode : Mode::SignIn);
  SetLoading(false);
}

// With no Account set there is nothing to reconnect to, so switching is allowed.
bool AccountPopup::CanSwitchMode() const { return !(Account && Account->ShouldReconnect()); }

void AccountPopup::SetMode(Mode mode) {
  mode_ = mode;
  const bool in = mode == Mode::SignIn;
  if (TitleText) Loc::SetText(*TitleText, Loc::Get(in ? "Popups.Account.SignInTitle" : "Popups.Account.SignUpTitle"));
  if (InfoText) Loc::SetText(*InfoText, Loc::Get(in ? "Popups.Account.SignInInfo" : "Popups.Account.SignUpInfo"));
  if (PrimaryButtonText) Loc::SetText(*PrimaryButtonText, Loc::Get(in ? "Popups.Account.SignIn" : "Popups.Account.SignUp"));
  if (SwitchModeButtonText)
    Loc::SetText(*SwitchModeButtonText,
                 Loc::Get(in ? "Popups.Account.SwitchToSignUp" : "Popups.Account.SwitchToSignIn"));
  // Takes busy_ into account so that a mode change during a request cannot bring hidden buttons
  // back.
  SetShown(ForgotPasswordButton, in && !busy_);
  SetShown(SwitchModeButton, CanSwitchMode() && !busy_);
}

void AccountPopup::SetLoading(bool busy) {
  busy_ = busy;
  SetShown(PrimaryButton, !busy);
  SetShown(CloseButton, !busy);
  SetShown(SwitchModeButton, !busy && CanSwitchMode());
  SetShown(ForgotPasswordButton, !busy && mode_ == Mode::SignIn);
  if (BusyText) BusyText->gameObject()->SetActive(busy);
}

// A tap outside the panel must not close the form while an answer is awaited, even where
// closeOnClickDark allows it.
bool AccountPopup::OnDarkImageClicked() { return !busy_ && closeOnClickDark; }

void AccountPopup::OnSwitchMode() {
  if (busy_ || !CanSwitchMode()) return;
  SetMode(mode_ == Mode::SignIn ? Mode::SignUp : Mode::SignIn);
}

void AccountPopup::Toast(const std::string& text) {
  if (text.empty()) return;
  if (auto* p = gameui::GamePopupController::Instance()) p->ShowWarning(text);
}

// Validates from the top down and stops at the first problem with one toast. The address is
// trimmed, but the password is passed on as typed because blanks can belong to it.
void AccountPopup::OnPrimary() {
  if (busy_) return;
  const std::string email = Trim(EmailInputField ? EmailInputField->text() : "");
  const std::string password = PasswordInputField ? PasswordInputField->text() : "";
  if (!AccountController::IsValidEmail(email)) return Toast(Loc::Get("Messages.Account.InvalidEmail"));
  if (mode_ == Mode::SignUp) {
    // The strength rule applies to new passwords; signing in asks just for a password that is not
    // empty and leaves the judgement to the account service.
    if (!AccountController::IsValidPassword(password))
      return Toast(Loc::Get("Messages.Account.WeakPassword", AccountController::MinPasswordLength()));
    return Submit(true, email, password);
  }
  if (password.empty()) return Toast(Loc::Get("Messages.Account.PasswordRequired"));
  if (Account && Account->ShouldWarnForeignSignIn(email)) {
    auto* p = gameui::GamePopupController::Instance();
    if (!p) return;
    // The confirmation answers later, so the lambda holds copies of the address and password that
    // were checked here. Without a popup controller the question cannot be asked, and nothing is
    // submitted.
    Ref<AccountPopup> self(this);
    p->ShowConfirmPopup(Loc::Get("Popups.Confirm.ForeignSignIn.Title"), Loc::Get("Popups.Confirm.ForeignSignIn.Body"),
                        Loc::Get("Popups.Confirm.ForeignSignIn.Confirm"), Loc::Get("Common.Cancel"),
                        [self, email, password](bool yes) {
                          if (yes && self) self->Submit(false, email, password);
                        });
    return;
  }
  Submit(false, email, password);
}

void AccountPopup::Submit(bool sign_up, const std::string& email, const std::string& password) {
  SetLoading(true);
  Ref<AccountPopup> self(this);
  const char* success_key = sign_up ? "Messages.Account.SignedUp" : "Messages.Account.SignedIn";
  // Shared by both requests and by the missing-account case. On failure an absent message becomes
  // an empty string, which Toast ignores; on success an absent or empty message is replaced by the
  // localised text.
  auto done = [self, success_key](bool ok, std::optional<std::string> message) {
    if (!self) return;
    // Must come before Close, which returns without closing while busy_ is set.
    self->SetLoading(false);
    if (!ok) return self->Toast(message.value_or(""));
    self->Toast(message && !message->empty() ? *message : Loc::Get(success_key));
    self->Close();
  };
  // Goes through the same callback, so the loading state set above is undone and the form can be
  // used again.
  if (!Account) return done(false, Loc::Get("Messages.Account.Network"));
  if (sign_up) Account->SignUp(email, password, done);
  else Account->SignIn(email, password, done);
}

// Needs the address field alone. Unlike a successful sign-in, a successful answer leaves the form
// open, so the user can come back and enter the new password.
void AccountPopup::OnForgotPassword() {
  if (busy_) return;
  const std::string email = Trim(EmailInputField ? EmailInputField->text() : "");
  if (!AccountController::IsValidEmail(email)) return Toast(Loc::Get("Messages.Account.EmailFirst"));
  if (!Account) return Toast(Loc::Get("Messages.Account.Network"));
  SetLoading(true);
  Ref<AccountPopup> self(this);
  Account->SendPasswordReset(email, [self](bool ok, std::optional<std::string> message) {
    if (!self) return;
    self->SetLoading(false);
    self->Toast(ok ? Loc::Get("Messages.Account.ResetSent") : message.value_or(""));
  });
}

void AccountPopup::Close() {
  if (busy_) return;
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
  else Kill();
}

namespace {
// The typed text and the placeholder are two labels with the same padding in one box, so the hint
// sits where the text will appear. The box takes raycasts so that a tap anywhere on it can reach
// the field.
Ref<ui::InputField> Field(kit::Parent parent, const std::string& placeholder_key) {
  auto box = kit::Box(parent, kit::Theme::Current().palette.backdrop, "Input").Preferred(-1, 72);
  box.Raycast(true);
  auto* field = box.object()->AddComponent<ui::InputField>();
  auto text = kit::Label(box, "").Fill(ui::Padding{20, 20, 0, 0}).Align(ui::HAlign::Left);
  auto placeholder =
      kit::Label(box, Loc::Get(placeholder_key), kit::TextStyle::Muted).Fill(ui::Padding{20, 20, 0, 0}).Align(ui::HAlign::Left);
  field->setTextComponent(text.label());
  field->setPlaceholder(placeholder.label());
  return Ref<ui::InputField>(field);
}
}  // namespace

// Returns a builder and connects no handlers; that is left to Init. The title, the info text and
// the captions of the primary and switch buttons start empty because SetMode fills them in for the
// current mode.
Template AccountPopup::MakeTemplate() {
  return [] {
    auto popup = kit::Popup(nullptr, "", {640, 860});
    popup.Name("AccountPopup");
    auto* p = popup.object()->AddComponent<AccountPopup>();
    p->TitleText = popup.title().label();
    p->InfoText = kit::Label(popup.body(), "", kit::TextStyle::Small).Wrap().label();
    p->EmailInputField = Field(popup.body(), "Popups.Account.EmailPlaceholder");
    p->PasswordInputField = Field(popup.body(), "Popups.Account.PasswordPlaceholder");
    auto forgot = kit::Button(popup.body(), Loc::Get("Popups.Account.ForgotPassword"), kit::Accent::Action,
                              kit::ButtonKind::Secondary)
                      .Preferred(-1, 64);
    p->ForgotPasswordButton = forgot.button();
    auto sw = kit::Button(popup.body(), "", kit::Accent::Action, kit::ButtonKind::Secondary).Preferred(-1, 64);
    p->SwitchModeButton = sw.button();
    p->SwitchModeButtonText = sw.caption();
    p->BusyText = kit::Label(popup.body(), Loc::Get("Common.Loading"), kit::TextStyle::Muted).label();
    auto close = kit::Button(popup.buttons(), Loc::Get("Common.Close"), kit::Accent::Action, kit::ButtonKind::Secondary);
    auto primary = kit::Button(popup.buttons(), "", kit::Accent::Action);
    p->CloseButton = close.button();
    p->PrimaryButton = primary.button();
    p->PrimaryButtonText = primary.caption();
    return popup.object();
  };
}

}  // namespace orv::online
