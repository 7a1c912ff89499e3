/*
 * Works out the unlock row's label, price text and button state from PlayerData on each call.
 * EventSlotsFull is tested first in both CostKey and ButtonInteractable, since a full event
 * loadout turns the row into a way to the ship upgrades. Otherwise NeedsSupernova and then the
 * slot check choose the reason shown.
 */
#include "game/weapons/ui/unlock_row_model.h"

#include "game/localization/localization.h"
#include "game/state/balance.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/weapons/ui/weapon_row_model.h"

namespace orv::weapons {

bool UnlockRowModel::EventSlotsFull() { return PlayerData::InEventEconomy() && PlayerData::WeaponSlotsFull(); }

bool UnlockRowModel::NeedsSupernova() {
  if (PlayerData::InEventEconomy()) return false;
  // An unset hook counts as not maxed, so full slots then point to prestige.
  if (PlayerData::WeaponSlotsFull()) return SlotsUpgradeMaxed && SlotsUpgradeMaxed();
  return !PlayerData::HasUnlockableAttack();
}

bool UnlockRowModel::Blocked() { return PlayerData::WeaponSlotsFull() || !PlayerData::HasUnlockableAttack(); }

bool UnlockRowModel::Visible() { return !PlayerData::AllAttacksUnlocked(); }

const char* UnlockRowModel::CostKey() {
  if (EventSlotsFull()) return "UI.Main.UnlockSlotsInEvent";
  if (NeedsSupernova()) return "UI.Main.UnlockMoreWithSupernova";
  if (PlayerData::WeaponSlotsFull()) return "UI.Main.UnlockSlotsWithPrestige";
  return "UI.Main.UnlockWeapon";
}

std::string UnlockRowModel::CostText() {
  const char* key = CostKey();
  // Compared as string_view so that the characters decide, not the pointers.
  if (std::string_view(key) == "UI.Main.UnlockWeapon") return Loc::Get(key, GameUtilities::FormatCost(PlayerData::UnlockCost()));
  return Loc::Get(key);
}

bool UnlockRowModel::ButtonInteractable() {
  KeptPrice fresh;
  return ButtonInteractable(fresh);
}

bool UnlockRowModel::ButtonInteractable(KeptPrice& price) {
  // No credits are needed here, because OnTap then opens the ship upgrades.
  if (EventSlotsFull()) return true;
  if (Blocked() || PlayerData::AllAttacksUnlocked()) return false;
  // The unlock price is the first level of the next unlock step (PlayerData::UnlockCostFor).
  const std::int32_t step = PlayerData::NextUnlockStep(PlayerData::GlobalUnlockCount());
  return PlayerData::Credits() >= price.Get(step, 1, Balance::TierBaseCost(step), [] { return PlayerData::UnlockCost(); });
}

}  // namespace orv::weapons
