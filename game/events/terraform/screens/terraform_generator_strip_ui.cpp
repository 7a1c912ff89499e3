/*
 * The strip mode's two openers hand straight over to TerraformPopups, with the station number
 * unchanged, and return its answer.
 */
#include "game/events/terraform/screens/terraform_generator_strip_ui.h"

#include "game/events/terraform/screens/terraform_popups.h"

namespace orv::events {

bool TerraformStripMode::OpenGeneratorInfo(std::int32_t station) { return TerraformPopups::OpenGeneratorInfo(station); }

bool TerraformStripMode::OpenUpgrades() { return TerraformPopups::OpenUpgrades(); }

}  // namespace orv::events
