// The gear screens' trees without a window: the recycled grid makes only the rows in view, the
// inventory page lists, badges and equips in focus mode, its skills sub-tab takes a supplied page,
// the chest panel steps to its grid and closes, and the salvage popup refuses a top-level target.
#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "game/items/daily_free_chest.h"
#include "game/localization/localization.h"
#include "game/items/item_stat_calculator.h"
#include "game/items/views/blueprint_converted_ui.h"
#include "game/items/views/chest_hud_button.h"
#include "game/items/views/chest_opening_ui.h"
#include "game/items/views/inventory_page.h"
#include "game/items/views/grid_quick_select_view.h"
#include "game/items/views/item_art.h"
#include "game/items/views/item_popups.h"
#include "game/items/views/items_view_hooks.h"
#include "game/items/views/virtual_inventory_grid.h"
#include "game/ui/widgets/pointers.h"
#include "tests/game/items/items_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using items::InventoryPage;
using R = ItemRarity;
using T = InventoryItemType;

class ItemsViewsTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    ui::fonts::EnsureSystemFonts();
    canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    Def("hull_c", T::Hull, R::Common);
    Def("hull_e", T::Hull, R::Epic);
    Def("reactor_r", T::Reactor, R::Rare);
    Def("hull_l", T::Hull, R::Legendary);
  }
  void TearDown() override {
    Engine::Reset();
    ItemsTest::TearDown();
  }
  InventoryPage* Page() {
    GameObject* go = InventoryPage::Build();
    go->transform()->SetParent(canvas->transform(), false);
    auto* page = go->GetComponent<InventoryPage>();
    page->Init(nullptr);
    page->OnPageShown();
    return page;
  }
  // A popup template built under `parent`.
  template <class P>
  static P* Place(Transform* parent) {
    GameObject* go = P::MakeTemplate()();
    go->transform()->SetParent(parent, false);
    return go->GetComponent<P>();
  }
  // The salvage popup of the owned `target` (a "hull_e"), initialised under `parent`.
  items::ItemSalvagePopup* Salvage(const std::string& target, Transform* parent) {
    auto* p = Place<items::ItemSalvagePopup>(parent);
    p->TargetData = catalog->Data("hull_e");
    p->TargetModel = *PlayerData::GetInventoryItem(target);
    p->Init({});
    return p;
  }
  ui::Canvas* canvas = nullptr;
};

TEST_F(ItemsViewsTest, TheGridMakesOnlyTheRowsInViewFor500Items) {
  PlayerData::Batch([] {
    for (int i = 0; i < 500; ++i) Own("hull_c", 1 + i % 40);
  });
  InventoryPage* page = Page();
  items::VirtualInventoryGrid* grid = page->Grid.get();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Count(), 500);
  EXPECT_GE(grid->Columns(), 1);
  EXPECT_LE(grid->CardsMade(), grid->Columns() * (grid->List()->poolSize() + 1)) << "a screenful of rows, not 500 cards";
  EXPECT_LT(grid->CardsMade(), 100);
  // Scrolling far down re-binds the same cards.
  const int made = grid->CardsMade();
  auto* sv = grid->List()->scrollRect ? grid->List()->scrollRect : grid->gameObject()->GetComponent<ui::ScrollView>();
  ASSERT_NE(sv, nullptr);
  sv->content()->setAnchoredPosition({0, 8000});
  sv->onValueChanged.Emit({0, 0.5f});
  EXPECT_EQ(grid->CardsMade(), made);
  EXPECT_GT(grid->List()->firstBound(), 0);
}

