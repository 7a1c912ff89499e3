// Credit pop-ups: what the router paid, gold through its multipliers, the per-frame cap, and their
// room under the world's floating texts of the same payment.
#include <functional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "fx_run_fixture.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"
#include "game/run/fx/credit_popup_spawner.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/reward_router.h"
#include "game/state/economy.h"

namespace orv::test {
namespace {

using run::CreditPopupSpawner;
using run::FloatingTextManager;

class CreditPopupTest : public FxRunTest {
 protected:
  void SetUp() override {
    FxRunTest::SetUp();
    GameObject* cam_go = GameObject::Create("Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    camera = cam_go->AddComponent<Camera>();
    camera->orthographicSize = 10;
    GameObject* canvas_go = ui::CreateUiObject("HUD");
    canvas_go->AddComponent<ui::Canvas>();
    spawner = ui::CreateUiObject("Popups", canvas_go->transform())->AddComponent<CreditPopupSpawner>();
    auto* rt = spawner->GetComponent<ui::RectTransform>();
    rt->setAnchors({0, 0}, {1, 1});
    rt->setSizeDelta({0, 0});
    spawner->ViewCamera = camera;
    grid = Filled(20, {{3, 3, BlockKind::Gold}, {4, 4, BlockKind::Energy}});
    frame = run::PlanetFrame(grid.get(), 5.0f);
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1);
    spawner->Bind(&frame, router.get());
  }
  // The texts as the frame's end leaves them.
  std::vector<std::string> Texts() const {
    spawner->FlushTexts();
    std::vector<std::string> out;
    for (const auto& p : spawner->Popups())
      if (p.Live) out.push_back(p.Label->text());
    return out;
  }

  Camera* camera = nullptr;
  CreditPopupSpawner* spawner = nullptr;
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
};

TEST_F(CreditPopupTest, PopupsShowWhatTheRouterPaid) {
  grid->StampPoint(3, 3, 1);  // gold, value 1 x gold multiplier 10
  grid->StampPoint(4, 4, 1);  // energy: 1 paid, not the 10 a fixed display value would claim
  grid->StampPoint(5, 5, 1);  // plain, value 1
  EXPECT_EQ(Texts(), (std::vector<std::string>{"+10 CR", "+1 EN", "+1 CR"}));
  const auto& popups = spawner->Popups();
  EXPECT_FLOAT_EQ(popups[0].Label->color().b, spawner->GoldColor.b);
  EXPECT_FLOAT_EQ(popups[1].Label->color().b, spawner->EnergyColor.b);
}

// The energy unit is the language's own (Arabic spells it out; English keeps "EN").
TEST_F(CreditPopupTest, TheEnergyTextIsTheLanguages) {
  ASSERT_TRUE(Loc::ForceLanguage("ar"));
  grid->StampPoint(4, 4, 1);
  const std::vector<std::string> shown = Texts();
  Loc::ForceInvariantCulture();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find("EN"), std::string::npos) << shown[0];
  EXPECT_TRUE(LocArabic::ContainsArabic(shown[0])) << shown[0];
}

// Merged payments are notated once, at the frame's end: what the frame shows is their sum.
TEST_F(CreditPopupTest, PaymentsMergedInAFrameShowTheirSumWhenTheFrameEnds) {
  struct Payer : Component {
    std::function<void()> pay;
    void Update() override { std::exchange(pay, nullptr)(); }
  };
  auto* payer = GameObject::Create("Payer")->AddComponent<Payer>();
  payer->pay = [&] {
    for (int i = 0; i < 5; ++i) router->CreditAwarded.Emit(5, 5, BigDouble(1500), BlockKind::Normal);
    router->EnergyAwarded.Emit(15, 15, 2);
    router->EnergyAwarded.Emit(15, 15, 3);
  };
  FixedStepDriver driver;
  driver.RunFrames(1);
  std::vector<std::string> shown;
  for (const auto& p : spawner->Popups())
    if (p.Live) shown.push_back(p.Label->text());
  EXPECT_EQ(shown, (std::vector<std::string>{"+7.50K CR", "+5 EN"}));
}

TEST_F(CreditPopupTest, PaidAmountsAreNotatedLikeTheWallet) {
  router->CreditAwarded.Emit(3, 3, BigDouble(15000), BlockKind::Gold);
  router->CreditAwarded.Emit(5, 5, BigDouble(0), BlockKind::Normal);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"+15.00K CR"}));
}

