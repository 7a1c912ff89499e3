#pragma once
// The exoplanet planets on the weapon page: the idle modes' generator strip over the exoplanet
// event, whose next planet waits for its orbit.
#include <cstdint>

#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/framework/views/idle_generator_strip_ui.h"

namespace orv::events {

struct ExoplanetStripMode {
  using Event = ExoplanetEvent;
  using Models = ExoplanetScreenModels;
  using Buyer = ExoplanetGeneratorBuyer;
  static constexpr const char* kName = "Exoplanet";
  static bool OpenGeneratorInfo(std::int32_t generator);
  static bool OpenUpgrades();
};

using ExoplanetHoldButton = IdleHoldButton<ExoplanetGeneratorBuyer>;
using ExoplanetGeneratorRowUI = IdleGeneratorRowUI<ExoplanetStripMode>;
using ExoplanetGeneratorUnlockUI = IdleGeneratorUnlockUI<ExoplanetStripMode>;
using ExoplanetGeneratorStripUI = IdleGeneratorStripUI<ExoplanetStripMode>;

}  // namespace orv::events
