#pragma once
// The weapon list's unlock row as logic: why a weapon can or cannot be unlocked, what the row reads
// and what a tap does. Read from the player state; the row view only draws it.
#include <functional>
#include <string>

#include "engine/core/hook.h"

namespace orv::weapons {

class KeptPrice;

class UnlockRowModel {
 public:
  // The weapon-slot prestige upgrade is at its maximum (installed by progression; none reads as not).
  static inline Hook<bool()> SlotsUpgradeMaxed{"UnlockRowModel::SlotsUpgradeMaxed"};

  static bool EventSlotsFull();
  static bool NeedsSupernova();
  static bool Blocked();

  // The row is hidden once every weapon the game has is unlocked.
  static bool Visible();
  // The label's key ("UI.Main.Unlock...") and its text.
  static const char* CostKey();
  static std::string CostText();
  static bool ButtonInteractable();
  // The same, with the unlock price kept in `price` while its inputs stay the same.
  static bool ButtonInteractable(KeptPrice& price);

  enum class Tap { OpenPick, OpenSolarShipUpgrades };
  static Tap OnTap() { return EventSlotsFull() ? Tap::OpenSolarShipUpgrades : Tap::OpenPick; }
};

}  // namespace orv::weapons
