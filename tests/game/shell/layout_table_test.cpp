// The gameplay scene laid out on every frame shape, each page open, every HUD element revealed:
// each button that shows lies inside the frame and clear of the HUD's bars with its text whole,
// and each tutorial pointer's control takes a tap at its centre. The modes' card lists (shops and
// upgrades) on the same shapes: every card's text whole, a tall phone showing an upgrade list
// unscrolled and a landscape one more than two and a half cards. The modes' boards: four whole
// rows in view clear of the pinned own row, and the result popup without an empty band.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/theme.h"
#include "engine/ui/label.h"
#include "game/items/views/inventory_page.h"
#include "game/localization/localization.h"
#include "game/run/screens/block_kind_reveal.h"
#include "game/mining/sector_progress.h"
#include "game/shell/shell_scenes.h"
#include "game/shell/shell_util.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/ui/widgets/pointers.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "engine/render/camera.h"
#include "engine/platform/prefs.h"
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"
#include "game/events/dyson/screens/dyson_demo.h"
#include "game/events/dyson/screens/dyson_hud.h"
#include "game/events/exoplanet/screens/exoplanet_hud.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/gates/gates_event_system.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/gates/screens/gates_icon_column_place.h"
#include "game/events/gates/screens/gates_lobby_ui.h"
#include "game/events/gates/screens/gates_screens.h"
#include "game/events/gates/screens/gates_upgrades_popup.h"
#include "game/events/gates/scene/gates_run_scene.h"
#include "game/events/terraform/scene/terraform_mode_session.h"
#include "game/events/terraform/scene/terraform_scene_demo.h"
#include "game/events/terraform/screens/terraform_hud.h"
#include "game/events/dyson/screens/dyson_screens.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_panel_popup.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/solar/screens/solar_demo.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/events/terraform/screens/terraform_leaderboard_demo.h"
#include "game/events/terraform/screens/terraform_rank_popups.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/events/terraform/screens/terraform_screens_demo.h"
#include "game/events/tournament/screens/tournament_demo.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "engine/ui/scroll_view.h"
#include "game/ui/widgets/virtual_scroll_list.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/state/save_scheduler.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv {
namespace {

using gameui::TabIds;

struct Shape {
  int w, h;
};

struct Row {
  Shape shape;
  TabIds page;
  const char* name;
  const char* known = nullptr;  // a fault of that page's layout owned elsewhere: skipped with the reason
  bool second_weapon = false;   // a second weapon's row under the first
};

// The five frame shapes every table runs on: two phones, a tall phone, a tablet and landscape.
constexpr Shape kShapes[] = {{720, 1280}, {720, 1560}, {1080, 2340}, {1536, 2048}, {1280, 720}};

std::string ShapeName(Shape s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
void PrintTo(const Row& r, std::ostream* os) { *os << r.name << " at " << ShapeName(r.shape); }

// A table's test name: the row's name and its shape.
template <class R>
std::string NameAndShape(const ::testing::TestParamInfo<R>& info) {
  return std::string(info.param.name) + "_" + ShapeName(info.param.shape);
}

struct Page {
  TabIds id;
  const char* name;
};
// The skills page is the Items tab's second sub-tab.
constexpr Page kPages[] = {{TabIds::Mine, "Mine"},       {TabIds::Inventory, "Skills"}, {TabIds::Prestige, "Prestige"},
                           {TabIds::Shop, "Shop"},       {TabIds::Inventory, "Items"}, {TabIds::Drones, "Drones"}};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (Shape s : kShapes) {
    for (Page p : kPages) rows.push_back({s, p.id, p.name});
    rows.push_back({s, TabIds::Mine, "MineTwoWeapons", nullptr, true});
  }
  return rows;
}

// The Mine page's rows alone, for what the run's view keeps.
std::vector<Row> MineRows() {
  std::vector<Row> rows = Rows();
  std::erase_if(rows, [](const Row& r) { return r.page != TabIds::Mine; });
  return rows;
}

std::string Describe(const Rect& r) {
  std::ostringstream o;
  o << r.x << "," << r.y << " " << r.width << "x" << r.height;
  return o.str();
}

std::string PathOf(const GameObject* g) {
  std::string path;
  for (const Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
    path = "/" + t->gameObject()->name() + path;
  return path;
}

bool Under(const GameObject* hit, const GameObject* root) {
  for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

GameObject* FindNamed(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (int i = 0; i < root->transform()->childCount(); ++i)
    if (GameObject* g = FindNamed(root->transform()->GetChild(i)->gameObject(), name)) return g;
  return nullptr;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return x1 > x0 && y1 > y0 ? Rect::MinMaxRect(x0, y0, x1, y1) : Rect{};
}

// What of a button is drawn: its box clipped by every mask above it (empty when scrolled away).
Rect Shown(GameObject* g) {
  Rect box = test_support::WorldBox(g);
  for (const Transform* t = g->transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<ui::RectMask>()) box = Intersect(box, test_support::WorldBox(t->gameObject()));
  return box;
}

bool Letter(char32_t c) { return c > ' ' && c != '-' && c != '/' && c != 0x2014; }

// How a button's caption is cut, or empty when it reads whole: lines dropped, a line wider than
// its box, or a word broken over two lines because it fits no line.
std::string CutText(ui::Label* l) {
  const ui::TextLayout& t = l->CurrentLayout();
  // An icon alone (a sprite tag) is art sized by its box, not text to read.
  const bool words = std::any_of(t.items.begin(), t.items.end(), [](const ui::RichItem& i) {
    return i.kind == ui::RichItem::Kind::Char && Letter(i.cp);
  });
  if (t.pending || !words) return {};
  if (t.truncated) return "drops lines";
  const ui::RectTransform* r = l->rectTransform();
  const float room = r ? r->rect().width : 0;
  for (const ui::TextLine& line : t.lines)
    if (room > 0 && line.width > room + 1) return "runs out of its box's width";
  for (std::size_t i = 1; i < t.lines.size(); ++i) {
    const int at = t.lines[i].first_item;
    if (at <= 0 || at >= static_cast<int>(t.items.size())) continue;
    const ui::RichItem &before = t.items[at - 1], &after = t.items[at];
    if (before.kind == ui::RichItem::Kind::Char && after.kind == ui::RichItem::Kind::Char && Letter(before.cp) &&
        Letter(after.cp))
      return "breaks a word over two lines";
  }
  return {};
}

void CollectLabels(GameObject* g, std::vector<ui::Label*>& out) {
  if (!g->activeSelf()) return;
  if (auto* l = g->GetComponent<ui::Label>(); l && l->enabled() && !l->text().empty()) out.push_back(l);
  for (int i = 0; i < g->transform()->childCount(); ++i) CollectLabels(g->transform()->GetChild(i)->gameObject(), out);
}

// The gameplay scene on a frame of `shape` in `language`, every HUD element revealed.
class GameplaySceneTest : public test::DriverTest {
 protected:
  void Load(Shape shape, const char* language) {
    Input::SetScreenSize(shape.w, shape.h);
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage(language);
    ShowEverythingMode::Enabled = true;
    run::SectorProgress::SetCurrent(12);
    popups = gameui::GamePopupController::Create();
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    for (run::SpecialBlockIntroController* c : FindObjectsOfType<run::SpecialBlockIntroController>()) c->setEnabled(false);
    Frames(3);
    hud = gameui::GameplayUI::Instance;
  }
  void TearDown() override {
    if (popups) popups->CloseAllPopups({});
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    ShowEverythingMode::Enabled = false;
    Loc::SetLanguage("en");
    test::DriverTest::TearDown();
  }
  // Opens the tab of `page` (the Skills sub-tab for "Skills") and lets its motions settle.
  void OpenPage(TabIds page, const std::string& name) {
    ASSERT_NE(hud, nullptr);
    if (page != TabIds::Mine) {
      hud->TabBar->OpenTabByTabId(page);
      Frames(2);
      ASSERT_NE(hud->TabBar->GetActivePage(), nullptr) << name << " opens a page";
      if (name == "Skills") {
        auto* inventory = dynamic_cast<items::InventoryPage*>(hud->TabBar->GetActivePage());
        ASSERT_NE(inventory, nullptr);
        inventory->OpenSkillsSubTab();
        Frames(2);
        ASSERT_TRUE(inventory->IsSkillsSubTab());
      }
    }
    popups->CloseAllPopups({});
    Frames(30);  // opening motions settled
  }

  gameui::GamePopupController* popups = nullptr;
  gameui::GameplayUI* hud = nullptr;
};

class LayoutTable : public GameplaySceneTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    const Row& row = GetParam();
    Load(row.shape, "en");
    if (row.second_weapon) {
      PlayerData::GrantStartingCredits(PlayerData::UnlockCost());
      PlayerData::TryUnlock(AttackKind::DrillLance);
      Frames(3);
    }
  }
};

TEST_P(LayoutTable, ButtonsInsideTheFrameClearOfTheBarsAndPointersTakeTheirTaps) {
  const Row& row = GetParam();
  if (row.known) GTEST_SKIP() << row.known;
  ASSERT_NE(hud, nullptr);
  const Shape s = row.shape;
  ASSERT_NO_FATAL_FAILURE(OpenPage(row.page, row.name));

  GameObject* root = hud->gameObject();
  std::vector<GameObject*> bars = {FindNamed(root, "TopBar"), FindNamed(root, "RunStrip"), hud->TabBar->gameObject()};
  for (GameObject* bar : bars) ASSERT_NE(bar, nullptr);
  const Rect frame = Rect::MinMaxRect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h));

  // In landscape the side widget (the boost button) stands in the top bar's span between its
  // readouts, by design: there it must keep clear of the readouts instead.
  GameObject* side = hud->SideWidget.get();
  std::vector<Rect> readouts;
  for (ui::Label* l : {hud->GemText.get(), hud->CreditText.get(), hud->EnergyText.get()})
    if (l && l->gameObject()->activeInHierarchy()) readouts.push_back(test_support::WorldBox(l->transform()->parent()->gameObject()));

  int seen = 0;
  for (ui::Button* b : FindObjectsOfType<ui::Button>()) {
    GameObject* g = b->gameObject();
    if (!g->activeInHierarchy()) continue;
    const Rect shown = Shown(g);
    if (shown.width <= 0 || shown.height <= 0) continue;  // scrolled out of its list
    ++seen;
    const std::string where = PathOf(g) + " at " + Describe(shown);
    EXPECT_TRUE(test_support::Inside(shown, frame)) << where << " leaves the frame";
    std::vector<ui::Label*> captions;
    CollectLabels(g, captions);
    for (ui::Label* l : captions)
      if (const std::string cut = CutText(l); !cut.empty())
        ADD_FAILURE() << where << ": its text \"" << l->text() << "\" " << cut;
    bool own_bar = false;
    for (GameObject* bar : bars) own_bar = own_bar || Under(g, bar);
    if (own_bar) continue;
    if (side && Under(g, side) && test_support::Inside(shown, test_support::WorldBox(bars[0]))) {
      for (const Rect& r : readouts)
        EXPECT_TRUE(test_support::Apart(shown, r)) << where << " lies over a readout at " << Describe(r);
      continue;
    }
    // A bar that is hidden (the run strip while a page is open in landscape) covers nothing.
    for (GameObject* bar : bars)
      if (bar->activeInHierarchy()) {
        EXPECT_TRUE(test_support::Apart(shown, test_support::WorldBox(bar)))
            << where << " lies under " << bar->name() << " " << Describe(test_support::WorldBox(bar));
      }
  }
  EXPECT_GT(seen, 0);

  for (widgets::TutorialUI* pointer : FindObjectsOfType<widgets::TutorialUI>()) {
    if (!pointer->gameObject()->activeInHierarchy() || !pointer->visualsOn()) continue;
    const Transform* parent = pointer->transform()->parent();
    ui::Button* target = parent ? parent->gameObject()->GetComponentInParent<ui::Button>() : nullptr;
    if (!target) continue;
    const Rect box = test_support::WorldBox(target->gameObject());
    const Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
    EXPECT_TRUE(Under(ui::EventSystem::Raycast(centre).gameObject, target->gameObject()))
        << "the pointer's " << PathOf(target->gameObject()) << " does not take a tap at its centre";
  }
}

