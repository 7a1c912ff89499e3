#pragma once
// The base of the asteroid event's own popups: the framework's panel popup (frame, value table,
// cards, one redraw a frame after a change) over the run it shows, redrawn after any change of the
// run (gems, boosts, shop, collector, statistics) plus one a second for the countdowns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "game/events/framework/views/event_panel_popup.h"

namespace orv::events {

class AsteroidPopup : public EventPanelPopup {
 public:
  AsteroidPopup() { Mode = EventModeId::Asteroid; }
  // The running event (null outside the game and the scenarios).
  static AsteroidEvent* Event();
  static AsteroidRun* Run();

 protected:
  void Subscribe() override;
  std::optional<std::int64_t> NowSeconds() const override;
};

}  // namespace orv::events
