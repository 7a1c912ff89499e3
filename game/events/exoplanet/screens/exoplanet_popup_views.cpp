/*
 * Binds the popup templates to the event that the popup set returns, out of line because the set's
 * header includes this one.
 */
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

#include "game/events/exoplanet/screens/exoplanet_popups.h"

namespace orv::events {

ExoplanetEvent* ExoplanetPopupMode::Current() { return ExoplanetPopups::Event(); }

}  // namespace orv::events