TEST_F(ItemsViewsTest, ThePageListsTheSlotAcknowledgesItsNewIdsAndEquipsInFocusMode) {
  const auto epic = Own("hull_e", 2);
  Own("hull_c", 9);
  Own("reactor_r", 1);
  PlayerData::AddBlueprint("hull_l");
  InventoryPage* page = Page();
  ASSERT_EQ(page->Listed().Items.size(), 2u);
  EXPECT_EQ(page->Listed().Items[0].Item.InstanceId, epic) << "rarity first";
  EXPECT_EQ(page->Listed().Blueprints.size(), 1u);
  // Opening acknowledged the hulls only: the reactor's badge stays until its tab is picked.
  ASSERT_EQ(page->TypeBadges.size(), 3u);
  EXPECT_FALSE(page->TypeBadges[0]->activeSelf());
  EXPECT_TRUE(page->TypeBadges[1]->activeSelf());
  page->SelectType(T::Reactor);
  EXPECT_FALSE(page->TypeBadges[1]->activeSelf());
  // An empty hull slot enters focus mode (no blueprints listed); a tap equips.
  page->OnSlotClicked(page->EquipSlots[0].get());
  ASSERT_TRUE(page->FocusMode());
  EXPECT_EQ(page->FilterType(), T::Hull);
  EXPECT_TRUE(page->Listed().Blueprints.empty());
  auto* card = page->Grid->gameObject()->GetComponentInChildren<items::ItemCardUI>();
  ASSERT_NE(card, nullptr);
  page->OnItemTapped(card);
  EXPECT_FALSE(page->FocusMode());
  EXPECT_EQ(PlayerData::GetEquippedItemId(T::Hull), epic);
  EXPECT_EQ(page->Listed().Blueprints.size(), 1u) << "listed again after the equip";
  EXPECT_FALSE(page->EquipSlots[0]->IsEmpty());
  // A slot of a type the player does not own warns and stays out of focus mode.
  page->OnSlotClicked(page->EquipSlots[2].get());
  EXPECT_FALSE(page->FocusMode());
}

TEST_F(ItemsViewsTest, TheSkillsSubTabShowsComingSoonUntilAPageIsSupplied) {
  InventoryPage* page = Page();
  page->OpenSkillsSubTab();
  EXPECT_TRUE(page->IsSkillsSubTab());
  EXPECT_TRUE(page->SkillsComingSoon->activeSelf());
  EXPECT_EQ(page->SkillsPageShown(), nullptr);
  page->OnPageHidden();

  struct Probe final : gameui::TabPageBase {
    int inits = 0, shown = 0, hidden = 0;
    void Init(GameController*) override { ++inits; }
    void OnPageShown() override { ++shown; }
    void OnPageHidden() override { ++hidden; }
  };
  InventoryPage::SkillsPage = [] {
    GameObject* go = ui::CreateUiObject("SkillsPage");
    go->AddComponent<Probe>();
    return go;
  };
  InventoryPage* second = Page();
  second->OpenSkillsSubTab();
  auto* probe = dynamic_cast<Probe*>(second->SkillsPageShown());
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(second->SkillsComingSoon->activeSelf());
  second->SelectSubTab(items::InventoryPageTab::Inventory);
  second->OpenSkillsSubTab();
  second->OnPageHidden();
  EXPECT_EQ(probe->inits, 1);
  EXPECT_EQ(probe->shown, 2);
  EXPECT_EQ(probe->hidden, 2);
}

TEST_F(ItemsViewsTest, TheChestPanelStepsToItsGridAndTheButtonCountsTheQueue) {
  items::DailyFreeChest::MarkClaimed();  // today's free chest is taken: the button counts the queue
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  items::ChestHudButton* button = items::BuildChestHudButton(canvas->gameObject());
  ASSERT_NE(button->CountText.get(), nullptr);
  EXPECT_EQ(button->CountText->text(), "x1");
  items::ChestOpeningUI* panel = items::BuildChestOpeningUI();
  auto hold = items::ChestControllerHooks::BeginOpening.Install(
      [panel](ChestType t, std::vector<items::ChestRewardEntry> r, items::ChestBatchProvider next) {
        panel->Begin(t, std::move(r), std::move(next));
      });
  ASSERT_TRUE(items::ChestController::OpenNextChest());
  EXPECT_EQ(button->CountText->text(), "x0");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  for (int i = 0; i < 4; ++i) panel->OnTap();
  EXPECT_EQ(panel->GridCards(), 3);
  panel->OnTap();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 3u);
}

