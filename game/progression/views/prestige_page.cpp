/*
 * Builds the prestige page in code and keeps it in step with the player's data. Build makes the
 * object tree and fills PrestigePage's references, Init wires the buttons and signals to them, and
 * OnPageShown brings the whole page up to date on a visit. Between visits' ends, data and hook
 * signals lead to small Refresh methods that read the current state again instead of using what
 * the signal carried. The supernova half is reached only through PrestigePageHooks, whose
 * functions may be empty. The install functions at the end register the page, its info popup and
 * the galaxy travel handlers.
 */
#include "game/progression/views/prestige_page.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/hud/hud_view.h"
#include "game/progression/views/prestige_breakdown.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/progression/views/prestige_layer_layout.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/page_insets.h"

namespace orv::progression {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

// The HUD's bars above and below the pages.
constexpr float kPageTop = 132 + 96;
constexpr float kPageBottom = 148;
// The card from its top: the layer's head, then the sub-tabs and the list.
constexpr float kPrestigeRowTop = PrestigeLayerLayout::kButtonRowTop;
// 160 + 88 + 16 = 264 from the card's top. The list starts at this same height when the sub-tabs
// are hidden.
constexpr float kTabsTop = kPrestigeRowTop + 88 + 16;
constexpr float kListTopAlone = kTabsTop;
// 264 + 56 + 16 = 336. The 56 is the sub-tabs' height, written again where Build sizes their row,
// so the two have to change together.
constexpr float kListTopWithTabs = kTabsTop + 56 + 16;

std::string CostWithIcon(std::int64_t cost) { return fmt::Format(cost, "N0") + kit::SpriteTag(kIconPrestige); }

// A pointer that bobs over a control, off until played.
widgets::TutorialUI* Pointer(kit::Parent parent, Vec2 anchor, Vec2 pos) {
  const kit::Palette& pal = kit::Theme::Current().palette;
  kit::Element holder = kit::Rect(parent, "Pointer").Anchor(anchor).Size(56, 56).Pos(pos.x, pos.y);
  kit::ImageElement arrow = kit::Icon(holder, kIconPlay, 52).Color(pal.action);
  // A quarter turn, so that the play icon points down at the control below it.
  arrow.transform()->setRotationZ(-90);
  auto* t = holder.object()->AddComponent<widgets::TutorialUI>();
  // These pointers sit on a page themselves, so a page being open must not hide them.
  t->HideWhilePageOpen = false;
  return t;
}

}  // namespace

// ---- hooks -------------------------------------------------------------------------------------

void PrestigePageHooks::Warn(const std::string& message) {
  // An installed ShowWarning takes the message instead of the popup controller, not as well as it.
  // With neither present the message is dropped.
  if (ShowWarning) {
    ShowWarning(message);
  } else if (auto* popups = gameui::GamePopupController::Instance()) {
    popups->ShowWarning(message);
  }
}

// Empties the function hooks only; connections to the signals OnboardingChanged and
// SupernovaEnabledChanged stay. A page built after this gets an empty supernova root, since Build
// skips an empty BuildSupernovaView.
void PrestigePageHooks::Reset() {
  IsFreeGeneralSummonAvailable = nullptr;
  ShouldPointWeaponUpgradesButton = nullptr;
  ShouldPointPrestigeUpgradeRow = nullptr;
  SupernovaEnabled = nullptr;
  SupernovaUnlocked = nullptr;
  SupernovaHasUnseenUnlock = nullptr;
  SupernovaMarkSeen = nullptr;
  SupernovaUnlockGalaxy = nullptr;
  BuildSupernovaView = nullptr;
  ShowWarning = nullptr;
}

// ---- the sub-tab selector ----------------------------------------------------------------------

