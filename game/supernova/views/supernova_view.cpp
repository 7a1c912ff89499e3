#include "game/supernova/views/supernova_view.h"

#include "engine/core/time.h"
#include "game/localization/localization.h"
#include "game/progression/views/prestige_page.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_ui.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/game_popup_controller.h"
#include "game/progression/progression_hooks.h"
#include "game/weapons/attack_config.h"

namespace orv::supernova {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {
constexpr float kRowHeight = 148;
constexpr float kButtonRowTop = 16 + 72 + 64 + 8;

// A supernova weapon's base value of a ladder parameter, from its built-in configuration.
std::int32_t BaseParam(AttackKind kind, std::int32_t param) {
  static const weapons::AttackLoadoutConfig loadout;
  using P = WeaponParamId;
  const auto p = static_cast<P>(param);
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
  SupernovaUi::PrestigeMaxWeaponSlots = [] { return PlayerData::BaseWeaponSlots + PrestigeEffects::WeaponSlotBonus(); };
}

void WarnRefusal(SupernovaRefusal why) {
  if (why == SupernovaRefusal::None) return;
  progression::PrestigePageHooks::Warn(Loc::Get(SupernovaRefusalKey(why)));
}

// ---- one general upgrade row

void SupernovaUpgradeElementUI::Bind(std::int32_t index) {
  index_ = index;
  const auto* def = SupernovaSystem::GeneralUpgradeDef(index);
  const std::string key = def ? "Content.SupernovaUpgrade." + SupernovaEffectName(def->Effect) : std::string();
  if (NameText) Loc::Set(*NameText, key + ".Name");
  if (DescriptionText) Loc::Set(*DescriptionText, key + ".Desc");
  if (UpgradeButton) kit::Rebind(UpgradeButton->onClick, this, [this] { OnUpgradeClicked(); });
  if (!subscribed_) {
    subscribed_ = true;
    const Object* owner = this;
    PlayerData::DarkMatterChanged.Connect(owner, [this](std::int64_t) { RefreshButton(); });
    PlayerData::SupernovaUpgradesChanged.Connect(owner, [this] { Refresh(); });
  }
  Refresh();
}

void SupernovaUpgradeElementUI::Refresh() {
  if (LevelText) Loc::Set(*LevelText, "Common.LevelDot", SupernovaSystem::GeneralUpgradeLevel(index_) + 1);
  if (EffectText) EffectText->setText(SupernovaUi::EffectLine(index_));
  if (CostText) {
    if (SupernovaSystem::IsGeneralUpgradeMaxed(index_)) Loc::Set(*CostText, "Common.Max");
    else Loc::Set(*CostText, "UI.Prestige.UpgradeWithCost", SupernovaUi::Amount(SupernovaSystem::GeneralUpgradeCost(index_)));
  }
  RefreshButton();
}

void SupernovaUpgradeElementUI::RefreshButton() {
  if (SupernovaSystem::IsGeneralUpgradeMaxed(index_)) {
    if (UpgradeButton) UpgradeButton->setInteractable(false);
    gameui::CostTextTint::Apply(CostText.get(), true);
    return;
  }
  const bool affordable = PlayerData::DarkMatter() >= SupernovaSystem::GeneralUpgradeCost(index_);
  if (UpgradeButton) UpgradeButton->setInteractable(affordable && SupernovaSystem::IsUnlocked());
  gameui::CostTextTint::Apply(CostText.get(), affordable);
}

void SupernovaUpgradeElementUI::OnUpgradeClicked() {
  SupernovaRefusal why = SupernovaRefusal::None;
  if (SupernovaSystem::TryUpgradeGeneral(index_, &why)) Refresh();
  else WarnRefusal(why);
}

// ---- the view

GameObject* SupernovaView::BuildRow() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Card(nullptr, "SupernovaUpgradeRow").Size(600, kRowHeight).Preferred(-1, kRowHeight);
  auto* row = card.object()->AddComponent<SupernovaUpgradeElementUI>();
  const float right = 252;
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + 110), 40).Pos(sp.m, -sp.s);
  name.Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Small).Name("Level");
  level.Anchor({1, 1}).Size(100, 40).Pos(-(right + sp.s), -sp.s).Align(ui::HAlign::Right).Color(pal.action);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + sp.s), 36).Pos(sp.m, -(sp.s + 42));
  desc.Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.text_muted);
  kit::LabelElement effect = kit::Label(card, "", kit::TextStyle::Number).Name("Effect");
  effect.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-(sp.m + right + sp.s), 40).Pos(sp.m, sp.s);
  effect.Align(ui::HAlign::Left).AutoSize().Color(pal.action);
  kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Upgrade");
  buy.Anchor({1, 0.5f}).Size(right - sp.m, sp.button_height).Pos(-sp.m, 0);
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).FontSize(th.FontSize(kit::TextStyle::Small)).Wrap(false).AutoSize();
  row->NameText = name.label();
  row->LevelText = level.label();
  row->DescriptionText = desc.label();
  row->EffectText = effect.label();
  row->UpgradeButton = buy.button();
  row->CostText = buy.caption();
  return card.object();
}

