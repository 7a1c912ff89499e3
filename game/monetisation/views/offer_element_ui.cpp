#include "game/monetisation/views/offer_element_ui.h"

#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/monetisation/store_hooks.h"

namespace orv::monetisation {

namespace kit = ui::kit;

void OfferElementUI::Bind(const std::string& product, const std::string& name, const std::string& description) {
  if (NameText) Loc::SetText(*NameText, name);
  if (DescriptionText) Loc::SetText(*DescriptionText, description);
  BindProduct(product);
}

void OfferElementUI::BindProduct(const std::string& product) {
  product_ = product;
  if (BuyButton) kit::Rebind(BuyButton->onClick, this, [this] {
      BuyTapped.Emit();
      Buy(product_);
    });
  RefreshPrice();
}

bool OfferElementUI::RefreshPrice() {
  const bool priced = PriceText ? SetPrice(*PriceText, product_) : StoreFront::Price(product_).has_value();
  if (BuyButton) BuyButton->setInteractable(priced);
  return priced;
}

bool OfferElementUI::SetPrice(ui::Label& label, const std::string& product) {
  if (const auto p = StoreFront::Price(product)) {
    Loc::SetPrice(label, p->price, p->currency);
    return true;
  }
  Loc::Set(label, "Common.NotAvailable");
  return false;
}

void OfferElementUI::Buy(const std::string& product) {
  if (StoreFront::Purchase) StoreFront::Purchase(product);
}

}  // namespace orv::monetisation
