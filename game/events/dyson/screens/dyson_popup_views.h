#pragma once
// The Dyson event's popups: the idle modes' popups over the Dyson event, whose expand row claims
// a ring cell and waits while a claim or another write to the server is out.
#include <cstdint>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/screens/dyson_popup_models.h"
#include "game/events/framework/views/idle_popups.h"

namespace orv::events {

struct DysonPopupMode {
  using Event = DysonEvent;
  using Models = IdleScreenModels<DysonEvent, DysonScreenNames>;
  using Kind = DysonUpgradeKind;
  using UpgradeRow = DysonUpgradeRowView;
  static constexpr const char* kName = "Dyson";
  static constexpr EventModeId kMode = EventModeId::Dyson;
  static constexpr const char* kNotEnoughPoints = "Messages.Dyson.NotEnoughDysonPoints";
  static DysonEvent* Current();
  static bool UpgradeBusy(DysonEvent& e) { return e.ExpandBusy(); }
  static UpgradeRow Upgrade(DysonEvent& e, Kind kind, bool busy);
  // The expand row claims a cell through the server; its outcome's warning is told.
  static bool BuyOwnUpgrade(DysonEvent& e, Kind kind);
};

using DysonPopup = IdlePopup<DysonPopupMode>;
using DysonShopPopup = IdleShopPopup<DysonPopupMode>;
using DysonStoragePopup = IdleStoragePopup<DysonPopupMode>;
using DysonPrestigePopup = IdlePrestigePopup<DysonPopupMode>;
using DysonUpgradesPopup = IdleUpgradesPopup<DysonPopupMode>;
using DysonGeneratorInfoPopup = IdleGeneratorInfoPopup<DysonPopupMode>;

}  // namespace orv::events
