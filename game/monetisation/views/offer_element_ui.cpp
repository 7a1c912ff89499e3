/*
 * Shows one store product with its price and a buy button, either on a card built here or on
 * labels and a button set from elsewhere. Bind or BindProduct stores the product id, wires the
 * button and asks the store for the price; RefreshPrice repeats only that last step and has to be
 * called again when the store's prices change. The label and button references may be empty, and
 * each is tested before use. Purchases go out through the StoreFront hook, and no result comes
 * back here.
 */
#include "game/monetisation/views/offer_element_ui.h"

#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/seams/store_hooks.h"
#include "game/ui/rect_place.h"

namespace orv::monetisation {

namespace kit = ui::kit;

namespace {
// Shared by the name and description rectangles in SetTile, so that the text column ends before
// the price button.
constexpr float kPriceWidth = 196;
constexpr float kNameHeight = 44;
}  // namespace

OfferElementUI* OfferElementUI::BuildRow(kit::Parent parent, Color accent, float height) {
  const kit::Theme& th = kit::Theme::Current();
  kit::ImageElement card = kit::Card(parent, "OfferRow").Size(600, height).Preferred(-1, height);
  auto* el = card.object()->AddComponent<OfferElementUI>();
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  name.Align(ui::HAlign::Left).AutoSize().Color(accent);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().AutoSize().Color(th.palette.text_muted);
  kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems).Name("Buy");
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
  el->NameText = name.label();
  el->DescriptionText = desc.label();
  el->PriceText = buy.caption();
  el->BuyButton = buy.button();
  // SetTile returns early when the layout is unchanged, so the flag is first set to the opposite
  // value to force the row's rectangles to be placed.
  el->tile_ = true;
  el->SetTile(false);
  return el;
}

void OfferElementUI::SetTile(bool tile) {
  if (tile == tile_) return;
  tile_ = tile;
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  // An empty reference gives a null rectangle, which is what PlaceRect then receives for that
  // part.
  auto rect = [](const auto& ref) { return ref ? ui::RectTransform::On(ref->gameObject()) : nullptr; };
  const auto place = gameui::PlaceRect;
  if (!tile) {
    // The text stretches across the card, so its width is a negative inset: left margin, button,
    // right margin and a gap. If sp.m were 16 and sp.s 8, it would be -(16 + 196 + 16 + 8) = -236.
    const float text_w = -(sp.m + kPriceWidth + sp.m + sp.s);
    place(rect(NameText), {0, 1}, {1, 1}, {0, 1}, {text_w, kNameHeight}, {sp.m, -sp.s});
    place(rect(DescriptionText), {0, 0}, {1, 1}, {0, 0}, {text_w, -(sp.s + kNameHeight + sp.xs)}, {sp.m, sp.s});
    place(rect(BuyButton), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {kPriceWidth, sp.button_height}, {-sp.m, 0});
    return;
  }
  // From the top: the name (36), two lines of description (66), then the button over the foot.
  place(rect(NameText), {0, 1}, {1, 1}, {0.5f, 1}, {-2 * sp.m, 36}, {0, -sp.xs});
  // Starts below the name's 36 units with a gap of 2, so a change to the name's height must be
  // made here too.
  place(rect(DescriptionText), {0, 1}, {1, 1}, {0.5f, 1}, {-2 * sp.m, 66}, {0, -(sp.xs + 36 + 2)});
  place(rect(BuyButton), {0, 0}, {1, 0}, {0.5f, 0}, {-2 * sp.s, sp.button_height}, {0, sp.xs});
}

void OfferElementUI::Bind(const std::string& product, const std::string& name, const std::string& description) {
  if (NameText) Loc::SetText(*NameText, name);
  if (DescriptionText) Loc::SetText(*DescriptionText, description);
  BindProduct(product);
}

void OfferElementUI::BindProduct(const std::string& product) {
  product_ = product;
  // The handler reads product_ at the moment of the tap, not a copy taken now. BuyTapped goes out
  // first, so listeners hear of the tap before the store is asked.
  if (BuyButton) kit::Rebind(BuyButton->onClick, this, [this] {
      BuyTapped.Emit();
      Buy(product_);
    });
  RefreshPrice();
}

bool OfferElementUI::RefreshPrice() {
  // With no price label the store is still asked, so the button's state and the return value stay
  // right.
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
  // Does nothing while no purchase hook is installed.
  if (StoreFront::Purchase) StoreFront::Purchase(product);
}

}  // namespace orv::monetisation
