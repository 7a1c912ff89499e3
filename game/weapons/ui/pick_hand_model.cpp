/*
 * Turns the saved hand in PlayerData into cards and answers taps, with ad_pending_ as the lock
 * shared by cards, reroll and backdrop.
 */
#include "game/weapons/ui/pick_hand_model.h"

#include "game/state/player_data.h"

namespace orv::weapons {

// Affordability and the lock are fixed into the cards here, so a change to either shows only after
// another Bind. Picks beyond the slot count are left out.
bool PickHandModel::Bind() {
  shown_.clear();
  const std::vector<AttackKind>& hand = PlayerData::GetOrRollPendingUnlockPicks(cards_);
  if (hand.empty()) return false;
  const bool can_afford = PlayerData::Credits() >= PlayerData::UnlockCost();
  for (std::size_t i = 0; i < hand.size() && i < static_cast<std::size_t>(cards_); ++i)
    shown_.push_back({hand[i], can_afford && !ad_pending_});
  return true;
}

PickHandModel::RerollButton PickHandModel::Reroll(bool no_ads, bool ad_ready) const {
  RerollButton b;
  b.shown = PlayerData::CanRerollPendingUnlockPicks();
  if (!b.shown) return b;
  // Owning no-ads counts as ready and drops the icon. With neither, the button is shown disabled
  // with the loading text.
  const bool ready = no_ads || ad_ready;
  b.interactable = ready && !ad_pending_;
  b.key = ready ? "Popups.AttackSelect.Reroll" : "Common.Loading";
  b.ad_icon = ready && !no_ads;
  return b;
}

PickHandModel::RerollStart PickHandModel::OnRerollTapped(bool no_ads) const {
  if (ad_pending_ || !PlayerData::CanRerollPendingUnlockPicks()) return RerollStart::Ignored;
  return no_ads ? RerollStart::Now : RerollStart::NeedsAd;
}

void PickHandModel::RerollNow() {
  PlayerData::TryRerollPendingUnlockPicks(cards_);
  // The lock must be cleared before Bind, which would otherwise make every card non-interactable.
  ad_pending_ = false;
  Bind();
}

void PickHandModel::UnlockAfterAd() {
  ad_pending_ = false;
  Bind();
}

PickHandModel::Pick PickHandModel::OnCardTapped(AttackKind kind) {
  if (ad_pending_) return Pick::Ignored;
  return PlayerData::TryUnlock(kind) ? Pick::Unlocked : Pick::Refused;
}

}  // namespace orv::weapons
