#pragma once
// Which offer a button opens and whether it shows (plain logic, the HUD's and the drones page's
// buttons draw it): a HUD button shows while its offer can be bought, once the player has met that
// offer (Lifetime CR from the end of onboarding), and never during an event mode.
#include <cstdint>
#include <optional>

#include "game/state/records.h"


namespace orv::monetisation {

enum class OfferButtonMode : std::int32_t { Sequential = 0, Fixed = 1, MiningSequence = 2 };

class OfferButtonRules {
 public:
  static std::optional<OfferPopupKind> TryGetKind(OfferButtonMode mode, OfferPopupKind fixed);
  static bool IsRevealed(OfferPopupKind kind);
  // The kind a visible button opens; none while it hides.
  static std::optional<OfferPopupKind> Visible(OfferButtonMode mode, OfferPopupKind fixed, bool event_shown);
  // The drones page's button: the small offer, then the large one; no reveal rule.
  static std::optional<OfferPopupKind> DronesPageKind();
};

}  // namespace orv::monetisation
