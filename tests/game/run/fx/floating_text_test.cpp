// Floating texts: merging, caps, life extension and the explosive throttle, on timelines.
#include <algorithm>
#include <limits>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/label.h"
#include "fx_run_fixture.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/reward_router.h"

namespace orv::test {
namespace {

using run::FloatingTextItem;
using run::FloatingTextManager;

class FloatingTextTest : public FxRunTest {
 protected:
  void SetUp() override {
    FxRunTest::SetUp();
    grid = Filled(40, {{20, 20, BlockKind::Explosive}, {30, 20, BlockKind::Explosive}});
    frame = run::PlanetFrame(grid.get(), 20.0f);  // cell size 1
    router = std::make_unique<run::RewardRouter>(nullptr, nullptr, nullptr, 10, 1);
    manager = FloatingTextManager::Create();
    manager->Bind(&frame, router.get(), nullptr, nullptr, &config);
  }
  void Pay(int x, int y, double amount, BlockKind kind = BlockKind::Normal) {
    router->CreditAwarded.Emit(x, y, BigDouble(amount), kind);
  }
  // Every live item steps dt, as the engine would once per frame.
  void Advance(float dt) {
    now += dt;
    auto live = manager->Live();
    for (FloatingTextItem* i : live) i->Step(dt);
  }
  std::vector<FloatingTextItem*> Credits() const {
    std::vector<FloatingTextItem*> out;
    for (auto* i : manager->Live())
      if (i->Category == FloatingTextManager::CatCredit) out.push_back(i);
    return out;
  }

