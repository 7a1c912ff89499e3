/*
 * Decides which popup template a weapon request opens, and opens it through the
 * GamePopupController. The Choose functions return the id to open and the id a warning names;
 * OpenChoice looks the first one up and gives up if Missing reports it absent. InstallWeaponPopups
 * registers the two main templates, so it has to run before they can be opened.
 */
#include "game/weapons/ui/weapon_popups.h"

#include "game/seams/supernova_hooks.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "game/weapons/ui/weapon_info_popup.h"

namespace orv::weapons {

// OpenAttackSelectPopup passes ShowFirst again, because OpenChoice takes the order from its
// caller; keep the two in step.
const gameui::PopupKind kAttackSelectPopup{
    "AttackSelectPopup", {.missing = gameui::MissingGroup::Warning, .order = gameui::InitOrder::ShowFirst}};
const gameui::PopupKind kWeaponInfoPopup{"WeaponInfoPopup", {.missing = gameui::MissingGroup::Warning}};

namespace {
// "WeaponInfoPopup" becomes "WeaponInfoPopupPrefab", the name used in the warning.
std::string SlotName(std::string_view id) { return std::string(id) + "Prefab"; }

void OpenChoice(gameui::GamePopupController& popups, const PopupChoice& c, gameui::InitOrder order,
                gameui::Popup::Action on_complete, bool close_existing, std::function<void(gameui::Popup&)> handover = {}) {
  const gameui::TemplateRef* found = popups.Find(c.id);
  // An id that is not found becomes an empty TemplateRef, which leaves the missing case to the
  // check below.
  const gameui::TemplateRef templ = found ? *found : gameui::TemplateRef();
  if (popups.Missing(templ, SlotName(c.warning_id), gameui::MissingGroup::Warning)) return;
  popups.OpenKind(templ, order, std::move(on_complete), close_existing, std::move(handover));
}
}  // namespace

PopupChoice ChooseAttackSelect() {
  if (gameui::GamePopupController::EventEconomy()) return {kEventAttackSelectPopup, kEventAttackSelectPopup};
  return {kAttackSelectPopup.id(), kAttackSelectPopup.id()};
}

PopupChoice ChooseWeaponInfo(const gameui::GamePopupController& popups, AttackKind weapon) {
  const auto kind = static_cast<std::int32_t>(weapon);
  const std::string_view main = kWeaponInfoPopup.id();
  if (gameui::GamePopupController::EventEconomy()) return {kEventWeaponInfoPopup, kEventWeaponInfoPopup};
  if (SupernovaHooks::IsSupernovaWeapon(kind)) return {kSupernovaWeaponInfoPopup, main};
  // Unlike the supernova case, this one asks for a live template first, so an exotic weapon
  // without one gets the main popup.
  if (popups.IsLive(kExoticWeaponInfoPopup) && ExoticHooks::IsExoticWeapon(kind)) return {kExoticWeaponInfoPopup, main};
  return {main, main};
}

void OpenAttackSelectPopup(gameui::GamePopupController& popups, gameui::Popup::Action on_complete, bool close_existing) {
  OpenChoice(popups, ChooseAttackSelect(), gameui::InitOrder::ShowFirst, std::move(on_complete), close_existing);
}

void OpenWeaponInfoPopup(gameui::GamePopupController& popups, AttackKind weapon, gameui::Popup::Action on_complete,
                         bool close_existing) {
  // HandOver carries the weapon kind to the popup as its input.
  OpenChoice(popups, ChooseWeaponInfo(popups, weapon), gameui::InitOrder::InitFirst, std::move(on_complete),
             close_existing, gameui::HandOver(weapon));
}

HookHandles InstallWeaponPopups(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(kAttackSelectPopup, AttackSelectPopup::MakeTemplate());
  held += popups.Install(kWeaponInfoPopup, WeaponInfoPopup::MakeTemplate());
  return held;
}

}  // namespace orv::weapons
