/*
 * Builds the prestige popup, keeps it in step with the run and starts a prestige from its button.
 * The template creates the objects once and stores references to them in the popup; Init then
 * connects the button, LayOut moves the same objects between a tall and a wide arrangement, and
 * Render fills them from the screen model. The vertical sums appear both in the template and in
 * LayOut, so a change to one needs the same change in the other.
 */
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

#include "game/localization/localization.h"

namespace orv::events {

namespace {
constexpr int kRows = 6;
constexpr float kRowHeight = 56, kDescriptionHeight = 100;
}  // namespace

// Returns a factory, so nothing is built until it is called; theme spacing is read at that moment.
Template ExoplanetPrestigePopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("ExoplanetPrestigePopup");
    auto* popup = root->AddComponent<ExoplanetPrestigePopup>();
    kit::ImageElement panel = popup->BuildFrame(root, kTallSize, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Exoplanet.Prestige.Title");
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    // The anchors stretch across the panel, so the negative width is an inset: the text is 2 *
    // sp.xl narrower than the panel.
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().Color(kit::Theme::Current().palette.text_muted);
    if (ui::Label* l = desc.label()) Loc::Set(*l, "Events.Exoplanet.Prestige.Description");
    popup->DescriptionText = desc.label();
    const float table_top = 72 + sp.l + kDescriptionHeight;
    popup->BuildTable(panel, table_top, kRows, kRowHeight);
    // The six rows of 56 take 336, so the cards start at 508 + sp.l + sp.m from the top. The 96 +
    // 2 * sp.l is the button's height with a gap of sp.l below and above it.
    popup->BuildCards(panel, table_top + kRows * kRowHeight + sp.m, 96 + 2 * sp.l, 1, 150, false, kit::Accent::Gems);
    kit::ButtonElement prestige = kit::Button(panel, "", kit::Accent::Gems).Name("Prestige");
    prestige.Anchor({0.5f, 0}).Size(360, 96).Pos(0, sp.l);
    if (ui::Label* l = prestige.caption()) Loc::Set(*l, "Events.Exoplanet.Prestige.Button");
    popup->PrestigeButton = prestige.button();
    return root;
  };
}

void ExoplanetPrestigePopup::Init(Action on_complete) {
  if (ui::Button* b = PrestigeButton.get()) kit::Rebind(b->onClick, this, [this] { OnPrestigeClicked(); });
  ExoplanetPopup::Init(std::move(on_complete));
}

void ExoplanetPrestigePopup::LayOut(bool wide) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const Vec2 size = wide ? kWideSize : kTallSize;
  if (ui::RectTransform* panel = PanelRect()) panel->setSizeDelta(size);
  // Wide: the description and the table on the left, the offer and the button on the right.
  constexpr float kWideTable = 0.5f;
  // Both values are fractions of the panel's width: tall rows split at 0.62 and end at 1, wide
  // rows split at 0.31 and end at 0.5, which keeps the header's share of the table the same.
  const float split = wide ? 0.62f * kWideTable : 0.62f, end = wide ? kWideTable : 1.0f;
  for (const Row& r : Rows) {
    if (ui::Label* h = r.Header.get()) h->rectTransform()->setAnchors({0, 1}, {split, 1});
    if (ui::Label* v = r.Value.get()) v->rectTransform()->setAnchors({split, 1}, {end, 1});
  }
  if (ui::Label* d = DescriptionText.get()) d->rectTransform()->setAnchors({0, 1}, {end, 1});
  const float table_top = 72 + sp.l + kDescriptionHeight;
  // Wide cards stand beside the table and start level with it; tall cards start below its last
  // row.
  const float cards_top = wide ? table_top : table_top + kRows * kRowHeight + sp.m;
  if (GameObject* card = Cards.empty() ? nullptr : Cards[0].Root.get())
    if (Transform* column = card->transform()->parent())
      if (auto* c = column->gameObject()->GetComponent<ui::RectTransform>()) {
        // Only the left edge changes here; the bottom offset is kept because it holds the room for
        // the button.
        c->setOffsetMin({wide ? size.x * kWideTable + sp.s : sp.l, c->offsetMin().y});
        c->setOffsetMax({-sp.l, -cards_top});
      }
  if (ui::Button* b = PrestigeButton.get())
    if (auto* r = b->GetComponent<ui::RectTransform>()) {
      // Wide puts the button at 0.75, the middle of the right half; tall puts it at 0.5.
      const Vec2 at{wide ? (1 + kWideTable) / 2 : 0.5f, 0};
      r->setAnchors(at, at);
    }
}

void ExoplanetPrestigePopup::Render() {
  ExoplanetEvent* e = Event();
  if (!e) return;
  const ExoplanetPrestigeView v = ExoplanetScreenModels::Prestige(*e);
  ShowRows(v.rows);
  if (ui::Button* b = PrestigeButton.get()) b->setInteractable(v.can_prestige);
  ShowOfferCard(0, *e);
}

void ExoplanetPrestigePopup::OnPrestigeClicked() {
  // The popup closes only when the economy reports a prestige; otherwise it stays open as it was.
  ExoplanetEvent* e = Event();
  // At once, without a confirmation; a gain below one point does nothing.
  if (e && e->economy().TryPrestige()) Close();
}

}  // namespace orv::events