TEST_F(CreditPopupTest, PaymentsLandingOnAFreshPopupReadAsOne) {
  router->CreditAwarded.Emit(5, 5, BigDouble(3), BlockKind::Normal);
  router->CreditAwarded.Emit(5, 6, BigDouble(4), BlockKind::Normal);       // next cell: merged
  router->CreditAwarded.Emit(5, 5, BigDouble(10), BlockKind::Gold);        // gold stays apart
  router->CreditAwarded.Emit(15, 15, BigDouble(5), BlockKind::Normal);     // far away: its own
  EXPECT_EQ(Texts(), (std::vector<std::string>{"+7 CR", "+10 CR", "+5 CR"}));
  // A blast's later ring still joins a fresh pop-up; an older one is left alone.
  spawner->Step(0.1f);
  router->CreditAwarded.Emit(6, 5, BigDouble(1), BlockKind::Normal);
  spawner->Step(0.3f);
  router->CreditAwarded.Emit(6, 5, BigDouble(2), BlockKind::Normal);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"+8 CR", "+10 CR", "+5 CR", "+2 CR"}));
}

// A pop-up takes only payments told in its own words: the economy's format can change while it
// shows (the solar event starting), and then the new payments read apart even on the same cell.
TEST_F(CreditPopupTest, PaymentsInAnotherFormatKeepApartOnTheSameCell) {
  struct Case {
    const char* name;
    const char* second;
    std::vector<std::string> texts;
  } cases[] = {
      {"the same format merges", "+{0} CR", {"+9 CR"}},
      {"a format of the same length keeps apart", "+{0} XR", {"+6 CR", "+3 XR"}},
      {"a longer format keeps apart", "+{0} CR!", {"+6 CR", "+3 CR!"}},
  };
  for (const Case& c : cases) {
    spawner->Step(10);  // every pop-up of the case before has gone
    spawner->Format = "+{0} CR";
    router->CreditAwarded.Emit(5, 5, BigDouble(2), BlockKind::Normal);
    spawner->Format = c.second;
    router->CreditAwarded.Emit(5, 5, BigDouble(3), BlockKind::Normal);
    // Back in the first words: it joins the first pop-up, whatever showed in between.
    spawner->Format = "+{0} CR";
    router->CreditAwarded.Emit(5, 5, BigDouble(4), BlockKind::Normal);
    EXPECT_EQ(Texts(), c.texts) << c.name;
  }
}

TEST_F(CreditPopupTest, AStampOfDozensOfCellsShowsAtMostTheCapAndLosesNoCredit) {
  spawner->MergeBox = {0, 0};
  spawner->MaxLive = 100;  // the frame's cap alone
  for (int i = 0; i < 40; ++i) router->CreditAwarded.Emit(i % 20, i / 20, BigDouble(2), BlockKind::Normal);
  router->EnergyAwarded.Emit(1, 1, 3);
  EXPECT_EQ(spawner->LiveCount(), spawner->MaxPerFrame + 1);  // the energy still shows once
  BigDouble total;
  for (const auto& p : spawner->Popups())
    if (p.Live && !p.Energy) total += p.Amount;
  EXPECT_EQ(total, BigDouble(80));
  spawner->Step(spawner->Life + 0.01f);
  EXPECT_EQ(spawner->LiveCount(), 0);
}

TEST_F(CreditPopupTest, TenWeaponsFiringAtOnceShowAFewSeparateNumbers) {
  // Ten weapons' payments scattered around the ship over a second of frames: never more than
  // MaxLive on screen, and no two young ones overlapping.
  for (int frame_no = 0; frame_no < 30; ++frame_no) {
    for (int w = 0; w < 10; ++w) {
      const int x = 4 + (w * 7 + frame_no * 3) % 12, y = 4 + (w * 5 + frame_no) % 12;
      router->CreditAwarded.Emit(x, y, BigDouble(w + 1), BlockKind::Normal);
    }
    EXPECT_LE(spawner->LiveCount(), spawner->MaxLive) << "frame " << frame_no;
    spawner->Step(1.0f / 30);
  }
  std::vector<Vec2> at;
  for (const auto& p : spawner->Popups())
    if (p.Live && p.Age <= spawner->MergeWindow) at.push_back(p.Label->GetComponent<ui::RectTransform>()->anchoredPosition());
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j)
      EXPECT_FALSE(std::abs(at[i].x - at[j].x) < spawner->MergeBox.x && std::abs(at[i].y - at[j].y) < spawner->MergeBox.y)
          << "young pop-ups " << i << " and " << j << " overlap";
}