// The run's view keeps its room beside the weapon list: the camera draws only where no row
// shows, and the ship, wherever its path takes it over a few seconds, stays in that view and off
// every row, the second weapon's too.
class RunViewTable : public LayoutTable {};

TEST_P(RunViewTable, TheWeaponRowsLeaveTheShipsPathInTheRunsView) {
  const Row& row = GetParam();
  ASSERT_NE(hud, nullptr);
  auto* run = FindObjectOfType<run::PlanetMiningSetup>();
  Camera* camera = Camera::Main();
  ASSERT_TRUE(run && run->Ship() && camera);
  auto* list = FindObjectOfType<weapons::WeaponListPage>();
  ASSERT_NE(list, nullptr);
  Frames(30);
  std::vector<Rect> rows;
  for (const Ref<weapons::WeaponRowView>& r : list->Rows())
    if (r && r->gameObject()->activeInHierarchy()) rows.push_back(Shown(r->gameObject()));
  ASSERT_EQ(rows.size(), row.second_weapon ? 2u : 1u);
  const Rect view = camera->PixelRect();
  const Shape s = row.shape;
  // Portrait keeps a third of the height for the run, landscape the left of the list.
  if (s.h > s.w) { EXPECT_GE(view.height, 0.28f * static_cast<float>(s.h)) << Describe(view); }
  for (const Rect& r : rows)
    if (r.width > 0 && r.height > 0) {
      EXPECT_TRUE(test_support::Apart(r, view)) << "a row at " << Describe(r) << " lies in the run's view " << Describe(view);
    }
  for (int f = 0; f < 180; ++f) {
    Frames(1);
    const Vec3 p = camera->WorldToScreenPoint(run->Ship()->transform()->position());
    const Rect ship{p.x - 1, p.y - 1, 2, 2};
    ASSERT_TRUE(test_support::Inside(ship, view)) << "frame " << f << ": the ship at " << Describe(ship) << " leaves the view "
                                                  << Describe(view);
    for (const Rect& r : rows)
      ASSERT_TRUE(test_support::Apart(ship, r)) << "frame " << f << ": the ship at " << Describe(ship) << " under a row at " << Describe(r);
  }
}

