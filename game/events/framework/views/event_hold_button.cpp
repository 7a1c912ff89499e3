#include "game/events/framework/views/event_hold_button.h"

#include "engine/core/time.h"
#include "engine/ui/controls.h"

namespace orv::events {

void EventHoldButton::OnPointerDown(ui::PointerEventData&) {
  auto* b = GetComponent<ui::Button>();
  pressed_ = true;
  click_armed_ = false;
  if (!repeat || (b && !b->IsInteractable())) return;
  hold_.Press();
}

void EventHoldButton::OnPointerUp(ui::PointerEventData&) {
  // The tap itself buys through the button's click, which comes only for a release over it.
  if (pressed_) click_armed_ = hold_.Held() ? hold_.Release() : true;
}

void EventHoldButton::OnClicked() {
  // A click without a press before it (a keyboard, a test) buys once too.
  const bool armed = pressed_ ? click_armed_ : true;
  pressed_ = click_armed_ = false;
  if (armed && click) click();
}

void EventHoldButton::Step(double dt) {
  if (!hold_.Held()) return;
  // A refresh that turned the button off (the next level no longer affordable) ends the hold.
  if (auto* b = GetComponent<ui::Button>(); b && !b->IsInteractable()) {
    hold_.Cancel();
    return;
  }
  const std::int32_t due = hold_.Tick(dt);
  bool any = false;
  for (std::int32_t i = 0; i < due; ++i) {
    if (!repeat || !repeat()) {
      hold_.Cancel();
      break;
    }
    any = true;
  }
  if (any && bought) bought();
}

void EventHoldButton::Update() { Step(Time::unscaledDeltaTime()); }

void EventHoldButton::OnDisable() {
  pressed_ = click_armed_ = false;
  hold_.Cancel();
}

}  // namespace orv::events
