#pragma once
// The nickname form: the name is checked locally against the shared rules (length, characters,
// banned words; the first broken rule is the only message) and then sent. Enter is ignored while a
// name is being sent; an answer after the popup closed changes nothing.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "game/ui/popup.h"
#include "wire/rules/nickname_rules.h"

namespace orv::ui {
class Button;
class InputField;
class Label;
}  // namespace orv::ui

namespace orv::online {

class NicknamePopup final : public gameui::Popup {
 public:
  // Sends an accepted name; the callback gets (success, message of a refusal). The account
  // screens install the server's profile call here; without one the name is only stored in the
  // local user record.
  using Submitter = std::function<void(const std::string& name, std::function<void(bool, std::string)> done)>;
  static inline Hook<void(const std::string& name, std::function<void(bool, std::string)> done)> Submit{
      "NicknamePopup::Submit"};

  Ref<ui::Label> TitleText, EnterButtonText;
  Ref<ui::InputField> NicknameInputField;
  Ref<ui::Button> EnterButton, CloseButton;

  // The message key of the first broken rule, or nullopt when the name may be sent.
  static std::optional<std::string> Validate(const std::string& typed);

  void Init(Action on_complete) override;
  void OnEnter();
  void Close();
  bool isSubmitting() const { return submitting_; }

  static Template MakeTemplate();

 private:
  bool submitting_ = false;
};

}  // namespace orv::online
