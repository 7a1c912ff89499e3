// The weapon list page's tree: rows in the owned order with the unlock row last, a new weapon's
// row added before it, a reset rebuilding the list.
#include <gtest/gtest.h>

#include <algorithm>

#include "../state/state_fixture.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/line_attacks.h"
#include "game/weapons/ui/weapon_row_view.h"

namespace orv::test {
namespace {

using namespace orv::weapons;

class WeaponListPageTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    Engine::Reset();
    Input::SetScreenSize(720, 1280);
    ui::fonts::EnsureSystemFonts();
    SectorProgressHooks::CurrentPlanetHandler = [] { return 1; };
    PrestigeEffects::Installed.weapon_slot_bonus = [] { return 3; };
    PlayerData::GrantStartingCredits(starting_credits_);
  }
  void TearDown() override {
    WeaponListPage::OnboardingStage = nullptr;
    Engine::Reset();
    StateTest::TearDown();
  }
  BigDouble starting_credits_ = BigDouble::FromParts(1, 60);
  // A built page's only row (the starter weapon's); null when the page shows another count.
  WeaponRowView* OnlyRow() {
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    WeaponListPage* page = WeaponListPage::Build(canvas->transform());
    page->Init();
    EXPECT_EQ(page->Rows().size(), 1u);
    return page->Rows().size() == 1 ? page->Rows()[0].get() : nullptr;
  }
  // The first row of a page built on a screen of that shape (the engine reset first); null
  // without rows.
  WeaponRowView* FirstRowOn(int w, int h, ui::Canvas** canvas_out = nullptr) {
    Engine::Reset();
    Input::SetScreenSize(w, h);
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    if (canvas_out) *canvas_out = canvas;
    WeaponListPage* page = WeaponListPage::Build(canvas->transform());
    page->Init();
    return page->Rows().empty() ? nullptr : page->Rows()[0].get();
  }
  // What the list shows, top to bottom: a weapon kind's number, -1 for the unlock row, -2 for a
  // shown hide row.
  std::vector<int> Order(const WeaponListPage& page) {
    std::vector<int> out;
    Transform* parent = page.ElementsParent.get();
    for (int i = 0; parent && i < parent->childCount(); ++i) {
      GameObject* go = parent->GetChild(i)->gameObject();
      if (go->destroyPending()) continue;
      if (auto* row = go->GetComponent<WeaponRowView>()) {
        if (go->activeSelf()) out.push_back(static_cast<int>(row->Kind()));  // a row that went is off
      }
      else if (go->GetComponent<UnlockRowView>()) out.push_back(-1);
      else if (go->GetComponent<HideRowView>() && go->activeSelf()) out.push_back(-2);
    }
    return out;
  }
};

TEST_F(WeaponListPageTest, RowsFollowTheOwnedOrderWithTheUnlockRowLast) {
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::ChainArc));
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  WeaponListPage* page = WeaponListPage::Build(canvas->transform());
  page->Init();
  const int basic = 0, mortar = static_cast<int>(AttackKind::Mortar), chain = static_cast<int>(AttackKind::ChainArc),
            shuriken = static_cast<int>(AttackKind::Shuriken);
  EXPECT_EQ(Order(*page), (std::vector<int>{basic, mortar, chain, -1, -2}));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Shuriken));
  EXPECT_EQ(Order(*page), (std::vector<int>{basic, mortar, chain, shuriken, -1, -2}));
  ASSERT_EQ(page->Rows().size(), 4u);
  // A prestige reset of the weapons rebuilds the list from the starter: the rows that went are
  // off it at once, and their trees deleted only after the reset's frame and the next.
  Transform* content = page->ElementsParent.get();
  PlayerData::ResetAttacksToInitial();
  EXPECT_EQ(Order(*page), (std::vector<int>{basic, -1, -2}));
  FixedStepDriver driver;
  driver.RunFrames(2);
  EXPECT_EQ(content->childCount(), 6);
  driver.RunFrames(1);
  EXPECT_EQ(content->childCount(), 3);
  EXPECT_EQ(Order(*page), (std::vector<int>{basic, -1, -2}));
}