// What the player reads at each step: the prompt to open over the closed chest; then each large
// card with its item's level, its new mark, its name and rarity beside it and the hint that a tap
// goes on, which stays under the grid while the names go.
TEST_F(ItemsViewsTest, TheChestRevealSaysWhatToTapAndNamesEachCardsItem) {
  items::DailyFreeChest::MarkClaimed();
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  items::ChestOpeningUI* panel = items::BuildChestOpeningUI();
  auto hold = items::ChestControllerHooks::BeginOpening.Install(
      [panel](ChestType t, std::vector<items::ChestRewardEntry> r, items::ChestBatchProvider next) {
        panel->Begin(t, std::move(r), std::move(next));
      });
  ASSERT_TRUE(items::ChestController::OpenNextChest());
  ASSERT_NE(panel->TapHintText.get(), nullptr);
  ASSERT_NE(panel->RewardNameText.get(), nullptr);
  EXPECT_TRUE(panel->TapHintText->gameObject()->activeInHierarchy()) << "the closed chest asks for a tap";
  EXPECT_EQ(panel->TapHintText->text(), Loc::Get("UI.ChestOpening.TapToOpen"));
  EXPECT_FALSE(panel->RewardNameText->gameObject()->activeInHierarchy()) << "no item named before a card";
  const int count = static_cast<int>(panel->Flow().Rewards().size());
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    panel->OnTap();
    const items::ChestRewardEntry* r = panel->Flow().Current();
    ASSERT_TRUE(r && r->Data && r->Model) << "card " << i;
    EXPECT_TRUE(panel->TapHintText->gameObject()->activeInHierarchy()) << "card " << i;
    EXPECT_EQ(panel->TapHintText->text(), Loc::Get("UI.ChestOpening.TapToContinue")) << "the chest is open: card " << i;
    items::ItemCardUI* card = panel->CenterCard.get();
    ASSERT_TRUE(card && card->gameObject()->activeInHierarchy()) << "card " << i;
    EXPECT_EQ(card->LevelText->text(), Loc::Get("Common.LevelDot", r->Model->Level));
    EXPECT_EQ(card->NewMark->activeSelf(), PlayerData::IsItemNew(r->Data->Id));
    const std::string name = panel->RewardNameText->text();
    EXPECT_TRUE(panel->RewardNameText->gameObject()->activeInHierarchy()) << "card " << i;
    EXPECT_NE(name.find(Loc::ItemName(r->Data->Id)), std::string::npos) << name;
    EXPECT_NE(name.find("[" + Loc::RarityName(r->Data->Rarity) + "]"), std::string::npos) << name;
    EXPECT_NE(name.find(items::ItemArt::RarityHex(r->Data->Rarity)), std::string::npos) << "in the rarity's colour: " << name;
  }
  panel->OnTap();
  EXPECT_EQ(panel->GridCards(), count);
  EXPECT_FALSE(panel->RewardNameText->gameObject()->activeInHierarchy()) << "the grid names no single item";
  EXPECT_TRUE(panel->TapHintText->gameObject()->activeInHierarchy()) << "a tap moves on from the grid too";
  EXPECT_EQ(panel->TapHintText->text(), Loc::Get("UI.ChestOpening.TapToContinue"));
}

TEST_F(ItemsViewsTest, TheChestPointerBobsBesideTheButtonInsideTheScreen) {
  bool point = true;
  auto hold = items::ItemsViewHooks::ShouldPointChestButton.Install([&] { return point; });
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  // Where the icon column puts it: the screen's left edge.
  items::ChestHudButton* button = items::BuildChestHudButton(canvas->gameObject());
  auto* rt = ui::RectTransform::On(button->gameObject());
  rt->setAnchors({0, 1}, {0, 1});
  rt->setPivot({0, 1});
  rt->setAnchoredPosition({16, -260});
  button->Refresh();
  FixedStepDriver driver{1.0 / 30.0};
  driver.RunSeconds(0.5);
  auto* pointer = button->Pointer->GetComponent<widgets::TutorialUI>();
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(pointer->visualsOn());
  EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(button->Pointer.get()), {720, 1280})) << "not cut by the edge";
  point = false;
  button->Refresh();
  EXPECT_FALSE(pointer->wantsPlay());
}