void PrestigePageTabSelector::Setup() {
  // Run this once, after Tabs is filled and before any SetLocked: it connects a click handler per
  // entry, and it takes the label's present colour as the unlocked one.
  for (std::size_t i = 0; i < Tabs.size(); ++i) {
    TabEntry& e = Tabs[i];
    e.UnlockedText = Loc::Get(e.Tab == PrestigePageTab::Supernova ? "Common.Supernova" : "Common.Prestige");
    if (e.Label) {
      e.UnlockedColor = e.Label->color();
      Loc::SetText(*e.Label, e.UnlockedText);
    }
    if (e.Button) {
      // The handler holds a Ref and an index, not a raw pointer or a reference to the entry, so it
      // does nothing once the selector is gone and does not depend on where the vector keeps its
      // entries.
      Ref<PrestigePageTabSelector> self(this);
      e.Button->onClick.Connect([self, i] {
        if (self) self->OnTabButtonClicked(i);
      });
    }
  }
}

void PrestigePageTabSelector::OnTabButtonClicked(std::size_t entry) {
  if (entry >= Tabs.size()) return;
  const TabEntry& e = Tabs[entry];
  // A locked tab only reports the click; the selection and its colours stay as they were.
  if (e.Locked) {
    OnLockedTabClicked.Emit(e.Tab);
  } else {
    Select(e.Tab, true);
  }
}

// With `notify` false only the colours and the stored tab change. The page uses that when it
// switches its bodies itself; a player's click passes true, and the page's handler then does the
// switch.
void PrestigePageTabSelector::Select(PrestigePageTab tab, bool notify) {
  current_ = tab;
  for (TabEntry& e : Tabs)
    if (e.Background) e.Background->setColor(e.Tab == tab ? e.SelectedColor : e.UnselectedColor);
  if (notify) OnTabSelected.Emit(tab);
}

void PrestigePageTabSelector::SetLocked(PrestigePageTab tab, bool locked) {
  for (TabEntry& e : Tabs) {
    // An entry already in the wanted state is left alone, so calling this on every refresh does
    // not set its text and colour again.
    if (e.Tab != tab || e.Locked == locked) continue;
    e.Locked = locked;
    if (!e.Label) continue;
    // Built from UnlockedText each time, not from what the label shows, so lock icons cannot pile
    // up over repeated locking.
    Loc::SetText(*e.Label, locked ? kit::SpriteTag(kIconLock) + e.UnlockedText : e.UnlockedText);
    e.Label->setColor(locked ? LockedTextColor : e.UnlockedColor);
  }
}

void PrestigePageTabSelector::SetNotification(PrestigePageTab tab, bool on) {
  for (TabEntry& e : Tabs)
    if (e.Tab == tab && e.Notification) e.Notification->SetActive(on);
}

// ---- one upgrade row ---------------------------------------------------------------------------

void PrestigeUpgradeElementUI::Bind(std::int32_t index) {
  // May be called again on a live row: RebuildList rebinds its rows after the list changes. The
  // index is stored first because everything below, and the signal handlers later, read it.
  index_ = index;
  // May be null for an index without a definition. The row then gets a numbered name, counted from
  // one (index 2 shows 3), and an empty description.
  const auto* def = PrestigeUpgrades::Def(index);
  if (NameText) {
    if (def) Loc::Set(*NameText, "Content.Upgrade." + std::string(PrestigeEffectName(def->Effect)) + ".Name");
    else Loc::Set(*NameText, "UI.Prestige.UnnamedUpgrade", index + 1);
  }
  if (DescriptionText) {
    if (def) Loc::Set(*DescriptionText, "Content.Upgrade." + std::string(PrestigeEffectName(def->Effect)) + ".Desc");
    else DescriptionText->setText("");
  }
  // Replaces the row's earlier click handler; a plain Connect would add one on each rebind, and
  // one click would then try several upgrades.
  if (UpgradeButton) kit::Rebind(UpgradeButton->onClick, this, [this] { OnUpgradeClicked(); });
  if (!subscribed_) {
    // Made once; a rebind keeps them, and they end with the row.
    subscribed_ = true;
    const Object* owner = this;
    PlayerData::PrestigeChanged.Connect(owner, [this](std::int64_t) { RefreshButtonInteractable(); });
    PlayerData::PrestigeUpgradesChanged.Connect(owner, [this] { Refresh(); });
  }
  Refresh();
}

