// The tab bar's page cache and event order, a page that cannot be built, locked tabs, and the
// badge maps; the HUD's badges, pointers, queries, toasts and fade on top of it.
#include "tests/game/hud/hud_fixture.h"

#include <array>
#include <string>
#include <utility>

#include "game/state/player_data.h"
#include "game/hud/run_layout.h"
#include "game/ui/widgets/pointers.h"

namespace orv::gameui::testing {
namespace {



TEST_F(HudTest, PagesAreBuiltOnceAndTheEventsComeInOrder) {
  Build();
  Tap(TabIds::Shop);
  Tap(TabIds::Mine);
  Tap(TabIds::Shop);
  EXPECT_EQ(journal, (J{"page2 init", "page2 shown", "mute", "changed 2", "page2 hidden", "unmute", "changed 0",
                        "closed", "page2 shown", "mute", "changed 2"}));
  EXPECT_EQ(built[2], 1);
  EXPECT_EQ(Bar()->ActiveTab(), TabIds::Shop);
  EXPECT_TRUE(GameplayUI::IsTabPageOpen());
  EXPECT_TRUE(PlayerData::HasOpenedTab(2));
  Frame();
  EXPECT_FALSE(hud->Minimap->gameObject()->activeSelf()) << "the page covers the map";

  // Tapping the open tab closes it; tapping the main tab on the main page returns again.
  journal.clear();
  Tap(TabIds::Shop);
  Tap(TabIds::Mine);
  EXPECT_EQ(journal, (J{"page2 hidden", "unmute", "changed 0", "closed", "unmute", "changed 0", "closed"}));
  EXPECT_TRUE(Bar()->IsOnMainTab());
  EXPECT_FALSE(GameplayUI::IsTabPageOpen());

  // A cached page destroyed by other code is built again.
  Destroy(Bar()->CachedPage(TabIds::Shop)->gameObject());
  Frame();
  Tap(TabIds::Shop);
  EXPECT_EQ(built[2], 2);
}

TEST_F(HudTest, TheHighlightSlidesToATappedTabAndAtRestFollowsItsButtonOnly) {
  Build();
  ui::RectTransform* image = Bar()->SelectedImage.get();
  ASSERT_NE(image, nullptr);
  auto button_x = [this](TabIds id) { return Bar()->ElementFor(id)->transform()->position().x; };
  Tap(TabIds::Shop);
  for (int i = 0; i < 30; ++i) Frame();  // the slide takes a quarter of a second
  EXPECT_FLOAT_EQ(image->transform()->position().x, button_x(TabIds::Shop));

  // At rest nothing is set while nothing moved, so the highlight's chain reads unchanged.
  const std::uint32_t settled = image->transform()->worldChanges();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(image->transform()->worldChanges(), settled);

  // A button moved by the bar's layout, and the highlight moved by something else: the highlight
  // goes back onto its button.
  Transform* button = Bar()->ElementFor(TabIds::Shop)->transform();
  button->setLocalPosition(button->localPosition() + Vec3{40, 0, 0});
  Frame();
  EXPECT_FLOAT_EQ(image->transform()->position().x, button_x(TabIds::Shop));
  image->transform()->setLocalPosition(image->transform()->localPosition() + Vec3{-25, 0, 0});
  Frame();
  EXPECT_FLOAT_EQ(image->transform()->position().x, button_x(TabIds::Shop));
}

TEST_F(HudTest, ATabWhosePageCannotBeBuiltLeavesTheOpenPageOpen) {
  upgrades_builds = false;
  drones_throw = true;
  Build();
  Tap(TabIds::Shop);
  journal.clear();
  for (TabIds broken : {TabIds::Upgrades, TabIds::Drones}) {
    Tap(broken);
    EXPECT_TRUE(journal.empty()) << "nothing closed, muted or announced";
    EXPECT_EQ(Bar()->ActiveTab(), TabIds::Shop);
    ASSERT_NE(Bar()->GetActivePage(), nullptr);
    EXPECT_TRUE(Bar()->GetActivePage()->gameObject()->activeSelf());
    EXPECT_FALSE(Bar()->ElementFor(broken)->IsActive());
  }
  int errors = 0;
  for (const auto& l : log_lines) errors += l.find("TabBarUI") != std::string::npos;
  EXPECT_EQ(errors, 2) << "each failure is logged";
  // From the main page the run stays shown.
  Tap(TabIds::Mine);
  Tap(TabIds::Upgrades);
  EXPECT_TRUE(Bar()->IsOnMainTab());
  EXPECT_TRUE(Bar()->MainPage->gameObject()->activeSelf());
}

// After boot idle frames build the remaining pages, one a frame, hidden in the cache; a first open
// then only shows the page. Pages that cannot be built are tried once and left to their open.
TEST_F(HudTest, RemainingPagesArePrebuiltOnePerIdleFrame) {
  upgrades_builds = false;
  drones_throw = true;
  Build();
  for (int i = 0; i < TabBarUI::PrebuildAfterFrames; ++i) Frame();
  EXPECT_EQ(Bar()->PrebuiltPages(), 0) << "nothing is built during boot";
  int buildable = 0;
  for (const auto& e : Bar()->TabBarElements) {
    if (!e->Data.IsMainButton && e->Data.TabId != TabIds::Upgrades && e->Data.TabId != TabIds::Drones) ++buildable;
  }
  for (int frame = 1; frame <= 20; ++frame) {
    const int before = Bar()->PrebuiltPages();
    Frame();
    EXPECT_LE(Bar()->PrebuiltPages() - before, 1) << "at most one page a frame";
  }
  EXPECT_EQ(Bar()->PrebuiltPages(), buildable);
  EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 1);
  TabPageBase* shop = Bar()->CachedPage(TabIds::Shop);
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->gameObject()->activeSelf());
  EXPECT_TRUE(Bar()->IsOnMainTab());
  EXPECT_TRUE(Bar()->MainPage->gameObject()->activeSelf());
  int errors = 0;
  for (const auto& l : log_lines) errors += l.find("TabBarUI") != std::string::npos;
  EXPECT_EQ(errors, 2) << "each page that cannot be built is tried once";

