/*
 * Builds a six-row table popup and fills it from the BoostInfo model on every Render, leaving it
 * unchanged when there is no run.
 */
#include "game/events/asteroid/screens/asteroid_boost_info_popup.h"

#include "game/localization/localization.h"

namespace orv::events {

Template AsteroidBoostInfoPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("AsteroidBoostInfoPopup");
    auto* popup = root->AddComponent<AsteroidBoostInfoPopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 520}, false);
    // The shared frame comes with a timer label, which this popup hides.
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Asteroid.BoostInfo.Title");
    // The table must be built first, because Rows.back() below needs at least one row.
    popup->BuildTable(panel, 72 + sp.l + sp.m, 6, 60);
    // The total stands apart from its factors.
    if (ui::Label* l = popup->Rows.back().Value.get()) l->setColor(kit::Theme::Current().palette.credits);
    return root;
  };
}

void AsteroidBoostInfoPopup::Render() {
  if (AsteroidRun* run = Run()) ShowRows(AsteroidScreenModels::BoostInfo(*run));
}

}  // namespace orv::events