TEST_F(ItemsViewsTest, WithNothingQueuedTheChestButtonOffersAndOpensTheDailyFreeChest) {
  items::ChestHudButton* button = items::BuildChestHudButton(canvas->gameObject());
  EXPECT_EQ(button->CountText->text(), Loc::Get("UI.Chest.Free"));
  items::ChestOpeningUI* panel = items::BuildChestOpeningUI();
  auto hold = items::ChestControllerHooks::BeginOpening.Install(
      [panel](ChestType t, std::vector<items::ChestRewardEntry> r, items::ChestBatchProvider next) {
        panel->Begin(t, std::move(r), std::move(next));
      });
  items::ChestHudButton::Open();
  EXPECT_TRUE(panel->gameObject()->activeSelf()) << "claimed and opened at once";
  EXPECT_EQ(PlayerData::PendingChestCount(), 0);
  EXPECT_EQ(button->CountText->text(), "x0") << "claimed for today";
  items::ChestHudButton::Open();
  EXPECT_EQ(PlayerData::PendingChestCount(), 0) << "a second tap claims nothing";
}

// The experience under the target reads in the current language's word.
// A type tab's caption keeps out of the column of its badge: a caption that fills its tab, as a
// right-to-left one starting at the badge's side does, never runs under the dot.
TEST_F(ItemsViewsTest, ATypeTabsCaptionKeepsOutOfItsBadge) {
  InventoryPage* page = Page();
  ASSERT_EQ(page->TypeTabs.size(), page->TypeBadges.size());
  ASSERT_FALSE(page->TypeTabs.empty());
  for (std::size_t t = 0; t < page->TypeTabs.size(); ++t) {
    ui::Label* caption = page->TypeTabs[t]->gameObject()->GetComponentInChildren<ui::Label>();
    ASSERT_NE(caption, nullptr);
    Vec3 text[4], badge[4];
    ui::RectTransform::On(caption->gameObject())->GetWorldCorners(text);
    ui::RectTransform::On(page->TypeBadges[t].get())->GetWorldCorners(badge);
    EXPECT_LE(text[2].x, badge[0].x) << "tab " << t << ": the caption reaches under the badge";
  }
}

TEST_F(ItemsViewsTest, SalvageExperienceTakesTheLanguagesWord) {
  const std::string target = Own("hull_e", 1);
  Own("hull_c", 1);
  items::ItemSalvagePopup* p = Salvage(target, canvas->transform());
  const std::pair<const char*, const char*> cases[] = {{"en", " xp"}, {"de", " EP"}, {"ja", " 経験値"}, {"ru", " опыта"}};
  for (const auto& [language, word] : cases) {
    Loc::SetLanguage(language);
    p->OnRarityOption(0);
    const std::string text = p->XPText->text();
    EXPECT_TRUE(text.starts_with(std::to_string(p->PreviewXP()) + "/")) << language << ": " << text;
    EXPECT_TRUE(text.ends_with(word)) << language << ": " << text;
  }
  Loc::SetLanguage("en");
}

TEST_F(ItemsViewsTest, SalvagePicksPreviewAndCommitButNeverIntoATopLevelItem) {
  std::string target = Own("hull_e", 1);
  Own("hull_c", 1);
  Own("hull_c", 3);
  auto open = [&] { return Salvage(target, canvas->transform()); };
  items::ItemSalvagePopup* p = open();
  ASSERT_EQ(p->Fodder().Total(), 2);
  p->OnRarityOption(0);  // all
  EXPECT_EQ(p->PickedCount(), 2);
  // 10 + (10 + 5 + 5) = 30 XP; an Epic's first level needs 25.
  EXPECT_EQ(p->PreviewLevel(), 2);
  EXPECT_EQ(p->PreviewXP(), 5);
  p->OnUpgrade();
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 1u);
  EXPECT_EQ(PlayerData::GetInventoryItem(target)->Level, 2);
  EXPECT_EQ(PlayerData::GetInventoryItem(target)->CurrentXP, 5);
  EXPECT_EQ(p->PickedCount(), 0);
  // A target at the top level: picking shows no gain and the upgrade consumes nothing.
  target = Own("hull_e", 50);
  Own("hull_c", 2);
  items::ItemSalvagePopup* top = open();
  top->OnRarityOption(0);
  EXPECT_EQ(top->PreviewLevel(), 50);
  EXPECT_EQ(top->PreviewXP(), 0);
  top->OnUpgrade();
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 3u);
}