void PrestigeUpgradeElementUI::Refresh() {
  // A negative stored level counts as 0, and the label shows one more than the stored level, so a
  // row never upgraded reads as level 1.
  const std::int32_t level = std::max(0, PlayerData::GetPrestigeUpgradeLevel(index_));
  if (LevelText) Loc::Set(*LevelText, "Common.LevelDot", level + 1);
  if (EffectText) Loc::SetText(*EffectText, BuildEffectString(index_, level));
  if (CostText) {
    // Asked before the cost, so LevelCost is not called for a maxed upgrade.
    // RefreshButtonInteractable keeps the same order.
    if (PrestigeUpgrades::IsMaxed(index_)) Loc::Set(*CostText, "Common.Max");
    else Loc::Set(*CostText, "UI.Prestige.UpgradeWithCost", CostWithIcon(PrestigeUpgrades::LevelCost(index_, level)));
  }
  RefreshButtonInteractable();
}

// Split from Refresh because a change of balance affects only whether the next level can be paid,
// not the row's level, effect or cost text.
void PrestigeUpgradeElementUI::RefreshButtonInteractable() {
  if (PrestigeUpgrades::IsMaxed(index_)) {
    if (UpgradeButton) UpgradeButton->setInteractable(false);
    // The button is off at the maximum, yet the text is tinted as affordable: nothing is left to
    // pay, so it must not look like a missing balance.
    gameui::CostTextTint::Apply(CostText.get(), true);
    return;
  }
  const std::int32_t level = std::max(0, PlayerData::GetPrestigeUpgradeLevel(index_));
  // A balance equal to the cost is enough: 50 against a cost of 50 leaves the button on, 49 turns
  // it off.
  const bool affordable = PlayerData::Prestige() >= PrestigeUpgrades::LevelCost(index_, level);
  if (UpgradeButton) UpgradeButton->setInteractable(affordable);
  gameui::CostTextTint::Apply(CostText.get(), affordable);
}

void PrestigeUpgradeElementUI::SetUpgradeTutorial(bool on) {
  widgets::TutorialUI* t = UpgradeTutorial.get();
  if (!t) return;
  t->HideWhilePageOpen = false;
  if (on) t->PlayTutorial();
  else t->StopTutorial();
}

void PrestigeUpgradeElementUI::OnUpgradeClicked() {
  // TryUpgrade decides by itself whether the purchase goes through; the button's state is only a
  // display of the last refresh.
  if (PrestigeUpgrades::TryUpgrade(index_)) {
    Refresh();
  } else {
    PrestigePageHooks::Warn(Loc::Get("Messages.NotEnoughPrestige"));
  }
}

// ---- the page ----------------------------------------------------------------------------------

GameObject* PrestigePage::BuildRow() {
  // Returns a row with no upgrade assigned yet. RebuildList calls this through ElementPrefab and
  // then binds the row to its index.
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const PrestigeLayerLayout::Row parts =
      PrestigeLayerLayout::BuildUpgradeRow("UpgradeRow", kit::Accent::Gems, th.palette.gems);
  auto* row = PrestigeLayerLayout::AddRowElement<PrestigeUpgradeElementUI>(parts);
  const float right = PrestigeLayerLayout::kRowButtonColumn;
  // Measured from the row's top right corner: past the margin, to the middle of what the button
  // column has left, less 28, half of the pointer's width of 56. If sp.m were 16, x would be -(16
  // + 96 - 28) = -84.
  row->UpgradeTutorial = Pointer(kit::Parent(parts.object), {1, 1}, {-(sp.m + (right - sp.m) / 2 - 28), 44});
  return parts.object;
}

