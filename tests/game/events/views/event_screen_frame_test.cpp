// The screen frame and HUD strip a scene mode builds on, driven by a made-up mode with counters of
// its own (three timers, no home button, a scene that comes and goes), headless.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/events/framework/views/event_screen_frame.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

class ProbeStrip final : public EventHudStrip {};
class ProbeScreen final : public EventScreenFrame {};

// What the made-up mode counts; the test moves it.
struct Probe {
  double fill = 0.5, now = 0;
  std::int32_t rank = 3;
  double timers[3] = {0, 0, 0};
  bool scene = false, home = true;
  int flights_home = 0;
};

class EventScreenFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    test_support::ResetHeadlessUiScene(720, 1280);
  }
  void TearDown() override { Engine::Reset(); }

  EventHudCounters Counters() {
    Probe* p = &probe;
    EventHudCounters c{.title = [] { return std::string("Field 4"); },
                       .fill = [p] { return p->fill; },
                       .bar_text = [p] { return std::to_string(static_cast<int>(std::round(p->fill * 100))) + "%"; },
                       .rank = [p] { return p->rank; },
                       .has_scene = [p] { return p->scene; },
                       .is_home = [p] { return p->home; },
                       .go_home = [p] { ++p->flights_home; }};
    for (int i = 0; i < 3; ++i)
      c.boosts.push_back(EventHudBoost::Timed("Timer" + std::to_string(i), [i] { return i + 2.0; },
                                              [p, i] { return p->timers[i]; }));
    return c;
  }

  ProbeScreen* BuildScreen(bool rows, const std::string& home_key) {
    return EventScreenFrame::Build<ProbeScreen, ProbeStrip>(
        nullptr, {.canvas = "ProbeScreen", .safe_area = "Safe", .hud = "ProbeHud", .page = "ProbePage"},
        [rows](Transform*) { return rows; },
        [&](ProbeStrip& hud) {
          hud.clock = [p = &probe] { return p->now; };
          hud.Build({.panel = "ProbePanel", .track = "ProbeTrack", .fill = Color{0, 1, 0, 1}, .home_key = home_key}, Counters());
        });
  }

  Probe probe;
  FixedStepDriver driver{1.0 / 30.0};
};

// The counters reach their texts; the bar's share is kept to [0, 1] whatever the mode says, and a
// rank of 0 reads "-".
TEST_F(EventScreenFrameTest, TheStripShowsTheModesCountersWithTheBarKeptInRange) {
  ProbeStrip* hud = BuildScreen(true, "")->GetComponentInChildren<ProbeStrip>();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->PlanetText->text(), "Field 4");
  EXPECT_EQ(hud->RankText->text(), Loc::Get("Common.RankLabel", "3"));
  EXPECT_EQ(hud->HomeButton, nullptr) << "no home key: no home button";
  struct Case {
    double fill;
    float shown;
  };
  for (const Case& c : {Case{0.25, 0.25f}, Case{-0.5, 0}, Case{2, 1}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
                        Case{std::numeric_limits<double>::infinity(), 0}}) {
    probe.fill = c.fill;
    hud->Refresh();
    EXPECT_FLOAT_EQ(hud->EnergyFill->anchorMax().x, c.shown) << c.fill;
  }
  probe.rank = 0;
  hud->Refresh();
  EXPECT_EQ(hud->RankText->text(), Loc::Get("Common.RankLabel", "-"));
}

// Every timer the mode gives gets its label, side by side; each shows only while it runs, and a
// change shows at the next refresh, 0.25 s of the strip's clock later, not before.
TEST_F(EventScreenFrameTest, EachTimerShowsWhileItRunsFromTheNextRefresh) {
  ProbeStrip* hud = BuildScreen(true, "")->GetComponentInChildren<ProbeStrip>();
  ASSERT_NE(hud, nullptr);
  ASSERT_EQ(hud->BoostTexts.size(), 3u);
  EXPECT_EQ(hud->BoostX2Text, hud->BoostTexts[0]);
  EXPECT_EQ(hud->BoostX5Text, hud->BoostTexts[1]);
  for (const auto& t : hud->BoostTexts) EXPECT_FALSE(t->gameObject()->activeSelf());
  EXPECT_LT(ui::RectTransform::On(hud->BoostTexts[1]->gameObject())->anchoredPosition().x,
            ui::RectTransform::On(hud->BoostTexts[2]->gameObject())->anchoredPosition().x);

  hud->Update();  // the first refresh is due at once
  probe.timers[2] = 65;
  probe.now = 0.2;
  hud->Update();
  EXPECT_FALSE(hud->BoostTexts[2]->gameObject()->activeSelf()) << "refreshed before its 0.25 s";
  probe.now = 0.26;
  hud->Update();
  EXPECT_TRUE(hud->BoostTexts[2]->gameObject()->activeSelf());
  EXPECT_EQ(hud->BoostTexts[2]->text(), "x4  1:05");
  EXPECT_FALSE(hud->BoostTexts[0]->gameObject()->activeSelf());
  probe.timers[2] = 0;
  probe.now = 0.52;
  hud->Update();
  EXPECT_FALSE(hud->BoostTexts[2]->gameObject()->activeSelf()) << "a timer that ran out stays on";
}