  journal.clear();
  Tap(TabIds::Shop);
  EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 1);
  EXPECT_TRUE(shop->gameObject()->activeSelf());
  EXPECT_EQ(journal, (J{"page2 shown", "mute", "changed 2"}));
}

// A tab onboarding still hides has no page built ahead (a newcomer's first minutes carry none);
// shown later, its page is built once it has shown for a moment, and the prebuild then ends.
TEST_F(HudTest, HiddenTabsPagesWaitForTheirReveal) {
  Build();
  TabBarElementUI* shop = Bar()->ElementFor(TabIds::Shop);
  ASSERT_NE(shop, nullptr);
  shop->gameObject()->SetActive(false);
  for (int i = 0; i < TabBarUI::PrebuildAfterFrames + 40; ++i) Frame();
  EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 0) << "hidden: not built";
  EXPECT_GT(Bar()->PrebuiltPages(), 0) << "the shown tabs' pages are";
  const int others = Bar()->PrebuiltPages();

  shop->gameObject()->SetActive(true);
  for (int i = 0; i < TabBarUI::RevealSettleFrames - 1; ++i) Frame();
  EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 0) << "not in the frames right after its reveal";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 1);
  EXPECT_EQ(Bar()->PrebuiltPages(), others + 1);
  EXPECT_FALSE(Bar()->CachedPage(TabIds::Shop)->gameObject()->activeSelf());
  EXPECT_TRUE(Bar()->IsOnMainTab());
}

