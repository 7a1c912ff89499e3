/*
 * Counts its own updates, taps the entry button and then presses join at two fixed counts, and
 * destroys its object.
 */
#include "game/events/framework/views/event_entry_walk.h"

#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

void EventEntryWalk::Update() {
  ++frames_;
  if (frames_ == kTapFrame)
    if (EventButtonUI* b = button ? button() : nullptr) b->Open();
  if (frames_ == kJoinFrame)
    if (auto* popups = gameui::GamePopupController::Instance())
      for (gameui::Popup* p : popups->OpenPopups())
        if (auto* join = dynamic_cast<EventJoinPopup*>(p)) join->OnJoinClicked();
  // Reached even when no button or popup was found, since neither step is retried.
  if (frames_ > kJoinFrame) Destroy(gameObject());
}

}  // namespace orv::events
