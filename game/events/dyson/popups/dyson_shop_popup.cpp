/*
 * Builds the Dyson shop popup and sells from it. Its cards have fixed places: 0 and 1 are the
 * bundles, 2 and 3 the x2 and x5 boosters, 4 to 6 the time warps. Render takes a new view into
 * shown_ and fills the cards from it, and a click is judged by that last view. Bundles and warps
 * go through BuyProduct, boosters through the event's economy.
 */
#include "game/events/dyson/popups/dyson_popup_views.h"

#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/state/player_data.h"

namespace orv::events {

Template DysonShopPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("DysonShopPopup");
    auto* popup = root->AddComponent<DysonShopPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 1180}, false);
    popup->SetTitle("Events.Dyson.Shop.Title");
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, "Events.Dyson.Shop.Description");
    // The timer label now carries the description. With the reference dropped, nothing that writes
    // through TimerText can replace that text.
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kCards, 150, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * 150 + sp.s + sp.l;
    popup->per_second_ = true;
    return root;
  };
}

void DysonShopPopup::Init(Action on_complete) {
  DysonPopup::Init(std::move(on_complete));
  Watch(PlayerData::GemsChanged.Connect(this, [this](std::int64_t) { MarkDirty(); }));
  // Dropped even when there is no event now, so a repeated Init keeps no connection from an
  // earlier one.
  warp_paid_.Disconnect();
  if (DysonEvent* e = Event())
    // A paid warp closes the store; the HUD counts the credits up meanwhile.
    warp_paid_ = e->shop().TimeWarpPaid.Connect(this, [this](const BigDouble&) {
      if (auto* p = gameui::GamePopupController::Instance()) p->ClosePopup(this, Callback());
      else Kill();
    });
}

void DysonShopPopup::OnDestroy() {
  warp_paid_.Disconnect();
  DysonPopup::OnDestroy();
}

void DysonShopPopup::Render() {
  DysonEvent* e = Event();
  if (!e) return;
  shown_ = DysonPopupModels::Shop(*e);
  for (std::size_t i = 0; i < 2; ++i) ShowBundleCard(i, shown_.bundles[i]);
  for (std::size_t k = 0; k < 2; ++k) {
    const DysonBoostView& b = shown_.boosts[k];
    // A running booster shows its time left in place of the buy button.
    ShowCard(2 + k, b.name, b.description, b.active ? b.status : b.duration, b.active ? std::string() : b.cost, b.buyable);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const DysonWarpView& w = shown_.warps[k];
    ShowCard(4 + k, w.name + "  " + w.hours, Loc::Get("Events.Dyson.Shop.WarpDescription"), "+" + w.amount, "-",
             w.buyable);
    // The dash passed above is only the button's first text; the price is then set on the same
    // label from the warp's product.
    if (ui::Label* price = Cards[4 + k].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, w.product);
  }
  // Starts after the two bundle cards, which ShowBundleCard draws.
  for (std::size_t i = 2; i < Cards.size(); ++i)
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
}

void DysonShopPopup::OnBuyClicked(std::size_t card) {
  DysonEvent* e = Event();
  if (!e || card >= static_cast<std::size_t>(kCards)) return;
  if (card < 2) {
    if (shown_.bundles[card].buyable) BuyProduct(shown_.bundles[card].product);
    return;
  }
  if (card >= 4) {
    if (shown_.warps[card - 4].buyable) BuyProduct(shown_.warps[card - 4].product);
    return;
  }
  const bool x5 = card == 3;
  DysonEconomy& eco = e->economy();
  // The toast comes only when the use failed although boosters can be used now and this one is not
  // running, which leaves the gems as the reason to report.
  if (!eco.TryUseBoost(x5) && eco.CanUseBoostNow() && !eco.BoostActive(x5)) Toast("Messages.NotEnoughGems");
  Render();
}

}  // namespace orv::events
