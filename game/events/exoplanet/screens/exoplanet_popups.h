#pragma once
// The exoplanet event's popups as a set: the idle modes' popup set with the mode's kinds and
// its storage greeting's queue key.
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"
#include "game/events/framework/views/idle_popup_set.h"

namespace orv::events {

using ExoplanetStorageGreeting = IdleStorageGreeting<ExoplanetEvent::StoragePopup>;

struct ExoplanetPopups : IdlePopupSet<ExoplanetPopups, ExoplanetPopupMode> {
  static const gameui::PopupKind Shop, Upgrades, Prestige, Storage, GeneratorInfo;
  static constexpr const char* kStorageQueueKey = "exoplanet_storage";
  static constexpr int kStorageQueuePriority = 0;
};

}  // namespace orv::events
