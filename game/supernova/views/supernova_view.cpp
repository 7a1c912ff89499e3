/*
 * Builds and drives the supernova body of the prestige page. Build lays out the card, hands the
 * header's and list's widgets to a SupernovaView and fills the list with one
 * SupernovaUpgradeElementUI per general upgrade. After that, clicks call SupernovaSystem, and
 * change events from PlayerData and SupernovaSystem make the view and its rows read the current
 * values again. The view keeps the balance and the gate of the main button up to date, while a row
 * looks after its own level, price and button. RebuildRows runs again whenever the view is shown,
 * so binding a row has to be repeatable.
 */
#include "game/supernova/views/supernova_view.h"

#include "engine/core/time.h"
#include "game/localization/localization.h"
#include "game/progression/views/prestige_layer_layout.h"
#include "game/progression/views/prestige_page.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_ui.h"
#include "game/supernova/views/dark_matter_buy_button.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/game_popup_controller.h"
#include "game/weapons/attack_config.h"
#include "game/supernova/views/supernova_info_popup.h"
#include "game/supernova/views/supernova_weapons_popup.h"

namespace orv::supernova {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

// A supernova weapon's base value of a ladder parameter, from its built-in configuration.
std::int32_t BaseParam(AttackKind kind, std::int32_t param) {
  // Built once, on the first call, and shared by later ones; nothing here changes it, so upgrades
  // never show in these values.
  static const weapons::AttackLoadoutConfig loadout;
  using P = WeaponParamId;
  const auto p = static_cast<P>(param);
  // A weapon answers for just the two parameters its case names, and anything else gives 0.
  // Starfall with CometCount reads Parameters.CometCount, while Starfall with PulseCount fails
  // both tests and ends at 0.
  switch (kind) {
    case AttackKind::BlackHole:
      return p == P::Radius ? loadout.BlackHole->Parameters.RadiusCells
             : p == P::PulseCount ? loadout.BlackHole->Parameters.PulseCount : 0;
    case AttackKind::Starfall:
      return p == P::CometCount ? loadout.Starfall->Parameters.CometCount
             : p == P::Radius ? loadout.Starfall->Parameters.RadiusCells : 0;
    case AttackKind::VoidSeekers:
      return p == P::SeekerCount ? loadout.VoidSeekers->Parameters.SeekerCount
             : p == P::Radius ? loadout.VoidSeekers->Parameters.RadiusCells : 0;
    case AttackKind::Quasar:
      return p == P::RayCount ? loadout.Quasar->Parameters.RayCount
             : p == P::SpinSpeed ? loadout.Quasar->Parameters.SpinDegPerSec : 0;
    case AttackKind::Nebula:
      return p == P::Radius ? loadout.Nebula->Parameters.RadiusCells
             : p == P::NebulaReach ? loadout.Nebula->Parameters.ReachCells : 0;
    default: return 0;
  }
}

}  // namespace

void InstallScreenReaders() {
  SupernovaUi::BaseParamValue = &BaseParam;
  // The sum is worked out when the hook is called, so a slot bonus gained after installation is
  // counted.
  SupernovaUi::PrestigeMaxWeaponSlots = [] { return PlayerData::BaseWeaponSlots + PrestigeEffects::WeaponSlotBonus(); };
}

void WarnRefusal(SupernovaRefusal why) {
  // Callers can pass a reason on without checking it first, since None shows nothing.
  if (why == SupernovaRefusal::None) return;
  progression::PrestigePageHooks::Warn(Loc::Get(SupernovaRefusalKey(why)));
}

// ---- one general upgrade row

void SupernovaUpgradeElementUI::Bind(std::int32_t index) {
  // The callbacks below capture the row and read index_ when they run, so binding the row to
  // another index redirects them too.
  index_ = index;
  const auto* def = SupernovaSystem::GeneralUpgradeDef(index);
  const std::string key = def ? "Content.SupernovaUpgrade." + SupernovaEffectName(def->Effect) : std::string();
  if (NameText) Loc::Set(*NameText, key + ".Name");
  if (DescriptionText) Loc::Set(*DescriptionText, key + ".Desc");
  DarkMatterBuyButton::Bind(
      UpgradeButton.get(), this,
      {.buy = [this](SupernovaRefusal* why) { return SupernovaSystem::TryUpgradeGeneral(index_, why); },
       .bought = [this] { Refresh(); },
       .sink = "supernova_upgrade",
       .price = [this] { return SupernovaSystem::GeneralUpgradeCost(index_); },
       .can_fall_short = [this] { return !SupernovaSystem::IsGeneralUpgradeMaxed(index_); }});
  // RebuildRows binds a living row again each time the view is shown. Without this flag those
  // calls would keep adding handlers, and one balance change would run RefreshButton several
  // times.
  if (!subscribed_) {
    subscribed_ = true;
    const Object* owner = this;
    // A new balance can only change whether the row is affordable, so the button and the price
    // tint are enough; a changed upgrade level needs the full Refresh.
    PlayerData::DarkMatterChanged.Connect(owner, [this](std::int64_t) { RefreshButton(); });
    PlayerData::SupernovaUpgradesChanged.Connect(owner, [this] { Refresh(); });
  }
  Refresh();
}

