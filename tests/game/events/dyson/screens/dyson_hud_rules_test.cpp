// The Dyson HUD's and tab bar's rules: the texts it writes, when the home button and the prestige
// badge show, and when the bar opens nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/events/dyson/screens/dyson_generator_strip_ui.h"
#include "game/events/framework/views/event_hud_parts.h"
#include "tests/support/ui_scene.h"
#include "game/events/dyson/screens/dyson_demo.h"
#include "game/events/dyson/screens/dyson_hud.h"
#include "game/events/dyson/screens/dyson_screens.h"
#include "game/events/dyson/screens/dyson_star_icons.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

using R = DysonHudRules;

TEST(DysonHudRules, EnergyTextKeepsOneDecimalRoundedDown) {
  struct Case {
    double energy;
    const char* text;
  };
  const Case cases[] = {
      {0.9999, "99.9%"},  // never rounds up to a full star
      {0.0005, "0.0%"},   // any amount below 0.1 % reads as nothing left
      {1.0, "100.0%"},
      {0.5, "50.0%"},
      {0.123, "12.3%"},
      {0.0, "0.0%"},
      {1.7, "100.0%"},   // out of range is held to the bar
      {-0.2, "0.0%"},
  };
  for (const Case& c : cases) EXPECT_EQ(R::EnergyText(c.energy), c.text) << c.energy;
}