// A reset keeps the rows of the kinds still owned (the starter's) and shows them as new rows
// would: the starter's level, the pointer's idle time from zero, the unlock row shown again.
TEST_F(WeaponListPageTest, AResetKeepsTheStarterRowShownAsANewOne) {
  const std::int32_t max = PlayerData::MaxAttacks;
  PlayerData::MaxAttacks = 3;  // every weapon unlocked once the two below are
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::ChainArc));
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  WeaponListPage* page = WeaponListPage::Build(canvas->transform());
  page->Init();
  ASSERT_EQ(page->Rows().size(), 3u);
  ASSERT_TRUE(page->UnlockRow());
  EXPECT_FALSE(page->UnlockRow()->gameObject()->activeSelf()) << "nothing left to unlock";
  WeaponRowView* basic = page->Rows()[0].get();
  for (int i = 0; i < 4; ++i) basic->DoUpgrade();
  ASSERT_NE(basic->LevelText->text(), "Lv. 1");
  basic->TickUpgradeTutorial(1.5f);  // most of the pointer's idle time

  PlayerData::ResetAttacksToInitial();
  PlayerData::MaxAttacks = max;
  // A frame on (the rows that went are off the list at once, deleted a few frames later).
  Engine::Tick(1.0 / 60);
  EXPECT_EQ(Order(*page), (std::vector<int>{0, -1, -2}));
  ASSERT_EQ(page->Rows().size(), 1u);
  EXPECT_EQ(page->Rows()[0].get(), basic) << "kept, not built again";
  EXPECT_EQ(basic->LevelText->text(), "Lv. 1");
  basic->TickUpgradeTutorial(1.0f);
  EXPECT_FALSE(basic->UpgradeTutorial->wantsPlay()) << "the idle time starts again";
  ASSERT_TRUE(page->UnlockRow());
  EXPECT_TRUE(page->UnlockRow()->gameObject()->activeSelf());
  // Still the row that buys: one click, one level.
  basic->UpgradeButton->onClick.Emit();
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, 2);
  EXPECT_EQ(basic->LevelText->text(), "Lv. 2");
}

TEST_F(WeaponListPageTest, HideRowWaitsForOnboardingAndAsksTheHud) {
  int stage = 3, hides = 0;
  WeaponListPage::OnboardingStage = [&stage] { return stage; };
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  WeaponListPage* page = WeaponListPage::Build(canvas->transform());
  page->OnHideRequested = [&hides] { ++hides; };
  page->Init();
  EXPECT_EQ(Order(*page), (std::vector<int>{0, -1}));
  stage = 6;
  WeaponListPage::OnboardingChanged.Emit();
  EXPECT_EQ(Order(*page), (std::vector<int>{0, -1, -2}));
  ASSERT_TRUE(page->HideRow() && page->HideRow()->Button);
  page->HideRow()->Button->onClick.Emit();
  EXPECT_EQ(hides, 1);
}

TEST_F(WeaponListPageTest, RowReadsTheLevelAndBuysOnClick) {
  WeaponRowView* row = OnlyRow();
  ASSERT_TRUE(row && row->LevelText && row->UpgradeButton);
  const std::int32_t before = PlayerData::GetAttackState(AttackKind::Basic).Level;
  row->UpgradeButton->onClick.Emit();
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, before + 1);
  EXPECT_EQ(row->LevelText->text(), "Lv. " + std::to_string(before + 1));
  // A click that ends a hold which already repeated buys nothing more.
  row->Hold->hold.PointerDown({0, 0});
  ASSERT_TRUE(row->Hold->hold.Tick(0.5f, true));
  row->DoUpgrade();
  row->Hold->hold.PointerUp();
  row->UpgradeButton->onClick.Emit();
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, before + 2);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

using namespace orv::weapons;

