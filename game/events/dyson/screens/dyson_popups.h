#pragma once
// The Dyson event's popups as a set: the idle modes' popup set with the mode's kinds and
// its storage greeting's queue key.
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/screens/dyson_popup_views.h"
#include "game/events/framework/views/idle_popup_set.h"

namespace orv::events {

using DysonStorageGreeting = IdleStorageGreeting<DysonEvent::StoragePopup>;

struct DysonPopups : IdlePopupSet<DysonPopups, DysonPopupMode> {
  static const gameui::PopupKind Shop, Upgrades, Prestige, Storage, GeneratorInfo;
  static constexpr const char* kStorageQueueKey = "dyson_storage";
  static constexpr int kStorageQueuePriority = 0;
};

}  // namespace orv::events
