/*
 * Defines the Dyson popup kinds, all sharing one set of traits. The shop, upgrades and prestige
 * ids must equal those in DysonTabPopups, by which the tab bar opens them.
 */
#include "game/events/dyson/screens/dyson_popups.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};

}  // namespace

const gameui::PopupKind DysonPopups::Shop{"DysonShopPopup", kShown};
const gameui::PopupKind DysonPopups::Upgrades{"DysonUpgradesPopup", kShown};
const gameui::PopupKind DysonPopups::Prestige{"DysonPrestigePopup", kShown};
const gameui::PopupKind DysonPopups::Storage{"DysonStoragePopup", kShown};
const gameui::PopupKind DysonPopups::GeneratorInfo{"DysonGeneratorInfoPopup", kShown};

}  // namespace orv::events
