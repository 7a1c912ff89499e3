#pragma once
// The exoplanet planets on the weapon page: the idle modes' generator strip over the exoplanet
// event, whose next planet waits for its orbit; its rows open the exoplanet popups.
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/framework/views/idle_generator_strip_ui.h"

namespace orv::events {

using ExoplanetStripMode = IdleStripMode<ExoplanetPopups, ExoplanetScreenModels, ExoplanetGeneratorBuyer>;
using ExoplanetHoldButton = IdleHoldButton<ExoplanetGeneratorBuyer>;
using ExoplanetGeneratorRowUI = IdleGeneratorRowUI<ExoplanetStripMode>;
using ExoplanetGeneratorUnlockUI = IdleGeneratorUnlockUI<ExoplanetStripMode>;
using ExoplanetGeneratorStripUI = IdleGeneratorStripUI<ExoplanetStripMode>;

}  // namespace orv::events
