/*
 * Lists the event's upgrades under the current points balance, one card per upgrade. Each Render
 * rebuilds shown_ from the event and binds every filled card's button to its row number;
 * OnUpgradeClicked turns that number back into an upgrade kind through shown_. A successful
 * purchase renders again, so balance, levels and costs stay in step.
 */
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/localization/localization.h"
#include "game/ui/cost_text_tint.h"

namespace orv::events {

Template ExoplanetUpgradesPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("ExoplanetUpgradesPopup");
    auto* popup = root->AddComponent<ExoplanetUpgradesPopup>();
    constexpr float kCard = 150, kBalance = 56;
    const float top = 72 + sp.l + kBalance + sp.s;
    // The full height fits every row: with three rows it would be top plus 450 for the cards, two
    // sp.s gaps and the sp.l margin. shortest_panel below uses the same sum for two cards, so both
    // depend on kCard and top.
    kit::ImageElement panel = popup->BuildFrame(root, {620, top + kRows * kCard + (kRows - 1) * sp.s + sp.l}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Exoplanet.Upgrades.Title");
    kit::LabelElement balance = kit::Label(panel, "", kit::TextStyle::Number).Name("Balance");
    balance.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, kBalance).Pos(0, -(72 + sp.l));
    balance.Align(ui::HAlign::Center).Color(th.palette.gems).AutoSize();
    popup->BalanceText = balance.label();
    popup->BuildCards(panel, top, sp.l, kRows, kCard, true, kit::Accent::Gems);
    popup->shortest_panel = top + 2 * kCard + sp.s + sp.l;
    return root;
  };
}

void ExoplanetUpgradesPopup::Render() {
  ExoplanetEvent* e = Event();
  if (!e) return;
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, ExoplanetEconomy::FormatPoints(e->economy().Points()));
  shown_.clear();
  for (ExoplanetUpgradeKind kind : ExoplanetScreenModels::UpgradeKinds(*e)) shown_.push_back(ExoplanetScreenModels::Upgrade(*e, kind));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    // Cards beyond the event's upgrade kinds are hidden; kinds beyond the number of cards are not
    // drawn.
    if (i >= shown_.size()) {
      if (GameObject* c = Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    const ExoplanetUpgradeRowView& r = shown_[i];
    ShowCard(i, r.name + "   " + r.level, r.description, r.effect, r.cost, r.interactable);
    if (ui::Label* cost = Cards[i].ButtonText.get()) gameui::CostTextTint::Apply(cost, !r.tinted);
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnUpgradeClicked(i); });
  }
}

void ExoplanetUpgradesPopup::OnUpgradeClicked(std::size_t row) {
  ExoplanetEvent* e = Event();
  if (!e || row >= shown_.size()) return;
  const ExoplanetUpgradeKind kind = shown_[row].kind;
  // The economy decides on the purchase, whatever the card last showed. A refusal is blamed on
  // missing points only if the upgrade is not maxed; a maxed one stays silent.
  if (e->economy().TryBuyUpgrade(kind)) {
    Render();
  } else if (!e->economy().IsMaxed(kind)) {
    Toast("Messages.Exoplanet.NotEnoughExoplanetPoints");
  }
}

}  // namespace orv::events