// Every language on the narrowest portrait frame (and three of them in landscape), each page open:
// no text of the HUD, the tab bar or the page's cards drawn below the theme's smallest readable
// size, none cut, and no Japanese word broken over two lines (Chinese breaks between any two
// characters).
struct LanguageRow {
  const char* language;
  Shape shape;
  TabIds page;
  const char* name;
};

std::vector<LanguageRow> LanguageRows() {
  constexpr const char* kLanguages[] = {"en", "de", "fr", "es", "it", "pt-BR", "ru", "uk", "tr", "ar", "ja", "ko", "zh-TW"};
  std::vector<LanguageRow> rows;
  for (const char* l : kLanguages)
    for (Page p : kPages) rows.push_back({l, {720, 1280}, p.id, p.name});
  for (const char* l : {"de", "ar", "ja"})
    for (Page p : kPages) rows.push_back({l, {1280, 720}, p.id, p.name});
  return rows;
}
void PrintTo(const LanguageRow& r, std::ostream* os) { *os << r.name << " in " << r.language << " at " << ShapeName(r.shape); }

// The scripts Japanese writes its words in: a word is a run of one of them, the hiragana after a
// word belong to it.
int JapaneseScript(char32_t c) {
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005) return 1;
  if (c >= 0x3041 && c <= 0x309F) return 2;
  if (c >= 0x30A1 && c <= 0x30FF && c != 0x30FB) return 3;
  return 0;
}

// How a label's lines break a word: Latin, Cyrillic, Arabic and Korean words end at a space or a
// hyphen; Japanese ones at a change of script; Chinese characters are words of their own.
std::string SplitWord(ui::Label* l, bool japanese) {
  const ui::TextLayout& t = l->CurrentLayout();
  for (std::size_t i = 1; i < t.lines.size(); ++i) {
    const int at = t.lines[i].first_item;
    if (at <= 0 || at >= static_cast<int>(t.items.size())) continue;
    const ui::RichItem &before = t.items[at - 1], &after = t.items[at];
    if (before.kind != ui::RichItem::Kind::Char || after.kind != ui::RichItem::Kind::Char) continue;
    const char32_t a = before.cp, b = after.cp;
    if (!Letter(a) || !Letter(b)) continue;
    const int sa = JapaneseScript(a), sb = JapaneseScript(b);
    if (japanese && sa && sb) {
      if (sa == sb || sb == 2) return "breaks a Japanese word over two lines";
      continue;
    }
    const bool hangul = (a >= 0xAC00 && a <= 0xD7AF) || (b >= 0xAC00 && b <= 0xD7AF);
    const bool cjk = (a >= 0x2E80 && a <= 0x9FFF) || (b >= 0x2E80 && b <= 0x9FFF) || (a >= 0xFF00 && a <= 0xFFEF) ||
                     (b >= 0xFF00 && b <= 0xFFEF);
    if (cjk && !hangul) continue;
    return "breaks a word over two lines";
  }
  return {};
}

class LanguageTextTable : public GameplaySceneTest, public ::testing::WithParamInterface<LanguageRow> {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Load(GetParam().shape, GetParam().language);
  }
};

TEST_P(LanguageTextTable, EveryTextReadsWholeAtTheSmallestReadableSizeOrLarger) {
  const LanguageRow& row = GetParam();
  ASSERT_NE(hud, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenPage(row.page, row.name));

  const float minimum = ui::kit::Theme::Current().type.minimum;
  const bool japanese = std::string(row.language) == "ja";
  const ui::Canvas* canvas = hud->gameObject()->GetComponentInParent<ui::Canvas>();
  const float unit = canvas ? canvas->transform()->lossyScale().y : 1;
  std::vector<ui::Label*> labels;
  CollectLabels(hud->gameObject(), labels);
  if (gameui::TabPageBase* page = hud->TabBar->GetActivePage(); page && !Under(page->gameObject(), hud->gameObject()))
    CollectLabels(page->gameObject(), labels);
  int seen = 0;
  for (ui::Label* l : labels) {
    GameObject* g = l->gameObject();
    if (!g->activeInHierarchy()) continue;
    const Rect shown = Shown(g);
    if (shown.width <= 0 || shown.height <= 0) continue;  // scrolled out of its list
    const float scale = l->transform()->lossyScale().y;
    if (scale <= 0) continue;
    ++seen;
    const std::string where = PathOf(g) + " \"" + l->text() + "\"";
    const float size = l->activeFontSize() * scale / unit;
    EXPECT_GE(size, minimum - 0.01f) << where << " is drawn at " << size;
    if (const std::string cut = CutText(l); !cut.empty() && cut != "breaks a word over two lines")
      ADD_FAILURE() << where << " " << cut;
    if (const std::string split = SplitWord(l, japanese); !split.empty()) ADD_FAILURE() << where << " " << split;
  }
  EXPECT_GT(seen, 0);
}

