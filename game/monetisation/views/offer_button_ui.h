#pragma once
// A paid offer's button on the HUD's icon column. The column asks it whether it shows (the rules of
// OfferButtonRules); it carries the look of the offer it would open and opens that offer's popup.
#include <array>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/ui/label.h"
#include "game/monetisation/offer_button_rules.h"
#include "game/hud/hud_icons.h"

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

// The offer buttons' slots in the HUD's icon column, in column order: the sequential one (the
// starter pack first), no-ads', the tournament offer's.
inline constexpr std::array<gameui::IconSlot, 3> kOfferIconSlots{gameui::IconSlot::Foot2, gameui::IconSlot::Foot3,
                                                                 gameui::IconSlot::Foot4};
// The column's entries for `buttons` (in the order of the slots), held by the handles: each shows
// while its button has an offer to open.
HookHandles RegisterOfferIconEntries(const std::array<Ref<OfferButtonUI>, 3>& buttons);
// Has the column ask the three entries again.
void RefreshOfferIcons();

}  // namespace orv::monetisation
