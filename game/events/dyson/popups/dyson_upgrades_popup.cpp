/*
 * Builds the upgrades popup and buys from it: a points balance above one card for each configured
 * upgrade. Render rebuilds shown_ from the event, and a click uses its row number to find the kind
 * there. Ordinary upgrades are bought from the economy at once, while Expand goes through the
 * expander and reports its outcome later through a callback. Update compares the request's busy
 * state with the one last drawn and renders again when they differ.
 */
#include "game/events/dyson/popups/dyson_popup_views.h"

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/popups/dyson_popups.h"
#include "game/localization/localization.h"
#include "game/ui/cost_text_tint.h"

namespace orv::events {

Template DysonUpgradesPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("DysonUpgradesPopup");
    auto* popup = root->AddComponent<DysonUpgradesPopup>();
    constexpr float kCard = 150, kBalance = 56;
    const float top = 72 + sp.l + kBalance + sp.s;
    // The height is the header, kRows cards, the gaps between them and a bottom margin; four cards
    // would have three gaps.
    kit::ImageElement panel = popup->BuildFrame(root, {620, top + kRows * kCard + (kRows - 1) * sp.s + sp.l}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Dyson.Upgrades.Title");
    kit::LabelElement balance = kit::Label(panel, "", kit::TextStyle::Number).Name("Balance");
    balance.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, kBalance).Pos(0, -(72 + sp.l));
    balance.Align(ui::HAlign::Center).Color(th.palette.gems).AutoSize();
    popup->BalanceText = balance.label();
    popup->BuildCards(panel, top, sp.l, kRows, kCard, true, kit::Accent::Gems);
    popup->shortest_panel = top + 2 * kCard + sp.s + sp.l;
    return root;
  };
}

void DysonUpgradesPopup::Render() {
  DysonEvent* e = Event();
  if (!e) return;
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, DysonEconomy::FormatPoints(e->economy().Points()));
  // Kept for Update, which compares it with the event's state in each frame.
  busy_shown_ = e->ExpandBusy();
  const std::int64_t capacity = e->ExpandCapacity();
  shown_.clear();
  for (DysonUpgradeKind kind : DysonPopupModels::UpgradeKinds(*e))
    shown_.push_back(DysonPopupModels::Upgrade(*e, kind, busy_shown_, capacity));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    // Cards beyond the configured upgrades are hidden, so a short configuration leaves no empty
    // rows.
    if (i >= shown_.size()) {
      if (GameObject* c = Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    const DysonUpgradeRowView& r = shown_[i];
    ShowCard(i, r.name + "   " + r.level, r.description, r.effect, r.cost, r.interactable);
    // Apply takes the opposite sense of tinted: true means the cost is painted as affordable.
    if (ui::Label* cost = Cards[i].ButtonText.get()) gameui::CostTextTint::Apply(cost, !r.tinted);
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnUpgradeClicked(i); });
  }
}

void DysonUpgradesPopup::Update() {
  DysonPopup::Update();
  // The expand row leaves its loading state the frame the request ends.
  DysonEvent* e = Event();
  if (e && e->ExpandBusy() != busy_shown_) Render();
}

void DysonUpgradesPopup::OnUpgradeClicked(std::size_t row) {
  DysonEvent* e = Event();
  if (!e || row >= shown_.size()) return;
  const DysonUpgradeKind kind = shown_[row].kind;
  if (kind == DysonUpgradeKind::Expand) {
    // The callback captures nothing of the popup, so the outcome may arrive after the popup has
    // closed.
    e->expander().TryExpand([](DysonExpandOutcome o) {
      const std::string key = DysonPopupModels::ExpandWarning(o);
      if (!key.empty()) Toast(key);
    });
    // Drawn at once so that the row shows the request as running.
    Render();
    return;
  }
  if (e->economy().TryBuyUpgrade(kind)) {
    Render();
  } else if (!e->economy().IsMaxed(kind)) {
    Toast("Messages.Dyson.NotEnoughDysonPoints");
  }
}

}  // namespace orv::events
