/*
 * Shows the gem collector as a table, a single bundle offer and a collect button. The template
 * builds the frame, Init wires the button, and Render redraws the values from the Collector and
 * Shop models. A tap on collect pays out through the run's collector, starts the gem flight and
 * renders again.
 */
#include "game/events/asteroid/screens/asteroid_collector_popup.h"

#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {

Template AsteroidCollectorPopup::MakeTemplate() {
  return [] {
    GameObject* root = ui::CreateUiObject("AsteroidCollectorPopup");
    auto* popup = root->AddComponent<AsteroidCollectorPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Asteroid.Collector.Title");
    popup->CollectButton = popup->BuildCollector(panel, kRows);
    return root;
  };
}

void AsteroidCollectorPopup::Init(Action on_complete) {
  // The button is wired before the base Init takes over with the completion callback, which is
  // moved and so can't be used here afterwards.
  if (ui::Button* b = CollectButton.get()) kit::Rebind(b->onClick, this, [this] { OnCollectClicked(); });
  AsteroidPopup::Init(std::move(on_complete));
}

void AsteroidCollectorPopup::LayOut(bool wide) { LayOutCollector(wide, kTallSize, kWideSize, kRows, CollectButton.get()); }

void AsteroidCollectorPopup::Render() {
  AsteroidRun* run = Run();
  if (!run) return;
  const CollectorView v = AsteroidScreenModels::Collector(*run);
  auto row = [](const char* key, const std::string& value) { return InfoRow{Loc::Get(key), value}; };
  // Seven rows, the number kRows gives to the table builder and the layout; a row added here needs
  // kRows raised too.
  ShowRows({row("Events.Asteroid.Collector.Capacity", v.stored), row("Events.Asteroid.Collector.TimeToFull", v.full_in),
            row("Events.Asteroid.Collector.Rate", v.rate), row("Events.Asteroid.Collector.OfferMult", v.offer_mult),
            row("Events.Asteroid.Collector.DeluxeOfferMult", v.deluxe_mult), row("Common.TotalMult", v.total_mult),
            row("Popups.PrestigeInfo.TotalReward", v.total_reward)});
  if (ui::Button* b = CollectButton.get()) b->setInteractable(v.can_collect);
  // At most one bundle is offered: the first, then the deluxe one.
  const bool offer = v.show_offer || v.show_deluxe;
  // The offer card is hidden when neither bundle is due, and the shop list isn't looked through at
  // all.
  if (GameObject* card = Cards[0].Root.get()) card->SetActive(offer);
  if (!offer) return;
  for (const ShopCardView& c : AsteroidScreenModels::Shop(*run)) {
    // If both flags are set, show_offer wins and the first bundle is shown.
    if (c.kind != ShopCardKind::Bundle || c.product != (v.show_offer ? AsteroidShop::kBundleA : AsteroidShop::kBundleB))
      continue;
    std::string details;
    // Joins the details with three spaces between them and none in front of the first.
    for (const std::string& d : c.details) details += (details.empty() ? "" : "   ") + d;
    // The dash only holds the price's place until SetPrice fills the label for the product.
    ShowCard(0, c.name, c.description, details, "-", c.buyable);
    if (ui::Label* price = Cards[0].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, c.product);
    // The tap comes long after this loop has ended, so the handler keeps its own copy of the
    // product id.
    const std::string product = c.product;
    if (ui::Button* b = Cards[0].Button.get()) kit::Rebind(b->onClick, this, [product] { monetisation::OfferElementUI::Buy(product); });
  }
}

void AsteroidCollectorPopup::OnCollectClicked() {
  AsteroidRun* run = Run();
  if (!run) return;
  const std::int64_t paid = run->collector.Collect();
  // When Collect pays nothing, no gems fly and the popup stays as drawn.
  if (paid <= 0) return;
  // The flight is optional: it needs a handler on the hook and a button to start from, and the
  // gems are already paid by then.
  if (FlyGems)
    if (auto* rt = CollectButton ? CollectButton->GetComponent<ui::RectTransform>() : nullptr)
      FlyGems(paid, widgets::GemFlyFx::ScreenPosOf(rt));
  // Redraws at once, so the table and the button show the state after the payout without waiting
  // for the next tick.
  Render();
}

}  // namespace orv::events