// The gear popups on every phone shape, landscape included: the title, the close button and the
// actions stay on screen and no text is drawn below the readable size.
TEST_F(ItemsViewsTest, GearPopupsFitEveryPhoneShapeWithReadableText) {
  const std::string target = Own("hull_e", 3);
  Own("hull_c", 1);
  Own("hull_c", 2);
  ASSERT_TRUE(PlayerData::AddBlueprint("hull_l").has_value());
  struct Opened {
    GameObject* root;
    std::vector<const ui::Button*> actions;
  };
  const std::function<Opened(ui::Canvas*)> popups[] = {
      [&](ui::Canvas* c) {
        auto* p = Salvage(target, c->transform());
        p->OnRarityOption(0);
        return Opened{p->gameObject(), {p->UpgradeButton.get()}};
      },
      [&](ui::Canvas* c) {
        auto* p = Place<items::BlueprintInfoPopup>(c->transform());
        p->SetInput(PlayerData::OwnedBlueprints().front(), {});
        p->Init({});
        return Opened{p->gameObject(), {p->AutoFillButton.get(), p->GetButton.get()}};
      },
      [&](ui::Canvas* c) {
        auto* p = Place<items::ItemInfoPopup>(c->transform());
        p->ItemData = catalog->Data("hull_e");
        p->ItemModel = *PlayerData::GetInventoryItem(target);
        p->Init({});
        return Opened{p->gameObject(), {p->EquipButton.get(), p->UpgradeButton.get()}};
      },
      [&](ui::Canvas* c) {
        auto* p = Place<items::ChestRatesInfoPopup>(c->transform());
        p->SetInput(ChestType::Tournament);
        p->Init({});
        return Opened{p->gameObject(), {}};
      },
  };
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    for (const auto& open : popups) {
      test_support::ResetHeadlessUiScene(shape.width, shape.height);
      ui::fonts::EnsureSystemFonts();
      ui::Canvas* popup_canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
      const Opened o = open(popup_canvas);
      FixedStepDriver{1.0 / 30.0}.RunFrames(2);
      const std::string at = o.root->name() + " at " + std::to_string(shape.width) + "x" + std::to_string(shape.height);
      Transform* panel = o.root->transform()->Find("Panel");
      ASSERT_NE(panel, nullptr) << at;
      for (const char* part : {"Title", "Close"})
        EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(panel->Find(part)->gameObject()), shape)) << part << ", " << at;
      for (const ui::Button* b : o.actions) {
        ASSERT_NE(b, nullptr) << at;
        EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(b->gameObject()), shape)) << b->gameObject()->name() << ", " << at;
      }
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(panel->gameObject()), shape)) << "the panel, " << at;
      std::string smallest;
      EXPECT_GE(test_support::SmallestTextSize(o.root, popup_canvas->transform(), &smallest), 20.f) << at << ": " << smallest;
    }
  }
}

