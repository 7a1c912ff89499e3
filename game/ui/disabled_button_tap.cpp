#include "game/ui/disabled_button_tap.h"

#include "engine/ui/controls.h"

namespace orv::gameui {

DisabledButtonTap* DisabledButtonTap::On(ui::Button* button) {
  if (!button) return nullptr;
  auto* tap = button->GetComponent<DisabledButtonTap>();
  return tap ? tap : button->gameObject()->AddComponent<DisabledButtonTap>();
}

void DisabledButtonTap::Awake() {
  button_ = GetComponent<ui::Button>();
  // The button tells apart presses that began disabled; this only passes them on.
  if (button_) Listen(button_->onDisabledTap, [this] { Tapped.Emit(); });
}

}  // namespace orv::gameui
