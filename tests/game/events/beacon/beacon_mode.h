#pragma once
// Beacon: a mode that exists only for the tests, to show that a mode is its folder and its
// registration. Its number and line-up id are free ones; everything else it brings is registered
// from beacon_registration.cpp.
#include "game/events/framework/views/event_screens.h"
#include "wire/events/event_mode_id.h"
#include "wire/rules/event_calendar.h"

namespace orv::events::beacon {

inline constexpr EventModeId kMode = static_cast<EventModeId>(9);
inline constexpr online::EventId kLineupId = static_cast<online::EventId>(9);

// Its screens' traits, as a mode's screens feature registers them when it installs its popups.
EventScreens Screens();

}  // namespace orv::events::beacon
