#pragma once
// The weapon list's popups: the weapon pick and the weapon info, with the variant each opens. In
// an event economy the event's own pick and info open; a supernova or exotic weapon's info opens
// its own template, whose missing warning names the main one (the supernova one has no fallback).
#include <string_view>

#include "engine/core/hook.h"
#include "game/ui/game_popup_controller.h"
#include "game/state/records.h"

namespace orv::weapons {

extern const gameui::PopupKind kAttackSelectPopup;
extern const gameui::PopupKind kWeaponInfoPopup;
// Installed by their owners; opened here by id.
inline constexpr std::string_view kEventAttackSelectPopup = "SolarAttackSelectPopup";
inline constexpr std::string_view kEventWeaponInfoPopup = "SolarWeaponInfoPopup";
inline constexpr std::string_view kSupernovaWeaponInfoPopup = "SupernovaWeaponInfoPopup";
inline constexpr std::string_view kExoticWeaponInfoPopup = "ExoticWeaponInfoPopup";
inline constexpr std::string_view kEventShipUpgradesPopup = "SolarShipUpgradesPopup";

// Which template a variant opens, and the template its warning names.
struct PopupChoice {
  std::string_view id;
  std::string_view warning_id;
};
PopupChoice ChooseAttackSelect();
PopupChoice ChooseWeaponInfo(const gameui::GamePopupController& popups, AttackKind weapon);

void OpenAttackSelectPopup(gameui::GamePopupController& popups, gameui::Popup::Action on_complete, bool close_existing);
void OpenWeaponInfoPopup(gameui::GamePopupController& popups, AttackKind weapon, gameui::Popup::Action on_complete,
                         bool close_existing);

// The pick's and the info's templates.
[[nodiscard]] HookHandles InstallWeaponPopups(gameui::GamePopupController& popups);

}  // namespace orv::weapons
