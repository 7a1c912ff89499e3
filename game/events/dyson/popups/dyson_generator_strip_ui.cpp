/*
 * Forwards the generator strip's two open requests to the Dyson popups and returns their answers
 * unchanged.
 */
#include "game/events/dyson/popups/dyson_generator_strip_ui.h"

#include "game/events/dyson/popups/dyson_popups.h"

namespace orv::events {

bool DysonStripMode::OpenGeneratorInfo(std::int32_t generator) { return DysonPopups::OpenGeneratorInfo(generator); }

bool DysonStripMode::OpenUpgrades() { return DysonPopups::OpenUpgrades(); }

}  // namespace orv::events
