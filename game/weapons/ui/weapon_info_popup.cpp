/*
 * Builds the weapon info panel in code and keeps its labels in step with the game state.
 * MakeTemplate returns a factory that creates the objects and stores the labels in the popup's
 * fields; Init then subscribes to state changes and draws once. Refresh takes a full set of texts
 * from WeaponInfoTexts::For and writes them out. Player state events call it directly, while
 * damage accounting only sets stats_dirty_, which Update turns into a Refresh.
 */
#include "game/weapons/ui/weapon_info_popup.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/scroll_cue.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace kit = ui::kit;

Template WeaponInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("WeaponInfoPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<WeaponInfoPopup>();
    const float title_h = kit::TitleBandHeight();
    const float desc_h = 84, row_h = 52;
    // Each row pairs a heading key with a member pointer, so the loop below can store the value
    // label it creates in the right field. A new row also needs its own write in Refresh, while
    // the panel height follows the table's size by itself.
    const std::pair<const char*, Ref<ui::Label> WeaponInfoPopup::*> rows[] = {
        {"Popups.WeaponInfo.CurrentLevel", &WeaponInfoPopup::LevelText},
        {"Popups.WeaponInfo.MilestonesReached", &WeaponInfoPopup::StarsText},
        {"Popups.WeaponInfo.MilestoneMult", &WeaponInfoPopup::MilestoneMultText},
        {"Popups.WeaponInfo.NextMilestone", &WeaponInfoPopup::NextMilestoneText},
        {"Popups.WeaponInfo.DamagePerHit", &WeaponInfoPopup::DamageText},
        {"Popups.WeaponInfo.AttackSpeed", &WeaponInfoPopup::AttackSpeedText},
        {"Popups.WeaponInfo.DpsShare", &WeaponInfoPopup::DpsShareText},
        {"Popups.WeaponInfo.LifetimeDamage", &WeaponInfoPopup::LifetimeDamageText},
        {"Popups.WeaponInfo.BestHit", &WeaponInfoPopup::BestHitText},
        {"Popups.WeaponInfo.BlocksDestroyed", &WeaponInfoPopup::BlocksDestroyedText},
        {"Popups.WeaponInfo.FleetDamage", &WeaponInfoPopup::FleetDamageText},
    };
    const float n = static_cast<float>(std::size(rows));
    // Stacks the margins, title, description, rows and close button; the 11 rows account for 11 *
    // (52 + sp.xs).
    const float h = sp.m + title_h + desc_h + sp.s + n * (row_h + sp.xs) + sp.m + sp.button_height + sp.l;
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, h);
    kit::LabelElement title = kit::PopupTitle(panel, false).title;
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    desc.Dock(ui::RectTransform::Edge::Top, desc_h, sp.m + title_h).Wrap().Color(pal.text_muted);
    if (auto* r = desc.rect()) r->setSizeDelta({-2 * sp.l, desc_h});
    // The rows scroll when the panel is shorter than authored (landscape); title, text and close stay.
    kit::ScrollListElement scroll = kit::ScrollList(panel).Name("Rows");
    // The top and bottom insets repeat the other terms of h, so at full height the list gets
    // exactly n * (row_h + sp.xs). Change them together with h.
    scroll.Fill(ui::Padding{sp.l, sp.l, sp.m + title_h + desc_h + sp.s, sp.l + sp.button_height + sp.m});
    gameui::AddScrollCue(scroll.object());
    kit::GroupElement list = scroll.content();
    list.Spacing(sp.xs);
    for (const auto& [key, field] : rows) {
      kit::ImageElement card = kit::Card(list, "Row").Preferred(-1, row_h);
      kit::LabelElement head = kit::Label(card, "", kit::TextStyle::Small).Name("Heading");
      // One line that shrinks: a second line would run out of the row.
      head.Fill(ui::Padding{sp.m, 240, 0, 0}).Align(ui::HAlign::Left).Wrap(false).AutoSize();
      if (ui::Label* l = head.label()) Loc::Set(*l, key);
      kit::LabelElement value = kit::Label(card, "", kit::TextStyle::Number).Name("Value");
      value.Fill(ui::Padding{320, sp.m, 0, 0}).Align(ui::HAlign::Right);
      popup->*field = value.label();
      // These two headings depend on the state, so Refresh needs their labels; the other headings
      // keep the key set above.
      if (field == &WeaponInfoPopup::LifetimeDamageText) popup->LifetimeDamageHeaderText = head.label();
      if (field == &WeaponInfoPopup::DamageText) popup->DamageHeaderText = head.label();
    }
    kit::ButtonElement close = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Close");
    close.Anchor({0.5f, 0}).Size(280, sp.button_height).Pos(0, sp.l);
    if (ui::Label* caption = close.caption()) Loc::Set(*caption, "Common.Close");
    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    popup->CloseButton = close.button();
    gameui::PopupPanelFit* fit = gameui::FitPanelToRoom(root, panel.rect(), {640, h});
    // With 11 rows this takes the height of eight rows off the full panel.
    fit->MinHeight = h - (n - 3) * (row_h + sp.xs);  // at least three rows in view
    return root;
  };
}

