#pragma once
// The Dyson generators on the weapon page: the idle modes' generator strip over the Dyson event,
// whose next generator waits for ring cells.
#include <cstdint>

#include "game/events/dyson/popups/dyson_popup_models.h"
#include "game/events/framework/views/idle_generator_strip_ui.h"

namespace orv::events {

struct DysonStripMode {
  using Event = DysonEvent;
  using Models = DysonPopupModels;
  using Buyer = DysonGeneratorBuyer;
  static constexpr const char* kName = "Dyson";
  static bool OpenGeneratorInfo(std::int32_t generator);
  static bool OpenUpgrades();
};

using DysonHoldButton = IdleHoldButton<DysonGeneratorBuyer>;
using DysonGeneratorRowUI = IdleGeneratorRowUI<DysonStripMode>;
using DysonGeneratorUnlockUI = IdleGeneratorUnlockUI<DysonStripMode>;
using DysonGeneratorStripUI = IdleGeneratorStripUI<DysonStripMode>;

}  // namespace orv::events