TEST(DysonHudRules, BoostTextShowsTheMultiplierAndTheClockRoundedUp) {
  struct Case {
    double multiplier, seconds;
    const char* text;
  };
  const Case cases[] = {
      {2, 0.4, "x2  0:01"},  // a fraction of a second left still shows a second
      {2, 1799, "x2  29:59"},
      {5, 1800, "x5  30:00"},
      {2.5, 65, "x2.5  1:05"},
      {5, 3725, "x5  1:02:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(R::BoostText(c.multiplier, c.seconds), c.text) << c.seconds;
}

// The weapon page keeps its share of a tall screen and grows on a short one until two generator
// rows (the first and the unlock row under it) fit whole above the tab bar.
TEST(DysonHudRules, TheWeaponPageFitsTwoWholeRowsInEveryShape) {
  using S = DysonScreenUI;
  struct Case {
    Vec2 size;
    bool grows;
  };
  for (const Case& c : {Case{{720, 1280}, false}, Case{{720, 1560}, false}, Case{{1280, 720}, true}, Case{{1600, 720}, true},
                        Case{{1024, 768}, true}}) {
    const float top = S::WeaponPageTop(c.size);
    const float room = top * c.size.y - S::kWeaponPageBottom - 2 * S::kWeaponPageInset;
    EXPECT_GE(room + 0.01f, S::kWeaponPageRowsRoom) << c.size.x << "x" << c.size.y;
    EXPECT_EQ(top > S::kWeaponPageShare, c.grows) << c.size.x << "x" << c.size.y;
    EXPECT_LE(top, 0.6f);
  }
  EXPECT_EQ(S::WeaponPageTop({0, 0}), S::kWeaponPageShare);
}

TEST(DysonHudRules, HomeButtonShowsOnlyWithASceneAwayFromTheSeat) {
  EXPECT_TRUE(R::HomeShown(true, false));
  EXPECT_FALSE(R::HomeShown(true, true)) << "the entry zoom and the resting view report home";
  EXPECT_FALSE(R::HomeShown(false, false)) << "no scene: nothing to go home to";
}

TEST(DysonHudRules, PrestigeIsWorthItWhenTheGainReachesTheBalanceOrOne) {
  struct Case {
    bool can;
    double gain, balance;
    bool worth;
  };
  const Case cases[] = {
      {true, 100, 100, true},   // doubles the points exactly
      {true, 99, 100, false},
      {true, 1, 0, true},       // no points yet: a gain of one is enough
      {true, 0.5, 0, false},
      {false, 500, 10, false},  // the prestige cannot run
      {true, 2e300, 1e300, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(R::PrestigeWorthIt(c.can, BigDouble(c.gain), BigDouble(c.balance)), c.worth) << c.gain << " vs " << c.balance;
  // Past a double's range the big numbers still compare.
  EXPECT_TRUE(R::PrestigeWorthIt(true, BigDouble::FromParts(1, 400), BigDouble::FromParts(9, 399)));
  EXPECT_FALSE(R::PrestigeWorthIt(true, BigDouble::FromParts(9, 399), BigDouble::FromParts(1, 400)));
}

TEST(DysonHudRules, TheBadgeIsGoneForTheRunOnceSeenAndTheBarOpensOverNoPopup) {
  EXPECT_TRUE(R::PrestigeBadge(false, true));
  EXPECT_FALSE(R::PrestigeBadge(true, true)) << "opened while due: off for the rest of the run";
  EXPECT_FALSE(R::PrestigeBadge(false, false));
  EXPECT_TRUE(R::CanOpen(true, false));
  EXPECT_FALSE(R::CanOpen(true, true)) << "another popup is open";
  EXPECT_FALSE(R::CanOpen(false, false)) << "no popup controller";
}

TEST(DysonStorageBadge, LightsForAnUnseenFullStorageOfTheJoinedRunOutside) {
  using B = DysonStorageBadge;
  struct Case {
    bool in_event, joined, same_run, full, lit;
  };
  const Case cases[] = {
      {false, true, true, true, true},
      {true, true, true, true, false},   // inside the event a full storage never lights it
      {false, false, true, true, false},
      {false, true, false, true, false}, // a run of an older window
      {false, true, true, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(B::Unseen(B::Full(c.in_event, c.joined, c.same_run, c.full), B::FillKey("w1", 100), ""), c.lit)
        << c.in_event << c.joined << c.same_run << c.full;
  // Seen, then collected and filled again in a later away period: a new anchor lights it again.
  const std::string seen = B::FillKey("w1", 100);
  EXPECT_FALSE(B::Unseen(true, B::FillKey("w1", 100), seen));
  EXPECT_TRUE(B::Unseen(true, B::FillKey("w1", 7300), seen));
  EXPECT_TRUE(B::Unseen(true, B::FillKey("w2", 100), seen)) << "the next window's run";
}

TEST(DysonJoinRefusal, AClosedJoinOrADisabledEventOnlyRedrawsAndAnOutdatedAppIsTold) {
  struct Case {
    bool join_closed, disabled;
    const char* error;
    const char* toast;
  };
  const Case cases[] = {
      {true, false, "", ""},
      {false, true, "", ""},
      {false, false, "UPDATE_REQUIRED", "Messages.Dyson.UpdateRequired"},
      {false, true, "UPDATE_REQUIRED", "Messages.Dyson.UpdateRequired"},  // the update wins over disabled
      {false, false, "BUCKET_FULL", "Messages.Dyson.CouldNotJoin"},
      {false, false, "", "Messages.Dyson.CouldNotJoin"},
  };
  for (const Case& c : cases) {
    BoardAnswer a;
    a.join_closed = c.join_closed;
    a.disabled = c.disabled;
    a.error = c.error;
    EXPECT_EQ(DysonJoinRefusal::ToastKey(a), c.toast) << c.error << c.join_closed << c.disabled;
  }
}

// The minimap keeps its full side where the safe area has the room, shrinks beside the strip's
// panel on a narrower canvas (a tall phone's), and stops at its smallest.
TEST(DysonMinimapPlace, TheMinimapKeepsClearOfTheStripsPanel) {
  struct Case {
    float width, side;
  };
  const float fits = EventHudStrip::PanelRight + 2 * DysonMinimapPlace::kMargin;
  for (const Case& c : {Case{720, DysonMinimapPlace::kSide}, Case{fits + 232, 232}, Case{652, 652 - fits},
                        Case{fits + 150, 150}, Case{400, DysonMinimapPlace::kMinSide}}) {
    EXPECT_FLOAT_EQ(DysonMinimapPlace::Side(c.width), c.side) << c.width;
    if (c.width >= fits + DysonMinimapPlace::kMinSide) {
      EXPECT_LE(fits + DysonMinimapPlace::Side(c.width), c.width + 0.01f) << c.width;
    }
  }
}

// The screen over one built generator in every phone shape: the page ends just under the row and
// the unlock row (no empty band above the tab bar); the minimap keeps clear of the rows, in the
// top right corner of a tall screen beside the strip's panel and beside the rows, under the
// sphere's view, on a wide one.
TEST(DysonScreens, ThePageEndsUnderItsRowsAndTheMinimapKeepsClearOfThemInEveryShape) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  test_support::ResetHeadlessUiScene(720, 1280);
  {
    DysonDemo demo(DysonDemo::Options{});
    demo.event().economy().ResetToStart();  // a fresh run: the first generator alone
    HookHandle rows = EventHudParts::WeaponPage.Install(EventModeId::Dyson, [&demo](Transform* parent) -> GameObject* {
      DysonGeneratorStripUI* strip = DysonGeneratorStripUI::Build(parent, demo.event());
      return strip ? strip->gameObject() : nullptr;
    });
    using S = DysonScreenUI;
    S* screen = S::Build(nullptr, demo.event(), nullptr);
    ASSERT_TRUE(screen && screen->SafeArea());
    GameObject* map = screen->AddMinimap(nullptr);
    FixedStepDriver driver{1.0 / 30.0};
    driver.RunFrames(2);
    auto* strip = screen->SafeArea()->GetComponentInChildren<DysonGeneratorStripUI>();
    ASSERT_TRUE(strip && strip->Rows().size() == 1 && strip->Unlock());
    for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
      SCOPED_TRACE(test_support::Name(shape));
      Input::SetScreenSize(shape.width, shape.height);
      driver.RunFrames(3);
      const Rect canvas = ui::RectTransform::On(screen->Canvas()->gameObject())->rect();
      ASSERT_GT(canvas.height, 0);
      const float scale = static_cast<float>(shape.height) / canvas.height;
      const float page_top = screen->PageTopOnScreen() * static_cast<float>(shape.height);
      const Rect row = test_support::WorldBox(strip->Rows().front().get());
      const Rect unlock = test_support::WorldBox(strip->Unlock());
      EXPECT_NEAR(unlock.yMin(), (S::kWeaponPageBottom + S::kWeaponPageInset) * scale, 1) << "no empty band under the rows";
      EXPECT_NEAR(row.yMax(), page_top - S::kWeaponPageInset * scale, 1);
      const Rect m = test_support::WorldBox(map);
      EXPECT_TRUE(m.xMin() >= row.xMax() || m.yMin() >= row.yMax()) << "clear of the rows";
      if (shape.width > shape.height) {
        EXPECT_LE(m.yMax(), page_top + 1) << "under the sphere's view";
        EXPECT_GE(m.yMin(), S::kWeaponPageBottom * scale - 1) << "over the tab bar";
      } else {
        EXPECT_NEAR(m.yMax(), static_cast<float>(shape.height) - DysonMinimapPlace::kMargin * scale, 1);
        EXPECT_NEAR(m.width, DysonMinimapPlace::Side(canvas.width) * scale, 1) << "beside the strip's panel";
      }
    }
    Destroy(screen->gameObject());
    driver.RunFrames(1);
  }
  Engine::Reset();
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
}

// The board's cells column: the ring cells each member owns, "-" before any, the own row's as
// bought in this window's run; the board and entry popup's own texts for an ended window and a
// closed join.
TEST(DysonScreens, TheBoardRowsShowTheCellsOwned) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  {
    DysonDemo demo(DysonDemo::Options{});
    const EventScreens s = DysonScreens::Of(demo.event());
    ASSERT_TRUE(s.row_stage && s.own_stage);
    struct Case {
      std::int32_t cells;
      const char* text;
    };
    for (const Case& c : {Case{0, "-"}, Case{-1, "-"}, Case{1, "1 cells"}, Case{59, "59 cells"}}) {
      SCOPED_TRACE(c.cells);
      EXPECT_EQ(s.row_stage(c.cells).text, c.text);
      EXPECT_EQ(s.row_stage(c.cells).icon, nullptr);
    }
    EXPECT_EQ(s.own_stage(), demo.event().economy().Cells());
    EXPECT_GT(s.own_stage(), 0) << "the joined run's cells";
    EXPECT_EQ(s.event_over_key, "Events.Dyson.EventOver");
    EXPECT_EQ(s.joining_closed_key, "Events.Dyson.Entry.JoiningClosed");
  }
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
}

// Each star's picture: its own colours, the same sprite for the same star, none below the first;
// a disc white-hot at its centre, darker at its limb, in a halo that fades out before the edge.
TEST(DysonStarIcons, EachStarHasItsOwnPictureWhiteHotAtItsCentre) {
  const DysonEventConfig config;
  const auto stars = static_cast<std::int32_t>(config->Stars.size());
  ASSERT_GE(stars, 2);
  EXPECT_EQ(DysonStarIcons::Get(config, 0), nullptr);
  EXPECT_EQ(DysonStarIcons::Get(config, -2), nullptr);
  const SpritePtr first = DysonStarIcons::Get(config, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DysonStarIcons::Get(config, 1), first) << "drawn once";
  EXPECT_NE(DysonStarIcons::Get(config, 2), first);
  EXPECT_EQ(DysonStarIcons::Get(config, stars + 1), DysonStarIcons::Get(config, stars)) << "named after the last";
  const DysonStarDef& red = config->Stars.front();
  const PixelImage img = DysonStarIcons::Draw(red.Body, red.Glow, 64);
  const Color32 centre = img.At(32, 32), limb = img.At(32 + 22, 32), halo = img.At(32 + 26, 32), corner = img.At(0, 0);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(centre.g + centre.b, limb.g + limb.b) << "white-hot centre, coloured limb";
  EXPECT_GE(centre.r, limb.r);
  EXPECT_GT(halo.a, 0);
  EXPECT_LT(halo.a, 255);
  EXPECT_EQ(corner.a, 0);
}

// The star panel of the board and the entry's route show the stars' pictures.
TEST(DysonScreens, TheBoardAndTheRouteShowTheStarsPictures) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  {
    DysonDemo demo(DysonDemo::Options{});
    const EventScreens s = DysonScreens::Of(demo.event());
    ASSERT_TRUE(s.board_stage && s.route);
    const BoardStage stage = s.board_stage();
    EXPECT_EQ(stage.name, demo.event().config().StarName(demo.event().events().Planet()));
    EXPECT_EQ(stage.icon, DysonStarIcons::Get(demo.event().config(), demo.event().events().Planet()));
    EXPECT_NE(stage.icon, nullptr);
    const std::vector<RouteStop> route = s.route();
    ASSERT_FALSE(route.empty());
    for (std::size_t i = 0; i < route.size(); ++i) {
      ASSERT_TRUE(route[i].make_icon) << i;
      EXPECT_EQ(route[i].make_icon(), DysonStarIcons::Get(demo.event().config(), static_cast<std::int32_t>(i) + 1)) << i;
    }
  }
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
}

}  // namespace
}  // namespace orv::events
