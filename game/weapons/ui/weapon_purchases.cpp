/*
 * Spends credits in two stages: at most one new weapon from a pick hand of three, then single
 * levels until nothing is affordable or a purchase fails.
 */
#include "game/weapons/ui/weapon_purchases.h"

#include <optional>

#include "game/state/player_data.h"
#include "game/weapons/ui/pick_hand_model.h"
#include "game/weapons/ui/unlock_row_model.h"
#include "game/weapons/ui/weapon_row_model.h"

namespace orv::weapons {

void BuyAffordableWeapons() {
  // Full event slots are excluded because the button is then interactable without offering a
  // weapon.
  if (UnlockRowModel::Visible() && UnlockRowModel::ButtonInteractable() && !UnlockRowModel::EventSlotsFull()) {
    PickHandModel hand(3);
    if (hand.Bind())
      for (const auto& card : hand.Cards())
        if (card.interactable && hand.OnCardTapped(card.kind) == PickHandModel::Pick::Unlocked) break;
  }
  for (;;) {
    std::optional<AttackKind> pick;
    BigDouble least;
    for (const AttackState& a : PlayerData::GetOwnedAttacksOrdered()) {
      const WeaponRowModel row(a.Kind);
      // The strict comparison keeps the earlier weapon when prices are equal.
      if (row.Affordable() && (!pick || row.NextCost() < least)) pick = a.Kind, least = row.NextCost();
    }
    if (!pick || !WeaponRowModel(*pick).DoUpgrade().bought) return;
  }
}

}  // namespace orv::weapons
