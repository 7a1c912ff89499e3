/*
 * Lays the popup out in a template and fills it from the running event. Render takes a fresh view
 * of the planet in Generator, writes the texts and table rows and sets the time of its next pass.
 * Update compares that time with the unscaled clock and calls Render again.
 */
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

#include "engine/core/time.h"
#include "game/localization/localization.h"

namespace orv::events {

Template ExoplanetGeneratorInfoPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("ExoplanetGeneratorInfoPopup");
    auto* popup = root->AddComponent<ExoplanetGeneratorInfoPopup>();
    constexpr float kDescriptionHeight = 72;
    constexpr int kRows = 9;
    // The height sums the stacked parts: 72 at the top, 72 of description, nine rows of 56 (504)
    // and the theme's gaps, so 648 plus gaps. The table's offset below repeats the first terms;
    // change both together.
    kit::ImageElement panel = popup->BuildFrame(root, {640, 72 + sp.l + kDescriptionHeight + sp.m + kRows * 56 + sp.l}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap();
    popup->DescriptionText = desc.label();
    popup->BuildTable(panel, 72 + sp.l + kDescriptionHeight + sp.m, kRows, 56);
    return root;
  };
}

void ExoplanetGeneratorInfoPopup::Render() {
  ExoplanetEvent* e = Event();
  if (!e) return;
  // Reached only with an event: without one the old time stands, so once it has passed Update
  // tries again every frame.
  next_refresh_ = Time::unscaledTime() + kRefreshSeconds;
  const ExoplanetGeneratorInfoView v = ExoplanetScreenModels::GeneratorInfo(*e, Generator);
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, v.title);
  if (ui::Label* l = DescriptionText.get()) {
    l->gameObject()->SetActive(!v.description.empty());
    Loc::SetText(*l, v.description);
  }
  ShowRows(v.rows);
}

void ExoplanetGeneratorInfoPopup::Update() {
  // The figures follow the run at most five times a second, not on every credit.
  EventPopup::Update();
  if (Time::unscaledTime() >= next_refresh_) Render();
}

}  // namespace orv::events
