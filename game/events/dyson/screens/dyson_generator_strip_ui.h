#pragma once
// The Dyson generators on the weapon page: the idle modes' generator strip over the Dyson event,
// whose next generator waits for ring cells; its rows open the Dyson popups.
#include "game/events/dyson/screens/dyson_popup_models.h"
#include "game/events/dyson/screens/dyson_popups.h"
#include "game/events/framework/views/idle_generator_strip_ui.h"

namespace orv::events {

using DysonStripMode = IdleStripMode<DysonPopups, DysonPopupModels, DysonGeneratorBuyer>;
using DysonHoldButton = IdleHoldButton<DysonGeneratorBuyer>;
using DysonGeneratorRowUI = IdleGeneratorRowUI<DysonStripMode>;
using DysonGeneratorUnlockUI = IdleGeneratorUnlockUI<DysonStripMode>;
using DysonGeneratorStripUI = IdleGeneratorStripUI<DysonStripMode>;

}  // namespace orv::events
