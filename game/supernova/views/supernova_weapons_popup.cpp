/*
 * Shows the supernova weapons as cards, from which a weapon is unlocked or its ladder opened. Init
 * goes through SupernovaSystem::WeaponOrder and builds, places and binds a card for each kind. A
 * card holds two buttons, one covering the card and one for the unlock, and Refresh picks the
 * usable one by asking IsWeaponUnlocked. The unlock goes to SupernovaSystem through
 * DarkMatterBuyButton, while a click on an unlocked card hands its kind to
 * SupernovaWeaponUpgradePopup. Cards store no unlock state of their own, so they have to be
 * refreshed when it changes.
 */
#include "game/supernova/views/supernova_weapons_popup.h"

#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/supernova_ui.h"
#include "game/supernova/views/dark_matter_buy_button.h"
#include "game/supernova/views/supernova_view.h"
#include "game/ui/cost_text_tint.h"
#include "game/supernova/views/supernova_weapon_upgrade_popup.h"

namespace orv::supernova {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {
// Has to hold the top row of three cards and two gaps, 600 + 2 * sp.s. With sp.s = 12 that is 624,
// which leaves 28 on each side.
constexpr float kWidth = 680;
constexpr float kCardWidth = 200;
constexpr float kCardHeight = 360;
}  // namespace

void SupernovaWeaponElementUI::Bind(AttackKind kind, std::function<void(AttackKind)> on_clicked) {
  kind_ = kind;
  on_clicked_ = std::move(on_clicked);
  if (NameText) Loc::SetText(*NameText, Loc::WeaponName(kind));
  if (DescriptionText) Loc::SetText(*DescriptionText, Loc::WeaponDescription(kind));
  if (Button)
    kit::Rebind(Button->onClick, this, [this] {
      // The unlock state is asked for again at the click, so the result does not hang on when
      // Refresh last ran. An empty on_clicked is allowed and makes the card do nothing.
      if (SupernovaSystem::IsWeaponUnlocked(kind_) && on_clicked_) on_clicked_(kind_);
    });
  // The price takes no weapon, so all locked cards show the same one, and an unlock on one card
  // can change what the others ask. That is why Refresh is handed to Follow below instead of a
  // bought callback on the clicked card. No shortfall condition is given, as the button is hidden
  // once the weapon is unlocked.
  DarkMatterBuyButton::Bind(
      UnlockButton.get(), this,
      {.buy = [this](SupernovaRefusal* why) { return SupernovaSystem::TryUnlockWeapon(kind_, why); },
       .bought = nullptr,
       .sink = "supernova_weapon_unlock",
       .price = [] { return SupernovaSystem::WeaponUnlockCost(); },
       .can_fall_short = nullptr});
  DarkMatterBuyButton::Follow(this, subscribed_, [this] { Refresh(); });
  Refresh();
}

void SupernovaWeaponElementUI::Refresh() {
  const bool unlocked = SupernovaSystem::IsWeaponUnlocked(kind_);
  if (BackgroundImage) BackgroundImage->setColor(unlocked ? UnlockedColor : LockedColor);
  // The level label and the unlock button fill the same strip at the foot of the card, so just one
  // of them may be active.
  if (LevelText) LevelText->gameObject()->SetActive(unlocked);
  if (UnlockButton) UnlockButton->gameObject()->SetActive(!unlocked);
  if (Button) Button->setInteractable(unlocked);
  if (unlocked) {
    if (LevelText) Loc::Set(*LevelText, "Common.LevelDot", SupernovaSystem::WeaponDisplayLevel(kind_));
    // The price sits on the button hidden above, so an unlocked card has no need to update it.
    return;
  }
  DarkMatterBuyButton::ShowPrice(UnlockCostText.get(), UnlockButton.get(), "UI.Prestige.UnlockWithCost",
                                 SupernovaSystem::WeaponUnlockCost());
}

GameObject* SupernovaWeaponsPopup::BuildCard() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Card(nullptr, "WeaponCard").Size(kCardWidth, kCardHeight).Preferred(kCardWidth, kCardHeight);
  // The card's image has to take pointer hits for the button added to the same object to be
  // clicked.
  card.Raycast(true);
  auto* el = card.object()->AddComponent<SupernovaWeaponElementUI>();
  auto* button = card.object()->AddComponent<ui::Button>();
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  name.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.s, 44).Pos(0, -sp.s).Align(ui::HAlign::Center).AutoSize();
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 0}, {1, 1}).Pivot({0.5f, 0.5f});
  if (auto* r = desc.rect()) {
    // Keeps the text above the bottom strip, which stands sp.s from the edge, with another sp.s
    // between them. At the top, 52 is the name's height of 44 plus 8.
    r->setOffsetMin({sp.s, sp.button_height + 2 * sp.s});
    r->setOffsetMax({-sp.s, -(sp.s + 52)});
  }
  desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().AutoSize().Color(pal.text_muted);
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Number).Name("Level");
  level.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.s, sp.button_height).Pos(0, sp.s);
  level.Align(ui::HAlign::Center).Color(pal.action);
  kit::ButtonElement unlock = kit::Button(card, "", kit::Accent::Action).Name("Unlock");
  unlock.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.s, sp.button_height).Pos(0, sp.s);
  // The card is narrow: a long verb takes a line of its own above the price rather than running out.
  if (ui::Label* c = unlock.caption()) kit::LabelElement(c->gameObject()).FontSize(th.FontSize(kit::TextStyle::Small)).Wrap().AutoSize();
  el->Button = button;
  el->UnlockButton = unlock.button();
  el->UnlockCostText = unlock.caption();
  el->NameText = name.label();
  el->DescriptionText = desc.label();
  el->LevelText = level.label();
  el->BackgroundImage = card.image();
  el->UnlockedColor = pal.action.WithAlpha(0.28f);
  el->LockedColor = pal.raised;
  return card.object();
}

