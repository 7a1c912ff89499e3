/*
 * Shows the upgrade ladder of one weapon in a popup and sells its next rung. The popup gets the
 * weapon through SetInput, and Init then builds one row per upgrade and binds it to the weapon and
 * its position. A row asks SupernovaSystem for the state of its slot, where a negative value means
 * locked, 0 the rung now for sale and 1 bought, and paints itself from that. Purchases go through
 * DarkMatterBuyButton. SetInput has to come before Init, or the ladder is built for the default
 * weapon.
 */
#include "game/supernova/views/supernova_weapon_upgrade_popup.h"

#include <cmath>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/supernova_ui.h"
#include "game/supernova/views/dark_matter_buy_button.h"
#include "game/supernova/views/supernova_view.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::supernova {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {
constexpr float kWidth = 660;
// Sets the height of a row and also the popup's full height, minimum height and column step, so
// these stay in agreement.
constexpr float kRowHeight = 128;
}  // namespace

void SupernovaWeaponUpgradeElementUI::Bind(AttackKind kind, std::int32_t index) {
  kind_ = kind;
  index_ = index;
  if (NameText) Loc::Set(*NameText, SupernovaUi::LadderNameKey(kind, index));
  if (DescriptionText) {
    const std::string pattern = SupernovaUi::PatternLine(kind, index);
    // A rung without a pattern line shows the damage line alone, with no empty line above it.
    Loc::SetText(*DescriptionText, pattern.empty() ? SupernovaUi::DamageLine(index)
                                             : pattern + "\n" + SupernovaUi::DamageLine(index));
  }
  // The price belongs to the weapon and not to the rung: NextWeaponUpgradeCost gives the same
  // number to every row of the ladder. It is this row's own price only while its slot state is 0.
  DarkMatterBuyButton::Bind(
      UpgradeButton.get(), this,
      {.buy = [this](SupernovaRefusal* why) { return SupernovaSystem::TryBuyWeaponUpgrade(kind_, index_, why); },
       .bought = nullptr,
       .sink = "supernova_weapon_upgrade",
       .price = [this] { return SupernovaSystem::NextWeaponUpgradeCost(kind_); },
       // Only the next rung can fall short; a bought or later one has nothing to buy yet.
       .can_fall_short = [this] { return SupernovaSystem::WeaponSlotState(kind_, index_) == 0; }});
  // A purchase alters more than the clicked row, since the following rung comes up for sale.
  // Repainting is therefore left to the Refresh handed over here, and the bought callback stays
  // empty.
  DarkMatterBuyButton::Follow(this, subscribed_, [this] { Refresh(); });
  Refresh();
}

void SupernovaWeaponUpgradeElementUI::Refresh() {
  const std::int32_t state = SupernovaSystem::WeaponSlotState(kind_, index_);
  const bool locked = state < 0;
  if (BackgroundImage) BackgroundImage->setColor(locked ? LockedColor : (state == 1 ? BoughtColor : UnlockedColor));
  if (LockedOverlay) LockedOverlay->SetActive(locked);
  if (UpgradeButton) UpgradeButton->gameObject()->SetActive(!locked);
  // The button of a locked rung has just been hidden, so its caption and tint can stay as they
  // are.
  if (locked) return;
  if (state == 1) {
    if (CostText) Loc::Set(*CostText, "UI.Prestige.Upgraded");
    if (UpgradeButton) UpgradeButton->setInteractable(false);
    // The caption is no price here, so it takes the affordable tint whatever the balance is.
    gameui::CostTextTint::Apply(CostText.get(), true);
    return;
  }
  DarkMatterBuyButton::ShowPrice(CostText.get(), UpgradeButton.get(), "UI.Prestige.UpgradeWithCost",
                                 SupernovaSystem::NextWeaponUpgradeCost(kind_), state == 0);
}

