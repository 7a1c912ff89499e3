/*
 * Shows what the away store holds, with one offer card and a Collect button, and pays the store
 * out on leaving. Init routes both the close and the Collect button to CollectAndClose, which
 * raises closing_ so that the payout runs once and Render stops.
 */
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"

#include "game/localization/localization.h"

namespace orv::events {

Template ExoplanetStoragePopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("ExoplanetStoragePopup");
    auto* popup = root->AddComponent<ExoplanetStoragePopup>();
    kit::ImageElement panel = popup->BuildFrame(root, {620, 760}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    popup->SetTitle("Events.Exoplanet.Storage.Title");
    constexpr float kDescriptionHeight = 250;
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Middle).Wrap();
    popup->DescriptionText = desc.label();
    // The 96 + 2 * sp.l kept free matches the Collect button below: 96 high, sp.l from the panel's
    // foot and sp.l of space above it. Change them together.
    popup->BuildCards(panel, 72 + sp.l + kDescriptionHeight + sp.m, 96 + 2 * sp.l, 1, 150, false, kit::Accent::Gems);
    kit::ButtonElement collect = kit::Button(panel, "", kit::Accent::Success).Name("Collect");
    collect.Anchor({0.5f, 0}).Size(320, 96).Pos(0, sp.l);
    if (ui::Label* l = collect.caption()) Loc::Set(*l, "Common.Collect");
    popup->CollectButton = collect.button();
    return root;
  };
}

void ExoplanetStoragePopup::Init(Action on_complete) {
  open_ = true;
  counted_ = true;
  // Only its buttons leave it: each collects.
  closeOnClickDark = false;
  ExoplanetPopup::Init(std::move(on_complete));
  if (ui::Button* b = CloseButton.get()) kit::Rebind(b->onClick, this, [this] { CollectAndClose(); });
  if (ui::Button* b = CollectButton.get()) kit::Rebind(b->onClick, this, [this] { CollectAndClose(); });
}

void ExoplanetStoragePopup::Render() {
  ExoplanetEvent* e = Event();
  if (!e || closing_) return;
  if (ui::Label* l = DescriptionText.get()) Loc::SetText(*l, ExoplanetScreenModels::StorageDescription(*e));
  ShowOfferCard(0, *e);
}

void ExoplanetStoragePopup::CollectAndClose() {
  if (closing_) return;
  // Set before collecting, so a second press does nothing and a redraw set off by the payout
  // cannot replace the texts with those of an emptied store. The popup closes even when the event
  // is gone.
  closing_ = true;
  if (ExoplanetEvent* e = Event()) e->economy().CollectStorage();
  Close();
}

void ExoplanetStoragePopup::OnDestroy() {
  // Only a popup whose Init ran clears the flag; an instance destroyed before that leaves open_ as
  // it was.
  if (counted_) open_ = false;
  ExoplanetPopup::OnDestroy();
}

}  // namespace orv::events
