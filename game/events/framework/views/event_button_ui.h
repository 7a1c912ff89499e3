#pragma once
// A mode's entry button in the HUD's icon column: its glyph, the timer under it (to the end of the
// running window, to the next start, or the results' mark), a badge when something is new. A tap
// marks the window seen and opens the board when the player has joined, else the join popup.
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/events/framework/event_view_model.h"
#include "wire/events/mode_descriptor.h"

namespace orv::widgets {
class NotificationUI;
}

namespace orv::events {

namespace kit = ui::kit;

class EventButtonUI final : public Component {
 public:
  // Seconds between refreshes of the local state while nothing changes (a window that ends while
  // the HUD is idle shows within this).
  static constexpr double kTickSeconds = 20;

  EventModeId Mode = EventModeId::Tournament;
  Ref<ui::Button> Button;
  Ref<ui::Label> TimerText;
  Ref<widgets::NotificationUI> Notification;

  void Open();
  void Refresh();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  const ButtonView& Shown() const { return shown_; }

 private:
  void Subscribe();
  ButtonView shown_;
  Connection changed_;
  double next_tick_ = 0;
  std::int64_t shown_second_ = -1;
};

// Builds the mode's entry button under `parent` in the icon column's look (88 units square).
EventButtonUI* BuildEventButton(kit::Parent parent, EventModeId mode);
// The column's badge (a warm dot with a mark) on a button's top right corner.
widgets::NotificationUI* BuildButtonBadge(kit::Parent button);

}  // namespace orv::events
