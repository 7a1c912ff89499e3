#pragma once
// The weapon pick as logic: the saved hand of cards, the once-per-hand reroll (free with no-ads,
// else after a rewarded ad) and the lock while an ad plays. The popup view draws it.
#include <cstdint>
#include <string>
#include <vector>

#include "game/state/records.h"

namespace orv::weapons {

class PickHandModel {
 public:
  explicit PickHandModel(std::int32_t cards) : cards_(cards) {}

  struct Card {
    AttackKind kind = AttackKind::Basic;
    bool interactable = false;
  };
  // Reads (or rolls) the saved hand; false when no unowned kind is left (the popup closes).
  bool Bind();
  const std::vector<Card>& Cards() const { return shown_; }
  std::int32_t CardSlots() const { return cards_; }

  struct RerollButton {
    bool shown = false;
    bool interactable = false;
    const char* key = "Popups.AttackSelect.Reroll";
    bool ad_icon = false;  // prefixed with the video-ad glyph
  };
  // no_ads: the player owns the no-ads product; ad_ready: a rewarded video is loaded.
  RerollButton Reroll(bool no_ads, bool ad_ready) const;

  enum class RerollStart { Ignored, Now, NeedsAd };
  // A tap on the reroll button.
  RerollStart OnRerollTapped(bool no_ads) const;
  // The ad began: cards, reroll and the backdrop are locked until it ends.
  void LockForAd() { ad_pending_ = true; }
  // The reward came (or no-ads): a new hand.
  void RerollNow();
  // The ad ended without a reward: the same hand, the reroll still offered.
  void UnlockAfterAd();
  bool AdPending() const { return ad_pending_; }
  bool CloseOnBackdrop() const { return !ad_pending_; }

  enum class Pick { Ignored, Refused, Unlocked };
  Pick OnCardTapped(AttackKind kind);

 private:
  std::int32_t cards_;
  bool ad_pending_ = false;
  std::vector<Card> shown_;
};

}  // namespace orv::weapons
