#include "game/events/asteroid/screens/asteroid_collector_popup.h"

#include "game/localization/localization.h"
#include "game/monetisation/views/offer_element_ui.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {

Template AsteroidCollectorPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("AsteroidCollectorPopup");
    auto* popup = root->AddComponent<AsteroidCollectorPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Asteroid.Collector.Title");
    popup->BuildTable(panel, 72 + sp.l + sp.m, 7, 56);
    popup->BuildCards(panel, 72 + sp.l + sp.m + 7 * 56 + sp.m, 96 + 2 * sp.l, 1, 150, false, kit::Accent::Gems);
    kit::ButtonElement collect = kit::Button(panel, "", kit::Accent::Success).Name("Collect");
    collect.Anchor({0.5f, 0}).Size(320, 96).Pos(0, sp.l);
    if (ui::Label* l = collect.caption()) Loc::Set(*l, "Common.Collect");
    popup->CollectButton = collect.button();
    popup->per_second_ = true;
    return root;
  };
}

void AsteroidCollectorPopup::Init(Action on_complete) {
  if (ui::Button* b = CollectButton.get()) kit::Rebind(b->onClick, this, [this] { OnCollectClicked(); });
  AsteroidPopup::Init(std::move(on_complete));
}

void AsteroidCollectorPopup::LayOut(bool wide) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const Vec2 size = wide ? kWideSize : kTallSize;
  if (ui::RectTransform* panel = PanelRect()) panel->setSizeDelta(size);
  // The table's columns: header then value, across the panel or across its left part (the offer's
  // card takes the wider right part, for its line of contents beside the price).
  constexpr float kWideTable = 0.45f;
  const float split = wide ? 0.62f * kWideTable : 0.62f, end = wide ? kWideTable : 1.0f;
  for (const Row& r : Rows) {
    if (ui::Label* h = r.Header.get()) h->rectTransform()->setAnchors({0, 1}, {split, 1});
    if (ui::Label* v = r.Value.get()) v->rectTransform()->setAnchors({split, 1}, {end, 1});
  }
  const float table_top = 72 + sp.l + sp.m, cards_top = wide ? table_top : table_top + 7 * 56 + sp.m;
  if (GameObject* card = Cards.empty() ? nullptr : Cards[0].Root.get())
    if (Transform* column = card->transform()->parent())
      if (auto* c = column->gameObject()->GetComponent<ui::RectTransform>()) {
        c->setOffsetMin({wide ? size.x * kWideTable + sp.s : sp.l, c->offsetMin().y});
        c->setOffsetMax({-sp.l, -cards_top});
      }
  if (ui::Button* b = CollectButton.get())
    if (auto* r = b->GetComponent<ui::RectTransform>()) {
      const Vec2 at{wide ? (1 + kWideTable) / 2 : 0.5f, 0};
      r->setAnchors(at, at);
    }
}

void AsteroidCollectorPopup::Render() {
  AsteroidRun* run = Run();
  if (!run) return;
  const CollectorView v = AsteroidScreenModels::Collector(*run);
  auto row = [](const char* key, const std::string& value) { return InfoRow{Loc::Get(key), value}; };
  ShowRows({row("Events.Asteroid.Collector.Capacity", v.stored), row("Events.Asteroid.Collector.TimeToFull", v.full_in),
            row("Events.Asteroid.Collector.Rate", v.rate), row("Events.Asteroid.Collector.OfferMult", v.offer_mult),
            row("Events.Asteroid.Collector.DeluxeOfferMult", v.deluxe_mult), row("Common.TotalMult", v.total_mult),
            row("Popups.PrestigeInfo.TotalReward", v.total_reward)});
  if (ui::Button* b = CollectButton.get()) b->setInteractable(v.can_collect);
  // At most one bundle is offered: the first, then the deluxe one.
  const bool offer = v.show_offer || v.show_deluxe;
  if (GameObject* card = Cards[0].Root.get()) card->SetActive(offer);
  if (!offer) return;
  for (const ShopCardView& c : AsteroidScreenModels::Shop(*run)) {
    if (c.kind != ShopCardKind::Bundle || c.product != (v.show_offer ? AsteroidShop::kBundleA : AsteroidShop::kBundleB))
      continue;
    std::string details;
    for (const std::string& d : c.details) details += (details.empty() ? "" : "   ") + d;
    ShowCard(0, c.name, c.description, details, "-", c.buyable);
    if (ui::Label* price = Cards[0].ButtonText.get()) monetisation::OfferElementUI::SetPrice(*price, c.product);
    const std::string product = c.product;
    if (ui::Button* b = Cards[0].Button.get()) kit::Rebind(b->onClick, this, [product] { monetisation::OfferElementUI::Buy(product); });
  }
}

void AsteroidCollectorPopup::OnCollectClicked() {
  AsteroidRun* run = Run();
  if (!run) return;
  const std::int64_t paid = run->collector.Collect();
  if (paid <= 0) return;
  if (FlyGems)
    if (auto* rt = CollectButton ? CollectButton->GetComponent<ui::RectTransform>() : nullptr)
      FlyGems(paid, widgets::GemFlyFx::ScreenPosOf(rt));
  Render();
}

}  // namespace orv::events