// The basic row's upgrade pointer on screen: shown after the idle time while affordable, counted
// once per showing, hidden by a purchase; never on another weapon's row.
TEST_F(WeaponListPageTest, BasicRowShowsTheUpgradePointerAfterTheIdleTimeAndAPurchaseHidesIt) {
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::Mortar));
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  WeaponListPage* page = WeaponListPage::Build(canvas->transform());
  page->Init();
  ASSERT_EQ(page->Rows().size(), 2u);
  WeaponRowView* basic = page->Rows()[0].get();
  WeaponRowView* mortar = page->Rows()[1].get();
  ASSERT_TRUE(basic->UpgradeTutorial && mortar->UpgradeTutorial);
  auto shown = [](WeaponRowView* r) { return r->UpgradeTutorial->gameObject()->activeSelf() && r->UpgradeTutorial->wantsPlay(); };

  basic->TickUpgradeTutorial(1.9f);
  mortar->TickUpgradeTutorial(1.9f);
  EXPECT_FALSE(shown(basic)) << "not before the idle time";
  basic->TickUpgradeTutorial(0.2f);
  mortar->TickUpgradeTutorial(10);
  EXPECT_TRUE(shown(basic));
  EXPECT_FALSE(shown(mortar)) << "only the basic weapon's row";
  EXPECT_EQ(PlayerData::OnboardingWeaponHintShows(), 1);

  basic->UpgradeButton->onClick.Emit();
  EXPECT_FALSE(basic->UpgradeTutorial->wantsPlay()) << "a purchase hides it";
  EXPECT_EQ(PlayerData::OnboardingWeaponHintShows(), 1);

  // Skipped onboarding never shows it again.
  WeaponRowView::OnboardingSkipped = [] { return true; };
  basic->TickUpgradeTutorial(10);
  EXPECT_FALSE(basic->UpgradeTutorial->wantsPlay());
  WeaponRowView::OnboardingSkipped = nullptr;
}

// On narrow and tall phones the row is narrower than on the reference: the stars close up (and
// then shrink) so the info button never covers one.
TEST_F(WeaponListPageTest, StarsStayClearOfTheInfoButtonOnEveryShape) {
  auto world = [](ui::RectTransform* rt) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return orv::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
  };
  for (auto [w, h] : {std::pair{720, 1280}, {720, 1560}, {720, 1680}, {960, 1280}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ui::Canvas* canvas = nullptr;
    WeaponRowView* row = FirstRowOn(w, h, &canvas);
    ASSERT_TRUE(row);
    ui::Canvas::ForceUpdateCanvases();
    row->Update();
    ASSERT_TRUE(row->InfoButton && !row->StarImages.empty());
    const orv::Rect info = world(row->InfoButton->GetComponent<ui::RectTransform>());
    const orv::Rect last = world(row->StarImages.back()->rectTransform());
    const orv::Rect first = world(row->StarImages.front()->rectTransform());
    const orv::Rect upgrade = world(row->UpgradeButton->GetComponent<ui::RectTransform>());
    EXPECT_LT(last.xMax(), info.xMin());
    EXPECT_LT(info.xMax(), upgrade.xMin());
    EXPECT_GE(first.width, WeaponRowFit::kMinStarSize * canvas->scaleFactor() - 0.01f);
  }
}

