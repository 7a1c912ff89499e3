#include "game/monetisation/views/offer_element_ui.h"

#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/monetisation/store_hooks.h"

namespace orv::monetisation {

namespace kit = ui::kit;

OfferElementUI* OfferElementUI::BuildRow(kit::Parent parent, Color accent, float height) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  constexpr float kPriceWidth = 196;
  kit::ImageElement card = kit::Card(parent, "OfferRow").Size(600, height).Preferred(-1, height);
  auto* el = card.object()->AddComponent<OfferElementUI>();
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + kPriceWidth + sp.m + sp.s), 44).Pos(sp.m, -sp.s);
  name.Align(ui::HAlign::Left).AutoSize().Color(accent);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 0}, {1, 1}).Pivot({0, 0}).Size(-(sp.m + kPriceWidth + sp.m + sp.s), -(sp.s + 44 + sp.xs)).Pos(sp.m, sp.s);
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().Color(th.palette.text_muted);
  kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems).Name("Buy");
  buy.Anchor({1, 0.5f}).Size(kPriceWidth, sp.button_height).Pos(-sp.m, 0);
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
  el->NameText = name.label();
  el->DescriptionText = desc.label();
  el->PriceText = buy.caption();
  el->BuyButton = buy.button();
  return el;
}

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
