/*
 * Decides how slots and cards look and what a tap on them does, asking SatelliteSystem afresh each
 * time. The only state kept here is the pending slot: tapping an empty unlocked slot stores it
 * when there is something to equip, and the next card tap reads it, leaves pick mode and tries to
 * equip there.
 */
#include "game/satellites/satellites_panel_model.h"

#include "game/satellites/satellite_system.h"

namespace orv::satellites {

SlotState SatellitesPanelModel::Slot(int slot, std::int64_t gems) {
  SlotState s;
  const bool locked = !SatelliteSystem::IsSlotUnlocked(slot);
  if (!locked) {
    s.satellite = SatelliteSystem::GetEquippedDefinition(slot);
    s.look = s.satellite ? SlotState::Look::Filled : SlotState::Look::Empty;
    s.interactable = true;
    return s;
  }
  // Locked slots beyond the next one keep the defaults: no price and no interaction.
  if (slot != SatelliteSystem::NextLockedSlot()) return s;
  s.look = SlotState::Look::Buyable;
  s.price = SatelliteSystem::GetSlotGemCost(slot);
  s.affordable = gems >= s.price;
  s.interactable = s.affordable;
  return s;
}

CardState SatellitesPanelModel::Card(const SatelliteDefinition& s) const {
  CardState c;
  c.owned = SatelliteSystem::IsOwned(&s);
  c.equipped = c.owned && SatelliteSystem::IsEquipped(s.Id);
  c.is_new = c.owned && !c.equipped && SatelliteSystem::IsNew(s.Id);
  // Outside pick mode even a card that is not owned can be tapped, since that opens its info.
  c.interactable = !InPickMode() || (c.owned && !c.equipped);
  return c;
}

PanelAction SatellitesPanelModel::TapSlot(int slot) {
  // The pending slot cannot be switched by tapping another slot; pick mode has to end first.
  if (InPickMode()) return {};
  if (SatelliteSystem::IsSlotUnlocked(slot)) {
    if (const SatelliteDefinition* s = SatelliteSystem::GetEquippedDefinition(slot))
      return {PanelAction::Kind::OpenInfo, s, slot, {}};
    if (SatelliteSystem::BestUnequipped()) {
      pending_slot_ = slot;
      return {PanelAction::Kind::StartPick, nullptr, slot, {}};
    }
    return {PanelAction::Kind::Toast, nullptr, slot,
            SatelliteSystem::HasAnyOwned() ? "Messages.NoSatelliteToEquip" : "Messages.NoSatellites"};
  }
  if (slot == SatelliteSystem::NextLockedSlot() && SatelliteSystem::TryUnlockNextSlot())
    return {PanelAction::Kind::Bought, nullptr, slot, {}};
  return {};
}

PanelAction SatellitesPanelModel::TapCard(const SatelliteDefinition& s) {
  if (!InPickMode()) return {PanelAction::Kind::OpenInfo, &s, -1, {}};
  // Copied before LeavePickMode resets it to -1. The mode ends even if the equip below does not
  // succeed.
  const int slot = pending_slot_;
  LeavePickMode();
  if (SatelliteSystem::IsOwned(&s) && !SatelliteSystem::IsEquipped(s.Id) && SatelliteSystem::EquipAt(s.Id, slot, "manual"))
    return {PanelAction::Kind::Equipped, &s, slot, {}};
  return {};
}

PanelAction SatellitesPanelModel::TapQuickEquip() {
  if (!SatelliteSystem::HasAnyOwned()) return {PanelAction::Kind::Toast, nullptr, -1, "Messages.NoSatellites"};
  if (SatelliteSystem::QuickEquip()) return {PanelAction::Kind::QuickEquipped, nullptr, -1, {}};
  return {};
}

}  // namespace orv::satellites
