/*
 * Builds the inventory page and keeps its slots, type tabs, badges and grid in step with
 * PlayerData. Build makes the widget tree, Init then connects most handlers and the change link,
 * and LateUpdate places the pieces for a portrait or a wide area. What the grid shows follows from
 * filter_ and focus_: ListGrid turns them into listing_, and the grid's bind callbacks read cards
 * from it by index. Opening a type moves its new keys from PlayerData into session_new_, so badges
 * go out while the cards keep their marks until the page is hidden.
 */
#include "game/items/views/inventory_page.h"

#include <algorithm>
#include <cmath>

#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "game/items/blueprint_system.h"
#include "game/items/inventory_auto_equip.h"
#include "game/items/views/blueprint_converted_ui.h"
#include "game/items/views/item_art.h"
#include "game/items/views/item_card.h"
#include "game/items/views/item_popups.h"
#include "game/items/views/items_view_hooks.h"
#include "game/items/views/virtual_inventory_grid.h"
#include "game/localization/localization.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/ui/widgets/pointers.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/page_insets.h"

namespace orv::items {
namespace kit = ui::kit;

namespace {
constexpr float kPageTop = 132 + 96;
constexpr float kPageBottom = 148;
// Both tables are indexed by the integer value of InventoryItemType, so their order must follow
// the enum. Names complete a message key (index 1 gives "Messages.NoItemsOfType.Reactor"); shapes
// name the slot icons.
constexpr const char* kTypeNames[] = {"Hull", "Reactor", "Thruster"};
constexpr const char* kTypeShapes[] = {"hull", "reactor", "thruster"};

void SetActive(const Ref<GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

void Warn(const std::string& text) {
  if (ItemsViewHooks::ShowWarning) ItemsViewHooks::ShowWarning(text);
}

// A pill tab with a caption; `selected` fills it with the accent.
void StyleTab(ui::Button* b, bool selected) {
  if (!b) return;
  const kit::Palette& pal = kit::Theme::Current().palette;
  if (auto* img = b->gameObject()->GetComponent<ui::Image>()) img->setColor(selected ? pal.action : pal.raised);
  if (auto* l = b->gameObject()->GetComponentInChildren<ui::Label>()) l->setColor(selected ? pal.text_on_accent : pal.text);
}
}  // namespace

// ---- Equip slot

void ItemEquipSlotUI::SetData(const InventoryItemData* def, const InventoryItemModel* item) {
  // The model is copied but the definition is kept as a pointer, so the definition must outlive
  // its stay in the slot. IsEmpty looks at the model alone: an item without a definition leaves
  // the slot empty.
  data_ = def;
  if (def && item) model_ = *item;
  else model_.reset();
  const bool filled = def && item;
  SetActive(FilledState, filled);
  SetActive(EmptyState, !filled);
  if (!filled) {
    if (auto* lv = LevelText.get()) Loc::SetText(*lv, "");
    if (auto* bg = BackgroundImage.get()) bg->setSprite(ItemArt::RarityBackground(ItemRarity::Common));
    return;
  }
  if (auto* bg = BackgroundImage.get()) bg->setSprite(ItemArt::RarityBackground(def->Rarity));
  if (auto* icon = IconImage.get()) {
    icon->setSprite(ItemArt::ItemIcon(def->Icon));
    icon->setColor(ItemArt::RarityColor(def->Rarity));
  }
  if (auto* lv = LevelText.get()) Loc::SetText(*lv, Loc::Get("Common.LevelDot", item->Level));
}

// ---- Page

GameObject* InventoryPage::Build() {
  // Returns the page's root object. Handlers for the type tabs and the focus layer are connected
  // here, the others in Init, so a built page needs Init before its slots and cards react.
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  const kit::Spacing& sp = th.spacing;
  kit::ImageElement page = kit::Box(nullptr, pal.backdrop.WithAlpha(0.97f), "InventoryPage");
  page.Fill(ui::Padding{0, 0, kPageTop, kPageBottom});
  // Under the top bar only, in landscape.
  page.object()->AddComponent<gameui::PageInsetFit>();
  // Added before the children, because the lambdas below capture this pointer and the widgets are
  // stored in its fields.
  auto* p = page.object()->AddComponent<InventoryPage>();

  // The sub-tab selector along the top.
  auto tabs = kit::Rect(page, "SubTabs").Dock(ui::RectTransform::Edge::Top, 72, sp.s);
  auto tab = [&](const char* key, float x) {
    auto b = kit::Button(tabs, "", kit::Accent::Action, kit::ButtonKind::Secondary).Anchor({0.5f, 0.5f}).Size(300, 64).Pos(x, 0);
    if (auto* c = b.caption()) Loc::Set(*c, key);
    return b.button();
  };
  p->InventoryTabButton = tab("UI.Inventory.TabInventory", -155);
  p->SkillsTabButton = tab("UI.Inventory.TabSkills", 155);

  auto body = kit::Panel(page, "Body").Fill(ui::Padding{sp.m, sp.m, 104, sp.m});
  auto inv = kit::Rect(body, "InventoryRoot").Fill();
  p->InventoryRoot = inv.object();
  auto skills = kit::Rect(body, "SkillsRoot").Fill();
  p->SkillsRoot = skills.object();
  auto soon = kit::Label(skills, "", kit::TextStyle::Title).Fill().Align(ui::HAlign::Center).Color(pal.text_muted);
  Loc::Set(*soon.label(), "Messages.ComingSoon");
  p->SkillsComingSoon = soon.object();
  skills.Active(false);

  // Three equip slots.
  for (int t = 0; t < kInventoryItemTypeCount; ++t) {
    // Centres the three slots at x = -200, 0 and 200; LateUpdate uses the same portrait positions.
    const float x = (static_cast<float>(t) - 1) * 200;
    auto b = kit::Button(inv, "", kit::Accent::Action, kit::ButtonKind::Secondary).Anchor({0.5f, 1}).Size(170, 170).Pos(x, -sp.m);
    // The slot draws its own level and type labels, so the button's built-in caption is hidden.
    if (auto* c = b.caption()) c->gameObject()->SetActive(false);
    auto* slot = b.object()->AddComponent<ItemEquipSlotUI>();
    slot->SlotType = static_cast<InventoryItemType>(t);
    slot->Button = b.button();
    auto bg = kit::Image(b, ItemArt::RarityBackground(ItemRarity::Common), Color::white(), "Background").Fill(0);
    // Purely decorative images stay out of the pointer raycast, leaving the press to the button.
    bg.image()->raycastTarget = false;
    slot->BackgroundImage = bg.image();
    auto empty = kit::Rect(b, "Empty").Fill();
    auto ghost = kit::Image(empty, ItemArt::ItemIcon(kTypeShapes[t]), pal.panel_rim, "Ghost").Anchor({0.5f, 0.5f}).Size(80, 80).Pos(0, 10);
    ghost.image()->raycastTarget = false;
    auto plus = kit::Icon(empty, kIconPlus, 40).Anchor({0.5f, 0.5f}).Pos(0, 10);
    plus.Color(pal.text_muted);
    slot->EmptyState = empty.object();
    auto filled = kit::Rect(b, "Filled").Fill();
    auto icon = kit::Image(filled, ItemArt::ItemIcon(kTypeShapes[t]), Color::white(), "Icon").Anchor({0.5f, 0.5f}).Size(84, 84).Pos(0, 22);
    icon.image()->raycastTarget = false;
    slot->IconImage = icon.image();
    slot->LevelText = kit::Label(filled, "", kit::TextStyle::Number).Dock(ui::RectTransform::Edge::Bottom, 34, 30)
                          .Align(ui::HAlign::Center).FontSize(24).Color(pal.text).label();
    slot->FilledState = filled.object();
    auto type = kit::Label(b, "", kit::TextStyle::Small).Dock(ui::RectTransform::Edge::Bottom, 30, 4).Align(ui::HAlign::Center)
                    .Color(pal.text_muted);
    Loc::SetText(*type.label(), Loc::ItemTypeName(slot->SlotType));
    slot->TypeLabelText = type.label();
    p->EquipSlots.emplace_back(slot);
  }

  // The type tabs with their badges, and Equip best.
  const TypeRowPlacement row;
  for (int t = 0; t < kInventoryItemTypeCount; ++t) {
    // Built at the full portrait widths; LateUpdate narrows the row once the real page width is
    // known.
    auto b = kit::Button(inv, "", kit::Accent::Action, kit::ButtonKind::Secondary).Anchor({0, 1}).Pivot({0, 1})
                 .Size(row.tab_width, 60).Pos(sp.m + row.tab_step * static_cast<float>(t), -214);
    if (auto* c = b.caption()) {
      Loc::SetText(*c, Loc::ItemTypeName(static_cast<InventoryItemType>(t)));
      c->setFontSize(24);
      // Out of the badge's column: a caption filling its tab (a right-to-left one starts at the
      // badge's side) would run under the dot.
      kit::Element(c->gameObject()).Fill(ui::Padding{4, 32, th.spacing.xs, th.spacing.xs});
    }
    // On its own tab's corner: the gap to the next tab is narrower than the dot.
    auto badge = kit::Image(b, th.KnobSprite(), pal.warning, "Badge").Anchor({1, 1}).Size(22, 22).Pos(-7, -7);
    badge.image()->raycastTarget = false;
    badge.Active(false);
    // A fresh constant for each pass, captured by value, so each tab keeps its own type after the
    // loop ends.
    const auto type = static_cast<InventoryItemType>(t);
    b.button()->onClick.Connect(p, [p, type] { p->SelectType(type); });
    p->TypeTabs.emplace_back(b.button());
    p->TypeBadges.emplace_back(badge.object());
  }
  auto best = kit::Button(inv, "", kit::Accent::Success).Anchor({1, 1}).Pivot({1, 1}).Size(row.best_width, 60).Pos(-sp.m, -214);
  if (auto* c = best.caption()) {
    Loc::Set(*c, "Common.EquipBest");
    c->setFontSize(24);
  }
  p->EquipBestButton = best.button();
  // The pointer under the button, bobbing up at it; it lives on a page, so pages do not hide it.
  widgets::TutorialUI* pointer =
      widgets::BuildTutorialPointer(best.transform(), {0.5f, 0}, {0, -38}, widgets::PointerDirection::Up, 52);
  pointer->HideWhilePageOpen = false;
  p->EquipBestPointer = pointer->gameObject();

  // The 290 units kept free at the top hold the slots and the type row, which ends at 214 + 60 =
  // 274. The focus layer and LateUpdate's portrait branch use the same 290, so these have to
  // change together.
  auto scroll = kit::ScrollList(inv).Name("Grid").Fill(ui::Padding{0, 0, 290, 0});
  gameui::AddScrollCue(scroll.object());
  p->Grid = VirtualInventoryGrid::Attach(scroll.object());

  auto hint = kit::Label(inv, "", kit::TextStyle::Body).Anchor({0.5f, 0.5f}).Size(520, 160).Pos(0, -120)
                  .Align(ui::HAlign::Center).Wrap().Color(pal.text_muted);
  Loc::Set(*hint.label(), "UI.Inventory.NoChests");
  p->NoChestsText = hint.object();

  // The focus layer: dims everything above the grid; a tap on it leaves focus mode.
  auto focus = kit::Rect(inv, "Focus").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 290).Pos(0, 0);
  ui::Button* focus_button = MakeTapArea(focus, pal.dim, "Dim");
  auto focus_text = kit::Label(focus, "", kit::TextStyle::Body).Fill().Align(ui::HAlign::Center).Color(pal.text);
  Loc::Set(*focus_text.label(), "UI.Inventory.FocusHint");
  focus_button->onClick.Connect(p, [p] { p->CancelFocus(); });
  p->FocusOverlay = focus.object();
  focus.Active(false);
  return page.object();
}

void InventoryPage::Init(GameController* controller) {
  controller_ = controller;
  if (InventoryTabButton) InventoryTabButton->onClick.Connect(this, [this] {
    // An unset hook counts as unlocked; only a hook that answers false blocks the tab and shows
    // the warning.
    if (ItemsViewHooks::IsInventoryUnlocked && !ItemsViewHooks::IsInventoryUnlocked()) {
      Warn(Loc::Get("Messages.InventoryNotUnlocked"));
      return;
    }
    SelectSubTab(InventoryPageTab::Inventory);
  });
  if (SkillsTabButton) SkillsTabButton->onClick.Connect(this, [this] {
    if (ItemsViewHooks::IsSkillsRevealed && !ItemsViewHooks::IsSkillsRevealed()) {
      Warn(Loc::Get("Messages.SkillsNotUnlocked"));
      return;
    }
    SelectSubTab(InventoryPageTab::Skills);
  });
  for (auto& s : EquipSlots)
    if (s && s->Button) {
      ItemEquipSlotUI* slot = s.get();
      s->Button->onClick.Connect(this, [this, slot] { OnSlotClicked(slot); });
    }
  if (EquipBestButton) EquipBestButton->onClick.Connect(this, [this] { OnEquipBest(); });
  if (VirtualInventoryGrid* grid = Grid.get()) {
    // The first two callbacks connect taps on a card, the last two fill a card for an index. Taps
    // therefore read the card's current data instead of an index captured when it was connected.
    grid->Init([this](ItemCardUI* c) { c->OnButtonClicked.Connect(this, [this](ItemCardUI* card) { OnItemTapped(card); }); },
               [this](BlueprintCardUI* c) {
                 c->OnButtonClicked.Connect(this, [this](BlueprintCardUI* card) { OnBlueprintTapped(card); });
               },
               [this](ItemCardUI* card, int i) {
                 // The index is valid only while the grid's counts match listing_, which is why
                 // ListGrid replaces the listing and sets the counts together.
                 const auto& e = listing_.Items[static_cast<std::size_t>(i)];
                 card->SetData(e.Data, &e.Item);
                 card->SetEquipped(e.Equipped);
                 // Cards are recycled, so each state is written on every bind, the off ones
                 // included; otherwise a mark from the previous item could remain.
                 card->SetChecked(false);
                 card->SetNew(IsNew(e.Item.ItemId));
               },
               [this](BlueprintCardUI* card, int j) {
                 // Blueprint indices start at 0 in their own list and are not offset by the number
                 // of items.
                 const auto& b = listing_.Blueprints[static_cast<std::size_t>(j)];
                 const ItemCatalog* cat = ItemCatalog::Active();
                 card->SetBlueprint(b.Blueprint, b.Produces, BlueprintSystem::CountSatisfiedSlots(cat, &b.Blueprint),
                                    BlueprintSystem::RequiredCount(cat, &b.Blueprint));
                 card->SetNew(IsNew(PlayerData::BlueprintNewKey(b.Blueprint.ProducesItemId)));
               });
  }
  // The handler captures this, so OnDestroy has to disconnect the link before the page goes away.
  inventory_link_ = PlayerData::InventoryChanged.Connect(this, [this] { RefreshAll(); });
  RefreshAll();
}

void InventoryPage::OnDestroy() { inventory_link_.Disconnect(); }

// Shrinks the tabs and Equip best by one factor while margins and gaps stay fixed. Fixed space is
// 48 + 16 + 4 = 68 and the widths are 3 * 138 + 190 = 604, so pages of 672 or more keep the built
// sizes. At 370 the factor is (370 - 68) / 604 = 0.5: tabs of 69, a step of 77 and a button of 95.
// At 68 or less the widths become 0, never negative.
TypeRowPlacement PlaceTypeRow(float page_width) {
  constexpr float kMargin = 24, kTabGap = 8, kBestGap = 4;
  TypeRowPlacement row;
  const float needed = 2 * kMargin + 2 * kTabGap + kBestGap;
  const float widths = 3 * row.tab_width + row.best_width;
  if (page_width >= needed + widths) return row;
  const float k = std::max(0.0f, page_width - needed) / widths;
  row.tab_width *= k;
  row.tab_step = row.tab_width + kTabGap;
  row.best_width *= k;
  return row;
}

void InventoryPage::LateUpdate() {
  auto* root = InventoryRoot ? ui::RectTransform::On(InventoryRoot.get()) : nullptr;
  // An area with no real height has not been laid out yet; waiting keeps its proportions from
  // choosing a layout.
  if (!root || root->rect().height <= 1) return;
  // Wide means more than twice as broad as high: 1600 by 700 is wide, 1300 by 700 is not.
  const int wide = root->rect().width > 2 * root->rect().height ? 1 : 0;
  // Runs every frame but places things only when the mode or the width changes. A change of height
  // alone can be ignored unless it flips the mode, since no placement reads the height. The
  // initial wide_ of -1 matches neither mode, so the first usable frame always gets through.
  if (wide == wide_ && root->rect().width == laid_width_) return;
  wide_ = wide;
  laid_width_ = root->rect().width;
  const TypeRowPlacement row = PlaceTypeRow(root->rect().width);
  // Anchors and pivot go first, because size delta and anchored position are measured relative to
  // them.
  auto place = [](GameObject* go, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 size, Vec2 pos) {
    if (!go) return;
    auto* r = ui::RectTransform::On(go);
    r->setAnchors(anchor_min, anchor_max);
    r->setPivot(pivot);
    r->setSizeDelta(size);
    r->setAnchoredPosition(pos);
  };
  const float left = 600;  // the side column of slots and tabs when wide
  for (std::size_t t = 0; t < EquipSlots.size(); ++t) {
    GameObject* go = EquipSlots[t] ? EquipSlots[t]->gameObject() : nullptr;
    const auto i = static_cast<float>(t);
    // Scaled to 0.7, a slot is 119 units across; steps of 132 leave gaps of 13, and the last one
    // ends at 24 + 264 + 119 = 407, inside the 600 column. The top-left pivot makes the slots
    // shrink towards that corner.
    if (wide) place(go, {0, 1}, {0, 1}, {0, 1}, {170, 170}, {24 + 132 * i, -12});
    else place(go, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {170, 170}, {(i - 1) * 200, -24});
    if (go) go->transform()->setLocalScale(wide ? Vec3{0.7f, 0.7f, 1} : Vec3{1, 1, 1});
    // The wide layout draws the slots at 70 %: their texts grow so none lands under the minimum.
    if (ItemEquipSlotUI* slot = EquipSlots[t].get())
      for (ui::Label* l : {slot->LevelText.get(), slot->TypeLabelText.get()})
        if (l) l->setFontSize(wide ? std::ceil(kit::Theme::Current().type.minimum / 0.7f) : 24.0f);
  }
  for (std::size_t t = 0; t < TypeTabs.size(); ++t) {
    GameObject* go = TypeTabs[t] ? TypeTabs[t]->gameObject() : nullptr;
    const auto i = static_cast<float>(t);
    // In the wide layout the slots end at 12 + 119 = 131 below the top, so the tabs start at 144.
    place(go, {0, 1}, {0, 1}, {0, 1}, {wide ? 128.f : row.tab_width, wide ? 56.f : 60.f},
          {24 + (wide ? 136 : row.tab_step) * i, wide ? -144.f : -214.f});
  }
  if (EquipBestButton) {
    // Takes the place of a fourth tab: from 24 + 3 * 136 = 432 to 592, still within the side
    // column.
    if (wide) place(EquipBestButton->gameObject(), {0, 1}, {0, 1}, {0, 1}, {160, 56}, {24 + 3 * 136, -144});
    else place(EquipBestButton->gameObject(), {1, 1}, {1, 1}, {1, 1}, {row.best_width, 60}, {-24, -214});
  }
  if (Grid) {
    auto* r = ui::RectTransform::On(Grid->gameObject());
    r->setAnchors({0, 0}, {1, 1});
    // Wide, the grid gets the full height to the right of the column; in portrait, the full width
    // below the slots and tabs.
    r->setOffsetMin({wide ? left : 0, 0});
    r->setOffsetMax({0, wide ? 0.f : -290.f});
  }
  if (FocusOverlay) {
    // Covers just the slots and tabs in either layout, so the grid stays free for the tap that
    // equips.
    if (wide) place(FocusOverlay.get(), {0, 0}, {0, 1}, {0, 0.5f}, {left, 0}, {0, 0});
    else place(FocusOverlay.get(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 290}, {0, 0});
  }
  // The text is anchored to the page's centre; moving it right by half the column (300) centres it
  // in the area beside the column.
  if (NoChestsText) ui::RectTransform::On(NoChestsText.get())->setAnchoredPosition({wide ? left / 2 : 0, wide ? 0.f : -120.f});
}

// Acknowledge takes keys out of the unviewed state while the player is still looking at them, so
// the keys set aside for this visit count as well.
bool InventoryPage::IsNew(const std::string& key) const {
  if (session_new_.contains(key)) return true;
  const auto& list = PlayerData::UnviewedNewItemIds();
  return std::find(list.begin(), list.end(), key) != list.end();
}

void InventoryPage::OnPageShown() {
  const bool inv_unlocked = !ItemsViewHooks::IsInventoryUnlocked || ItemsViewHooks::IsInventoryUnlocked();
  sub_tab_ = InventoryPageTab::Inventory;
  // Calls ShowSubTab directly: SelectSubTab would return early if the tab were already open and
  // skip the reset of the filter and the refresh. With the inventory locked, the page opens on
  // Skills.
  ShowSubTab(inv_unlocked ? InventoryPageTab::Inventory : InventoryPageTab::Skills);
}

void InventoryPage::OnPageHidden() {
  // The skills page must hear of the hiding before sub_tab_ is reset, as sub_tab_ tells whether it
  // was open.
  EndFocus();
  session_new_.clear();
  if (sub_tab_ == InventoryPageTab::Skills)
    if (auto* sp = SkillsPageShown()) sp->OnPageHidden();
  sub_tab_ = InventoryPageTab::Inventory;
}

void InventoryPage::SelectSubTab(InventoryPageTab tab) {
  // The same tab counts as open only if its root is active as well, so a root that is still hidden
  // gets shown.
  if (tab == sub_tab_ && (tab == InventoryPageTab::Inventory ? InventoryRoot && InventoryRoot->activeSelf()
                                                             : SkillsRoot && SkillsRoot->activeSelf()))
    return;
  if (sub_tab_ == InventoryPageTab::Skills)
    if (auto* sp = SkillsPageShown()) sp->OnPageHidden();
  if (sub_tab_ == InventoryPageTab::Inventory) EndFocus();
  ShowSubTab(tab);
}

gameui::TabPageBase* InventoryPage::SkillsPageShown() const {
  return skills_page_ ? skills_page_->GetComponent<gameui::TabPageBase>() : nullptr;
}

// Builds the skills page on first need and keeps it, so Init runs once. If no builder is set or it
// returns null, skills_page_ stays empty and the next opening tries again.
void InventoryPage::EnsureSkillsPage() {
  if (skills_page_ || !SkillsPage || !SkillsRoot) return;
  GameObject* built = SkillsPage();
  if (!built) return;
  built->transform()->SetParent(SkillsRoot->transform(), false);
  // The sub-tab's room is already between the HUD's bars: the page's own fit to them would take
  // their heights off it a second time.
  if (auto* fit = built->GetComponent<gameui::PageInsetFit>()) fit->setEnabled(false);
  if (auto* r = ui::RectTransform::On(built)) {
    r->setAnchors({0, 0}, {1, 1});
    r->setOffsetMin({0, 0});
    r->setOffsetMax({0, 0});
  }
  skills_page_ = built;
  if (auto* tp = built->GetComponent<gameui::TabPageBase>()) tp->Init(controller_);
}

void InventoryPage::ShowSubTab(InventoryPageTab tab) {
  sub_tab_ = tab;
  const bool inv = tab == InventoryPageTab::Inventory;
  SetActive(InventoryRoot, inv);
  SetActive(SkillsRoot, !inv);
  StyleTab(InventoryTabButton.get(), inv);
  StyleTab(SkillsTabButton.get(), !inv);
  if (inv) {
    ShowInventorySection();
    return;
  }
  // Comes before the "coming soon" text is switched, since that depends on whether a page now
  // exists.
  EnsureSkillsPage();
  SetActive(SkillsComingSoon, !skills_page_);
  if (auto* sp = SkillsPageShown()) sp->OnPageShown();
}

void InventoryPage::ShowInventorySection() {
  EndFocus();
  // Each opening starts on Hull. Acknowledge precedes the refresh, so the grid is listed once its
  // keys have moved to session_new_ and its cards still bind as new.
  filter_ = InventoryItemType::Hull;
  Acknowledge(filter_);
  RefreshAll();
  const bool point = ItemsViewHooks::ShouldPointEquipBest && ItemsViewHooks::ShouldPointEquipBest();
  widgets::ShowPointer(EquipBestPointer.get(), point);
}

void InventoryPage::RefreshAll() {
  const bool owns = !PlayerData::OwnedInventoryItems().empty() || !PlayerData::OwnedBlueprints().empty();
  // Needs both an empty inventory and no chest opened so far; a player who opened one and owns
  // nothing sees no hint.
  SetActive(NoChestsText, !owns && Metrics::Get("lifetime_chests_opened") <= 0);
  RefreshSlots();
  ListGrid();
  RefreshBadges();
  RefreshTabs();
}

void InventoryPage::RefreshTabs() {
  for (int t = 0; t < static_cast<int>(TypeTabs.size()); ++t) StyleTab(TypeTabs[static_cast<std::size_t>(t)].get(), t == static_cast<int>(filter_));
}

// Has to follow any change of filter_ or focus_, as neither refreshes the grid by itself. Without
// a catalog the previous listing and counts stay as they are.
void InventoryPage::ListGrid() {
  const ItemCatalog* cat = ItemCatalog::Active();
  if (!cat || !Grid) return;
  listing_ = InventoryListing::ForPage(*cat, filter_, !focus_);
  Grid->SetCounts(static_cast<int>(listing_.Items.size()), static_cast<int>(listing_.Blueprints.size()));
}

void InventoryPage::RefreshSlots() {
  const ItemCatalog* cat = ItemCatalog::Active();
  for (auto& s : EquipSlots) {
    if (!s) continue;
    const InventoryItemModel* item = PlayerData::GetEquippedItem(s->SlotType);
    // Without a catalog or a matching entry the definition is null, and the slot is drawn as
    // empty.
    s->SetData(item && cat ? cat->Data(item->ItemId) : nullptr, item);
  }
}

// Marks the new keys of one type as viewed, or those of all types when given nullopt.
void InventoryPage::Acknowledge(std::optional<InventoryItemType> type) {
  const ItemCatalog* cat = ItemCatalog::Active();
  std::vector<std::string> seen;
  for (const auto& key : PlayerData::UnviewedNewItemIds()) {
    const auto* d = cat ? cat->Data(PlayerData::NewIdToCatalogId(key)) : nullptr;
    // With a type given, a key the catalog cannot resolve stays unviewed; with nullopt it is
    // collected too.
    if (type && (!d || d->Type != *type)) continue;
    seen.push_back(key);
  }
  // Stored before the keys are marked viewed, so a refresh set off by the marking still finds them
  // through IsNew. Marking waits until the loop is over, so the list is not changed while it is
  // being walked.
  for (const auto& k : seen) session_new_.insert(k);
  if (!seen.empty()) PlayerData::MarkNewItemsViewed(seen);
  RefreshBadges();
}

void InventoryPage::RefreshBadges() {
  const ItemCatalog* cat = ItemCatalog::Active();
  // One flag per type, so several new keys of one type light a single badge. Keys without a
  // catalog entry light none.
  bool on[kInventoryItemTypeCount] = {};
  for (const auto& key : PlayerData::UnviewedNewItemIds())
    if (const auto* d = cat ? cat->Data(PlayerData::NewIdToCatalogId(key)) : nullptr) on[static_cast<int>(d->Type)] = true;
  for (std::size_t t = 0; t < TypeBadges.size() && t < static_cast<std::size_t>(kInventoryItemTypeCount); ++t)
    SetActive(TypeBadges[t], on[t]);
}

void InventoryPage::SelectType(InventoryItemType type) {
  filter_ = type;
  // Comes before ListGrid so that the cards bind with their keys already in session_new_.
  Acknowledge(type);
  ListGrid();
  RefreshTabs();
}

// A filled slot opens its item's popup. An empty one enters focus mode for its type, but only if
// the player owns something that fits; otherwise the grid would offer nothing to equip.
void InventoryPage::OnSlotClicked(ItemEquipSlotUI* slot) {
  if (!slot) return;
  if (!slot->IsEmpty()) {
    ItemInfoPopup::Open(slot->Data(), *slot->Model());
    return;
  }
  const ItemCatalog* cat = ItemCatalog::Active();
  bool owns = false;
  for (const auto& item : PlayerData::OwnedInventoryItems())
    if (const auto* d = cat ? cat->Data(item.ItemId) : nullptr) owns = owns || d->Type == slot->SlotType;
  if (!owns) {
    Warn(Loc::Get(std::string("Messages.NoItemsOfType.") + kTypeNames[static_cast<int>(slot->SlotType)]));
    return;
  }
  focus_ = true;
  // Unlike SelectType, this path does not acknowledge the type, so its badge and unviewed keys
  // stay as they were.
  filter_ = slot->SlotType;
  ListGrid();
  RefreshTabs();
  SetActive(FocusOverlay, true);
}

// Leaves the grid as it is listed. CancelFocus adds the re-listing; callers that leave the section
// or refresh it anyway do not need it there.
void InventoryPage::EndFocus() {
  focus_ = false;
  SetActive(FocusOverlay, false);
}

void InventoryPage::CancelFocus() {
  EndFocus();
  ListGrid();
}

void InventoryPage::OnItemTapped(ItemCardUI* card) {
  if (!card || !card->Data() || !card->Model()) return;
  if (!focus_) {
    ItemInfoPopup::Open(card->Data(), *card->Model());
    return;
  }
  // Focus ends first, so any refresh caused by the equip lists the grid for normal mode. Using
  // CancelFocus here would re-list at once and could bind this recycled card to another item
  // before its type and instance id are read.
  EndFocus();
  PlayerData::SetEquippedItem(card->Data()->Type, card->Model()->InstanceId, "manual");
}

void InventoryPage::OnBlueprintTapped(BlueprintCardUI* card) {
  // Focus mode is for equipping, which a blueprint cannot satisfy, so its taps are ignored there.
  if (focus_ || !card || !card->Blueprint()) return;
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  // The callback captures nothing, so it can run after this page is gone; it looks up the catalog
  // and the HUD anew. A crafted item without a definition shows neither reveal nor popup.
  BlueprintInfoPopup::Open(*popups, *card->Blueprint(), [](InventoryItemModel crafted) {
    const ItemCatalog* cat = ItemCatalog::Active();
    const auto* d = cat ? cat->Data(crafted.ItemId) : nullptr;
    if (!d) return;
    // The craft's reveal over the HUD; without the HUD's panel, the item's own info popup.
    BlueprintConvertedUI* reveal = nullptr;
    if (gameui::GameplayUI* hud = gameui::GameplayUI::Instance)
      for (const Ref<GameObject>& panel : hud->RevealPanels)
        if (!reveal && panel) reveal = panel->GetComponent<BlueprintConvertedUI>();
    if (reveal) reveal->Open(d);
    else ItemInfoPopup::Open(d, crafted);
  }, {}, false);
}

void InventoryPage::OnEquipBest() {
  EndFocus();
  if (ItemsViewHooks::EquipBestPressed) ItemsViewHooks::EquipBestPressed();
  widgets::ShowPointer(EquipBestPointer.get(), false);
  InventoryAutoEquip::EquipBest(ItemCatalog::Active());
  // All types are acknowledged, not just the filtered one, which clears every badge. Re-listing
  // afterwards binds the visible cards again with their equipped and new marks.
  Acknowledge(std::nullopt);
  ListGrid();
}

}  // namespace orv::items
