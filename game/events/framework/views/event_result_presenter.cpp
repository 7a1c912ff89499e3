/*
 * Queues the result popup of one mode when a result is due, once for each result key. Tick
 * compares the current key with the last one queued, and the queued closure checks the system
 * again when its turn comes, since the result may have been settled meanwhile. Both share the
 * record of the queued key, and clearing it lets a later Tick queue again.
 */
#include "game/events/framework/views/event_result_presenter.h"

#include <algorithm>

#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_screens.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

EventResultPresenter::EventResultPresenter(EventModeId mode, std::string queue_key, int priority)
    : mode_(mode), queue_key_(std::move(queue_key)), priority_(priority) {}

void EventResultPresenter::Tick() {
  EventSystem* sys = EventScreens::SystemOf(mode_);
  if (!sys) return;
  if (!sys->ResultDue()) {
    queued_->reset();
    return;
  }
  const std::string key = sys->PendingResult() ? sys->PendingResult()->key : sys->state().LastJoinedKey();
  if (*queued_ == key) return;
  // The key is recorded only once a controller is there, so without one the next Tick tries again.
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  *queued_ = key;
  const auto delay = static_cast<float>(std::max<std::int64_t>(1, sys->SecondsUntilResults()));
  popups->EnqueuePopup(
      [mode = mode_, queued = queued_] {
        EventSystem* s = EventScreens::SystemOf(mode);
        if (!s || !s->ResultDue()) return;
        if (gameui::GamePopupController::IsAwayFromOwnPlanet && gameui::GamePopupController::IsAwayFromOwnPlanet()) {
          queued->reset();
          return;
        }
        // Without the result at hand the popup fetches it.
        EventPopups::OpenClaim(mode, s->PendingResult(), false, {});
      },
      delay, priority_, queue_key_);
}

}  // namespace orv::events
