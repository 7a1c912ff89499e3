#pragma once
// The e-mail form of the account flows: sign in to an existing account, or sign up (which links
// the current guest), and request a password-reset mail. While a request runs the buttons are
// hidden; an answer after the popup closed changes nothing. An install that should reconnect to
// the account it was linked to can only sign in.
#include <functional>
#include <string>

#include "game/ui/popup.h"

namespace orv::ui {
class Button;
class InputField;
class Label;
}  // namespace orv::ui

namespace orv::online {

class AccountController;

class AccountPopup final : public gameui::Popup {
 public:
  enum class Mode { SignIn, SignUp };

  Ref<ui::Label> TitleText, InfoText, PrimaryButtonText, SwitchModeButtonText, BusyText;
  Ref<ui::InputField> EmailInputField, PasswordInputField;
  Ref<ui::Button> PrimaryButton, SwitchModeButton, ForgotPasswordButton, CloseButton;

  Mode StartMode = Mode::SignUp;
  std::string PrefillEmail;
  // The account flows; none leaves every submission answered with the network message.
  AccountController* Account = nullptr;

  void Init(Action on_complete) override;
  bool OnDarkImageClicked() override;

  void SetMode(Mode mode);
  Mode mode() const { return mode_; }
  bool busy() const { return busy_; }
  bool CanSwitchMode() const;
  void OnPrimary();
  void OnSwitchMode();
  void OnForgotPassword();
  void Close();

  static Template MakeTemplate();

 private:
  void SetLoading(bool busy);
  void Submit(bool sign_up, const std::string& email, const std::string& password);
  void Toast(const std::string& text);
  Mode mode_ = Mode::SignUp;
  bool busy_ = false;
};

}  // namespace orv::online