std::string LanguageRowName(const ::testing::TestParamInfo<LanguageRow>& info) {
  std::string language = info.param.language;
  std::erase(language, '-');
  return language + "_" + info.param.name + "_" + ShapeName(info.param.shape);
}
INSTANTIATE_TEST_SUITE_P(LanguagesAndPages, LanguageTextTable, ::testing::ValuesIn(LanguageRows()), LanguageRowName);
INSTANTIATE_TEST_SUITE_P(ShapesAndPages, LayoutTable, ::testing::ValuesIn(Rows()), NameAndShape<Row>);
INSTANTIATE_TEST_SUITE_P(Shapes, RunViewTable, ::testing::ValuesIn(MineRows()), NameAndShape<Row>);

// --- the modes' card lists ---

enum class ModeList { TerraformShop, TerraformUpgrades, SolarShop, SolarUpgrades, ExoplanetShop, ExoplanetUpgrades };

struct ListRow {
  Shape shape;
  ModeList list;
  const char* name;
  bool upgrades;  // every card fits a tall phone unscrolled
};
void PrintTo(const ListRow& r, std::ostream* os) { *os << r.name << " at " << ShapeName(r.shape); }

std::vector<ListRow> ListRows() {
  struct List {
    ModeList id;
    const char* name;
    bool upgrades;
  };
  constexpr List kLists[] = {{ModeList::TerraformShop, "TerraformShop", false},
                             {ModeList::TerraformUpgrades, "TerraformUpgrades", true},
                             {ModeList::SolarShop, "SolarShop", false},
                             {ModeList::SolarUpgrades, "SolarUpgrades", false},
                             {ModeList::ExoplanetShop, "ExoplanetShop", false},
                             {ModeList::ExoplanetUpgrades, "ExoplanetUpgrades", true}};
  std::vector<ListRow> rows;
  for (Shape s : kShapes)
    for (List l : kLists) rows.push_back({s, l.id, l.name, l.upgrades});
  return rows;
}