// At peak fire, payments keep landing on pop-ups that are rising but no longer fresh: none may
// overlap another where they stand, whatever their age, and every credit shown is one paid.
TEST_F(CreditPopupTest, AtPeakFireNoPopupLiesOverAnother) {
  spawner->MaxLive = 100;  // the spreading alone keeps them apart
  BigDouble paid;
  for (int frame_no = 0; frame_no < 60; ++frame_no) {
    for (int w = 0; w < 10; ++w) {
      router->CreditAwarded.Emit(9 + w % 3, 9 + (frame_no + w) % 2, BigDouble(w + 1), BlockKind::Normal);
      paid += BigDouble(w + 1);
    }
    spawner->Step(1.0f / 30);
    std::vector<Vec2> at;
    for (const auto& p : spawner->Popups())
      if (p.Live) at.push_back(p.Label->GetComponent<ui::RectTransform>()->anchoredPosition());
    for (std::size_t i = 0; i < at.size(); ++i)
      for (std::size_t j = i + 1; j < at.size(); ++j)
        ASSERT_FALSE(std::abs(at[i].x - at[j].x) < spawner->MergeBox.x && std::abs(at[i].y - at[j].y) < spawner->MergeBox.y)
            << "frame " << frame_no << ": pop-ups " << i << " and " << j << " overlap";
  }
  // What is shown adds up to no more than was paid (the oldest have gone by now).
  BigDouble shown;
  for (const auto& p : spawner->Popups())
    if (p.Live) shown += p.Amount;
  EXPECT_GT(shown, BigDouble(0));
  EXPECT_LE(shown, paid);
}

TEST_F(CreditPopupTest, BindingTheSameRouterTwiceKeepsOneSubscription) {
  spawner->Bind(&frame, router.get());
  router->CreditAwarded.Emit(5, 5, BigDouble(4), BlockKind::Normal);
  EXPECT_EQ(spawner->LiveCount(), 1);
  spawner->Unbind();
  router->CreditAwarded.Emit(5, 5, BigDouble(4), BlockKind::Normal);
  EXPECT_EQ(spawner->LiveCount(), 1);
}

// The pop-ups show only where the camera draws (the run's view between the HUD's bars and the
// weapon list), as the planet does: the clip follows the camera's viewport on every shape, and a
// pop-up paid under the view's bottom edge (it rises under its cell) is cut away, not drawn over
// the list.
TEST_F(CreditPopupTest, PopupsAreClippedToTheCamerasView) {
  FixedStepDriver driver;
  driver.RunFrames(1);  // the canvas takes the screen's size
  auto* rect = spawner->GetComponent<ui::RectTransform>();
  const struct {
    const char* shape;
    Rect view;  // the camera's viewport, as the HUD's run layout sets it
  } cases[] = {
      {"the whole screen", {0, 0, 1, 1}},
      {"portrait, over the list", {0, 0.44f, 1, 0.38f}},
      {"landscape, left of the list", {0, 0.2f, 0.4f, 0.48f}},
  };
  for (const auto& c : cases) {
    camera->rect = c.view;
    spawner->ClipToView();
    auto* mask = rect->GetComponent<ui::RectMask>();
    ASSERT_NE(mask, nullptr) << c.shape;
    const Rect r = rect->rect();
    const Rect clip = mask->ClipRect();
    EXPECT_NEAR(clip.xMin(), r.xMin() + c.view.x * r.width, 0.5f) << c.shape;
    EXPECT_NEAR(clip.yMin(), r.yMin() + c.view.y * r.height, 0.5f) << c.shape;
    EXPECT_NEAR(clip.width, c.view.width * r.width, 0.5f) << c.shape;
    EXPECT_NEAR(clip.height, c.view.height * r.height, 0.5f) << c.shape;
  }
  // A payment on a cell just under the view's bottom edge (the planet's part the list covers):
  // its pop-up is outside the clip.
  camera->rect = {0, 0.5f, 1, 0.5f};
  const Vec2 cell = frame.CellCenterToWorld(10, 0);
  camera->transform()->setPosition({cell.x, cell.y + camera->orthographicSize + 3, -10});
  spawner->ClipToView();
  const Rect clip = rect->GetComponent<ui::RectMask>()->ClipRect();
  router->CreditAwarded.Emit(10, 0, BigDouble(5), BlockKind::Normal);
  ASSERT_EQ(spawner->LiveCount(), 1);
  EXPECT_LT(spawner->Popups()[0].At.y + spawner->FontSize * 0.75f, clip.yMin());
  // The texts still tell the amount (the clip hides it; nothing is lost).
  EXPECT_EQ(Texts(), (std::vector<std::string>{"+5 CR"}));
}