void SupernovaUpgradeElementUI::Refresh() {
  // Stored levels count from 0 and shown ones from 1: a level of 0 reads as 1, a level of 4 as 5.
  if (LevelText) Loc::Set(*LevelText, "Common.LevelDot", SupernovaSystem::GeneralUpgradeLevel(index_) + 1);
  if (EffectText) Loc::SetText(*EffectText, SupernovaUi::EffectLine(index_));
  if (CostText) {
    if (SupernovaSystem::IsGeneralUpgradeMaxed(index_)) Loc::Set(*CostText, "Common.Max");
    else Loc::Set(*CostText, "UI.Prestige.UpgradeWithCost", SupernovaUi::Amount(SupernovaSystem::GeneralUpgradeCost(index_)));
  }
  RefreshButton();
}

void SupernovaUpgradeElementUI::RefreshButton() {
  // A maxed row leaves before its cost is asked for. It takes the affordable tint, so the "Max"
  // text does not look like a price out of reach.
  if (SupernovaSystem::IsGeneralUpgradeMaxed(index_)) {
    if (UpgradeButton) UpgradeButton->setInteractable(false);
    gameui::CostTextTint::Apply(CostText.get(), true);
    return;
  }
  const bool affordable = PlayerData::DarkMatter() >= SupernovaSystem::GeneralUpgradeCost(index_);
  // The button needs both the balance and the unlocked layer, while the tint below follows the
  // balance alone. An exact balance is enough: 50 held against a price of 50 passes.
  if (UpgradeButton) UpgradeButton->setInteractable(affordable && SupernovaSystem::IsUnlocked());
  gameui::CostTextTint::Apply(CostText.get(), affordable);
}

void SupernovaUpgradeElementUI::OnUpgradeClicked() {
  // Starts as None, so a refusal that sets no reason shows no toast.
  SupernovaRefusal why = SupernovaRefusal::None;
  if (SupernovaSystem::TryUpgradeGeneral(index_, &why)) Refresh();
  else WarnRefusal(why);
}

// ---- the view

GameObject* SupernovaView::BuildRow() {
  // The row comes back without an index; RebuildRows gives it its place in the list and binds it.
  const progression::PrestigeLayerLayout::Row parts = progression::PrestigeLayerLayout::BuildUpgradeRow(
      "SupernovaUpgradeRow", kit::Accent::Action, kit::Theme::Current().palette.action);
  progression::PrestigeLayerLayout::AddRowElement<SupernovaUpgradeElementUI>(parts);
  return parts.object;
}

SupernovaView* SupernovaView::Build(kit::Parent root, float tabs_band) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Panel(root, "SupernovaBody").Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});
  auto* view = card.object()->AddComponent<SupernovaView>();

  const progression::PrestigeLayerLayout::Header head = progression::PrestigeLayerLayout::BuildHeader(
      card, {.title_key = "Common.Supernova",
             .description_key = "UI.Supernova.Description",
             .button_key = "Common.Supernova",
             .button_name = "SupernovaButton",
             .accent = kit::Accent::Action,
             .balance_color = pal.action});
  if (head.requirement) Loc::Set(*head.requirement, "UI.Supernova.Requirement");
  progression::PrestigeLayerBody* body = progression::PrestigeLayerLayout::AddBody(card.rect(), head);
  // Both tops take the height that the list's own top padding uses below.
  body->ListTopWithTabs = body->ListTopAlone = tabs_band;

  kit::ScrollListElement list = kit::ScrollList(card);
  // The bottom padding clears the foot, which starts sp.s above the card's edge and is
  // sp.button_height tall, and leaves a gap of sp.m. With 8, 64 and 16 the foot ends at 72 and the
  // list begins at 88.
  list.Fill(ui::Padding{sp.m, sp.m, tabs_band, sp.s + sp.button_height + sp.m});
  kit::GroupElement content = list.content();
  content.Spacing(sp.xs).Padding(ui::Padding{0, 0, 0, 0});

  kit::GroupElement foot = kit::Row(card, sp.s).Name("Foot");
  foot.Dock(E::Bottom, sp.button_height, sp.s);
  // The width is relative to the card, so -2 * sp.m leaves sp.m free on either side.
  if (auto* r = foot.rect()) r->setSizeDelta({-2 * sp.m, sp.button_height});
  foot.ControlSize(true, true).Expand(true, true);
  kit::ButtonElement weapons = kit::Button(foot, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Weapons");
  if (ui::Label* l = weapons.caption()) Loc::Set(*l, "UI.Supernova.WeaponsButton");

  body->List = list.rect();
  body->Foot = foot.rect();
  view->SupernovaButton = head.button;
  view->SupernovaButtonText = head.button_text;
  view->DarkMatterBalanceText = head.balance;
  view->RequirementObject = head.requirement ? head.requirement->gameObject() : nullptr;
  view->ElementsParent = content.transform();
  view->WeaponsButton = weapons.button();
  // Has to follow the assignment of ElementsParent, since without it RebuildRows returns with no
  // rows made.
  view->RebuildRows();
  return view;
}