// A page's warm steps run ahead of its build, one an idle frame, so no frame carries the whole
// build; a page opened first is built there and its steps left, and the next page's steps start
// from its first.
TEST_F(HudTest, WarmStepsRunOneAnIdleFrameBeforeTheirPagesBuild) {
  warm_steps[static_cast<int>(TabIds::Shop)] = 3;
  warm_steps[static_cast<int>(TabIds::Drones)] = 2;
  warm_steps[static_cast<int>(TabIds::Inventory)] = 1;
  Build();
  for (int i = 0; i < TabBarUI::PrebuildAfterFrames; ++i) Frame();
  EXPECT_TRUE(warmed.empty()) << "nothing during boot";
  Frame();
  EXPECT_EQ(built[static_cast<int>(TabIds::Upgrades)], 1) << "the first page has no steps";
  EXPECT_TRUE(warmed.empty());
  for (int frame = 1; frame <= 3; ++frame) {
    Frame();
    EXPECT_EQ(warmed.size(), static_cast<std::size_t>(frame));
    EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 0) << "the page waits for its steps";
  }
  Frame();
  EXPECT_EQ(built[static_cast<int>(TabIds::Shop)], 1);
  EXPECT_EQ(warmed.size(), 3u) << "a build and a step never share a frame";
  Frame();
  EXPECT_EQ(warmed.back(), "warm3.0");

  // Opened after one of its steps: built at the open; the remaining step never runs.
  Tap(TabIds::Drones);
  EXPECT_EQ(built[static_cast<int>(TabIds::Drones)], 1);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(warmed, (std::vector<std::string>{"warm2.0", "warm2.1", "warm2.2", "warm3.0", "warm4.0"}));
  EXPECT_EQ(built[static_cast<int>(TabIds::Drones)], 1);
  EXPECT_EQ(built[static_cast<int>(TabIds::Inventory)], 1) << "the pages after it still come";
}

TEST_F(HudTest, LockedTabsAndTheSolarLayoutOpenNothing) {
  prestige_locked = true;
  Build();
  Tap(TabIds::Prestige);
  Bar()->OpenTabByTabId(TabIds::Prestige);
  EXPECT_EQ(journal, (J{"warning " + Loc::Get("Messages.ComingSoon")}));
  EXPECT_EQ(built[5], 0);
  journal.clear();
  TabBarHooks::ActiveModePlaysOnMainRun = [] { return true; };
  Tap(TabIds::Prestige);
  Tap(TabIds::Shop);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(Bar()->IsOnMainTab());
}

TEST_F(HudTest, TabsWithoutAPageAreShownComingSoonAndNeverOpenAnEmptyPage) {
  struct Case {
    const char* name;
    std::vector<TabIds> with_page;
  };
  const Case cases[] = {
      {"the default tabs: only the run has a page", {}},
      {"a subsystem hands over its page", {TabIds::Prestige}},
      {"a page taken back locks the tab again", {TabIds::Shop, TabIds::Prestige}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TabData> tabs = DefaultTabs();
    for (TabIds id : c.with_page)
      SetTabPage(tabs, id, [] {
        auto* go = GameObject::Create("Page");
        go->AddComponent<ui::RectTransform>();
        go->AddComponent<ProbePage>();
        return go;
      });
    if (std::string(c.name).find("taken back") != std::string::npos) SetTabPage(tabs, TabIds::Shop, {});
    HudViewOptions o;
    o.tabs = std::move(tabs);
    hud = BuildHud(std::move(o));
    hud->Init(nullptr);
    journal.clear();
    for (TabIds id : {TabIds::Upgrades, TabIds::Shop, TabIds::Drones, TabIds::Inventory, TabIds::Prestige}) {
      SCOPED_TRACE(static_cast<int>(id));
      const bool has_page = id == TabIds::Prestige && !c.with_page.empty();
      TabBarElementUI* e = Bar()->ElementFor(id);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->IsComingSoon(), !has_page);
      EXPECT_EQ(e->IsLocked(), !has_page);
      // The locked look: a "Soon" tag on the button.
      EXPECT_EQ(e->transform()->Find("ComingSoon") != nullptr, !has_page);
      Tap(id);
      if (has_page) {
        EXPECT_FALSE(Bar()->IsOnMainTab());
        Tap(TabIds::Mine);
      } else {
        EXPECT_TRUE(Bar()->IsOnMainTab()) << "a coming-soon tab opens nothing";
        EXPECT_EQ(Bar()->CachedPage(id), nullptr);
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), "warning " + Loc::Get("Messages.ComingSoon"));
      }
    }
    Destroy(hud->transform()->root()->gameObject());
    Frame();
  }
}

