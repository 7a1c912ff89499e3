#pragma once
// For review scenarios of a mode with a scene of its own: walks into the mode as a player does once
// the gameplay scene stands. A few frames in, the mode's entry button is tapped (it opens the entry
// popup); a few frames later the popup's join is pressed, which joins and enters through the run's
// switch. The object then goes.
#include <functional>

#include "engine/core/game_object.h"

namespace orv::events {

class EventButtonUI;

class EventEntryWalk final : public Component {
 public:
  static constexpr int kTapFrame = 4, kJoinFrame = 8;
  // The mode's button in the HUD (none yet: the walk waits for nothing and goes on).
  std::function<EventButtonUI*()> button;
  void Update() override;

 private:
  int frames_ = 0;
};

}  // namespace orv::events
