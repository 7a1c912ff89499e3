/*
 * Builds the event's shop and handles taps on its cards. Render takes a fresh list of cards from
 * the screen models, keeps it in shown_ and draws from it, and a tap looks up its card by index in
 * that same list, so the item bought is the item drawn. Bundles and packs go to the store's
 * purchase; boosters are paid from the run's gem balance, and a booster tap ends in a new Render.
 */
#include "game/events/asteroid/screens/asteroid_shop_popup.h"

#include "game/events/asteroid/screens/asteroid_analytics.h"

#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"

namespace orv::events {

Template AsteroidShopPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("AsteroidShopPopup");
    auto* popup = root->AddComponent<AsteroidShopPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 1120}, false);
    popup->SetTitle("Events.Asteroid.Shop.Title");
    if (ui::Label* l = popup->TimerText.get()) Loc::Set(*l, "Events.Asteroid.Shop.Description");
    // The label now holds a fixed description, so the reference is emptied and nothing that writes
    // through TimerText can overwrite it.
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kCards, kListCardHeight, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * kListCardHeight + sp.s + sp.l;
    popup->per_second_ = true;
    return root;
  };
}

void AsteroidShopPopup::Render() {
  AsteroidRun* run = Run();
  if (!run) return;
  shown_ = AsteroidScreenModels::Shop(*run);
  for (std::size_t i = 0; i < Cards.size() && i < shown_.size(); ++i) {
    const ShopCardView& c = shown_[i];
    std::string details;
    // Three spaces go between details and none before the first: "a" and "b" become "a   b".
    for (const std::string& d : c.details) details += (details.empty() ? "" : "   ") + d;
    switch (c.kind) {
      case ShopCardKind::Bundle:
        ShowCard(i, c.name, c.description, c.owned ? Loc::Get("Common.Active") : details, "-", c.buyable);
        break;
      case ShopCardKind::Pack: ShowCard(i, c.name, c.amount, {}, "-", c.buyable); break;
      case ShopCardKind::Boost:
        // A running booster shows its time left in place of the buy button.
        ShowCard(i, c.name, c.description, c.active ? c.status : details, c.active ? std::string() : c.cost, c.buyable);
        break;
    }
    // Comes after ShowCard, so that the store's price replaces the "-" passed there as the
    // button's text.
    if (c.kind != ShopCardKind::Boost)
      if (ui::Label* price = Cards[i].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, c.product);
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
  }
}

void AsteroidShopPopup::OnBuyClicked(std::size_t card) {
  AsteroidRun* run = Run();
  if (!run || card >= shown_.size()) return;
  // A copy, because a Render replaces shown_ and would leave a reference dangling.
  const ShopCardView c = shown_[card];
  if (c.kind != ShopCardKind::Boost) {
    if (c.buyable) monetisation::OfferElementUI::Buy(c.product);
    return;
  }
  // Read before TryUse, so a shortage is reported with the cost and balance the attempt met.
  const std::int64_t cost = run->boosts.Cost(c.x5), balance = run->gems.Balance();
  if (run->boosts.TryUse(c.x5)) {
    AsteroidAnalytics::BoosterGranted(*run, c.x5);
  } else if (run->boosts.CanUseNow() && !run->boosts.IsActive(c.x5)) {
    AsteroidAnalytics::Short(AsteroidAnalytics::kGemCurrency, c.x5 ? "asteroid_boost_x5" : "asteroid_boost_x2", cost,
                             balance);
    Toast("Messages.Asteroid.NotEnoughAsteroidGems");
  }
  Render();
}

}  // namespace orv::events