// A pop-up starts where the engine places its cell in the pop-ups' rectangle, to the bit, also
// after the rectangle moved (and scaled) between payments.
TEST_F(CreditPopupTest, PopupsStartWhereTheirRectanglePlacesTheCell) {
  auto* rect = spawner->GetComponent<ui::RectTransform>();
  const Vec2 cell = frame.CellCenterToWorld(12, 7);
  auto expected = [&] {
    const Vec3 s = camera->WorldToScreenPoint({cell.x, cell.y, 0});
    Vec2 local;
    EXPECT_TRUE(ui::ScreenPointToLocalPointInRectangle(rect, {s.x, s.y}, nullptr, &local));
    return Vec2{local.x + spawner->Offset.x, local.y + spawner->Offset.y};
  };
  const struct {
    const char* move;
    Vec2 anchored;
    Vec3 scale;
  } cases[] = {{"as built", {0, 0}, {1, 1, 1}}, {"moved", {137.5f, -41.25f}, {1, 1, 1}}, {"scaled", {137.5f, -41.25f}, {0.75f, 1.5f, 1}}};
  std::vector<Vec2> starts;
  for (const auto& c : cases) {
    rect->setAnchoredPosition(c.anchored);
    rect->transform()->setLocalScale(c.scale);
    router->CreditAwarded.Emit(12, 7, BigDouble(5), BlockKind::Normal);
    ASSERT_EQ(spawner->LiveCount(), 1) << c.move;
    const Vec2 at = spawner->Popups()[0].At;
    const Vec2 want = expected();
    EXPECT_EQ(at.x, want.x) << c.move;
    if (!FloatingTextManager::Instance) {
      EXPECT_EQ(at.y, want.y) << c.move;  // no texts to keep under
    }
    starts.push_back(at);
    spawner->Step(spawner->Life + 1);
  }
  EXPECT_NE(starts[0].x, starts[1].x);
  EXPECT_NE(starts[1].x, starts[2].x);
}

// The pop-up and the floating texts of the same payment never meet: over a table of cells (the
// view's middle, its edges, neighbours paid together, a gold and a plain block on one spot), at
// every frame of their lives each pop-up's top stays under the lowest edge of every amount text.
TEST_F(CreditPopupTest, PopupsRiseUnderTheFloatingTextsOfTheirPayment) {
  run::FloatingTextConfig config;
  FloatingTextManager* texts = FloatingTextManager::Create();
  texts->Bind(&frame, router.get(), nullptr, camera, &config);
  ASSERT_GT(texts->AmountLineHeight(), 0);
  struct Pay {
    int x, y;
    double amount;
    BlockKind kind;
  };
  const struct {
    const char* name;
    std::vector<Pay> pays;
  } cases[] = {
      {"the middle", {{10, 10, 5, BlockKind::Normal}}},
      {"the left edge", {{0, 10, 5, BlockKind::Normal}}},
      {"the right edge", {{19, 10, 5, BlockKind::Normal}}},
      {"the top", {{10, 19, 5, BlockKind::Normal}}},
      {"the bottom", {{10, 0, 5, BlockKind::Normal}}},
      {"neighbours together", {{10, 10, 5, BlockKind::Normal}, {11, 10, 7, BlockKind::Normal}, {10, 11, 9, BlockKind::Normal}}},
      {"gold and plain on one spot", {{8, 12, 5, BlockKind::Normal}, {8, 12, 50, BlockKind::Gold}}},
  };
  auto screen_y = [&](Vec3 world) { return camera->WorldToScreenPoint(world).y; };
  for (const auto& c : cases) {
    for (const Pay& p : c.pays) router->CreditAwarded.Emit(p.x, p.y, BigDouble(p.amount), p.kind);
    ASSERT_GT(spawner->LiveCount(), 0) << c.name;
    ASSERT_FALSE(texts->Live().empty()) << c.name;
    for (int f = 0; f < 45; ++f) {
      float lowest_text = 1e9f;
      for (run::FloatingTextItem* item : texts->Live()) {
        const Vec3 at = item->transform()->position();
        const float half = item->Box().y * item->transform()->localScale().y / 2;
        lowest_text = std::min(lowest_text, screen_y({at.x, at.y - half, 0}));
      }
      for (const auto& p : spawner->Popups()) {
        if (!p.Live) continue;
        Vec3 corners[4];
        p.Label->GetComponent<ui::RectTransform>()->GetWorldCorners(corners);
        EXPECT_LE(corners[1].y, lowest_text + 0.5f) << c.name << ", frame " << f << ": the pop-up reaches a text";
      }
      spawner->Step(1.0f / 30);
      const auto live = texts->Live();
      for (run::FloatingTextItem* item : live) item->Step(1.0f / 30);
    }
    spawner->Step(spawner->Life + 1);
    for (int i = 0; i < 120 && !texts->Live().empty(); ++i) {
      const auto live = texts->Live();
      for (run::FloatingTextItem* item : live) item->Step(0.1f);
    }
  }
  texts->Unbind();
}

}  // namespace
}  // namespace orv::test
