/*
 * Builds the shop popup as one list of cards, where 0 and 1 are bundles, 2 and 3 boosts, and 4 to
 * 6 time warps. Render fills the cards from a snapshot kept in shown_, and a click is resolved by
 * card index against that same snapshot. The index ranges in Render and OnBuyClicked must
 * therefore change together. Bundles and warps go out as store products, while boosts are bought
 * from the event's economy.
 */
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/state/player_data.h"

namespace orv::events {

Template ExoplanetShopPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("ExoplanetShopPopup");
    auto* popup = root->AddComponent<ExoplanetShopPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 1180}, false);
    popup->SetTitle("Events.Exoplanet.Shop.Title");
    // The timer label serves as the shop's description line; dropping the reference next leaves
    // later code that goes through TimerText no label to overwrite.
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, "Events.Exoplanet.Shop.Description");
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kCards, 150, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * 150 + sp.s + sp.l;
    popup->per_second_ = true;
    return root;
  };
}

void ExoplanetShopPopup::Init(Action on_complete) {
  ExoplanetPopup::Init(std::move(on_complete));
  Watch(PlayerData::GemsChanged.Connect(this, [this](std::int64_t) { MarkDirty(); }));
  // Dropped first, so a repeated Init cannot leave an earlier connection behind even when there is
  // no event to connect to.
  warp_paid_.Disconnect();
  if (ExoplanetEvent* e = Event())
    // A paid warp closes the store; the HUD counts the credits up meanwhile.
    warp_paid_ = e->shop().TimeWarpPaid.Connect(this, [this](const BigDouble&) {
      if (auto* p = gameui::GamePopupController::Instance()) p->ClosePopup(this, Callback());
      else Kill();
    });
}

void ExoplanetShopPopup::OnDestroy() {
  warp_paid_.Disconnect();
  ExoplanetPopup::OnDestroy();
}

void ExoplanetShopPopup::Render() {
  ExoplanetEvent* e = Event();
  if (!e) return;
  shown_ = ExoplanetScreenModels::ShopView(*e);
  for (std::size_t i = 0; i < 2; ++i) ShowBundleCard(i, shown_.bundles[i]);
  for (std::size_t k = 0; k < 2; ++k) {
    const ExoplanetBoostView& b = shown_.boosts[k];
    // A running booster shows its time left in place of the buy button.
    ShowCard(2 + k, b.name, b.description, b.active ? b.status : b.duration, b.active ? std::string() : b.cost, b.buyable);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const ExoplanetWarpView& w = shown_.warps[k];
    // The dash is only a placeholder for the button text; SetPrice below replaces it with the
    // price for the warp's product.
    ShowCard(4 + k, w.name + "  " + w.hours, Loc::Get("Events.Exoplanet.Shop.WarpDescription"), "+" + w.amount, "-",
             w.buyable);
    if (ui::Label* price = Cards[4 + k].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, w.product);
  }
  for (std::size_t i = 2; i < Cards.size(); ++i)
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
}

void ExoplanetShopPopup::OnBuyClicked(std::size_t card) {
  ExoplanetEvent* e = Event();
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
  ExoplanetEconomy& eco = e->economy();
  // A refused boost shows the gems message only when neither other reason holds: boosts cannot be
  // used now, or this one already runs. The redraw follows success and refusal alike.
  if (!eco.TryUseBoost(x5) && eco.CanUseBoostNow() && !eco.BoostActive(x5)) Toast("Messages.NotEnoughGems");
  Render();
}

}  // namespace orv::events