TEST_F(HudTest, BadgeMapsRaiseAgainAfterAViewAndOpeningHides) {
  Build();
  Bar()->SetNotification(TabIds::Shop, true);
  EXPECT_TRUE(Badge(TabIds::Shop));
  Tap(TabIds::Shop);
  EXPECT_FALSE(Badge(TabIds::Shop)) << "opening marks it viewed";
  Tap(TabIds::Mine);
  Bar()->SetNotification(TabIds::Shop, true);
  EXPECT_TRUE(Badge(TabIds::Shop)) << "raising clears the viewed entry";
  Bar()->ClearNotification(TabIds::Shop);
  EXPECT_FALSE(Badge(TabIds::Shop));
  // Direct badges bypass the maps, but an opening still hides them.
  Bar()->SetNotificationDirect(TabIds::Drones, true);
  EXPECT_TRUE(Badge(TabIds::Drones));
  Tap(TabIds::Drones);
  EXPECT_FALSE(Badge(TabIds::Drones));
  // The maps outlive the bar: a new HUD shows a raised, unviewed flag at once.
  Bar()->SetNotification(TabIds::Upgrades, true);
  Destroy(hud->gameObject()->transform()->root()->gameObject());
  Frame();
  Build();
  EXPECT_TRUE(Badge(TabIds::Upgrades));
}

TEST_F(HudTest, HudBadgesFollowTheirSources) {
  bool can_prestige = true, supernova = false, drones = true, drones_visible = false, chest = true, new_items = true;
  int prestige_visits = 0;
  HookHandles held;
  // Two owners share the prestige tab: either lights it.
  held += HudTabs::Badge(TabIds::Prestige, {.shown = [&] { return can_prestige && prestige_visits == 0; },
                                            .opened = [&] { ++prestige_visits; }});
  held += HudTabs::Badge(TabIds::Prestige, {.shown = [&] { return supernova; }});
  held += HudTabs::Badge(TabIds::Drones, {.shown = [&] { return drones; }});
  held += HudTabs::Reveal(TabIds::Drones, [&] { return drones_visible; });
  held += HudTabs::Badge(TabIds::Shop, {.shown = [&] { return chest; }});
  held += HudTabs::Badge(TabIds::Inventory, {.shown = [&] { return new_items; }});
  Build();
  Frame();
  struct Row {
    TabIds tab;
    bool on;
    const char* why;
  };
  for (const Row& r : {Row{TabIds::Prestige, true, "can prestige"}, Row{TabIds::Drones, false, "drones not revealed"},
                       Row{TabIds::Shop, true, "free chest"}, Row{TabIds::Inventory, true, "new items"}})
    EXPECT_EQ(Badge(r.tab), r.on) << r.why;

  // Opening the prestige tab tells its badges; the one that is dismissed by a visit goes, the
  // other owner's brings the badge back.
  Tap(TabIds::Prestige);
  Tap(TabIds::Mine);
  EXPECT_EQ(prestige_visits, 1);
  EXPECT_FALSE(Badge(TabIds::Prestige));
  supernova = true;
  HudTabs::Changed();
  EXPECT_TRUE(Badge(TabIds::Prestige));

  drones_visible = true;
  hud->ApplyOnboarding();
  EXPECT_TRUE(Badge(TabIds::Drones));
  // Answers that move with time alone are asked again once a minute.
  chest = false;
  At(now + 30);
  EXPECT_TRUE(Badge(TabIds::Shop));
  At(now + 31);
  EXPECT_FALSE(Badge(TabIds::Shop));

  // An entry ends with its handle: the owner's badge goes with it.
  held.Clear();
  HudTabs::Changed();
  for (TabIds t : {TabIds::Prestige, TabIds::Drones, TabIds::Inventory}) EXPECT_FALSE(Badge(t)) << static_cast<int>(t);
}