  run::FloatingTextConfig config;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<run::RewardRouter> router;
  FloatingTextManager* manager = nullptr;
};

TEST(ReadablePointsTest, AWideViewGrowsTextsToTheirFloor) {
  struct Case {
    const char* view;
    float points, min_pixels, half_height, viewport, scale, expect;
  } cases[] = {
      // 8 world units over 640 px: 80 px a unit, so 6 points (0.6 units) draw 48 px: kept.
      {"close view", 6, 22, 4, 640, 1, 6},
      // 24 units over 426 px: 17.75 px a unit; 22 px needs 1.239 units, 12.39 points.
      {"widest view over the visible strip", 6, 22, 12, 426, 1, 22 / (0.1f * 426 / 24)},
      // The same on a 1.5x screen: the viewport has 1.5x the pixels, the floor too.
      {"same view on a denser screen", 6, 22, 12, 639, 1.5f, 22 / (0.1f * 639 / 24 / 1.5f)},
      {"camera not laid out", 6, 22, 12, 0, 1, 6},
      {"no floor", 6, 0, 12, 426, 1, 6},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(run::ReadablePoints(c.points, c.min_pixels, c.half_height, c.viewport, c.scale), c.expect, 1e-3) << c.view;
}

TEST_F(FloatingTextTest, TextsThroughAWideCameraDrawAtLeastTheirFloorAndKeepApartInStep) {
  Input::SetScreenSize(720, 1280);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 12;
  cam->rect = Rect{0, 0.5f, 1, 0.33f};  // the strip the HUD leaves open
  manager->Bind(&frame, router.get(), nullptr, cam, &config);
  Pay(10, 10, 100);
  Pay(30, 10, 100);  // 20 units away: outside even the grown absorb radius
  ASSERT_EQ(Credits().size(), 2u);
  const float px_per_unit = cam->PixelRect().height / 24;
  for (FloatingTextItem* t : Credits())
    EXPECT_GE(t->Text->fontSize() * ui::WorldLabel::kUnitsPerPoint * px_per_unit, config.MinRewardPixels - 0.01f);
  // Merging reaches as far as the text grew.
  const float grow = Credits()[0]->Text->fontSize() / config.RewardTextSize;
  ASSERT_GT(grow, 1.5f);
  Pay(10 + static_cast<int>(config.AbsorbRadiusWorld * 1.4f), 10, 1);
  EXPECT_EQ(Credits().size(), 2u) << "absorbed by the grown radius";
}

// Where an amount goes against the camera's view: one off the view shows at its edge unless a live
// text takes it (any, however far); one in the view merges only within the radius.
TEST_F(FloatingTextTest, AmountsOffTheViewShowAtItsEdgeOrMergeIntoALiveText) {
  Input::SetScreenSize(720, 1280);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 10;  // 20 units tall, 11.25 wide: no text grows
  struct Case {
    const char* name;
    bool live_text_first;  // a text over the centre cell (world 0.5, 0.5) first
    int x, y;
    std::size_t texts;
  } cases[] = {
      {"off the view, nothing live: a text at the view's edge", false, 39, 20, 1},
      {"off the view, a live text 19 units away takes it", true, 39, 20, 1},
      {"in the view 6 units away, beyond the radius: a text of its own", true, 20, 26, 2},
      {"in the view 2 units away: merged", true, 20, 22, 1},
  };
  const float margin = config.ScreenEdgeMargin;
  for (const Case& c : cases) {
    manager->Bind(&frame, router.get(), nullptr, cam, &config);  // starts without texts
    if (c.live_text_first) Pay(20, 20, 1);
    Pay(c.x, c.y, 5);
    const auto texts = Credits();
    ASSERT_EQ(texts.size(), c.texts) << c.name;
    BigDouble sum = BigDouble::Zero();
    for (FloatingTextItem* t : texts) {
      sum += t->Amount();
      const Vec3 v = cam->WorldToViewportPoint(t->BasePos);
      EXPECT_TRUE(v.x >= margin - 1e-4f && v.x <= 1 - margin + 1e-4f && v.y >= margin - 1e-4f &&
                  v.y <= 1 - margin + 1e-4f)
          << c.name << ": a text outside the view at " << v.x << ", " << v.y;
    }
    EXPECT_EQ(sum, BigDouble(c.live_text_first ? 6 : 5)) << c.name;
  }
}

// A panel over the top of the view sets a ceiling: a text that would rise under it starts low
// enough to end its rise below it; without one, or with one far above, it starts at its cell.
TEST_F(FloatingTextTest, ATextStartsLowEnoughToEndItsRiseUnderTheCeiling) {
  Input::SetScreenSize(720, 1280);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 10;  // world y 5 is screen row 960
  constexpr float kNone = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float ceiling;  // screen row, pixels from the bottom
    bool lowered;
  } cases[] = {
      {"no ceiling", kNone, false},
      {"a panel's foot at row 960, world 5", 960, true},
      {"a ceiling above the whole rise", 1270, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookHandle ceiling = FloatingTextManager::TextCeiling.Install([&c](float, float) { return c.ceiling; });
    manager->Bind(&frame, router.get(), nullptr, cam, &config);
    Pay(20, 23, 5);  // the cell's centre is world (0.5, 3.5)
    const auto texts = Credits();
    ASSERT_EQ(texts.size(), 1u);
    FloatingTextItem* t = texts[0];
    EXPECT_EQ(t->BasePos.y < 3.5f - 0.01f, c.lowered) << "starts at " << t->BasePos.y;
    float top = -kNone;
    for (float age = 0; age < t->LifeTime(); age += 0.05f) {
      Advance(0.05f);
      if (!t->Alive()) break;
      top = std::max(top, t->transform()->position().y + t->Box().y / 2);
    }
    const float limit = cam->ScreenToWorldPoint({360, std::min(c.ceiling, 1280.0f), 0}).y;
    EXPECT_LE(top, limit + 1e-3f) << "the text's top rises to " << top;
  }
}

// A panel under the view sets a floor: a text whose cell lies over it starts high enough for its
// foot to clear the panel's top; without one, or with one below its cell, it starts at its cell.
TEST_F(FloatingTextTest, ATextStartsHighEnoughForItsFootToClearTheFloor) {
  Input::SetScreenSize(720, 1280);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 10;  // world y 3.5 is screen row 864
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float floor;  // screen row, pixels from the bottom
    bool raised;
  } cases[] = {
      {"no floor", kNone, false},
      {"a list's top at row 900, over the cell", 900, true},
      {"a floor well under the cell", 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookHandle floor = FloatingTextManager::TextFloor.Install([&c](float, float) { return c.floor; });
    manager->Bind(&frame, router.get(), nullptr, cam, &config);
    Pay(20, 23, 5);  // the cell's centre is world (0.5, 3.5)
    const auto texts = Credits();
    ASSERT_EQ(texts.size(), 1u);
    FloatingTextItem* t = texts[0];
    EXPECT_EQ(t->BasePos.y > 3.5f + 0.01f, c.raised) << "starts at " << t->BasePos.y;
    if (c.floor > 0) {
      const float limit = cam->ScreenToWorldPoint({360, c.floor, 0}).y;
      EXPECT_GE(t->BasePos.y - t->Box().y / 2, limit - 1e-3f) << "the text's foot starts at " << t->BasePos.y - t->Box().y / 2;
    }
  }
}

TEST_F(FloatingTextTest, NearbyAmountsMergeAndTheLabelShowsTheirSum) {
  Pay(5, 5, 100);
  Pay(6, 5, 250);  // 1 unit away, inside the absorb radius
  ASSERT_EQ(Credits().size(), 1u);
  EXPECT_EQ(Credits()[0]->Amount(), BigDouble(350));
  Advance(0.01f);
  EXPECT_EQ(Credits()[0]->Text->text(), "+350 CR");
  Pay(5, 5, 0);
  Pay(5, 5, -3);
  EXPECT_EQ(Credits()[0]->Amount(), BigDouble(350));
}

TEST_F(FloatingTextTest, TheCapMergesIntoTheNearestAbsorbingTextButIsNotAHardLimit) {
  Pay(0, 0, 1);
  Pay(10, 0, 1);
  Pay(20, 0, 1);
  ASSERT_EQ(Credits().size(), 3u);
  Pay(28, 0, 5);  // 8 units from the nearest, beyond the absorb radius: over the cap, so it merges
  ASSERT_EQ(Credits().size(), 3u);
  const auto texts = Credits();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](auto* i) { return i->Amount() == BigDouble(6); }), 1);
  // Once no credit text absorbs any more (all fading), a fourth one is shown.
  Advance(0.8f);
  for (auto* i : Credits()) EXPECT_FALSE(i->Absorbing());
  Pay(28, 0, 5);
  EXPECT_EQ(Credits().size(), 4u);
  // Categories are capped each by itself.
  router->EnergyAwarded.Emit(0, 0, 3);
  EXPECT_EQ(manager->LiveCount(FloatingTextManager::CatEnergy), 1);
}

