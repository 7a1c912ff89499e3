/*
 * Decides which offer a button opens and whether it is drawn. Visible asks TryGetKind for an offer
 * that can be bought, then IsRevealed whether the player has met it; a missing answer at either
 * step hides the button. The drones page goes through DronesPageKind instead, which looks at
 * ownership alone. No state is kept here, so each call reflects the current player data.
 */
#include "game/monetisation/offer_button_rules.h"

#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/offer_popup_director.h"
#include "game/state/player_data.h"

namespace orv::monetisation {

namespace {
bool Seen(OfferPopupKind k) { return PlayerData::HasSeenOffer(static_cast<std::int32_t>(k)); }
}  // namespace

std::optional<OfferPopupKind> OfferButtonRules::TryGetKind(OfferButtonMode mode, OfferPopupKind fixed) {
  switch (mode) {
    case OfferButtonMode::Sequential: return OfferPopupDirector::TryGetPackOffer();
    case OfferButtonMode::MiningSequence: return OfferPopupDirector::TryGetMiningOffer();
    case OfferButtonMode::Fixed:
      // A tournament button follows the tier, whether or not anything was ever bought.
      if (fixed == OfferPopupKind::TournamentOffer) {
        // Checked before the ownership test, since OfferKinds::IsOwned is always false for the
        // first tournament offer.
        if (!OfferPopupDirector::IsTournamentOfferActive()) return std::nullopt;
        return OfferKinds::TournamentTierKind();
      }
      if (OfferKinds::IsOwned(fixed)) return std::nullopt;
      return fixed;
  }
  return std::nullopt;
}

bool OfferButtonRules::IsRevealed(OfferPopupKind kind) {
  switch (kind) {
    case OfferPopupKind::TournamentOffer:
      // Having seen any tier reveals the button, so it stays up as the player climbs to a tier not
      // yet shown.
      return Seen(OfferPopupKind::TournamentOffer) || Seen(OfferPopupKind::TournamentOffer2) ||
             Seen(OfferPopupKind::TournamentOffer3);
    case OfferPopupKind::LifetimeCr: return OfferPopupDirector::OffersUnlocked();
    default: return Seen(kind);
  }
}

std::optional<OfferPopupKind> OfferButtonRules::Visible(OfferButtonMode mode, OfferPopupKind fixed, bool event_shown) {
  if (event_shown) return std::nullopt;
  const auto kind = TryGetKind(mode, fixed);
  if (!kind) return std::nullopt;
  // A fixed button is judged by its configured kind, not the resolved one. A tournament button
  // that resolved to TournamentOffer2 thus still gets the any-tier rule above, while sequence
  // buttons need their current offer to have been seen.
  if (!IsRevealed(mode == OfferButtonMode::Fixed ? fixed : *kind)) return std::nullopt;
  return kind;
}

std::optional<OfferPopupKind> OfferButtonRules::DronesPageKind() {
  if (!PlayerData::HasDroneMiningOffer()) return OfferPopupKind::DroneMiningOffer;
  if (!PlayerData::HasLargeDroneMiningOffer()) return OfferPopupKind::LargeDroneMiningOffer;
  return std::nullopt;
}

}  // namespace orv::monetisation