TEST_F(HudTest, TabEntriesAreRefusedWithoutATabOrARuleAndOneRevealPerTab) {
  EXPECT_FALSE(HudTabs::Badge(TabIds::Mine, {.shown = [] { return true; }}).connected()) << "the main tab has none";
  EXPECT_FALSE(HudTabs::Badge(static_cast<TabIds>(9), {.shown = [] { return true; }}).connected());
  EXPECT_FALSE(HudTabs::Badge(TabIds::Shop, {}).connected()) << "no rule";
  EXPECT_FALSE(HudTabs::Pointer(TabIds::Shop, {}).connected());
  HookHandle first = HudTabs::Reveal(TabIds::Shop, [] { return false; });
  EXPECT_TRUE(first.connected());
  EXPECT_FALSE(HudTabs::Reveal(TabIds::Shop, [] { return true; }).connected()) << "the first reveal keeps the tab";
  EXPECT_FALSE(HudTabs::Revealed(TabIds::Shop));
  EXPECT_FALSE(HudTabs::BadgeShown(static_cast<TabIds>(-1))) << "a stray id is no tab";
  first.Disconnect();
  EXPECT_TRUE(HudTabs::Revealed(TabIds::Shop));
  // A handle that outlives a reset removes nothing of a later owner's.
  HookHandle old = HudTabs::Reveal(TabIds::Drones, [] { return false; });
  HudTabs::Reset();
  HookHandle later = HudTabs::Reveal(TabIds::Drones, [] { return false; });
  old.Disconnect();
  EXPECT_FALSE(HudTabs::Revealed(TabIds::Drones));
}

TEST_F(HudTest, RevealsHideTabButtonsAndPlacedObjectsAndPointersFollowTheirOwners) {
  bool shop = false, strip = false, point = false;
  HookHandles held;
  held += HudTabs::Reveal(TabIds::Shop, [&] { return shop; });
  held += HudTabs::Pointer(TabIds::Drones, [&] { return point; });
  Build();
  auto placed = ui::kit::Rect(hud->gameObject(), "Placed");
  held += HudTabs::RevealObject(Ref<GameObject>(placed.object()), [&] { return strip; });
  hud->ApplyOnboarding();
  EXPECT_FALSE(Bar()->ElementFor(TabIds::Shop)->gameObject()->activeSelf());
  EXPECT_TRUE(Bar()->ElementFor(TabIds::Prestige)->gameObject()->activeSelf()) << "a tab without a reveal shows";
  EXPECT_FALSE(placed.object()->activeSelf());
  EXPECT_FALSE(Pointer(TabIds::Drones));
  shop = strip = point = true;
  HudTabs::Changed();
  EXPECT_TRUE(Bar()->ElementFor(TabIds::Shop)->gameObject()->activeSelf());
  EXPECT_TRUE(placed.object()->activeSelf());
  EXPECT_TRUE(Pointer(TabIds::Drones));
  EXPECT_FALSE(Pointer(TabIds::Prestige)) << "no owner asked for one";
  // The placed object is gone before its entry: the reveal skips it.
  Destroy(placed.object());
  Frame();
  HudTabs::Changed();
}