TEST_F(FloatingTextTest, MergesExtendLifeUpToTheLongestLifeAndStopNearTheEnd) {
  // With the default fade a text stops absorbing (it fades) before 2.5 s; a short fade shows the ceiling.
  config.FadeFraction = 0.05f;
  Pay(5, 5, 1);
  FloatingTextItem* t = Credits()[0];
  EXPECT_FLOAT_EQ(t->LifeTime(), 1.0f);
  // A merge at age 0.6 keeps it alive 0.7 s from there.
  Advance(0.6f);
  ASSERT_TRUE(t->Absorbing());
  Pay(5, 5, 1);
  EXPECT_FLOAT_EQ(t->LifeTime(), 1.3f);
  // Repeated merges push the life on, never past 2.5 s.
  for (int i = 0; i < 30; ++i) {
    Advance(0.05f);
    if (t->Absorbing()) Pay(5, 5, 1);
  }
  EXPECT_FLOAT_EQ(t->LifeTime(), 2.5f);
  // With 0.25 s of life or less left it no longer takes merges: a new text starts.
  while (t->Alive() && t->LifeTime() - t->Age() > 0.25f) Advance(0.05f);
  ASSERT_TRUE(t->Alive());
  const BigDouble before = t->Amount();
  Pay(5, 5, 7);
  EXPECT_EQ(t->Amount(), before);
  EXPECT_EQ(Credits().size(), 2u);
  // It expires through its callback and leaves the live list.
  Advance(0.3f);
  EXPECT_FALSE(t->Alive());
  EXPECT_EQ(Credits().size(), 1u);
}

TEST_F(FloatingTextTest, GoldCreditsTintTheTextUntilItExpires) {
  Pay(5, 5, 10);
  FloatingTextItem* t = Credits()[0];
  EXPECT_FALSE(t->Gold());
  Pay(5, 6, 100, BlockKind::Gold);
  EXPECT_TRUE(t->Gold());
  Pay(5, 5, 10);
  EXPECT_TRUE(t->Gold());
  Advance(0.01f);
  EXPECT_FLOAT_EQ(t->Text->color.g, config.GoldCreditColor.g);
}

TEST_F(FloatingTextTest, ExplosiveTextsAreThrottledAndNewTextsAvoidLiveOnes) {
  grid->StampPoint(20, 20, 5);
  ASSERT_EQ(manager->LiveCount(FloatingTextManager::CatFlavor), 1);
  const Vec3 flavour = manager->Live()[0]->BasePos;
  // A credit text at the same cell is nudged up until it clears the flavour text.
  Pay(20, 20, 5);
  ASSERT_EQ(Credits().size(), 1u);
  const float clearance = (Credits()[0]->Box().y + manager->Live()[0]->Box().y) / 2;
  EXPECT_GE(Credits()[0]->BasePos.y - flavour.y, clearance);
  EXPECT_LT(Credits()[0]->BasePos.y - flavour.y, clearance + config.MinSeparation);
  // A second explosive 0.3 s later shows no text; one after the interval does.
  Advance(0.3f);
  grid->StampPoint(30, 20, 5);
  EXPECT_EQ(manager->LiveCount(FloatingTextManager::CatFlavor), 1);
  Advance(0.4f);
  grid->MutateKind(21, 21, BlockKind::Explosive);
  grid->StampPoint(21, 21, 5);
  EXPECT_EQ(manager->LiveCount(FloatingTextManager::CatFlavor), 2);
}