// Out of the list's view a row is skipped whole by its box (its card grown by the cull margin): what
// it draws stays inside that box with the upgrade pointer shown at its scale-in's overshoot and
// the button at its punch's largest, on every shape.
TEST_F(WeaponListPageTest, EveryGraphicOfARowDrawsInsideItsCullBox) {
  for (auto [w, h] : {std::pair{720, 1280}, {720, 1560}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    WeaponRowView* row = FirstRowOn(w, h);
    ASSERT_TRUE(row);
    row->TickUpgradeTutorial(10);
    ASSERT_TRUE(row->UpgradeTutorial->gameObject()->activeInHierarchy());
    Transform* pointer = row->UpgradeTutorial->transform();
    ASSERT_GT(pointer->childCount(), 0);
    pointer->GetChild(0)->setLocalScale({1.12f, 1.12f, 1});  // what scales in and bobs
    row->UpgradeButton->transform()->setLocalScale({1.08f, 1.08f, 1});
    ui::Canvas::ForceUpdateCanvases();
    auto* card = row->GetComponent<ui::RectTransform>();
    ASSERT_TRUE(row->GetComponent<ui::MaskCull>());
    const float margin = row->GetComponent<ui::MaskCull>()->margin;
    const orv::Rect r = card->rect();
    const Matrix4x4 to_card = card->transform()->worldToLocalMatrix();
    int graphics = 0;
    for (ui::Graphic* g : row->gameObject()->GetComponentsInChildren<ui::Graphic>()) {
      if (!g->enabled() || g->Mesh().indices.empty()) continue;
      ++graphics;
      const orv::Rect b = g->MeshBounds();
      for (Vec2 p : {Vec2{b.xMin(), b.yMin()}, Vec2{b.xMin(), b.yMax()}, Vec2{b.xMax(), b.yMax()}, Vec2{b.xMax(), b.yMin()}}) {
        const Vec3 at = to_card.MultiplyPoint3x4(g->transform()->TransformPoint({p.x, p.y, 0}));
        EXPECT_GE(at.x, r.xMin() - margin) << g->gameObject()->name();
        EXPECT_LE(at.x, r.xMax() + margin) << g->gameObject()->name();
        EXPECT_GE(at.y, r.yMin() - margin) << g->gameObject()->name();
        EXPECT_LE(at.y, r.yMax() + margin) << g->gameObject()->name();
      }
    }
    EXPECT_GT(graphics, 10);
  }
}

// Scrolled through, a list whose rows out of view are culled records the same geometry as one
// that walks every row.
TEST_F(WeaponListPageTest, ACulledListDrawsWhatTheFullWalkDrawsAtEveryScroll) {
  for (AttackKind k : {AttackKind::Mortar, AttackKind::ChainArc, AttackKind::Shuriken, AttackKind::ScatterBurst,
                       AttackKind::TreeLightning})
    ASSERT_TRUE(PlayerData::TryUnlock(k));
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  WeaponListPage* page = WeaponListPage::Build(canvas->transform());
  page->Init();
  ASSERT_GE(page->Rows().size(), 6u);
  // The pointer below the first row shown at its full size (its scale-in is a tween).
  page->Rows()[0]->TickUpgradeTutorial(10);
  Transform* pointer = page->Rows()[0]->UpgradeTutorial->transform();
  ASSERT_GT(pointer->childCount(), 0);
  pointer->GetChild(0)->setLocalScale({1, 1, 1});
  // A view of about two rows, as on the main page.
  auto* view = page->GetComponent<ui::RectTransform>();
  view->setAnchors({0, 0}, {1, 0});
  view->setPivot({0.5f, 0});
  view->setSizeDelta({0, 400});
  view->setAnchoredPosition({0, 100});
  ui::Canvas::ForceUpdateCanvases();
  auto* content = page->ElementsParent->gameObject()->GetComponent<ui::RectTransform>();
  ASSERT_TRUE(content);
  Camera* overlay = ui::detail::OverlayCamera(true);
  auto record = [&](bool cull) {
    ui::detail::SetMaskCulling(cull);
    DrawRecorder rec;
    rec.RecordCamera(*overlay);
    ui::detail::SetMaskCulling(true);
    std::vector<std::uint8_t> bytes;
    auto add = [&bytes](const void* p, std::size_t n) {
      bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    };
    add(rec.Vertices().data(), rec.Vertices().size_bytes());
    add(rec.Indices().data(), rec.Indices().size_bytes());
    for (const DrawRecorder::Command& c : rec.Commands()) {
      add(&c.material, sizeof c.material);
      add(&c.texture, sizeof c.texture);
      add(&c.index_count, sizeof c.index_count);
    }
    return bytes;
  };
  auto walks_last_row = [&] {
    std::vector<ui::detail::DrawItem> items;
    std::vector<ui::detail::ClipNode> clips;
    ui::detail::Walk(*canvas, items, clips);
    const auto* card = page->Rows().back()->GetComponent<ui::Graphic>();
    return std::any_of(items.begin(), items.end(), [card](const auto& it) { return it.graphic == card; });
  };
  for (float y = -200; y <= 1400; y += 13) {
    SCOPED_TRACE(y);
    content->setAnchoredPosition({0, y});
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(record(true), record(false));
  }
  content->setAnchoredPosition({0, 0});
  ui::Canvas::ForceUpdateCanvases();
  EXPECT_FALSE(walks_last_row()) << "the last row is out of view at the top";
}

class WeaponRowCreditsTest : public WeaponListPageTest {
 protected:
  WeaponRowCreditsTest() { starting_credits_ = BigDouble::Zero(); }
};

// Credits arrive many times a frame under fire; the upgrade button follows them by the frame's end,
// and a purchase that leaves too little turns it off at once.
TEST_F(WeaponRowCreditsTest, UpgradeButtonFollowsTheCreditsWithinTheFrame) {
  WeaponRowView* row = OnlyRow();
  ASSERT_TRUE(row && row->UpgradeButton);
  Engine::Tick(1.0 / 60);
  EXPECT_FALSE(row->UpgradeButton->interactable());
  const BigDouble cost = WeaponRowModel(AttackKind::Basic).NextCost();
  // Several payments inside one frame, together a little more than one level.
  for (double part : {0.3, 0.3, 0.3, 0.2}) PlayerData::Award(cost * BigDouble(part));
  Engine::Tick(1.0 / 60);
  EXPECT_TRUE(row->UpgradeButton->interactable());
  row->UpgradeButton->onClick.Emit();
  EXPECT_FALSE(row->UpgradeButton->interactable()) << "what is left does not buy the next level";
  Engine::Tick(1.0 / 60);
  EXPECT_FALSE(row->UpgradeButton->interactable());
}

// A row whose object goes at the end of the frame is not drawn again: that frame it neither fits
// itself to the card, nor moves its cooldown bar, nor turns its button's face. The pointer's rules
// run all the same, since they count its showings in the save.
TEST_F(WeaponListPageTest, ARowThatGoesDrawsNothingMoreButStillCountsThePointer) {
  for (const bool going : {false, true}) {
    SCOPED_TRACE(going ? "going" : "staying");
    Engine::Reset();
    Input::SetScreenSize(720, 1680);
    Engine::Tick(1.0 / 60);  // a frame's time for the row's own Update below
    PlayerData::GrantStartingCredits(starting_credits_);
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    WeaponListPage* page = WeaponListPage::Build(canvas->transform());
    page->Init();
    ASSERT_FALSE(page->Rows().empty());
    WeaponRowView* row = page->Rows()[0].get();
    ui::Canvas::ForceUpdateCanvases();
    auto* upgrade = row->UpgradeButton->GetComponent<ui::RectTransform>();
    const float built_width = upgrade->sizeDelta().x;
    const WeaponRowFit fit = WeaponRowFit::For(row->GetComponent<ui::RectTransform>()->rect().width, WeaponRowView::kStarImages);
    ASSERT_NE(fit.upgrade_width, built_width) << "a shape whose row is narrowed";
    row->CooldownImage->setFillAmount(0.5f);
    row->TickUpgradeTutorial(1.99f);  // the pointer's idle time but for its last moment
    const std::int32_t shows = PlayerData::OnboardingWeaponHintShows();
    ASSERT_TRUE(row->UpgradeButton->interactable());

    if (going) Destroy(row->gameObject());
    row->Update();
    PlayerData::ResetCreditsForPrestige();  // the button can no longer buy
    row->LateUpdate();
    EXPECT_EQ(PlayerData::OnboardingWeaponHintShows(), shows + 1);
    EXPECT_EQ(upgrade->sizeDelta().x, going ? built_width : fit.upgrade_width);
    EXPECT_EQ(row->CooldownImage->fillAmount(), going ? 0.5f : 0.f);
    EXPECT_EQ(row->UpgradeButton->interactable(), going);
  }
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

using namespace orv::weapons;

// A row's name: the run's weapon's own when it has one; before the run built the weapon (the
// list hears a purchase before the ship does), the name a mode on the main run gives the kind;
// else the kind's own.
TEST_F(WeaponListPageTest, ARowNamesTheWeaponAsTheRunWillBuildIt) {
  WeaponRowView* row = OnlyRow();
  ASSERT_TRUE(row && row->AttackNameText);
  const std::string own = Loc::WeaponName(AttackKind::Basic);
  struct Case {
    const char* mode_name;  // null: no mode on the main run
    const char* runtime_name;
    std::string shown;
  };
  for (const Case& c : {Case{nullptr, nullptr, own}, Case{"", nullptr, own}, Case{"Solar Lance", nullptr, "Solar Lance"},
                        Case{"Solar Lance", "Sun Lance", "Sun Lance"}}) {
    SCOPED_TRACE(c.mode_name ? c.mode_name : "no mode");
    EventWeaponHooks::WeaponName = nullptr;
    if (c.mode_name) EventWeaponHooks::WeaponName = [n = std::string(c.mode_name)](AttackKind) { return n; };
    std::shared_ptr<Attack> runtime;
    if (c.runtime_name) {
      runtime = std::make_shared<BasicLineAttack>();
      runtime->Name = c.runtime_name;
    }
    row->RebindRuntime(runtime.get());
    EXPECT_EQ(row->AttackNameText->text(), c.shown);
  }
  EventWeaponHooks::WeaponName = nullptr;
}

}  // namespace
}  // namespace orv::test