void SupernovaView::Awake() {
  const Object* owner = this;
  PlayerData::DarkMatterChanged.Connect(owner, [this](std::int64_t) {
    RefreshBalance();
    RefreshGate();
  });
  SupernovaSystem::EnabledChanged.Connect(owner, [this] { RefreshGate(); });
}

void SupernovaView::OnShown() {
  if (SupernovaButton)
    kit::Rebind(SupernovaButton->onClick, this, [] {
      // The controller is looked up at the click; while there is none, the click does nothing.
      if (auto* popups = gameui::GamePopupController::Instance()) popups->Open(SupernovaInfoPopup::Kind, nullptr, true);
    });
  if (WeaponsButton)
    kit::Rebind(WeaponsButton->onClick, this, [] {
      if (auto* popups = gameui::GamePopupController::Instance()) popups->Open(SupernovaWeaponsPopup::Kind, nullptr, true);
    });
  // Rows already in the list are bound again here, which also repaints whatever changed while the
  // view was hidden.
  RebuildRows();
  RefreshBalance();
  RefreshGate();
}

void SupernovaView::RebuildRows() {
  if (!ElementsParent) return;
  const std::int32_t n = SupernovaSystem::GeneralUpgradeCount();
  // Dead references go first, because the loops below dereference the entries and use their
  // position as the upgrade index.
  std::erase_if(rows_, [](const Ref<SupernovaUpgradeElementUI>& r) { return !r; });
  // Surplus rows leave from the back, so the others keep their indices. With five rows and n = 3,
  // rows 4 and 3 go, and 0 to 2 are bound again.
  while (static_cast<std::int32_t>(rows_.size()) > n) {
    if (SupernovaUpgradeElementUI* row = rows_.back().get()) Destroy(row->gameObject());
    rows_.pop_back();
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->Bind(static_cast<std::int32_t>(i));
  while (static_cast<std::int32_t>(rows_.size()) < n) {
    GameObject* go = BuildRow();
    go->transform()->SetParent(ElementsParent.get(), false);
    auto* row = go->GetComponent<SupernovaUpgradeElementUI>();
    // The size is the new row's index only until the row is added: with three rows present the
    // fourth gets 3, but after emplace_back it would get 4.
    row->Bind(static_cast<std::int32_t>(rows_.size()));
    rows_.emplace_back(row);
  }
}

void SupernovaView::RefreshBalance() {
  if (DarkMatterBalanceText) DarkMatterBalanceText->setText(SupernovaUi::Amount(PlayerData::DarkMatter()));
}

void SupernovaView::RefreshGate() {
  // Resetting here means that a refresh caused by an event also restarts the half-second wait in
  // Update.
  gate_timer_ = 0;
  const bool can = SupernovaSystem::CanSupernova();
  if (SupernovaButton) SupernovaButton->setInteractable(can);
  if (RequirementObject) RequirementObject->SetActive(!can);
}

void SupernovaView::Update() {
  // Unscaled time keeps the check going while game time is slowed or stopped. It picks up changes
  // in CanSupernova that arrive without one of the events connected in Awake, about half a second
  // late at worst.
  gate_timer_ += Time::unscaledDeltaTime();
  if (gate_timer_ >= 0.5f) RefreshGate();
}

}  // namespace orv::supernova