// A headless UI scene of `shape` with the popup controller, the modes' demos made by a table's
// rows and every one of them gone at the end.
class PopupSceneTest : public ::testing::Test {
 protected:
  void Start(Shape shape) {
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    StoreFront::PriceOf = nullptr;
    test_support::ResetHeadlessUiScene(shape.w, shape.h);
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    if (popups) popups->CloseAllPopups({});
    driver.RunFrames(1);
    events::TerraformPopups::Uninstall();
    events::TerraformRankPopups::Uninstall();
    events::SolarPopups::Uninstall();
    events::ExoplanetPopups::Uninstall();
    for (events::EventSystem* s : registered) events::EventModeRegistry::Main().Unregister(*s);
    registered.clear();
    terraform.reset();
    terraform_board.reset();
    solar.reset();
    exoplanet.reset();
    dyson.reset();
    tournament.reset();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  // The board and result popups find a mode's system through the registry of modes.
  void Register(events::EventSystem& system) {
    events::EventModeRegistry::Main().Register(system);
    registered.push_back(&system);
  }

  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
  std::vector<events::EventSystem*> registered;
  std::unique_ptr<events::TerraformScreensDemo> terraform;
  std::unique_ptr<events::TerraformLeaderboardDemo> terraform_board;
  std::unique_ptr<events::SolarDemo> solar;
  std::unique_ptr<events::ExoplanetPopupsDemo> exoplanet;
  std::unique_ptr<events::DysonDemo> dyson;
  std::unique_ptr<events::TournamentDemo> tournament;
};

class ModeListTable : public PopupSceneTest, public ::testing::WithParamInterface<ListRow> {
 protected:
  void SetUp() override { Start(GetParam().shape); }
  // Opens the row's popup over its mode's demo; the popup, or null.
  events::EventPanelPopup* Open(ModeList list) {
    using namespace events;
    switch (list) {
      case ModeList::TerraformShop:
      case ModeList::TerraformUpgrades:
        terraform = std::make_unique<TerraformScreensDemo>(TerraformScreensDemo::Options{});
        TerraformPopups::Install(terraform->event(), popups);
        driver.RunFrames(3);
        if (!(list == ModeList::TerraformShop ? TerraformPopups::OpenShop() : TerraformPopups::OpenUpgrades())) return nullptr;
        break;
      case ModeList::SolarShop:
      case ModeList::SolarUpgrades:
        solar = std::make_unique<SolarDemo>(SolarDemo::Options{});
        SolarPopups::Install(solar->solar(), popups);
        driver.RunFrames(3);
        if (!SolarPopups::OpenIfFree(list == ModeList::SolarShop ? SolarPopups::Shop : SolarPopups::Upgrades)) return nullptr;
        break;
      case ModeList::ExoplanetShop:
      case ModeList::ExoplanetUpgrades:
        exoplanet = std::make_unique<ExoplanetPopupsDemo>(ExoplanetPopupsDemo::Options{});
        ExoplanetPopups::Install(exoplanet->event(), popups);
        driver.RunFrames(3);
        if (list == ModeList::ExoplanetShop ? !popups->Open(ExoplanetPopups::Shop, {}, false) : !ExoplanetPopups::OpenUpgrades())
          return nullptr;
        break;
    }
    driver.RunFrames(30);  // opening motions settled
    return dynamic_cast<events::EventPanelPopup*>(popups->ActivePopup());
  }
};

TEST_P(ModeListTable, CardsReadWholeAndAsManyShowAsTheShapeHasRoomFor) {
  const ListRow& row = GetParam();
  events::EventPanelPopup* popup = Open(row.list);
  ASSERT_NE(popup, nullptr) << row.name << " opens";
  const Rect frame = Rect::MinMaxRect(0, 0, static_cast<float>(row.shape.w), static_cast<float>(row.shape.h));
  int cards = 0, whole = 0;
  float worth = 0;  // cards' heights shown, in cards
  for (const events::EventPanelPopup::Card& c : popup->Cards) {
    GameObject* card = c.Root.get();
    if (!card || !card->activeInHierarchy()) continue;
    ++cards;
    const Rect box = test_support::WorldBox(card), shown = Shown(card);
    if (shown.width > 0 && shown.height > 0) {
      worth += shown.height / box.height;
      if (shown.height >= box.height - 1) ++whole;
      EXPECT_TRUE(test_support::Inside(shown, frame)) << "a card at " << Describe(shown) << " leaves the frame";
    }
    std::vector<ui::Label*> texts;
    CollectLabels(card, texts);
    for (ui::Label* l : texts)
      if (const std::string cut = CutText(l); !cut.empty()) ADD_FAILURE() << "\"" << l->text() << "\" " << cut;
  }
  ASSERT_GT(cards, 0);
  if (row.shape.w > row.shape.h) { EXPECT_GT(worth, 2.5f) << whole << " whole cards of " << cards; }
  // A tall phone (9:19.5) has the room for a whole list of upgrades.
  if (row.upgrades && row.shape.h * 9 >= row.shape.w * 19) { EXPECT_EQ(whole, cards) << "every upgrade unscrolled"; }
}

INSTANTIATE_TEST_SUITE_P(ShapesAndLists, ModeListTable, ::testing::ValuesIn(ListRows()), NameAndShape<ListRow>);

// --- the modes' boards ---

// A landscape board keeps four whole rows in view clear of the pinned own row, at the own row and
// scrolled to the leaders, with its buttons inside the frame and off the rows; the modes span the
// board's variants: a league line and two buttons, a stage panel and a stage cell with or without
// an icon.
enum class BoardMode { Tournament, Dyson, Solar, Terraform };

struct BoardRow {
  Shape shape;
  BoardMode mode;
  const char* name;
};
void PrintTo(const BoardRow& r, std::ostream* os) { *os << r.name << " at " << ShapeName(r.shape); }

std::vector<BoardRow> BoardRows() {
  constexpr BoardRow kModes[] = {{{}, BoardMode::Tournament, "TournamentBoard"},
                                 {{}, BoardMode::Dyson, "DysonBoard"},
                                 {{}, BoardMode::Solar, "SolarBoard"},
                                 {{}, BoardMode::Terraform, "TerraformBoard"}};
  std::vector<BoardRow> rows;
  for (Shape s : kShapes)
    for (BoardRow m : kModes) rows.push_back({s, m.mode, m.name});
  return rows;
}

class BoardTable : public PopupSceneTest, public ::testing::WithParamInterface<BoardRow> {
 protected:
  void SetUp() override { Start(GetParam().shape); }
  // The mode's board over its demo, the player far from the top; the popup, or null.
  events::EventBoardPopup* Open(BoardMode mode) {
    using namespace events;
    EventModeId id = EventModeId::Tournament;
    switch (mode) {
      case BoardMode::Tournament:
        tournament = std::make_unique<TournamentDemo>(TournamentDemo::Options{.own_rank = 37});
        TournamentScreens::Install(tournament->tournament(), popups);
        break;
      case BoardMode::Dyson:
        dyson = std::make_unique<DysonDemo>(DysonDemo::Options{.own_rank = 30});
        Register(dyson->system());
        DysonScreens::Install(dyson->event(), popups);
        id = EventModeId::Dyson;
        break;
      case BoardMode::Solar:
        solar = std::make_unique<SolarDemo>(SolarDemo::Options{});
        Register(solar->system());
        SolarScreens::Install(solar->solar(), popups);
        id = EventModeId::Solar;
        break;
      case BoardMode::Terraform:
        terraform_board = std::make_unique<TerraformLeaderboardDemo>(TerraformLeaderboardDemo::Options{.own_rank = 20});
        Register(terraform_board->event().system());
        TerraformRankPopups::Install(terraform_board->event(), popups);
        id = EventModeId::Terraform;
        break;
    }
    driver.RunFrames(3);
    if (!EventPopups::Open(id, EventPopupRole::Board, {})) return nullptr;
    driver.RunFrames(30);  // the answer in, the opening motion settled
    return dynamic_cast<EventBoardPopup*>(popups->ActivePopup());
  }
};

// The rows wholly in the list's view and clear of the pinned own row.
int WholeRowsClearOfThePin(const events::EventBoardPopup& board, std::string& seen) {
  widgets::VirtualScrollList* list = board.List.get();
  ui::ScrollView* sv = list ? (list->scrollRect ? list->scrollRect : list->GetComponent<ui::ScrollView>()) : nullptr;
  if (!sv || !sv->ViewRect()) return 0;
  const Rect view = test_support::WorldBox(sv->ViewRect()->gameObject());
  GameObject* pin = board.StickyRow ? board.StickyRow->gameObject() : nullptr;
  const bool pinned = pin && pin->activeInHierarchy();
  const Rect pin_box = pinned ? test_support::WorldBox(pin) : Rect{};
  seen = "view " + Describe(view) + (pinned ? ", pin " + Describe(pin_box) : std::string());
  int whole = 0;
  for (int i = 0; i < list->count(); ++i) {
    events::EventBoardRowUI* row = board.RowAt(i);
    if (!row) continue;
    const Rect box = test_support::WorldBox(row->gameObject());
    if (test_support::Inside(box, view) && (!pinned || test_support::Apart(box, pin_box))) ++whole;
  }
  return whole;
}

TEST_P(BoardTable, FourWholeRowsShowClearOfThePinnedRowAndTheButtonsStandInsideTheFrame) {
  const BoardRow& row = GetParam();
  events::EventBoardPopup* board = Open(row.mode);
  ASSERT_NE(board, nullptr) << row.name << " opens";
  ASSERT_TRUE(board->List && board->RowsRoot);
  ASSERT_GT(board->List->count(), 12) << "a board longer than its view";
  const Rect frame = Rect::MinMaxRect(0, 0, static_cast<float>(row.shape.w), static_cast<float>(row.shape.h));
  const Rect rows = test_support::WorldBox(board->RowsRoot.get());
  for (const char* when : {"at the own row", "scrolled to the leaders"}) {
    SCOPED_TRACE(when);
    std::string seen;
    EXPECT_GE(WholeRowsClearOfThePin(*board, seen), 4) << seen;
    for (ui::Button* b : {board->RewardsButton.get(), board->ProgressButton.get(), board->CloseButton.get()}) {
      if (!b || !b->gameObject()->activeInHierarchy()) continue;
      const Rect box = test_support::WorldBox(b->gameObject());
      EXPECT_TRUE(test_support::Inside(box, frame)) << PathOf(b->gameObject()) << " at " << Describe(box) << " leaves the frame";
      EXPECT_TRUE(test_support::Apart(box, rows)) << PathOf(b->gameObject()) << " at " << Describe(box) << " over the rows " << Describe(rows);
    }
    ui::ScrollView* sv = board->List->scrollRect ? board->List->scrollRect : board->List->GetComponent<ui::ScrollView>();
    ASSERT_NE(sv, nullptr);
    sv->StopMovement();
    sv->setVerticalNormalizedPosition(1);
    driver.RunFrames(15);  // the pin's motion settled
  }
}

// Where a label's widest line is drawn, in the frame's coordinates.
Rect DrawnText(ui::Label* l) {
  const ui::TextLayout& t = l->CurrentLayout();
  const Rect box = test_support::WorldBox(l->gameObject());
  const Rect local = l->rectTransform()->rect();
  float x0 = box.xMax(), x1 = box.xMin();
  for (const ui::TextLine& line : t.lines) {
    x0 = std::min(x0, box.x + line.x - local.x);
    x1 = std::max(x1, box.x + line.x - local.x + line.width);
  }
  return x1 > x0 ? Rect::MinMaxRect(x0, box.yMin(), x1, box.yMax()) : Rect{};
}

// A row's name and stage texts end a gap before its score, however long they run.
TEST_P(BoardTable, EachRowsTextsKeepAGapBeforeTheScore) {
  const BoardRow& row = GetParam();
  events::EventBoardPopup* board = Open(row.mode);
  ASSERT_NE(board, nullptr) << row.name << " opens";
  const float gap = ui::kit::Theme::Current().spacing.s - 0.5f;
  int scored = 0;
  for (int i = 0; i < board->List->count(); ++i) {
    events::EventBoardRowUI* r = board->RowAt(i);
    if (!r || !r->ScoreText || r->ScoreText->text().empty()) continue;
    const Rect score = DrawnText(r->ScoreText.get());
    ++scored;
    for (ui::Label* l : {r->NameText.get(), r->StageText.get()}) {
      if (!l || !l->gameObject()->activeInHierarchy() || l->text().empty()) continue;
      const Rect text = DrawnText(l);
      EXPECT_GE(score.xMin() - text.xMax(), gap)
          << "row " << i << ": \"" << l->text() << "\" ends at " << text.xMax() << ", its score \"" << r->ScoreText->text()
          << "\" starts at " << score.xMin();
    }
  }
  EXPECT_GT(scored, 4);
}

INSTANTIATE_TEST_SUITE_P(ShapesAndModes, BoardTable, ::testing::ValuesIn(BoardRows()), NameAndShape<BoardRow>);

// The result popup on the board's shapes: the claim button stands under the rewards card with no
// empty band between them, inside the panel.
class ResultTable : public PopupSceneTest, public ::testing::WithParamInterface<BoardRow> {
 protected:
  void SetUp() override { Start(GetParam().shape); }
};

TEST_P(ResultTable, TheClaimButtonFollowsTheRewardsWithoutAnEmptyBand) {
  using namespace events;
  dyson = std::make_unique<DysonDemo>(DysonDemo::Options{.own_rank = 4});
  Register(dyson->system());
  DysonScreens::Install(dyson->event(), popups);
  driver.RunFrames(3);
  ResultRecord result;
  result.key = "2027-01-19";
  result.final_rank = 4;
  result.member_count = 30;
  result.best = EventScore::FromValue(31250);
  result.stage = 5;
  result.rewards = {{"Gem", 300}, {"ChestLarge", 1}};
  ASSERT_TRUE(EventPopups::OpenClaim(EventModeId::Dyson, result, false, {}));
  driver.RunFrames(30);
  auto* claim = dynamic_cast<EventClaimPopup*>(popups->ActivePopup());
  ASSERT_NE(claim, nullptr);
  ASSERT_TRUE(claim->RewardsRoot && claim->ClaimButton && claim->ClaimButton->gameObject()->activeInHierarchy());
  const Rect card = test_support::WorldBox(claim->RewardsRoot->gameObject());
  const Rect button = test_support::WorldBox(claim->ClaimButton->gameObject());
  const Rect panel = test_support::WorldBox(claim->ClaimButton->transform()->parent()->gameObject());
  const float band = button.yMin() > card.yMax() ? button.yMin() - card.yMax() : card.yMin() - button.yMax();
  const kit::Spacing& sp = ui::kit::Theme::Current().spacing;
  // The frame's scale, from the button's laid-out width to its drawn one.
  const float scale = button.width / claim->ClaimButton->GetComponent<ui::RectTransform>()->rect().width;
  EXPECT_TRUE(test_support::Apart(card, button)) << "card " << Describe(card) << ", button " << Describe(button);
  EXPECT_LE(band, 2 * sp.xl * scale) << "card " << Describe(card) << ", button " << Describe(button);
  EXPECT_TRUE(test_support::Inside(button, panel)) << "button " << Describe(button) << ", panel " << Describe(panel);
}

std::vector<BoardRow> ResultRows() {
  std::vector<BoardRow> rows;
  for (Shape s : kShapes) rows.push_back({s, BoardMode::Dyson, "DysonResult"});
  return rows;
}
INSTANTIATE_TEST_SUITE_P(Shapes, ResultTable, ::testing::ValuesIn(ResultRows()), NameAndShape<BoardRow>);


// --- the modes' tab bars ---

// Each idle mode's tab bar on the five shapes: every tab's caption whole and all of them at one
// size, the longest one's (a longer word shrank its own tab's caption alone).
enum class TabBarMode { Dyson, Exoplanet, Terraform };

struct TabBarRow {
  Shape shape;
  TabBarMode mode;
  const char* name;
};
void PrintTo(const TabBarRow& r, std::ostream* os) { *os << r.name << " at " << ShapeName(r.shape); }

std::vector<TabBarRow> TabBarRows() {
  constexpr TabBarRow kModes[] = {{{}, TabBarMode::Dyson, "DysonTabs"},
                                  {{}, TabBarMode::Exoplanet, "ExoplanetTabs"},
                                  {{}, TabBarMode::Terraform, "TerraformTabs"}};
  std::vector<TabBarRow> rows;
  for (Shape s : kShapes)
    for (TabBarRow m : kModes) rows.push_back({s, m.mode, m.name});
  return rows;
}

class TabBarTable : public PopupSceneTest, public ::testing::WithParamInterface<TabBarRow> {
 protected:
  void SetUp() override { Start(GetParam().shape); }
};

TEST_P(TabBarTable, EveryTabsCaptionReadsWholeAtOneSize) {
  using namespace events;
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  GameObject* safe = ui::kit::Rect(canvas, "Safe").Fill().object();
  GameObject* bar = nullptr;
  switch (GetParam().mode) {
    case TabBarMode::Dyson: bar = DysonEventTabBar::Build(safe->transform())->gameObject(); break;
    case TabBarMode::Exoplanet: bar = ExoplanetEventTabBar::Build(safe->transform())->gameObject(); break;
    case TabBarMode::Terraform: {
      TerraformEventTabBar* tabs = TerraformEventTabBar::Build(safe->transform());
      tabs->ad_mode = [] { return true; };  // all four tabs
      bar = tabs->gameObject();
      break;
    }
  }
  ASSERT_NE(bar, nullptr);
  driver.RunFrames(5);
  // Each tab's caption: the first text under its button (a badge's mark comes after it).
  std::vector<ui::Label*> captions;
  for (ui::Button* b : bar->GetComponentsInChildren<ui::Button>()) {
    std::vector<ui::Label*> texts;
    CollectLabels(b->gameObject(), texts);
    if (!texts.empty()) captions.push_back(texts.front());
  }
  ASSERT_EQ(captions.size(), 4u);
  const float size = captions[0]->activeFontSize();
  for (ui::Label* l : captions) {
    EXPECT_NEAR(l->activeFontSize(), size, 0.01f) << "\"" << l->text() << "\" beside \"" << captions[0]->text() << "\"";
    if (const std::string cut = CutText(l); !cut.empty()) ADD_FAILURE() << "\"" << l->text() << "\" " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(ShapesAndModes, TabBarTable, ::testing::ValuesIn(TabBarRows()), NameAndShape<TabBarRow>);

// --- a mode entered from the gameplay scene ---

// The terraform mode walked into from the HUD's button on the five shapes: the HUD strip's lines
// keep clear of the HUD's wallet pills that stand beside them.
struct SceneRow {
  Shape shape;
  const char* name;
};
void PrintTo(const SceneRow& r, std::ostream* os) { *os << r.name << " at " << ShapeName(r.shape); }

std::vector<SceneRow> SceneRows() {
  std::vector<SceneRow> rows;
  for (Shape s : kShapes) rows.push_back({s, "TerraformLive"});
  return rows;
}

class ModeSceneTable : public GameplaySceneTest, public ::testing::WithParamInterface<SceneRow> {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    std::string error;
    const auto schedule =
        events::ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})", &error);
    ASSERT_TRUE(schedule) << error;
    demo = std::make_unique<events::TerraformSceneDemo>(*schedule, events::TerraformEventConfig(),
                                                        events::TerraformSceneDemo::Options{});
    events::EventModeRegistry::Main().Register(demo->event().system());
    Load(GetParam().shape, "en");
  }
  void TearDown() override {
    GameplaySceneTest::TearDown();
    if (demo) events::EventModeRegistry::Main().Unregister(demo->event().system());
    demo.reset();
  }
  std::unique_ptr<events::TerraformSceneDemo> demo;
};

