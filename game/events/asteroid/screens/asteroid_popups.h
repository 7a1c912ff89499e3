#pragma once
// The asteroid event's popups: their kinds (all open shown first; a missing one logs, except the
// field-completed popup, whose caller waits on it and goes on at once) and the opens that hand
// each its data.
#include <cstdint>
#include <optional>

#include "game/events/asteroid/asteroid_records.h"
#include "game/ui/game_popup_controller.h"
#include "wire/events/event_wire.h"

namespace orv::events {

struct AsteroidPopups {
  static const gameui::PopupKind EventEntry, EventBoard, EventRewards, EventResult, FieldCompleted, BoostInfo, Shop,
      Upgrades, Collector, WeaponSelect, WeaponInfo;

  static void OpenWeaponSelect(gameui::GamePopupController& popups, std::int32_t ship, gameui::Popup::Action on_complete,
                               bool close_existing);
  static void OpenWeaponInfo(gameui::GamePopupController& popups, std::int32_t weapon, gameui::Popup::Action on_complete,
                             bool close_existing);
  static void OpenFieldCompleted(gameui::GamePopupController& popups, const AsteroidFieldCompletion& completion,
                                 gameui::Popup::Action on_complete, bool close_existing);
  static void OpenEventResult(gameui::GamePopupController& popups, const std::optional<ResultRecord>& result,
                              gameui::Popup::Action on_complete, bool close_existing, bool preview);
};

}  // namespace orv::events