// Weapon has to be set before this runs, because the Refresh at the end already reads it;
// otherwise the first draw shows the default, Basic.
void WeaponInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  // Made in Init (after Awake, while enabled): they end with the popup.
  Listen(WeaponDamageAttribution::Changed(), [this] { stats_dirty_ = true; });
  Listen(PlayerData::AttackLeveledUp, [this](AttackKind k) {
    if (k == Weapon) Refresh();
  });
  Listen(PlayerData::WeaponUpgradesChanged, [this] { Refresh(); });
  Listen(PlayerData::PrestigeUpgradesChanged, [this] { Refresh(); });
  Listen(PlayerData::InventoryChanged, [this] { Refresh(); });
  Listen(PlayerData::BoostChanged, [this] { Refresh(); });
  Refresh();
}

// Rewrites every text instead of patching single rows, so each listener can call it whatever has
// changed. The ship is asked for anew each time, and an unset ShipProvider counts as no ship.
void WeaponInfoPopup::Refresh() {
  ++refreshes_;
  const WeaponInfoTexts t = WeaponInfoTexts::For(Weapon, ShipProvider ? ShipProvider() : nullptr);
  auto plain = [](const Ref<ui::Label>& l, const std::string& s) {
    if (l) Loc::SetText(*l, s);
  };
  auto loc = [](const Ref<ui::Label>& l, const std::string& s) {
    if (l) Loc::SetText(*l, s);
  };
  loc(TitleText, t.Title);
  loc(DescriptionText, t.Description);
  plain(LevelText, t.Level);
  plain(StarsText, t.Stars);
  loc(MilestoneMultText, t.MilestoneMult);
  loc(NextMilestoneText, t.NextMilestone);
  plain(DamageText, t.Damage);
  plain(AttackSpeedText, t.AttackSpeed);
  plain(DpsShareText, t.DpsShare);
  plain(LifetimeDamageText, t.LifetimeDamage);
  plain(BestHitText, t.BestHit);
  plain(BlocksDestroyedText, t.BlocksDestroyed);
  plain(FleetDamageText, t.FleetDamage);
  // The keys are set again on each refresh because the economy and the weapon found on the ship
  // choose them.
  if (LifetimeDamageHeaderText) Loc::Set(*LifetimeDamageHeaderText, t.LifetimeHeaderKey);
  if (DamageHeaderText) Loc::Set(*DamageHeaderText, t.DamageHeaderKey);
}

// Folds a burst of accounting changes into one redraw: forty changes between two updates set the
// same flag and cost a single Refresh.
void WeaponInfoPopup::Update() {
  if (!stats_dirty_) return;
  // Cleared before the redraw, so that a change raised during Refresh stays marked for the next
  // update.
  stats_dirty_ = false;
  Refresh();
}

// The callback given to Init goes along with the close request and is not called here.
void WeaponInfoPopup::OnCloseClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

}  // namespace orv::weapons
