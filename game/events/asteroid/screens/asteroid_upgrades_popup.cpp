/*
 * Builds the upgrades popup and spends event gems from it. Render turns the run's state into rows,
 * kept in shown_, and fills one prebuilt card per row; a tap finds its row by index, tries the
 * purchase and renders again, so level, price and balance follow at once.
 */
#include "game/events/asteroid/screens/asteroid_upgrades_popup.h"

#include "game/localization/localization.h"

namespace orv::events {

Template AsteroidUpgradesPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("AsteroidUpgradesPopup");
    auto* popup = root->AddComponent<AsteroidUpgradesPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {680, 1080}, false);
    popup->SetTitle("Events.Asteroid.Upgrades.Title");
    // The balance takes the timer's line under the title.
    popup->BalanceText = popup->TimerText;
    // BalanceText now owns this label; emptying TimerText keeps a countdown from being written
    // over the balance.
    popup->TimerText = Ref<ui::Label>();
    popup->BuildCards(panel, 72 + sp.l + 40 + sp.m, sp.l, kMaxRows, kListCardHeight, true, kit::Accent::Gems);
    // The cards scroll: a short screen shows fewer of them rather than smaller ones.
    popup->shortest_panel = 72 + sp.l + 40 + sp.m + 2 * kListCardHeight + sp.s + sp.l;
    return root;
  };
}

void AsteroidUpgradesPopup::Render() {
  AsteroidRun* run = Run();
  AsteroidEvent* event = Event();
  if (!run || !event) return;
  shown_ = AsteroidScreenModels::Upgrades(*run, event->state().Solo());
  if (ui::Label* l = BalanceText.get()) Loc::SetText(*l, run->gems.Format(run->gems.Balance()));
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    if (i >= shown_.size()) {
      // The cards are built once for kMaxRows, so those past the last row are hidden: with 10
      // rows, cards 10 to 15 go.
      if (GameObject* c = Cards[i].Root.get()) c->SetActive(false);
      continue;
    }
    const UpgradeRowView& r = shown_[i];
    ShowCard(i, r.name + "  <size=80%>" + r.level + "</size>", r.description, r.effect, r.cost, r.affordable);
    if (ui::Button* b = Cards[i].Button.get()) kit::Rebind(b->onClick, this, [this, i] { OnBuyClicked(i); });
  }
}

void AsteroidUpgradesPopup::OnBuyClicked(std::size_t row) {
  AsteroidRun* run = Run();
  if (!run || row >= shown_.size()) return;
  // Copied because the Render below replaces shown_.
  const UpgradeRowView r = shown_[row];
  // Buy runs first and its result decides; a maxed row is refused without the message, since gems
  // are not what it lacks.
  if (!AsteroidScreenModels::Buy(*run, r) && !r.maxed) Toast("Messages.Asteroid.NotEnoughAsteroidGems");
  Render();
}

}  // namespace orv::events
