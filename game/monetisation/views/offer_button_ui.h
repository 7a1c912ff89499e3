#pragma once
// A paid offer's button on the HUD's icon column. The column asks it whether it shows (the rules of
// OfferButtonRules); it carries the look of the offer it would open and opens that offer's popup.
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/label.h"
#include "game/monetisation/offer_button_rules.h"

namespace orv::monetisation {

class OfferButtonUI final : public Component {
 public:
  OfferButtonMode Mode = OfferButtonMode::Sequential;
  OfferPopupKind FixedKind = OfferPopupKind::NoAds;
  Ref<ui::Label> Caption;

  // Every live HUD offer button, newest last.
  static const std::vector<Ref<OfferButtonUI>>& Live() { return live_; }
  static OfferButtonUI* Build(OfferButtonMode mode, OfferPopupKind fixed);

  // The kind the button opens while it shows; none while hidden (an event mode shown, nothing for sale,
  // the offer not met yet).
  std::optional<OfferPopupKind> VisibleKind() const;
  // The caption of the offer the button now stands for.
  void Refresh();
  void Open();

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline std::vector<Ref<OfferButtonUI>> live_;
};

}  // namespace orv::monetisation