TEST_P(ModeSceneTable, TheHudStripsLinesKeepClearOfTheWalletPills) {
  using namespace events;
  EventButtonUI* button = LiveEventButton(EventModeId::Terraform);
  ASSERT_NE(button, nullptr);
  button->Open();
  Frames(3);
  EventJoinPopup* entry = nullptr;
  for (gameui::Popup* p : popups->OpenPopups())
    if (auto* j = dynamic_cast<EventJoinPopup*>(p)) entry = j;
  ASSERT_NE(entry, nullptr);
  entry->OnJoinClicked();
  Frames(40);
  ASSERT_TRUE(TerraformModeSession::Active());
  TerraformScreenFrame* frame = FindObjectOfType<TerraformScreenFrame>();
  ASSERT_TRUE(frame && frame->Hud());
  ASSERT_TRUE(hud && hud->ModeWalletRow);
  std::vector<Rect> pills;
  Transform* row = hud->ModeWalletRow->transform();
  for (int i = 0; i < row->childCount(); ++i)
    if (GameObject* p = row->GetChild(i)->gameObject(); p->activeInHierarchy()) pills.push_back(test_support::WorldBox(p));
  ASSERT_FALSE(pills.empty()) << "the POP wallet shows";
  int seen = 0;
  for (const Ref<ui::Label>& l : {frame->Hud()->TimerText, frame->Hud()->GemsText, frame->Hud()->AdBoostText}) {
    if (!l || !l->gameObject()->activeInHierarchy()) continue;
    ++seen;
    const Rect box = test_support::WorldBox(l->gameObject());
    for (const Rect& p : pills)
      EXPECT_TRUE(test_support::Apart(box, p)) << "\"" << l->text() << "\" at " << Describe(box) << " touches a pill at " << Describe(p);
    if (const std::string cut = CutText(l.get()); !cut.empty()) ADD_FAILURE() << "\"" << l->text() << "\" " << cut;
  }
  EXPECT_GT(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModeSceneTable, ::testing::ValuesIn(SceneRows()), NameAndShape<SceneRow>);

// The gates lobby over the gameplay scene's own HUD in the mode's layout on the five shapes, a
// level prepared: the buttons the HUD keeps stand clear of the lobby's header and of every prize,
// and the lobby's bar clear of the waiting army.
class GatesLobbyTable : public GameplaySceneTest, public ::testing::WithParamInterface<SceneRow> {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    std::string error;
    schedule = *events::ParseEventsConfig("{}", &error);
    events::GatesEventSystem::Sources s;
    s.functions = &server.functions();
    s.clock = {[] { return kTuesday + 3600; }, [] { return 1000.0; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 100; };
    s.ignore_unlock = [] { return false; };
    s.track = [](const std::string&, const std::string&, const std::vector<AnalyticsValue>&) {};
    gates::GatesEventConfig config;
    config.Retired = false;
    system = std::make_unique<events::GatesEventSystem>(schedule, config, state, std::move(s));
    Load(GetParam().shape, "en");
  }
  void TearDown() override {
    if (hud) hud->SetEventMode(std::nullopt);
    if (GameObject* g = scene ? scene->gameObject() : nullptr) Destroy(g);
    Frames(1);
    GameplaySceneTest::TearDown();
    system.reset();
  }
  // The scene as the mode's feature makes it: the run scene, the lobby on its overlay and the
  // HUD's column placed beside it.
  void MakeScene() {
    scene = GameObject::Create("GatesEvent")->AddComponent<gates::GatesRunScene>();
    scene->Init(system->config().Gameplay, Camera::Main());
    lobby = gates::GatesLobbyUI::Build(scene->Hud()->LobbyRoot(), system.get());
    scene->gameObject()->AddComponent<gates::GatesIconColumnPlace>()->lobby = lobby;
  }

  static constexpr std::int64_t kTuesday = 1800316800;  // a window's start
  events::EventsConfig schedule;
  events::ScriptedEventServer server{events::EventModeId::Gates};
  events::GatesEventState state;
  std::unique_ptr<events::GatesEventSystem> system;
  Ref<gates::GatesRunScene> scene;
  Ref<gates::GatesLobbyUI> lobby;
};

std::vector<SceneRow> LobbyRows() {
  std::vector<SceneRow> rows;
  for (Shape s : kShapes) rows.push_back({s, "GatesLobby"});
  return rows;
}

TEST_P(GatesLobbyTable, TheHudsKeptButtonsStandClearOfTheHeaderAndThePrizes) {
  ASSERT_NE(hud, nullptr);
  hud->SetEventMode(events::EventModeId::Gates);
  MakeScene();
  ASSERT_TRUE(scene && lobby && lobby->Header());
  scene->Session().Prepare(system->NextLevel());
  lobby->gameObject()->SetActive(true);
  Frames(10);
  const gates::GatesWorld* world = scene->Session().World();
  ASSERT_NE(world, nullptr);
  // Where the field's camera draws a rock: the field's foot is world 0, its middle world x 0.
  const gates::GatesPlayfield& field = scene->Session().Field();
  const Rect on_screen = field.ScreenRect();
  const float ppu = field.PixelsPerUnit(), middle = on_screen.x + on_screen.width / 2;
  ASSERT_GT(ppu, 0);
  std::vector<Rect> rocks;
  for (const auto& rock : world->Rocks) {
    if (!rock || rock->Dead) continue;
    const float r = rock->WorldRadius();
    rocks.push_back(Rect::MinMaxRect(middle + (rock->Pos.x - r) * ppu, on_screen.y + (rock->Pos.y - r) * ppu,
                                     middle + (rock->Pos.x + r) * ppu, on_screen.y + (rock->Pos.y + r) * ppu));
  }
  ASSERT_FALSE(rocks.empty()) << "the level shows its prizes";
  ASSERT_TRUE(lobby->gameObject()->activeInHierarchy());
  // The army waits at the field's foot: the lobby's bar leaves it in view.
  const float ship_y = system->config().Gameplay.ShipY, reach = system->config().Gameplay.ShipSize;
  const Rect ship = Rect::MinMaxRect(middle + (world->ShipX - reach / 2) * ppu, on_screen.y + (ship_y - reach / 2) * ppu,
                                     middle + (world->ShipX + reach / 2) * ppu, on_screen.y + (ship_y + reach / 2) * ppu);
  ASSERT_NE(lobby->Bar(), nullptr);
  const Rect bar = test_support::WorldBox(lobby->Bar()->gameObject());
  EXPECT_TRUE(test_support::Apart(bar, ship)) << "the bar at " << Describe(bar) << " over the army at " << Describe(ship);
  const Rect header = test_support::WorldBox(lobby->Header()->gameObject());
  int seen = 0;
  for (ui::Button* b : FindObjectsOfType<ui::Button>()) {
    GameObject* g = b->gameObject();
    if (!g->activeInHierarchy() || !Under(g, hud->gameObject())) continue;
    const Rect box = test_support::WorldBox(g);
    if (box.width <= 0 || box.height <= 0) continue;
    ++seen;
    EXPECT_TRUE(test_support::Apart(box, header)) << PathOf(g) << " at " << Describe(box) << " over the header " << Describe(header);
    for (const Rect& r : rocks)
      EXPECT_TRUE(test_support::Apart(box, r)) << PathOf(g) << " at " << Describe(box) << " over a rock at " << Describe(r);
  }
  EXPECT_GT(seen, 0) << "the settings button stays";
}

// The ship upgrades over the lobby: the panel ends a margin under its last row of cards, one
// column tall or two wide, with no empty band at its foot.
TEST_P(GatesLobbyTable, TheUpgradesPanelEndsUnderItsLastCards) {
  ASSERT_TRUE(popups);
  HookHandles templates = gates::InstallGatesTemplates(*popups);
  ASSERT_TRUE(gates::OpenGatesUpgrades());
  Frames(30);
  auto* upgrades = dynamic_cast<gates::GatesUpgradesPopup*>(popups->ActivePopup());
  ASSERT_NE(upgrades, nullptr);
  ASSERT_TRUE(upgrades->PanelRect() && !upgrades->Cards.empty());
  const Rect panel = test_support::WorldBox(upgrades->PanelRect()->gameObject());
  float foot = panel.yMax();
  for (const events::EventPanelPopup::Card& c : upgrades->Cards)
    if (GameObject* g = c.Root.get(); g && g->activeInHierarchy()) foot = std::min(foot, Shown(g).yMin());
  const float scale = panel.width / upgrades->PanelRect()->rect().width;
  EXPECT_LE(foot - panel.yMin(), 2 * ui::kit::Theme::Current().spacing.l * scale)
      << "panel " << Describe(panel) << ", the last card's foot at " << foot;
  // Inside a card the effect line follows what stands above it, the description's last line or
  // the buy button, whichever ends lower: no blank band between them.
  for (const events::EventPanelPopup::Card& c : upgrades->Cards) {
    if (!c.Root || !c.Root->activeInHierarchy() || !c.Description || !c.Detail || !c.Button) continue;
    const float text_foot = test_support::WorldBox(c.Description->gameObject()).yMax() - c.Description->preferredHeight() * scale;
    const float above = std::min(text_foot, test_support::WorldBox(c.Button->gameObject()).yMin());
    const float band = above - test_support::WorldBox(c.Detail->gameObject()).yMax();
    EXPECT_LE(band, ui::kit::Theme::Current().spacing.s * scale) << PathOf(c.Root.get()) << " \"" << c.Description->text() << "\"";
  }
  popups->CloseAllPopups({});
  Frames(2);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GatesLobbyTable, ::testing::ValuesIn(LobbyRows()), NameAndShape<SceneRow>);

}  // namespace
}  // namespace orv