GameObject* SupernovaWeaponUpgradePopup::BuildRow() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Card(nullptr, "LadderRow").Size(600, kRowHeight).Preferred(-1, kRowHeight);
  auto* row = card.object()->AddComponent<SupernovaWeaponUpgradeElementUI>();
  // Width kept free on the right for the button. The button is 240 - sp.m wide and ends sp.m from
  // the edge, so it begins 240 from it, and the name stops a further sp.s to the left.
  const float right = 240;
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + sp.s), 40).Pos(sp.m, -sp.s);
  name.Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 0}, {1, 1}).Pivot({0, 0.5f});
  if (auto* r = desc.rect()) {
    r->setOffsetMin({sp.m, sp.s});
    // The 42 is the name's height of 40 plus 2, which starts the description just below the name.
    r->setOffsetMax({-(sp.m + right + sp.s), -(sp.s + 42)});
  }
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().Color(pal.text_muted);
  kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Upgrade");
  buy.Anchor({1, 0.5f}).Size(right - sp.m, sp.button_height).Pos(-sp.m, 0);
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).FontSize(th.FontSize(kit::TextStyle::Small)).Wrap(false).AutoSize();
  // Centres the 48-wide icon where the button's middle would be, as Refresh shows one or the
  // other. With sp.m = 16 the button is 224 wide and its middle lies 128 from the edge; the icon
  // ends at 104, and half its width brings it to 128.
  kit::ImageElement lock = kit::Icon(card, kIconLock, 48).Anchor({1, 0.5f}).Pos(-(sp.m + (right - sp.m) / 2 - 24), 0);
  lock.Color(pal.text_muted);
  row->UpgradeButton = buy.button();
  row->CostText = buy.caption();
  row->NameText = name.label();
  row->DescriptionText = desc.label();
  row->LockedOverlay = lock.object();
  row->BackgroundImage = card.image();
  row->LockedColor = pal.raised.WithAlpha(0.6f);
  row->UnlockedColor = pal.raised;
  row->BoughtColor = pal.action.WithAlpha(0.28f);
  return card.object();
}

Template SupernovaWeaponUpgradePopup::MakeTemplate() {
  // The theme is read when the returned function runs, not when MakeTemplate is called.
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("SupernovaWeaponUpgradePopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<SupernovaWeaponUpgradePopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel");
    const float title_h = kit::TitleBandHeight();
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    kit::ButtonElement close = head.close;
    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 56).Pos(0, -(sp.m + title_h));
    desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().Color(th.palette.text_muted);
    // Adds up what stands above the rungs: margin, title band, description and a gap. The 56 has
    // to match the description's height set above.
    const float top = sp.m + title_h + 56 + sp.s;
    // The rungs scroll where the panel gets shorter (a landscape screen), at their own type size.
    const Vec2 size{kWidth, top + 6 * (kRowHeight + sp.xs) + sp.l};
    panel.Size(size);
    // The panel may shrink until two rungs are in view, and the others are then reached by
    // scrolling. With sp.xs = 8 a rung takes 136, so the full panel allows 816 for six and the
    // smallest 272 for two.
    gameui::FitPanelToRoom(root, panel.rect(), size)->MinHeight = top + sp.l + 2 * (kRowHeight + sp.xs);
    // On a landscape screen the rungs stand in two columns, every rung in view.
    gameui::TwoColumnLists lists = gameui::TwoColumnScrollingRows(root, panel, top, sp.l, sp.l, sp.xs, size,
                                                                  kRowHeight + sp.xs, 2 * 560 + sp.m + 2 * sp.l);
    // The width passed above counts two columns of 560, one gap of sp.m and sp.l on both sides, so
    // the gap has to be the same sp.m.
    lists.columns->Gap = sp.m;
    kit::GroupElement rows = lists.left.Name("Rungs");
    lists.right.Name("RungsRight");
    popup->CloseButton = close.button();
    popup->TitleText = title.label();
    popup->DescriptionText = desc.label();
    // Init puts every rung into this left list; the right one is left to the two-column helper.
    popup->ElementsParent = rows.transform();
    return root;
  };
}

void SupernovaWeaponUpgradePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (TitleText) Loc::SetText(*TitleText, Loc::WeaponName(Weapon));
  if (DescriptionText) Loc::SetText(*DescriptionText, Loc::WeaponDescription(Weapon));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { PopupFactory::CloseActivePopup(true, Callback()); });
  // The loop index is both the place in the list and the slot number, so the rungs stand in the
  // order they are bought. Rows are appended without clearing, so Init expects an instance that
  // has none yet.
  for (std::int32_t i = 0; i < SupernovaSystem::WeaponUpgradeCount(); ++i) {
    GameObject* go = BuildRow();
    go->transform()->SetParent(ElementsParent.get(), false);
    auto* row = go->GetComponent<SupernovaWeaponUpgradeElementUI>();
    row->Bind(Weapon, i);
    rows_.emplace_back(row);
  }
}

const gameui::PopupKind SupernovaWeaponUpgradePopup::Kind{"SupernovaWeaponUpgradePopup", {}};

}  // namespace orv::supernova
