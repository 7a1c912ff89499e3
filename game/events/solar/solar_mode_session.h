#pragma once
// The solar event as a mode of the run's switch, played on the main run itself. Entering goes
// through the event system (the one entry guard, the window's run, carried purchases), whose host
// asks the run driver's switch; the switch overlays the run's wallet and weapons (the answers
// installed here) and rebuilds the run on the current stop. A cleared planet completes the stop
// through the installed answer; leaving, by the exit button or the window's end, reports the score
// and restores the main wallet. The planet snapshot and the stop's planet are the run's own.
#include "engine/core/hook.h"

namespace orv::events {

class SolarEventSystem;

class SolarModeSession {
 public:
  // Installs the mode's answers to the switch and gives `solar` its host over the current run
  // driver; the handles remove the answers.
  static HookHandles Install(SolarEventSystem& solar);
  // Once a frame of the run driver: inside the boosts, the reports and the window's end; outside
  // the reports and result checks.
  static void Tick(SolarEventSystem& solar, float dt);
};

}  // namespace orv::events
