#pragma once
// The exoplanet event's popups: the idle modes' popups over the exoplanet event, whose upgrades
// all go through its economy (New Orbit opens the next planet's orbit).
#include <cstdint>

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/framework/views/idle_popups.h"

namespace orv::events {

struct ExoplanetPopupMode {
  using Event = ExoplanetEvent;
  using Models = ExoplanetScreenModels;
  using Kind = ExoplanetUpgradeKind;
  using UpgradeRow = ExoplanetUpgradeRowView;
  static constexpr const char* kName = "Exoplanet";
  static constexpr EventModeId kMode = EventModeId::Exoplanet;
  static constexpr const char* kNotEnoughPoints = "Messages.Exoplanet.NotEnoughExoplanetPoints";
  static ExoplanetEvent* Current();
  static bool UpgradeBusy(ExoplanetEvent&) { return false; }
  static UpgradeRow Upgrade(ExoplanetEvent& e, Kind kind, bool) { return ExoplanetScreenModels::Upgrade(e, kind); }
  static bool BuyOwnUpgrade(ExoplanetEvent&, Kind) { return false; }
};

using ExoplanetPopup = IdlePopup<ExoplanetPopupMode>;
using ExoplanetShopPopup = IdleShopPopup<ExoplanetPopupMode>;
using ExoplanetStoragePopup = IdleStoragePopup<ExoplanetPopupMode>;
using ExoplanetPrestigePopup = IdlePrestigePopup<ExoplanetPopupMode>;
using ExoplanetUpgradesPopup = IdleUpgradesPopup<ExoplanetPopupMode>;
using ExoplanetGeneratorInfoPopup = IdleGeneratorInfoPopup<ExoplanetPopupMode>;

}  // namespace orv::events
