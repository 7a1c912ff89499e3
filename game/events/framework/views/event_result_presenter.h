#pragma once
// A mode's owed result shown without the player asking: while a result is due (one the server
// owes, or one it is still settling for the last joined window) and that result was not queued
// yet, the result popup is queued on the popup queue under the mode's key, after the wait for
// results (at least a second). When its turn comes away from the player's own planet (inside a
// mode) it is queued again at the next chance; a result no longer due is forgotten, so the next
// start shows an unclaimed one again. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wire/events/event_mode_id.h"

namespace orv::events {

class EventResultPresenter {
 public:
  EventResultPresenter(EventModeId mode, std::string queue_key, int priority);
  // Each frame, or less often.
  void Tick();
  // The key of the result last queued (none: nothing queued).
  const std::optional<std::string>& Queued() const { return *queued_; }

 private:
  EventModeId mode_;
  std::string queue_key_;
  int priority_;
  // Shared with the queued show, which may outlive the presenter.
  std::shared_ptr<std::optional<std::string>> queued_ = std::make_shared<std::optional<std::string>>();
};

}  // namespace orv::events