GameObject* PrestigePage::Build() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement page = kit::Box(nullptr, pal.backdrop.WithAlpha(0.97f), "PrestigePage");
  page.Fill(ui::Padding{0, 0, kPageTop, kPageBottom});
  // Under the top bar only, in landscape.
  page.object()->AddComponent<gameui::PageInsetFit>();
  auto* p = page.object()->AddComponent<PrestigePage>();

  // The two roots fill the page one over the other, and SetSubTab turns on one and turns off the
  // other. The card is inside the first, while the sub-tabs are made on the page itself.
  kit::Element prestige_root = kit::Rect(page, "PrestigeRoot").Fill(0);
  kit::Element supernova_root = kit::Rect(page, "SupernovaRoot").Fill(0);
  supernova_root.Active(false);
  kit::ImageElement card = kit::Panel(prestige_root, "Body").Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});

  const PrestigeLayerLayout::Header head = PrestigeLayerLayout::BuildHeader(
      card, {.title_key = "Common.Prestige",
             .description_key = "UI.Prestige.Description",
             .button_key = "Common.Prestige",
             .button_name = "PrestigeButton",
             .accent = kit::Accent::Gems,
             .balance_color = pal.gems});
  if (head.requirement) Loc::Set(*head.requirement, "UI.Prestige.PlanetRequirement", 3);
  PrestigeLayerBody* body = PrestigeLayerLayout::AddBody(card.rect(), head);
  body->ListTopWithTabs = kListTopWithTabs;
  body->ListTopAlone = kListTopAlone;
  // Has to equal the padding given to the card above, because the body places the sub-tabs in the
  // page's space and not in the card's.
  body->CardInset = sp.m;

  // The sub-tabs: Prestige and Supernova, shown only while the supernova feature is on. They sit on
  // the page over both sub-tabs' bodies (at the same place in each), so either can switch back.
  kit::GroupElement tabs = kit::Row(page, sp.s).Name("SubTabs");
  // The anchors span the page's width, so the size is a difference: sp.m for the card's inset and
  // sp.l more are taken off at each side. The top adds the same inset to kTabsTop, as the row
  // hangs from the page; with sp.m at 16 it would lie 16 + 264 = 280 down.
  tabs.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * (sp.m + sp.l), 56).Pos(0, -(sp.m + kTabsTop));
  tabs.ControlSize(true, true).Expand(true, true);
  auto* selector = tabs.object()->AddComponent<PrestigePageTabSelector>();
  for (PrestigePageTab tab : {PrestigePageTab::Prestige, PrestigePageTab::Supernova}) {
    kit::ImageElement entry = kit::Image(tabs, th.PillSprite(), pal.raised, "Tab");
    entry.Raycast(true);
    auto* button = entry.object()->AddComponent<ui::Button>();
    kit::LabelElement label = kit::Label(entry, "", kit::TextStyle::Small).Fill(0).Align(ui::HAlign::Center);
    kit::ImageElement badge = kit::Image(entry, th.KnobSprite(), pal.warning, "Badge").Anchor({1, 1}).Size(24, 24).Pos(4, 4);
    badge.Active(false);
    PrestigePageTabSelector::TabEntry e;
    e.Tab = tab;
    e.Button = button;
    e.Background = entry.image();
    e.Label = label.label();
    e.SelectedColor = pal.gems.WithAlpha(0.45f);
    e.UnselectedColor = pal.raised;
    e.Notification = badge.object();
    selector->Tabs.push_back(std::move(e));
  }
  // Comes after the loop because it labels and connects just the entries that Tabs holds at this
  // moment.
  selector->Setup();
  body->Tabs = tabs.rect();

  kit::ScrollListElement list = kit::ScrollList(card);
  // The bottom padding is the foot's own offset and height plus a gap of sp.m, so the last visible
  // row ends above the foot's buttons.
  list.Fill(ui::Padding{sp.m, sp.m, kListTopAlone, sp.s + sp.button_height + sp.m});
  kit::GroupElement content = list.content();
  content.Spacing(sp.xs).Padding(ui::Padding{0, 0, 0, 0});
  kit::LabelElement none = kit::Label(card, "", kit::TextStyle::Body).Name("NoUpgrades");
  // Covers the list's area, set further in, and is shown in its place when RebuildList finds no
  // visible upgrade.
  none.Fill(ui::Padding{sp.xl, sp.xl, kListTopAlone + sp.xl, sp.button_height + sp.xl * 2})
      .Align(ui::HAlign::Center)
      .Wrap()
      .Color(pal.text_muted);
  if (ui::Label* l = none.label()) Loc::Set(*l, "UI.Prestige.NoUpgrades");

  kit::GroupElement foot = kit::Row(card, sp.s).Name("Foot");
  foot.Dock(E::Bottom, sp.button_height, sp.s);
  // The negative width takes sp.m off each side of the card, which lines the foot up with the
  // list.
  if (auto* r = foot.rect()) r->setSizeDelta({-2 * sp.m, sp.button_height});
  foot.ControlSize(true, true).Expand(true, true);
  kit::ButtonElement summon = kit::Button(foot, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Summon");
  kit::ButtonElement weapons = kit::Button(foot, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("WeaponUpgrades");
  if (ui::Label* l = weapons.caption()) Loc::Set(*l, "UI.Prestige.WeaponUpgradesButton");
  if (ui::Label* c = summon.caption()) c->setFontSize(th.FontSize(kit::TextStyle::Small));
  if (ui::Label* c = weapons.caption()) c->setFontSize(th.FontSize(kit::TextStyle::Small));
  // Over each button's top centre, on the button: the foot's buttons share whatever width the
  // page has (a landscape card is wider than a portrait one).
  p->SummonTutorial = Pointer(summon.object(), {0.5f, 1}, {0, 40});
  p->WeaponUpgradesTutorial = Pointer(weapons.object(), {0.5f, 1}, {0, 40});

  // The hook has to be set before the page is built. It is given the list top that leaves room for
  // the sub-tabs, since the supernova body is only kept open while they are shown.
  if (PrestigePageHooks::BuildSupernovaView) PrestigePageHooks::BuildSupernovaView(supernova_root.object(), kListTopWithTabs);
  // Handed over after these parts have their final place: the body takes the rects as it finds
  // them at its first layout for its tall arrangement.
  body->List = list.rect();
  body->Empty = none.rect();
  body->Foot = foot.rect();
  p->Body = body;
  p->SubTabSelector = selector;
  p->PrestigeRoot = prestige_root.object();
  p->SupernovaRoot = supernova_root.object();
  p->PrestigeButton = head.button;
  p->PrestigeBalanceText = head.balance;
  // The object and not the label, because RefreshPrestigeGate shows or hides the whole
  // requirement.
  p->PrestigeRequirementText = head.requirement ? head.requirement->gameObject() : nullptr;
  p->ElementsParent = content.transform();
  p->ListRect = list.rect();
  // A function stands in for a prefab; each call builds one new row.
  p->ElementPrefab = [] { return BuildRow(); };
  p->SummonButton = summon.button();
  p->SummonCostText = summon.caption();
  p->NoUpgradesText = none.object();
  p->WeaponUpgradesButton = weapons.button();
  return page.object();
}

void PrestigePage::Init(GameController*) {
  // Takes a pointer to a member function, so one helper serves the three buttons. A missing button
  // is skipped.
  auto wire = [this](const Ref<ui::Button>& b, void (PrestigePage::*handler)()) {
    if (b) kit::Rebind(b->onClick, this, [this, handler] { (this->*handler)(); });
  };
  wire(PrestigeButton, &PrestigePage::OnPrestigeClicked);
  wire(SummonButton, &PrestigePage::OnSummonClicked);
  wire(WeaponUpgradesButton, &PrestigePage::OnWeaponUpgradesClicked);
  // The page is hidden between visits, so these last until it is destroyed, not until it hides.
  const Object* owner = this;
  PlayerData::PrestigeUpgradesChanged.Connect(owner, [this] { OnUpgradesChanged(); });
  // A closed page (its object off) is shown again only through OnPageShown, which refreshes all of
  // it: a prestige or a travel, made while it is closed, does not redraw it for nothing.
  PlayerData::PrestigeChanged.Connect(owner, [this](std::int64_t) {
    if (!gameObject()->activeSelf()) return;
    RefreshSummon();
    RefreshBalance();
  });
  // Whether a prestige is possible is asked again with each planet built, so the reset button
  // follows the run while the page stays open.
  run::PlanetMiningSetup::PlanetBuilt.Connect(owner, [this](run::PlanetRenderer*) { RefreshPrestigeGate(); });
  PrestigePageHooks::OnboardingChanged.Connect(owner, [this] {
    RefreshSummon();
    RefreshChainArrows();
  });
  run::SectorProgress::GalaxyChanged().Connect(owner, [this] {
    if (gameObject()->activeSelf()) RefreshSubTabs();
  });
  PrestigePageHooks::SupernovaEnabledChanged.Connect(owner, [this] { RefreshSubTabs(); });
  if (PrestigePageTabSelector* s = SubTabSelector.get()) {
    s->OnTabSelected.Connect(owner, [this](PrestigePageTab tab) {
      // A click on the tab already open ends here, without switching the roots or restarting the
      // arrows.
      if (tab != sub_tab_) SetSubTab(tab);
    });
    s->OnLockedTabClicked.Connect(owner, [](PrestigePageTab) {
      // Without the hook the message names galaxy 0.
      const std::int32_t galaxy = PrestigePageHooks::SupernovaUnlockGalaxy ? PrestigePageHooks::SupernovaUnlockGalaxy() : 0;
      PrestigePageHooks::Warn(Loc::Get("Messages.SupernovaNotUnlocked", galaxy));
    });
  }
  for (const Ref<widgets::TutorialUI>& t : {SummonTutorial, WeaponUpgradesTutorial})
    if (t) t->HideWhilePageOpen = false;
  RebuildList();
  RefreshSummon();
  RefreshPrestigeGate();
  RefreshBalance();
  RefreshSubTabs();
}

void PrestigePage::OnPageShown() {
  // A visit starts as if no popup of the page were open; otherwise a flag left set would keep the
  // arrows silent.
  own_popup_open_ = false;
  RebuildList();
  RefreshSummon();
  RefreshPrestigeGate();
  RefreshBalance();
  RefreshSubTabs();
  // RefreshSubTabs above has already left the supernova tab if the feature is off. This covers the
  // other case, a feature that is on but still locked, for a page that was last left on that tab.
  if (sub_tab_ == PrestigePageTab::Supernova && !PrestigePageHooks::Read(PrestigePageHooks::SupernovaUnlocked))
    sub_tab_ = PrestigePageTab::Prestige;
  // Silent, because the next line switches the bodies directly. That call is made even when the
  // tab has not changed, to set both roots and to clear the badge if needed.
  if (SubTabSelector) SubTabSelector->Select(sub_tab_, false);
  SetSubTab(sub_tab_);
}

void PrestigePage::RebuildList() {
  const std::int32_t n = PrestigeUpgrades::VisibleCount();
  if (NoUpgradesText) NoUpgradesText->SetActive(n == 0);
  // Without a row factory or a parent only the "no upgrades" text is updated.
  if (!ElementPrefab || !ElementsParent) return;
  // Dead references go first, so that the size compared with `n` counts living rows. This can
  // shift the rows that follow, which is why the loop below binds each one to its position again.
  std::erase_if(spawned_, [](const Ref<PrestigeUpgradeElementUI>& r) { return !r; });
  while (static_cast<std::int32_t>(spawned_.size()) > n) {
    if (PrestigeUpgradeElementUI* row = spawned_.back().get()) {
      // Turned off before it is destroyed, so that the body's RowCount, which counts active
      // children, leaves the row out at once.
      row->gameObject()->SetActive(false);
      Destroy(row->gameObject());
    }
    spawned_.pop_back();
  }
  for (std::size_t i = 0; i < spawned_.size(); ++i) spawned_[i]->Bind(static_cast<std::int32_t>(i));
  while (static_cast<std::int32_t>(spawned_.size()) < n) {
    auto* row = InstantiateAs<PrestigeUpgradeElementUI>(ElementPrefab, ElementsParent.get());
    // Without this exit a factory that yields no row would keep the loop running forever, as the
    // size would never reach `n`.
    if (!row) break;
    // The size before the row is added is its index: with two rows present, the new one is bound
    // to upgrade 2.
    row->Bind(static_cast<std::int32_t>(spawned_.size()));
    spawned_.emplace_back(row);
  }
  RefreshChainArrows();
}

void PrestigePage::RefreshSummon() {
  const bool can = PrestigeUpgrades::CanSummon();
  // A free summon is offered only while something is left to summon, and it hides the cost and
  // ignores the balance.
  if (can && PrestigePageHooks::Read(PrestigePageHooks::IsFreeGeneralSummonAvailable)) {
    if (SummonButton) SummonButton->setInteractable(true);
    gameui::CostTextTint::Apply(SummonCostText.get(), true);
    if (SummonCostText) Loc::Set(*SummonCostText, "UI.Prestige.UnlockFree");
    return;
  }
  const std::int64_t cost = PrestigeUpgrades::SummonCost();
  const bool affordable = PlayerData::Prestige() >= cost;
  if (SummonButton) SummonButton->setInteractable(can && affordable);
  // Tinted as unaffordable in one case only: a summon is possible but the balance is short. When
  // nothing is left to summon the button is off, but "Max" keeps its normal tint.
  gameui::CostTextTint::Apply(SummonCostText.get(), !(can && !affordable));
  if (!SummonCostText) return;
  if (!can) Loc::Set(*SummonCostText, "Common.Max");
  else Loc::Set(*SummonCostText, "UI.Prestige.UnlockWithCost", CostWithIcon(cost));
}

void PrestigePage::RefreshPrestigeGate() {
  const bool can = PrestigeSystem::CanPrestige();
  if (PrestigeButton) PrestigeButton->setInteractable(can);
  if (PrestigeRequirementText) PrestigeRequirementText->SetActive(!can);
}

void PrestigePage::RefreshBalance() {
  if (PrestigeBalanceText) PrestigeBalanceText->setText(PrestigeAmount(PlayerData::Prestige()));
}

void PrestigePage::RefreshSubTabs() {
  const bool enabled = PrestigePageHooks::Read(PrestigePageHooks::SupernovaEnabled);
  if (PrestigePageTabSelector* s = SubTabSelector.get()) {
    s->gameObject()->SetActive(enabled);
    s->SetLocked(PrestigePageTab::Supernova, !PrestigePageHooks::Read(PrestigePageHooks::SupernovaUnlocked));
    s->SetNotification(PrestigePageTab::Prestige, false);
    s->SetNotification(PrestigePageTab::Supernova, PrestigePageHooks::Read(PrestigePageHooks::SupernovaHasUnseenUnlock));
  }
  // The list takes the selector's room while it is hidden.
  if (PrestigeLayerBody* body = Body.get()) {
    body->TabsShown = enabled;
    // Laid out now and not at the body's next Update, so the list does not stand at the old height
    // in between.
    body->Apply();
  }
  // The feature can be switched off while its tab is open. Its tab button has just been hidden, so
  // the page has to go back to the prestige body itself.
  if (!enabled && sub_tab_ == PrestigePageTab::Supernova) {
    if (SubTabSelector) SubTabSelector->Select(PrestigePageTab::Prestige, false);
    SetSubTab(PrestigePageTab::Prestige);
  }
}

void PrestigePage::SetSubTab(PrestigePageTab tab) {
  sub_tab_ = tab;
  if (PrestigeRoot) PrestigeRoot->SetActive(tab == PrestigePageTab::Prestige);
  if (SupernovaRoot) SupernovaRoot->SetActive(tab == PrestigePageTab::Supernova);
  // The refresh takes the badge away once the unlock is marked as seen. It can call SetSubTab
  // again, but only with the prestige tab, which does not enter this branch, so the calls end
  // there.
  if (tab == PrestigePageTab::Supernova && PrestigePageHooks::Read(PrestigePageHooks::SupernovaHasUnseenUnlock)) {
    if (PrestigePageHooks::SupernovaMarkSeen) PrestigePageHooks::SupernovaMarkSeen();
    RefreshSubTabs();
  }
  RefreshChainArrows();
}

void PrestigePage::RefreshChainArrows() {
  auto play = [](const Ref<widgets::TutorialUI>& t, bool on) {
    if (!t) return;
    if (on) t->PlayTutorial();
    else t->StopTutorial();
  };
  // No arrow plays while one of the page's own popups is open or the supernova body is shown. The
  // sums below still run, so that arrows already playing are stopped.
  const bool quiet = own_popup_open_ || sub_tab_ == PrestigePageTab::Supernova;
  play(SummonTutorial, !quiet && PrestigeUpgrades::CanSummon() &&
                           PrestigePageHooks::Read(PrestigePageHooks::IsFreeGeneralSummonAvailable));
  play(WeaponUpgradesTutorial, !quiet && PrestigePageHooks::Read(PrestigePageHooks::ShouldPointWeaponUpgradesButton));
  // Only the first row can get the arrow, but each row is visited, because a row that had it may
  // no longer qualify.
  for (std::size_t i = 0; i < spawned_.size(); ++i)
    if (spawned_[i])
      spawned_[i]->SetUpgradeTutorial(!quiet && i == 0 &&
                                      PrestigePageHooks::Read(PrestigePageHooks::ShouldPointPrestigeUpgradeRow));
}

void PrestigePage::OnSummonClicked() {
  if (!PrestigeUpgrades::CanSummon()) return;
  // Whether the summon is free is asked at the moment of the click, not taken from what the
  // button's label last showed.
  if (!PrestigeUpgrades::TrySummon(PrestigePageHooks::Read(PrestigePageHooks::IsFreeGeneralSummonAvailable)))
    PrestigePageHooks::Warn(Loc::Get("Messages.NotEnoughPrestige"));
}

void PrestigePage::OnPrestigeClicked() {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  // Set before opening, so the arrows stop before the popup appears; OnOwnPopupClosed lets them
  // play again. With no popup controller the method has already returned and the flag stays clear.
  own_popup_open_ = true;
  RefreshChainArrows();
  // The popup can outlast the page, so its closing callback holds a Ref and does nothing when the
  // page is gone.
  Ref<PrestigePage> self(this);
  popups->Open(
      PrestigeInfoPopup::Kind,
      [self] {
        if (self) self->OnOwnPopupClosed();
      },
      false, gameui::HandOver(std::int32_t{0}));
}

void PrestigePage::OnWeaponUpgradesClicked() {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  own_popup_open_ = true;
  RefreshChainArrows();
  Ref<PrestigePage> self(this);
  // The weapon upgrades' own screens install it.
  popups->Open(
      "WeaponUpgradePopup",
      [self] {
        if (self) self->OnOwnPopupClosed();
      },
      false);
}

void PrestigePage::OnOwnPopupClosed() {
  own_popup_open_ = false;
  RefreshChainArrows();
}

void PrestigePage::OnUpgradesChanged() {
  // Rows are rebuilt only when their number changes. A new level on an existing row is drawn by
  // the row itself, which listens to the same signal.
  if (static_cast<std::int32_t>(spawned_.size()) != PrestigeUpgrades::VisibleCount()) RebuildList();
  RefreshSummon();
  // Needed even though RebuildList ends with the same call, because a change of level alone does
  // not pass through it.
  RefreshChainArrows();
}

// ---- installation ------------------------------------------------------------------------------

void InstallPrestigeScreens(std::vector<gameui::TabData>& tabs) {
  // The galaxy browser's travel is the prestige reset: paid when a prestige is possible, and
  // otherwise still a reset of credits, weapons and the run.
  // Held for the process: the handlers read only process-wide state.
  static HookHandle can_prestige, travel;
  // The static handles make a second call harmless to the hooks: a handler that is still connected
  // is not installed again.
  if (!can_prestige.connected())
    can_prestige = run::GalaxyTravel::CanPrestigeHandler.Install([] { return PrestigeSystem::CanPrestige(); });
  if (!travel.connected())
    travel = run::GalaxyTravel::TravelHandler.Install([](std::int32_t galaxy, double extra) {
      return PrestigeSystem::TravelToGalaxy(galaxy, static_cast<float>(extra));
    });
  // Only a builder is stored here; the page's objects are made when the tab calls it.
  gameui::SetTabPage(tabs, gameui::TabIds::Prestige, [] { return PrestigePage::Build(); });
  if (auto* popups = gameui::GamePopupController::Instance())
    popups->InstallKept(PrestigeInfoPopup::Kind, PrestigeInfoPopup::MakeTemplate());
}

// Registers the same info popup on a given controller and returns the handle to the caller, who
// decides how long to hold it.
HookHandles InstallPrestigePopups(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(PrestigeInfoPopup::Kind, PrestigeInfoPopup::MakeTemplate());
  return held;
}

}  // namespace orv::progression