// Long-press dragging in the salvage grid: the covered run flips against the picks the drag
// began with, entries outside it go back, the equipped item is never picked, and a press held on
// a card's screen position starts the run that a release ends without a tap.
TEST_F(ItemsViewsTest, SalvageDragFlipsTheCoveredRunAgainstItsStart) {
  const std::string target = Own("hull_e", 1);
  std::vector<std::string> fodder;
  for (int i = 0; i < 5; ++i) fodder.push_back(Own("hull_c", 1 + i));
  PlayerData::SetEquippedItem(T::Hull, fodder[2], "test");
  items::ItemSalvagePopup* p = Salvage(target, canvas->transform());
  GameObject* go = p->gameObject();
  FixedStepDriver{1.0 / 30.0}.RunFrames(2);
  ASSERT_EQ(p->Fodder().Total(), 5);
  int equipped = -1;
  for (int i = 0; i < 5; ++i)
    if (!p->IsSelectable(i)) equipped = i;
  ASSERT_GE(equipped, 0);
  auto picks = [&] {
    std::string out;
    for (int i = 0; i < 5; ++i) out += p->IsSelected(i) ? 'x' : '.';
    return out;
  };
  const int other = equipped == 0 ? 4 : 0;
  p->Toggle(other);  // picked before the drag
  const std::string before = picks();
  p->OnDragStarted(1);
  const struct {
    int current;
  } steps[] = {{3}, {4}, {1}, {0}};
  for (const auto& st : steps) {
    p->OnDragRange(1, st.current);
    const int lo = std::min(1, st.current), hi = std::max(1, st.current);
    for (int i = 0; i < 5; ++i) {
      const bool was = before[static_cast<std::size_t>(i)] == 'x';
      const bool expect = i == equipped ? false : (i >= lo && i <= hi ? !was : was);
      EXPECT_EQ(p->IsSelected(i), expect) << "entry " << i << " dragging 1-" << st.current << ": " << picks();
    }
  }
  p->OnDragEnded();
  p->OnDragRange(1, 4);
  EXPECT_EQ(picks(), [&] {
    std::string s = before;
    s[0] = s[0] == 'x' ? '.' : 'x';
    s[1] = s[1] == 'x' ? '.' : 'x';
    return s;
  }()) << "after the end a range changes nothing";

  // Through the screen: a press held on a card for the hold time starts the run there.
  ASSERT_NE(p->QuickSelect.get(), nullptr);
  items::ItemCardUI* card = nullptr;
  int card_index = -1;
  for (items::ItemCardUI* c : go->GetComponentsInChildren<items::ItemCardUI>()) {
    if (!c->gameObject()->activeInHierarchy() || !c->Model()) continue;
    for (int i = 0; i < 5; ++i)
      if (i != equipped && p->Fodder().Items[static_cast<std::size_t>(i)].Item.InstanceId == c->Model()->InstanceId) {
        card = c;
        card_index = i;
      }
    if (card) break;
  }
  ASSERT_NE(card, nullptr);
  Vec3 corners[4];
  ui::RectTransform::On(card->gameObject())->GetWorldCorners(corners);
  const Vec2 at{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  const bool was = p->IsSelected(card_index);
  int firm = 0, ticks = 0;
  auto h1 = items::ItemsViewHooks::DragStartedHaptic.Install([&] { ++firm; });
  auto h2 = items::ItemsViewHooks::DragStepHaptic.Install([&] { ++ticks; });
  items::GridQuickSelectView* q = p->QuickSelect.get();
  q->Feed(true, true, at, 10.0f, 1.0f / 60);
  q->Feed(false, true, at, 10.2f, 1.0f / 60);
  EXPECT_EQ(p->IsSelected(card_index), was) << "not yet: the hold is 0.4 s";
  q->Feed(false, true, at, 10.45f, 1.0f / 60);
  EXPECT_EQ(q->Logic.state(), items::GridQuickSelect::State::Selecting);
  EXPECT_NE(p->IsSelected(card_index), was) << "the anchor flips as the run starts";
  EXPECT_EQ(firm, 1) << "a firm pulse as the run starts";
  EXPECT_EQ(ticks, 0) << "no tick while the finger stays on its card";
  q->Feed(false, false, at, 10.5f, 1.0f / 60);
  EXPECT_TRUE(q->SuppressElementClicks()) << "the release is no tap";
  p->OnHide();
}

TEST_F(ItemsViewsTest, AnOverflowingSummaryGlidesDownAndATapStopsItAtTheTop) {
  items::DailyFreeChest::MarkClaimed();
  for (int i = 0; i < 8; ++i) PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  items::ChestOpeningUI* panel = items::BuildChestOpeningUI();
  auto hold = items::ChestControllerHooks::BeginOpening.Install(
      [panel](ChestType t, std::vector<items::ChestRewardEntry> r, items::ChestBatchProvider next) {
        panel->Begin(t, std::move(r), std::move(next));
      });
  ASSERT_TRUE(items::ChestController::OpenNextChest());
  FixedStepDriver driver{1.0 / 30.0};
  driver.RunFrames(1);
  ui::ScrollView* sv = panel->RewardsScroll.get();
  ASSERT_NE(sv, nullptr);
  auto offset = [sv] { return sv->content()->anchoredPosition().y; };
  panel->OnOpenAll();
  ASSERT_EQ(panel->GridCards(), 24);
  EXPECT_TRUE(sv->enabled()) << "eight rows overflow the view: it scrolls";
  EXPECT_FLOAT_EQ(offset(), 0) << "from the top";
  driver.RunFrames(10);
  EXPECT_FLOAT_EQ(offset(), 0) << "still at the top while the first rows pop in";
  driver.RunFrames(90);
  const float bottom = sv->content()->sizeDelta().y - sv->ViewRect()->rect().height;
  ASSERT_GT(bottom, 0);
  EXPECT_NEAR(offset(), bottom, 0.5f) << "at the bottom once the last card has popped";

  // Another summary, tapped at once: the glide stops at the top and the panel stays.
  for (int i = 0; i < 8; ++i) PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  ASSERT_TRUE(items::ChestController::OpenNextChest());
  panel->OnOpenAll();
  panel->OnTap();
  driver.RunFrames(60);
  EXPECT_FLOAT_EQ(offset(), 0);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
}

TEST_F(ItemsViewsTest, TheCraftRevealTypesTheItemThenShowsItsSubStatsAndClaim) {
  items::BlueprintConvertedUI* reveal = items::BuildBlueprintConvertedUI();
  const items::InventoryItemData* def = catalog->Data("hull_l");
  ASSERT_NE(def, nullptr);
  reveal->Open(nullptr);
  EXPECT_FALSE(reveal->Shown()) << "nothing to reveal";
  reveal->Open(def);
  ASSERT_TRUE(reveal->Shown());
  const std::string name = Loc::ItemName(def->Id);
  const std::string main = items::ItemStatCalculator::FormatMainStat(items::ItemStatCalculator::GetMainStat(def, 1));
  EXPECT_EQ(reveal->NameText->text(), name.substr(0, 1)) << "typed from its first letter";
  EXPECT_EQ(reveal->DescriptionText->text(), "");
  EXPECT_EQ(reveal->SubStatText->text(), "");
  EXPECT_FALSE(reveal->ClaimButton->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(reveal->ItemCanvasGroup->alpha(), 0);
  // Three taps: the name, the main stat and the fade, each at once; the fourth does nothing.
  reveal->BackgroundButton->Press();
  EXPECT_EQ(reveal->NameText->text(), name);
  EXPECT_EQ(reveal->SubStatText->text(), "") << "the sub-stats come with the picture";
  reveal->BackgroundButton->Press();
  EXPECT_EQ(reveal->DescriptionText->text(), main);
  EXPECT_EQ(reveal->SubStatText->text(), items::ItemStatCalculator::BuildSubStatText(def));
  reveal->BackgroundButton->Press();
  EXPECT_FLOAT_EQ(reveal->ItemCanvasGroup->alpha(), 1);
  EXPECT_TRUE(reveal->ClaimButton->gameObject()->activeSelf());
  reveal->BackgroundButton->Press();
  EXPECT_TRUE(reveal->Shown()) << "only the claim closes it";
  reveal->ClaimButton->Press();
  EXPECT_FALSE(reveal->Shown());

  // Left alone, it types to the end in real time.
  reveal->Open(def);
  for (int i = 0; i < 400 && !reveal->ClaimButton->gameObject()->activeSelf(); ++i) reveal->Advance(1.0f / 60);
  EXPECT_EQ(reveal->NameText->text(), name);
  EXPECT_EQ(reveal->DescriptionText->text(), main);
  EXPECT_TRUE(reveal->ClaimButton->gameObject()->activeSelf());
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// The reveal's parts on every shape: inside the canvas and clear of each other (the title, the
// chest, the large card, the tap hint, "or" and the open-all button), so a landscape screen no
// longer stacks the card under the chest and the button over the card.
TEST(ChestOpeningPlacementTest, TheRevealsPartsShareEveryShapeWithoutOverlap) {
  struct Box {
    const char* name;
    float x0, y0, x1, y1;
  };
  for (Vec2 canvas : {Vec2{720, 1280}, Vec2{652, 1413}, Vec2{1280, 720}, Vec2{1600, 720}, Vec2{1108, 831}}) {
    const items::ChestOpeningPlacement at = items::PlaceChestOpening(canvas);
    const float cx = canvas.x / 2, cy = canvas.y / 2;
    // Sizes and pivots as built: the title hangs from the top, the hint, "or" and the button
    // stand on the bottom, the rest are centred.
    const Box boxes[] = {
        {"title", cx + at.title.x - 320, canvas.y + at.title.y - 80, cx + at.title.x + 320, canvas.y + at.title.y},
        {"chest", cx + at.chest.x - 150, cy + at.chest.y - 130, cx + at.chest.x + 150, cy + at.chest.y + 130},
        {"card", cx + at.card.x - 150, cy + at.card.y - 150, cx + at.card.x + 150, cy + at.card.y + 150},
        {"hint", cx + at.hint.x - 240, at.hint.y, cx + at.hint.x + 240, at.hint.y + 48},
        {"or", cx + at.or_text.x - 100, at.or_text.y, cx + at.or_text.x + 100, at.or_text.y + 40},
        {"open all", cx + at.open_all.x - 160, at.open_all.y, cx + at.open_all.x + 160, at.open_all.y + 88},
        {"name", cx + at.name.x - 240, cy + at.name.y - 36, cx + at.name.x + 240, cy + at.name.y + 36},
    };
    const std::string shape = std::to_string(int(canvas.x)) + "x" + std::to_string(int(canvas.y));
    // Under a chest's grid (one row of three cards about the centre) the hint stands centred below it.
    EXPECT_FLOAT_EQ(at.grid_hint.x, 0) << shape;
    EXPECT_GE(at.grid_hint.y, 0) << shape;
    EXPECT_LE(at.grid_hint.y + 48, cy - 75) << shape << ": the grid hint over the grid";
    for (const Box& a : boxes) {
      EXPECT_TRUE(a.x0 >= -0.5f && a.y0 >= -0.5f && a.x1 <= canvas.x + 0.5f && a.y1 <= canvas.y + 0.5f)
          << shape << ": " << a.name << " off the canvas";
      for (const Box& b : boxes) {
        if (&a >= &b) continue;
        // The tap hint stands beside the card and its name from the first reveal on.
        const bool overlap = a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
        EXPECT_FALSE(overlap) << shape << ": " << a.name << " over " << b.name;
      }
    }
  }
}

// The portrait row of type tabs and Equip best: as built wherever it fits, and on a narrower
// page (a tall phone's canvas) narrowed so the last tab still ends before the button begins.
TEST(TypeRowPlacementTest, FitsThePageAndKeepsTheBuiltSizesWhereTheyFit) {
  const items::TypeRowPlacement built;
  for (const float width : {720.0f, 674.0f, 672.0f, 671.0f, 652.0f, 604.0f, 560.0f, 420.0f}) {
    const items::TypeRowPlacement row = items::PlaceTypeRow(width);
    const float last_tab_end = 24 + 2 * row.tab_step + row.tab_width;
    const float best_start = width - 24 - row.best_width;
    EXPECT_GE(best_start - last_tab_end, 4.0f - 1e-3f) << width;
    EXPECT_GE(row.tab_step - row.tab_width, 4.0f) << width;
    if (width >= 672) {
      EXPECT_FLOAT_EQ(row.tab_width, built.tab_width) << width;
      EXPECT_FLOAT_EQ(row.tab_step, built.tab_step) << width;
      EXPECT_FLOAT_EQ(row.best_width, built.best_width) << width;
    } else {
      EXPECT_LT(row.tab_width, built.tab_width) << width;
      EXPECT_NEAR(row.best_width / row.tab_width, built.best_width / built.tab_width, 1e-4) << width;
    }
  }
}

}  // namespace
}  // namespace orv::test
