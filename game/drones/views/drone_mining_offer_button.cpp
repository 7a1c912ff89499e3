/*
 * Builds the offer button and keeps it in step with the offer rules. The rules are asked for the
 * current kind on every refresh and again on every click, so the button stores no offer state of
 * its own. Boost changes and successful purchases trigger the refresh, which picks the visible
 * caption or hides the whole button.
 */
#include "game/drones/views/drone_mining_offer_button.h"

#include "game/localization/localization.h"
#include "game/monetisation/offer_button_rules.h"
#include "game/monetisation/purchase_controller.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/monetisation/views/offer_open.h"

namespace orv::drones {

namespace kit = ui::kit;

DroneMiningOfferButton* DroneMiningOfferButton::Build(kit::Parent parent) {
  const kit::Theme& th = kit::Theme::Current();
  kit::ButtonElement b = kit::Button(parent, "", kit::Accent::Gems).Name("MiningOffer");
  auto* self = b.object()->AddComponent<DroneMiningOfferButton>();
  self->Root = b.object();
  self->Button = b.button();
  // One caption per offer: the small bundle, then the large one.
  for (auto [key, large] : {std::pair{"UI.Drones.MiningOfferSmall", false}, std::pair{"UI.Drones.MiningOfferLarge", true}}) {
    kit::LabelElement l = kit::Label(b, Loc::Get(key), kit::TextStyle::Small).Name(key);
    l.Fill(ui::Padding{th.spacing.xs, th.spacing.xs, 0, 0}).Align(ui::HAlign::Center).AutoSize().Color(th.palette.text);
    (large ? self->LargeOfferVisual : self->SmallOfferVisual) = l.object();
  }
  // The two offer labels replace the button's own empty caption.
  if (ui::Label* c = b.caption()) c->gameObject()->SetActive(false);
  kit::Rebind(self->Button->onClick, self, [self] { self->Open(); });
  self->Refresh();
  return self;
}

void DroneMiningOfferButton::Awake() {
  subs_.emplace_back(PlayerData::BoostChanged.Connect(this, [this] { Refresh(); }));
  subs_.emplace_back(PurchaseController::PurchaseSuccessful.Connect(this, [this](std::string) { Refresh(); }));
}

// The handlers capture this, so their connections are dropped with the component.
void DroneMiningOfferButton::OnDestroy() { subs_.clear(); }

void DroneMiningOfferButton::Refresh() {
  const auto kind = monetisation::OfferButtonRules::DronesPageKind();
  // An empty kind means there is nothing to offer. The comparison skips SetActive when the state
  // already matches.
  if (Root && Root->activeSelf() != kind.has_value()) Root->SetActive(kind.has_value());
  // An empty optional equals neither kind, so both captions go off together with the root.
  if (SmallOfferVisual) SmallOfferVisual->SetActive(kind == OfferPopupKind::DroneMiningOffer);
  if (LargeOfferVisual) LargeOfferVisual->SetActive(kind == OfferPopupKind::LargeDroneMiningOffer);
}

void DroneMiningOfferButton::Open() {
  // The kind is asked for afresh, so a click opens the offer that applies now, even if the caption
  // was drawn earlier.
  const auto kind = monetisation::OfferButtonRules::DronesPageKind();
  if (!kind) return;
  if (auto* popups = gameui::GamePopupController::Instance()) monetisation::OpenOfferPopup(*popups, *kind, "drones_page", {}, false);
}

}  // namespace orv::drones
