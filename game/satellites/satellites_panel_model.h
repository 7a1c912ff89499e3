#pragma once
// The satellites panel's decisions as plain logic over the satellite rules: what each equip slot
// and each grid card shows, and what a tap on them does (the info popup, the slot-pick mode, a
// purchase, a toast). The view only draws these answers; tested headless.
#include <cstdint>
#include <string>
#include <vector>

#include "game/satellites/satellite_config.h"

namespace orv::satellites {

struct SlotState {
  enum class Look { Filled, Empty, Buyable, Locked };
  Look look = Look::Locked;
  const SatelliteDefinition* satellite = nullptr;
  std::int64_t price = 0;  // gems, for a buyable slot
  bool affordable = false;
  bool interactable = false;
};

struct CardState {
  bool owned = false, equipped = false, is_new = false, interactable = true;
};

struct PanelAction {
  enum class Kind { None, OpenInfo, StartPick, Toast, Bought, Equipped, QuickEquipped };
  Kind kind = Kind::None;
  const SatelliteDefinition* satellite = nullptr;
  int slot = -1;
  std::string toast_key;
};

class SatellitesPanelModel {
 public:
  static SlotState Slot(int slot, std::int64_t gems);
  CardState Card(const SatelliteDefinition& s) const;

  bool InPickMode() const { return pending_slot_ >= 0; }
  int PendingSlot() const { return pending_slot_; }
  void LeavePickMode() { pending_slot_ = -1; }

  PanelAction TapSlot(int slot);
  PanelAction TapCard(const SatelliteDefinition& s);
  static PanelAction TapQuickEquip();

 private:
  int pending_slot_ = -1;
};

}  // namespace orv::satellites
