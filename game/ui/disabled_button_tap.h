#pragma once
// Reports a tap on a greyed-out button, so the screen can say why it is disabled (not enough of a
// currency, a locked feature). A tap counts when it pressed and released while the button was
// not interactable, with the primary pointer button.
#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv::ui {
class Button;
}

namespace orv::gameui {

class DisabledButtonTap final : public Component {
 public:
  Signal<> Tapped;
  // The component on the button's object, added when missing.
  static DisabledButtonTap* On(ui::Button* button);
  void Awake() override;

 private:
  Ref<ui::Button> button_;
};

}  // namespace orv::gameui
