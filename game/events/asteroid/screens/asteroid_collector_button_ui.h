#pragma once
// The collector's button on the event's screen: a fill that loops every two seconds while the
// collector fills, a badge while it is full, and a tap that opens the collector popup when no
// other popup is open. The event's HUD places it (BuildCollectorButton).
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"

namespace orv::widgets {
class NotificationUI;
}

namespace orv::events {

class AsteroidCollectorButtonUI final : public Component {
 public:
  float FillCycleSeconds = 2;
  Ref<ui::Button> Button;
  Ref<ui::Image> FillImage;
  Ref<widgets::NotificationUI> Notification;

  void OnEnable() override;
  void Update() override;
  // The loop's fill at an unscaled time.
  static float FillAt(double unscaled_seconds, float cycle_seconds);

 private:
  bool drawn_ = false, full_ = false;
};

// `glyph` is the event gem's icon (the configuration's GemSpriteIndex).
AsteroidCollectorButtonUI* BuildCollectorButton(ui::kit::Parent parent, std::int32_t glyph);

}  // namespace orv::events
