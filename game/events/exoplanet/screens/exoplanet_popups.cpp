/*
 * Defines the kinds under which the set's popups are installed and opened; all share one set of
 * traits, which asks for the show-first initialisation order.
 */
#include "game/events/exoplanet/screens/exoplanet_popups.h"

namespace orv::events {
namespace {

constexpr gameui::PopupTraits kShown{.order = gameui::InitOrder::ShowFirst};

}  // namespace

const gameui::PopupKind ExoplanetPopups::Shop{"ExoplanetShopPopup", kShown};
const gameui::PopupKind ExoplanetPopups::Upgrades{"ExoplanetUpgradesPopup", kShown};
const gameui::PopupKind ExoplanetPopups::Prestige{"ExoplanetPrestigePopup", kShown};
const gameui::PopupKind ExoplanetPopups::Storage{"ExoplanetStoragePopup", kShown};
const gameui::PopupKind ExoplanetPopups::GeneratorInfo{"ExoplanetGeneratorInfoPopup", kShown};

}  // namespace orv::events