// Texts are much wider than tall: two amounts side by side, too far apart to merge, still covered
// each other when only their centres were kept apart.
TEST_F(FloatingTextTest, NewTextsClearTheBoxesOfLiveOnes) {
  config.MaxRewardTexts = 8;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> cells;  // each beyond the others' merging radius
  } cases[] = {
      {"side by side", {{10, 10}, {14, 10}, {18, 10}}},
      {"a column", {{10, 10}, {10, 14}, {13, 12}}},
      {"a cluster", {{10, 10}, {14, 11}, {11, 14}, {15, 15}, {12, 18}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->Bind(&frame, router.get(), nullptr, nullptr, &config);
    for (auto [x, y] : c.cells) Pay(x, y, 1e6);
    Advance(0.01f);  // shows the amounts
    const auto texts = Credits();
    ASSERT_EQ(texts.size(), c.cells.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const Vec3 a = texts[i]->BasePos, b = texts[j]->BasePos;
        const Vec2 ba = texts[i]->Box(), bb = texts[j]->Box();
        const bool overlap = std::abs(a.x - b.x) * 2 < ba.x + bb.x && std::abs(a.y - b.y) * 2 < ba.y + bb.y;
        EXPECT_FALSE(overlap) << i << " and " << j;
      }
  }
}

TEST_F(FloatingTextTest, SmallAmountsReadOneAndDisabledShowsNothing) {
  grid->CellDamaged.Emit(3, 3, 0.25);
  ASSERT_EQ(manager->LiveCount(FloatingTextManager::CatDamage), 1);
  manager->Live()[0]->Step(0.01f);
  EXPECT_EQ(manager->Live()[0]->Text->text(), "1");
  manager->OnRevenueProc({0, 0, 0}, 2.5f);
  manager->OnRevenueProc({0, 8, 0}, 3.5f);
  std::vector<std::string> procs;
  for (auto* i : manager->Live())
    if (i->Category == FloatingTextManager::CatFlavor) procs.push_back(i->Text->text());
  EXPECT_EQ(procs, (std::vector<std::string>{"x2!", "x4!"}));

  config.Enabled = false;
  manager->Bind(&frame, router.get(), nullptr, nullptr, &config);
  EXPECT_TRUE(manager->Live().empty());
  Pay(5, 5, 100);
  grid->StampPoint(30, 20, 5);
  EXPECT_TRUE(manager->Live().empty());
}

// World texts are shaped and laid out right to left like the interface's labels, in Arabic only.
TEST_F(FloatingTextTest, ArabicTextsAreShapedRightToLeft) {
  Loc::SetLanguage("ar");
  grid->StampPoint(20, 20, 1e9);  // an explosive block's flavour text
  Pay(5, 5, 100);
  const FloatingTextItem* flavor = nullptr;
  for (auto* i : manager->Live())
    if (i->Category == FloatingTextManager::CatFlavor) flavor = i;
  ASSERT_NE(flavor, nullptr);
  EXPECT_TRUE(flavor->Text->block().settings.right_to_left);
  EXPECT_TRUE(LocArabic::ContainsArabic(flavor->Text->text()));
  bool known = false;
  for (const char* key : FloatingTextManager::kExplosiveTextKeys)
    known = known || flavor->Text->text() == LocArabic::Prepare(Loc::Get(key));
  EXPECT_TRUE(known) << flavor->Text->text();
  // A text without Arabic letters keeps its order.
  Advance(0.01f);
  ASSERT_EQ(Credits().size(), 1u);
  EXPECT_FALSE(Credits()[0]->Text->block().settings.right_to_left);
  EXPECT_EQ(Credits()[0]->Text->text(), "+100 CR");

  Loc::SetLanguage("en");
  grid->StampPoint(30, 20, 1e9);
  for (auto* i : manager->Live())
    if (i->Category == FloatingTextManager::CatFlavor && i != flavor) {
      EXPECT_FALSE(i->Text->block().settings.right_to_left);
    }
}

}  // namespace
}  // namespace orv::test