Template SupernovaWeaponsPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("SupernovaWeaponsPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<SupernovaWeaponsPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel");
    const float title_h = kit::TitleBandHeight();
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    if (ui::Label* l = title.label()) Loc::Set(*l, "Popups.SupernovaWeapons.Title");
    kit::ButtonElement close = head.close;
    const float top = sp.m + title_h + sp.s;
    kit::GroupElement top_row = kit::Row(panel, sp.s).Name("TopRow");
    // The 3 has to agree with TopRowCount, by which Init fills this row.
    top_row.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(3 * kCardWidth + 2 * sp.s, kCardHeight).Pos(0, -top);
    // Cards keep their own 200 by 360 instead of being stretched to the row.
    top_row.ControlSize(false, false).Expand(false, false);
    kit::GroupElement bottom_row = kit::Row(panel, sp.s).Name("BottomRow");
    // Two cards and one gap, centred below the three. With sp.s = 12 this row is 412 wide under
    // one of 624, so it is set in by 106 on each side.
    bottom_row.Anchors({0.5f, 1}, {0.5f, 1}).Pivot({0.5f, 1}).Size(2 * kCardWidth + sp.s, kCardHeight);
    bottom_row.Pos(0, -(top + kCardHeight + sp.s));
    bottom_row.ControlSize(false, false).Expand(false, false);
    // The height takes in both rows, the gap between them and sp.l below. With top = 120, sp.s =
    // 12 and sp.l = 24 it comes to 120 + 720 + 12 + 24 = 876.
    panel.Size(kWidth, top + 2 * kCardHeight + sp.s + sp.l);
    popup->CloseButton = close.button();
    popup->TopRow = top_row.transform();
    popup->BottomRow = bottom_row.transform();
    return root;
  };
}

void SupernovaWeaponsPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // The stored callback is read at the click and passed on with the request to close.
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { PopupFactory::CloseActivePopup(true, Callback()); });
  std::int32_t i = 0;
  for (AttackKind kind : SupernovaSystem::WeaponOrder) {
    // The comparison uses i before it is raised: with TopRowCount at 3, cards 0, 1 and 2 go to the
    // top row and the later ones to the bottom row.
    Transform* parent = i++ < TopRowCount ? TopRow.get() : BottomRow.get();
    GameObject* go = BuildCard();
    go->transform()->SetParent(parent, false);
    auto* card = go->GetComponent<SupernovaWeaponElementUI>();
    // The handler captures nothing, since the card passes its own kind as k. HandOver sends it
    // along as the ladder popup's input, which that popup needs before its Init builds the rungs.
    card->Bind(kind, [](AttackKind k) {
      if (auto* popups = gameui::GamePopupController::Instance()) popups->Open(SupernovaWeaponUpgradePopup::Kind, nullptr, false, gameui::HandOver(k));
    });
    cards_.emplace_back(card);
  }
}

const gameui::PopupKind SupernovaWeaponsPopup::Kind{"SupernovaWeaponsPopup", {}};

}  // namespace orv::supernova
