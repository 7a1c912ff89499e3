/*
 * Builds the HUD's offer buttons, finds the offer each one stands for at any moment, and ties
 * their visibility to the icon column. Nothing about the offer is cached: the caption, the
 * visibility test and the tap each ask OfferButtonRules again from Mode and FixedKind. Build makes
 * the object, fills in those two fields and then calls Refresh, which needs them. A tap goes
 * through Open to the offer popup, while the column asks VisibleKind through the entries
 * registered for its slots.
 */
#include "game/monetisation/views/offer_button_ui.h"

#include <algorithm>
#include <memory>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/monetisation/views/offer_open.h"

namespace orv::monetisation {

namespace {

// Kinds without a case of their own, such as the satellite offers, share the generic caption.
const char* CaptionKey(OfferPopupKind kind) {
  switch (kind) {
    case OfferPopupKind::StarterPack: return "UI.Offers.StarterButton";
    case OfferPopupKind::EpicPack: return "UI.Offers.EpicButton";
    case OfferPopupKind::NoAds: return "UI.Offers.NoAdsButton";
    case OfferPopupKind::LifetimeCr: return "UI.Offers.LifetimeButton";
    case OfferPopupKind::DroneMiningOffer:
    case OfferPopupKind::LargeDroneMiningOffer: return "UI.Offers.MiningButton";
    case OfferPopupKind::TournamentOffer:
    case OfferPopupKind::TournamentOffer2:
    case OfferPopupKind::TournamentOffer3: return "UI.Offers.TournamentButton";
    default: return "UI.Offers.OfferButton";
  }
}

// Sequential mode decides first, whatever `fixed` holds. Build picks the glyph once; Refresh later
// changes the caption but not the icon.
int Glyph(OfferButtonMode mode, OfferPopupKind fixed) {
  if (mode == OfferButtonMode::Sequential) return kIconPrestige;
  if (fixed == OfferPopupKind::TournamentOffer) return kIconUpgrade;
  return fixed == OfferPopupKind::NoAds ? kIconPlay : kIconGem;
}

}  // namespace

OfferButtonUI* OfferButtonUI::Build(OfferButtonMode mode, OfferPopupKind fixed) {
  // The tap handler has to exist before the component does, so it captures a shared box that is
  // filled after AddComponent. While the box's reference is empty, a tap does nothing.
  auto self = std::make_shared<Ref<OfferButtonUI>>();
  // With no offer to stand for, the caption falls back to that of the fixed kind, so the button is
  // never built without a key.
  const auto kind = OfferButtonRules::TryGetKind(mode, fixed);
  GameObject* go = gameui::BuildIconButton(Glyph(mode, fixed), Loc::Get(CaptionKey(kind.value_or(fixed))), [self] {
    if (*self) (*self)->Open();
  });
  go->setName(mode == OfferButtonMode::Sequential ? "OfferButton.Pack" : "OfferButton.Fixed");
  auto* b = go->AddComponent<OfferButtonUI>();
  *self = Ref<OfferButtonUI>(b);
  b->Mode = mode;
  b->FixedKind = fixed;
  if (auto labels = go->GetComponentsInChildren<ui::Label>(true); !labels.empty()) b->Caption = Ref<ui::Label>(labels.back());
  b->Refresh();
  return b;
}

void OfferButtonUI::Awake() { live_.emplace_back(this); }

void OfferButtonUI::OnDestroy() {
  // Drops this button and, in the same pass, any reference that has already gone empty.
  std::erase_if(live_, [this](const Ref<OfferButtonUI>& r) { return !r || r.get() == this; });
}

std::optional<OfferPopupKind> OfferButtonUI::VisibleKind() const {
  return OfferButtonRules::Visible(Mode, FixedKind, gameui::GameplayUI::IsAwayFromOwnPlanet());
}

void OfferButtonUI::Refresh() {
  const auto kind = OfferButtonRules::TryGetKind(Mode, FixedKind);
  if (Caption) Loc::Set(*Caption, CaptionKey(kind.value_or(FixedKind)));
}

void OfferButtonUI::Open() {
  const auto kind = OfferButtonRules::TryGetKind(Mode, FixedKind);
  // A button whose offer has gone since the column last asked opens nothing.
  if (!kind) return;
  if (auto* popups = gameui::GamePopupController::Instance()) OpenOfferPopup(*popups, *kind, "hud_button", {}, false);
}

HookHandles RegisterOfferIconEntries(const std::array<Ref<OfferButtonUI>, 3>& buttons) {
  HookHandles held;
  for (std::size_t i = 0; i < kOfferIconSlots.size(); ++i)
    held += gameui::HudIcons::Register(kOfferIconSlots[i], {.visible = [b = buttons[i]] {
                                          // Each entry holds its own copy of the reference, and an
                                          // empty one reads as hidden.
                                          return b && b->VisibleKind().has_value();
                                        }});
  return held;
}

void RefreshOfferIcons() {
  for (gameui::IconSlot slot : kOfferIconSlots) gameui::HudIcons::Changed(slot);
}

}  // namespace orv::monetisation