TEST_F(HudTest, TabPointersAreAnimatedAndStayVisibleOverOpenPages) {
  HookHandle point = HudTabs::Pointer(TabIds::Prestige, [this] { return !PlayerData::HasOpenedTab(static_cast<std::int32_t>(TabIds::Prestige)); });
  Build();
  auto* pointer = Bar()->ElementFor(TabIds::Prestige)->Tutorial->GetComponent<widgets::TutorialUI>();
  ASSERT_NE(pointer, nullptr) << "a bobbing pointer, not a still arrow";
  EXPECT_TRUE(pointer->wantsPlay());
  EXPECT_TRUE(pointer->visualsOn());
  // Another tab's page covers the run: the pointer still shows the way to the prestige tab.
  Tap(TabIds::Shop);
  EXPECT_TRUE(pointer->visualsOn());
  Tap(TabIds::Prestige);
  EXPECT_FALSE(pointer->wantsPlay()) << "its own tab is open";
}

TEST_F(HudTest, TabPointersSitOnTheBarUnderWhatIsLaidOverItAndReachTheirIcons) {
  for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{720, 1560}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    test_support::ResetHeadlessUiScene(w, h);
    Build();
    Frame();
    const auto corners = [](const Transform* t) {
      std::array<Vec3, 4> c{};
      ui::RectTransform::On(t->gameObject())->GetWorldCorners(c.data());
      return c;  // bottom left, top left, top right, bottom right
    };
    const auto bar = corners(Bar()->transform());
    const float unit = (bar[1].y - bar[0].y) / kTabBarHeight;
    // What the HUD lays over the bar (the skill strip, the landscape list's cost tags) starts here.
    const float covered_from = bar[1].y + (RunLayout::kListBottom - kTabBarHeight) * unit;
    for (const Ref<TabBarElementUI>& el : Bar()->TabBarElements) {
      SCOPED_TRACE(static_cast<int>(el->Data.TabId));
      const auto pointer = corners(el->Tutorial->transform());
      const auto icon = corners(el->IconImage->transform());
      const auto cell = corners(el->transform());
      constexpr float kHalo = 6;
      EXPECT_LE(pointer[1].y + kHalo * unit, covered_from + 0.5f) << "the pointer and its halo stay under the strip";
      EXPECT_LT(pointer[0].y, icon[1].y) << "its tip reaches into the icon";
      EXPECT_GT(pointer[0].y, (icon[0].y + icon[1].y) / 2) << "and leaves most of it in view";
      EXPECT_GE(pointer[0].x, cell[0].x - 0.5f);
      EXPECT_LE(pointer[2].x, cell[2].x + 0.5f);
    }
  }
}

TEST_F(HudTest, TheRunStripStepsAsideForAnOpenPageOnlyInLandscape) {
  struct Case {
    int w, h;
    bool page_open, shown;
  } cases[] = {
      {720, 1280, false, true}, {720, 1280, true, true},  {720, 1560, true, true},
      {1280, 720, false, true}, {1280, 720, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.page_open ? " page open" : " main screen"));
    test_support::ResetHeadlessUiScene(c.w, c.h);
    Build();
    if (c.page_open) Tap(TabIds::Shop);
    Frame();
    Transform* strip = hud->transform()->Find("RunStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->gameObject()->activeSelf(), c.shown);
    if (c.page_open) {
      // Closing the page brings it back.
      Tap(TabIds::Shop);
      Frame();
      EXPECT_TRUE(strip->gameObject()->activeSelf());
    }
  }
}