// The home button shows only while a scene is up and its camera is away; a click flies home.
TEST_F(EventScreenFrameTest, TheHomeButtonShowsWithASceneAwayFromHome) {
  ProbeStrip* hud = BuildScreen(true, "Events.Exoplanet.Hud.Home")->GetComponentInChildren<ProbeStrip>();
  ASSERT_TRUE(hud && hud->HomeButton && hud->HomeText);
  EXPECT_EQ(hud->HomeText->text(), Loc::Get("Events.Exoplanet.Hud.Home"));
  struct Case {
    bool scene, home, shown;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}, Case{false, true, false}}) {
    probe.scene = c.scene;
    probe.home = c.home;
    hud->Update();
    EXPECT_EQ(hud->HomeButton->gameObject()->activeSelf(), c.shown) << c.scene << c.home;
  }
  probe.scene = true;
  probe.home = false;
  hud->Update();
  hud->HomeButton->onClick.Emit();
  EXPECT_EQ(probe.flights_home, 1);
}

// The frame: a mode without rows hides the page; the canvas sorts just below the popups'; the page
// grows on a short screen and the home button follows its top.
TEST_F(EventScreenFrameTest, TheFrameHidesAnEmptyPageSortsUnderThePopupsAndFollowsTheShape) {
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  ProbeScreen* empty = BuildScreen(false, "");
  ASSERT_TRUE(empty && empty->SafeArea() && empty->Canvas());
  EXPECT_EQ(empty->Strip(), empty->GetComponentInChildren<ProbeStrip>());
  Transform* page_at = empty->SafeArea()->transform()->Find("ProbePage");
  ASSERT_NE(page_at, nullptr);
  GameObject* page = page_at->gameObject();
  EXPECT_FALSE(page->activeSelf());
  EXPECT_EQ(empty->Canvas()->sortingOrder(), popups->popupCanvas->sortingOrder() - 1);
  EXPECT_EQ(empty->PageTopOnScreen(), 0) << "a hidden page covers nothing";
  ProbeScreen* portrait = BuildScreen(true, "");
  driver.RunFrames(2);
  EXPECT_NEAR(portrait->PageTopOnScreen(), EventScreenFrame::kWeaponPageShare, 1e-3f);

  test_support::ResetHeadlessUiScene(1280, 720);
  ProbeScreen* screen = BuildScreen(true, "Events.Exoplanet.Hud.Home");
  driver.RunFrames(2);
  ProbeStrip* hud = screen->GetComponentInChildren<ProbeStrip>();
  ASSERT_TRUE(hud && hud->HomeButton);
  const float top = ui::RectTransform::On(screen->SafeArea()->transform()->Find("ProbePage")->gameObject())->anchorMax().y;
  EXPECT_GT(top, EventScreenFrame::kWeaponPageShare) << "two rows must fit on a landscape screen";
  EXPECT_FLOAT_EQ(ui::RectTransform::On(hud->HomeButton->gameObject())->anchorMin().y, top);
  EXPECT_NEAR(screen->PageTopOnScreen(), top, 1e-3f);
  // Inside a safe area that leaves 72 pixels at the foot, the page's top sits that much higher.
  Input::SetSafeArea(Rect{0, 72, 1280, 648});
  driver.RunFrames(2);
  const float inset = ui::RectTransform::On(screen->SafeArea())->anchorMin().y;
  ASSERT_NEAR(inset, 0.1f, 1e-3f);
  const float top_now = ui::RectTransform::On(screen->SafeArea()->transform()->Find("ProbePage")->gameObject())->anchorMax().y;
  EXPECT_NEAR(screen->PageTopOnScreen(), 0.1f + 0.9f * top_now, 1e-3f);
  Input::ClearSafeArea();
}

}  // namespace
}  // namespace orv::events
