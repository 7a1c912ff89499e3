/*
 * Connects the exoplanet popups to the running event and fills their bundle cards. Subscribe turns
 * changes in the economy, shop and run into a dirty mark, while the card methods turn a bundle's
 * view into texts, a price and a buy button. Without an event, Subscribe does nothing and
 * NowSeconds is empty.
 */
#include "game/events/exoplanet/screens/exoplanet_popup.h"

#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"

namespace orv::events {

ExoplanetEvent* ExoplanetPopup::Event() { return ExoplanetPopups::Event(); }

void ExoplanetPopup::Subscribe() {
  ExoplanetEvent* e = Event();
  if (!e) return;
  // The handler only marks the popup, so a signal does no drawing inside this callback.
  auto mark = [this] { MarkDirty(); };
  ExoplanetEconomy& eco = e->economy();
  Watch(eco.CreditsChanged.Connect(this, mark));
  Watch(eco.PointsChanged.Connect(this, mark));
  Watch(eco.GeneratorsChanged.Connect(this, mark));
  Watch(eco.UpgradesChanged.Connect(this, mark));
  Watch(eco.BoostsChanged.Connect(this, mark));
  Watch(eco.StorageChanged.Connect(this, mark));
  Watch(eco.PrestigePerformed.Connect(this, mark));
  Watch(e->shop().Changed.Connect(this, mark));
  Watch(e->events().StateChanged.Connect(this, mark));
}

std::optional<std::int64_t> ExoplanetPopup::NowSeconds() const {
  ExoplanetEvent* e = Event();
  if (!e) return std::nullopt;
  return e->economy().Now();
}

void ExoplanetPopup::ShowBundleCard(std::size_t i, const ExoplanetBundleView& v) {
  std::string details;
  // Empty parts are skipped and the rest joined by three spaces, so "x2", "" and "50" give "x2
  // 50" with no stray gap.
  for (const std::string* d : {&v.multiplier, &v.points, &v.gems})
    if (!d->empty()) details += (details.empty() ? "" : "   ") + *d;
  if (!v.free_boosts.empty()) {
    std::string boosts = v.free_boosts;
    for (char& c : boosts)
      if (c == '\n') c = ',';
    details += (details.empty() ? "" : "   ") + boosts;
  }
  ShowCard(i, v.name, v.description, v.owned ? Loc::Get("Common.Active") : details, "-", v.buyable);
  // The price and button below index Cards directly, so an index past the end must stop here.
  if (i >= Cards.size()) return;
  if (ui::Label* price = Cards[i].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, v.product);
  if (ui::Button* b = Cards[i].Button.get()) {
    b->gameObject()->SetActive(!v.owned);
    // The product is copied into the handler, because the view is only a reference and may be gone
    // by the time of the click.
    kit::Rebind(b->onClick, this, [product = v.product] { BuyProduct(product); });
  }
}

void ExoplanetPopup::ShowOfferCard(std::size_t i, ExoplanetEvent& event) {
  if (i >= Cards.size()) return;
  const ExoplanetOffers offers = ExoplanetScreenModels::Offers(event);
  const bool shown = offers.a || offers.b;
  if (GameObject* card = Cards[i].Root.get()) card->SetActive(shown);
  // With both offers open, b wins; the other bundle is shown only while b is false.
  if (shown) ShowBundleCard(i, ExoplanetScreenModels::Bundle(event, offers.b));
}

void ExoplanetPopup::BuyProduct(const std::string& product) { monetisation::OfferElementUI::Buy(product); }

}  // namespace orv::events