TEST_F(HudTest, QueriesAnswerFalseWithoutAHud) {
  EXPECT_FALSE(GameplayUI::IsMainScreenCovered());
  Build();
  auto chest = ui::kit::Rect(hud->gameObject(), "Chest");
  hud->RevealPanels.push_back(chest.object());
  EXPECT_TRUE(GameplayUI::IsRevealPanelActive()) << "active with the main tab shown";
  EXPECT_TRUE(GameplayUI::IsMainScreenCovered());
  chest.Active(false);
  EXPECT_FALSE(GameplayUI::IsMainScreenCovered());
  Tap(TabIds::Inventory);
  EXPECT_TRUE(GameplayUI::IsMainScreenCovered());
  hud->SetEventMode(events::EventModeId::Gates);
  EXPECT_TRUE(Bar()->IsOnMainTab()) << "a layout switch sends the bar home";
  EXPECT_TRUE(GameplayUI::IsAwayFromOwnPlanet());
  Destroy(hud->gameObject()->transform()->root()->gameObject());
  Frame();
  EXPECT_EQ(GameplayUI::Instance, nullptr);
  EXPECT_FALSE(GameplayUI::IsAwayFromOwnPlanet());
  EXPECT_FALSE(GameplayUI::IsMainScreenCovered());
}

struct ToastProbe final : MilestoneToastSink {
  std::vector<std::string> shown;
  void Show(const std::string& m, bool skills) override { shown.push_back(m + (skills ? " +skills" : "")); }
};

TEST_F(HudTest, MilestoneToastsGoToTheLayoutsToast) {
  bool skills = false;
  Build();
  // The strip over the tab bar, waiting for its reveal: the toast sits higher once it shows.
  auto strip = ui::kit::Rect(hud->gameObject(), "Strip");
  hud->BottomStrip = strip.object();
  HookHandle reveal = HudTabs::RevealObject(hud->BottomStrip, [&] { return skills; });
  hud->ApplyOnboarding();
  ToastProbe main, dyson, solar;
  hud->MilestoneToast = &main;
  hud->ModeMilestoneToast(events::EventModeId::Solar) = &solar;
  hud->ShowMilestoneToast("a");
  skills = true;
  hud->ApplyOnboarding();
  hud->ShowMilestoneToast("b");
  GameplayUI::ActiveMode = events::EventModeId::Dyson;
  hud->ShowMilestoneToast("c");  // no dyson toast: the main one, placed by the strip
  hud->ModeMilestoneToast(events::EventModeId::Dyson) = &dyson;
  hud->ShowMilestoneToast("d");
  GameplayUI::ActiveMode.reset();
  GameplayUI::ActiveMode = events::EventModeId::Solar;
  hud->ShowMilestoneToast("e");
  GameplayUI::ActiveMode.reset();
  EXPECT_EQ(main.shown, (J{"a", "b +skills", "c +skills"}));
  EXPECT_EQ(dyson.shown, (J{"d"}));
  EXPECT_EQ(solar.shown, (J{"e"}));
}

TEST_F(HudTest, EveryFadeCompletionRunsOnce) {
  Build();
  J done;
  hud->FadeToBlack(0.5f, [&] { done.push_back("to black"); });
  driver.RunSeconds(0.2);
  hud->FadeFromBlack(0.5f, [&] { done.push_back("from black"); });
  EXPECT_TRUE(done.empty());
  driver.RunSeconds(0.3);
  EXPECT_TRUE(done.empty()) << "the first fade's time is not the second's";
  driver.RunSeconds(0.4);
  EXPECT_EQ(done, (J{"to black", "from black"}));
  EXPECT_FALSE(hud->LevelProgressParent->activeSelf()) << "from black hides the overlay";
  driver.RunSeconds(1);
  EXPECT_EQ(done.size(), 2u);

  hud->FadeToBlack(0.2f, [&] { done.push_back("black"); });
  driver.RunSeconds(0.4);
  EXPECT_TRUE(hud->LevelProgressParent->activeSelf()) << "stays black until a fade from black";
  EXPECT_FLOAT_EQ(hud->LevelProgressDarkImage->color().a, 1);

  // Without the overlay a fade completes at once.
  hud->LevelProgressParent = nullptr;
  hud->FadeFromBlack(1, [&] { done.push_back("at once"); });
  EXPECT_EQ(done.back(), "at once");
}

}  // namespace
}  // namespace orv::gameui::testing