SupernovaView* SupernovaView::Build(kit::Parent root, float tabs_band) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Panel(root, "SupernovaBody").Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});
  auto* view = card.object()->AddComponent<SupernovaView>();

  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Title).Name("Title");
  title.Anchor({0, 1}).Size(360, 72).Pos(sp.l, -sp.s).Align(ui::HAlign::Left);
  if (ui::Label* l = title.label()) Loc::Set(*l, "Common.Supernova");
  kit::ImageElement pill = kit::Image(card, th.PillSprite(), pal.raised, "Balance").Anchor({1, 1}).Size(248, 64).Pos(-sp.m, -20);
  kit::LabelElement balance = kit::Label(pill, "", kit::TextStyle::Number).Fill(ui::Padding{sp.s, sp.s, 0, 0});
  balance.Align(ui::HAlign::Center).AutoSize().Color(pal.action);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 64).Pos(0, -(sp.s + 72));
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().Color(pal.text_muted);
  if (ui::Label* l = desc.label()) Loc::Set(*l, "UI.Supernova.Description");

  kit::ButtonElement go = kit::Button(card, "", kit::Accent::Action).Name("SupernovaButton");
  go.Anchor({0, 1}).Size(260, sp.button_height).Pos(sp.l, -kButtonRowTop);
  if (ui::Label* l = go.caption()) Loc::Set(*l, "Common.Supernova");
  kit::LabelElement requirement = kit::Label(card, "", kit::TextStyle::Small).Name("Requirement");
  requirement.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.l + 260 + sp.m + sp.l), sp.button_height);
  requirement.Pos(sp.l + 260 + sp.m, -kButtonRowTop).Align(ui::HAlign::Left).Wrap().Color(pal.warning);
  if (ui::Label* l = requirement.label()) Loc::Set(*l, "UI.Supernova.Requirement");

  kit::ScrollListElement list = kit::ScrollList(card);
  list.Fill(ui::Padding{sp.m, sp.m, tabs_band, sp.s + sp.button_height + sp.m});
  kit::GroupElement content = list.content();
  content.Spacing(sp.xs).Padding(ui::Padding{0, 0, 0, 0});

  kit::GroupElement foot = kit::Row(card, sp.s).Name("Foot");
  foot.Dock(E::Bottom, sp.button_height, sp.s);
  if (auto* r = foot.rect()) r->setSizeDelta({-2 * sp.m, sp.button_height});
  foot.ControlSize(true, true).Expand(true, true);
  kit::ButtonElement weapons = kit::Button(foot, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Weapons");
  if (ui::Label* l = weapons.caption()) Loc::Set(*l, "UI.Supernova.WeaponsButton");

  view->SupernovaButton = go.button();
  view->SupernovaButtonText = go.caption();
  view->DarkMatterBalanceText = balance.label();
  view->RequirementObject = requirement.object();
  view->ElementsParent = content.transform();
  view->WeaponsButton = weapons.button();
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
      if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowSupernovaInfoPopup(nullptr, true);
    });
  if (WeaponsButton)
    kit::Rebind(WeaponsButton->onClick, this, [] {
      if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowSupernovaWeaponsPopup(nullptr, true);
    });
  RebuildRows();
  RefreshBalance();
  RefreshGate();
}

void SupernovaView::RebuildRows() {
  if (!ElementsParent) return;
  const std::int32_t n = SupernovaSystem::GeneralUpgradeCount();
  std::erase_if(rows_, [](const Ref<SupernovaUpgradeElementUI>& r) { return !r; });
  while (static_cast<std::int32_t>(rows_.size()) > n) {
    if (SupernovaUpgradeElementUI* row = rows_.back().get()) Destroy(row->gameObject());
    rows_.pop_back();
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->Bind(static_cast<std::int32_t>(i));
  while (static_cast<std::int32_t>(rows_.size()) < n) {
    GameObject* go = BuildRow();
    go->transform()->SetParent(ElementsParent.get(), false);
    auto* row = go->GetComponent<SupernovaUpgradeElementUI>();
    row->Bind(static_cast<std::int32_t>(rows_.size()));
    rows_.emplace_back(row);
  }
}

void SupernovaView::RefreshBalance() {
  if (DarkMatterBalanceText) DarkMatterBalanceText->setText(SupernovaUi::Amount(PlayerData::DarkMatter()));
}

void SupernovaView::RefreshGate() {
  gate_timer_ = 0;
  const bool can = SupernovaSystem::CanSupernova();
  if (SupernovaButton) SupernovaButton->setInteractable(can);
  if (RequirementObject) RequirementObject->SetActive(!can);
}

void SupernovaView::Update() {
  gate_timer_ += Time::unscaledDeltaTime();
  if (gate_timer_ >= 0.5f) RefreshGate();
}

}  // namespace orv::supernova
