#pragma once
// The Dyson event's window is the framework's line-up window (slot 3, the schedule file's hours,
// its rolling form from the anchor day); its clock texts are every event window's.
#include "game/events/framework/window_clock.h"

namespace orv::events {

class DysonWindow : public EventWindowClock {};

}  // namespace orv::events
