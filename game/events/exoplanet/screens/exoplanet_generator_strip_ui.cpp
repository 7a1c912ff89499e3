/*
 * Opens the exoplanet popups for the generator strip and hands their bool result straight back to
 * the caller.
 */
#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"

#include "game/events/exoplanet/screens/exoplanet_popups.h"

namespace orv::events {

bool ExoplanetStripMode::OpenGeneratorInfo(std::int32_t generator) { return ExoplanetPopups::OpenGeneratorInfo(generator); }

bool ExoplanetStripMode::OpenUpgrades() { return ExoplanetPopups::OpenUpgrades(); }

}  // namespace orv::events
