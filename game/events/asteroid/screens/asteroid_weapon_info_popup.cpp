/*
 * Shows the details of one weapon. SetInput stores the weapon's index, and each Render asks the
 * screen models for that weapon's current name, description and table rows, so the view holds no
 * copy that could go stale.
 */
#include "game/events/asteroid/screens/asteroid_weapon_info_popup.h"

#include "game/localization/localization.h"

namespace orv::events {

Template AsteroidWeaponInfoPopup::MakeTemplate() {
  return [] {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    GameObject* root = ui::CreateUiObject("AsteroidWeaponInfoPopup");
    auto* popup = root->AddComponent<AsteroidWeaponInfoPopup>();
    // Two lines of the small text, with the line gap below the second.
    constexpr float kDescriptionHeight = 72;
    // The panel grows with the description: 820 + 72 - 64 gives a height of 828.
    kit::ImageElement panel = popup->BuildFrame(root, {640, 820 + kDescriptionHeight - 64}, false);
    if (ui::Label* l = popup->TimerText.get()) l->gameObject()->SetActive(false);
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    // The anchors span the panel's width, so the negative width leaves a margin of sp.xl on both
    // sides.
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl, kDescriptionHeight).Pos(0, -(72 + sp.l));
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap();
    popup->DescriptionText = desc.label();
    // The table's offset includes kDescriptionHeight, so it starts sp.m below the description.
    popup->BuildTable(panel, 72 + sp.l + kDescriptionHeight + sp.m, 10, 56);
    return root;
  };
}

void AsteroidWeaponInfoPopup::Render() {
  AsteroidRun* run = Run();
  if (!run) return;
  const WeaponInfoView v = AsteroidScreenModels::WeaponInfo(*run, Weapon);
  if (ui::Label* l = TitleText.get()) Loc::SetText(*l, v.name);
  if (ui::Label* l = DescriptionText.get()) Loc::SetText(*l, v.description);
  ShowRows(v.rows);
}

}  // namespace orv::events
