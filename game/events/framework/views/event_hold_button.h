#pragma once
// Hold-to-repeat on a buy button of an event screen: a tap (a release over the button) buys once,
// a hold buys on the shared repeat's rhythm (HoldRepeat) until a purchase fails or the button
// turns off, and the release that ends a hold which repeated buys nothing more. The screen binds
// the button's click to OnClicked and says what one purchase is.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/ui/events.h"
#include "game/events/framework/economy/hold_repeat.h"

namespace orv::events {

class EventHoldButton final : public Component, public ui::PointerDownHandler, public ui::PointerUpHandler {
 public:
  std::function<void()> click;  // the tap's purchase (with its warnings)
  std::function<bool()> repeat;  // one repeated purchase; false ends the hold
  std::function<void()> bought;  // after the repeats of a frame that bought any

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  // The button's click: one purchase, unless it ended a hold that repeated.
  void OnClicked();
  // A frame of the hold on unscaled time.
  void Step(double dt);
  void Update() override;
  void OnDisable() override;
  bool Held() const { return hold_.Held(); }

 private:
  HoldRepeat hold_;
  bool pressed_ = false, click_armed_ = false;
};

}  // namespace orv::events
