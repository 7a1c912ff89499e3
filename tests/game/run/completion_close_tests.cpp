// The reward popup of a cleared planet on the real run driver: however it goes away, the run's
// completion runs once, the reward is paid once and the next planet is built.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/tween.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "game/localization/localization.h"
#include "game/mining/owed_completion.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/seams/popup_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

// Runs real planet clears on the run driver and removes the completion popup in many ways, to
// prove that the run always gets its completion back exactly once. An entry of this type names one
// way and holds the action that performs it; the parameterised test clears a planet, waits for the
// popup, runs the action and then checks the reward, the progress and the next planet. Two further
// tests cover a driver that dies before its popup and the plain popup of a repeated clear. The
// order matters throughout: the reward is owed from the clear until the popup has gone, and only
// then paid.
struct Away {
  const char* name;
  // Opens something first that keeps the completion popup waiting in the queue.
  bool held_in_queue;
  std::function<void(gameui::GamePopupController&, run::PlanetCompletedPopup*)> go;
};

class CompletionPopupTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // The scene is reset before the popup controller is created, so that the controller is built
    // into the fresh scene.
    test_support::ResetHeadlessUiScene(720, 1280);
    Prefs().SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    run::PlanetCompletedServices::Reset();
    popups = gameui::GamePopupController::Create();
    completion = run::InstallPlanetCompletedPopups(*popups);
    // Counts payments. It captures the fixture, so it has to be cleared in TearDown.
    run::PlanetCompletionHooks::GrantReward = [this](std::int32_t, std::int32_t) { ++granted; };
  }
  void TearDown() override {
    // Assigning an empty handle lets go of the installed completion popups before the services and
    // the driver are torn down.
    completion = HookHandle();
    run::PlanetCompletionHooks::GrantReward = nullptr;
    run::PlanetCompletedServices::Reset();
    anim::Tweens::Clear();
    DriverTest::TearDown();
    Input::Reset();
    PopupFactory::Installed = {};
  }
  // Returns null both when the popup is still queued and when it has gone; the tests tell these
  // apart by when they ask.
  static run::PlanetCompletedPopup* Shown() {
    auto found = FindObjectsOfType<run::PlanetCompletedPopup>();
    return found.empty() ? nullptr : found.front();
  }

  gameui::GamePopupController* popups = nullptr;
  HookHandle completion;
  int granted = 0;
};

class CompletionPopupAway : public CompletionPopupTest, public ::testing::WithParamInterface<Away> {};

TEST_P(CompletionPopupAway, TheRunPaysOnceAndBuildsTheNextPlanet) {
  const Away& away = GetParam();
  run::PlanetMiningSetup* d = StartDriver();
  int built = 0;
  // Connected after the driver has started, so a planet built during the start is not counted and
  // the expected number is 1. The link is declared after the counter and so is cut before the
  // counter dies.
  ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++built; });
  // A popup that is already open keeps the completion popup in the queue, so the action below gets
  // a null popup pointer.
  if (away.held_in_queue) popups->ShowConfirmPopup("Hold", "Holds the queue", "Yes", "No", [](bool) {});
  BreakAllBut(d, 0);
  // 2.4 seconds at 60 frames each make 144 frames, and 5 more leave room for the popup to open.
  Frames(static_cast<int>(2.4 * 60) + 5);  // the descent, then the popup
  ASSERT_TRUE(d->IsCompletionRunning());
  run::PlanetCompletedPopup* p = Shown();
  ASSERT_EQ(p != nullptr, !away.held_in_queue) << "the popup opens unless something holds the queue";
  EXPECT_EQ(granted, 0) << "owed until the popup has gone";

  away.go(*popups, p);
  Frames(5);
  EXPECT_EQ(granted, 1);
  // The debt is stored apart from the popup. If it stayed after the payment, the next start would
  // pay again.
  EXPECT_FALSE(run::OwedCompletion::Pending().has_value());
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 1);
  EXPECT_FALSE(d->IsCompletionRunning()) << "the run still waits on the cleared planet";
  EXPECT_EQ(built, 1) << "the next planet is built";
  EXPECT_EQ(Shown(), nullptr);

  // Nothing left behind pays again or opens late.
  Frames(120);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Shown(), nullptr);
}

// A popup that outlives its driver (a scene change) leaves the reward owed rather than paying it
// with half the game gone; the next driver's start pays it once.
TEST_F(CompletionPopupTest, APopupClosedAfterItsRunIsGoneLeavesTheRewardToTheNextStart) {
  run::PlanetMiningSetup* d = StartDriver();
  BreakAllBut(d, 0);
  Frames(static_cast<int>(2.4 * 60) + 5);
  ASSERT_NE(Shown(), nullptr);
  // The driver goes first and gets a frame to disappear, so the popup's closing callback finds no
  // run to complete.
  Destroy(d->gameObject());
  Frames(1);
  popups->CloseAllPopups({});
  Frames(2);
  EXPECT_EQ(granted, 0);
  EXPECT_TRUE(run::OwedCompletion::Pending().has_value());
  EXPECT_EQ(Shown(), nullptr);

  StartDriver();
  // Checked without running a frame: the owed reward is settled during the start itself.
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(run::OwedCompletion::Pending().has_value());
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 1);
  Frames(60);
  EXPECT_EQ(granted, 1);
}

// The plain popup of a repeated clear holds the run the same way and lets it go the same way.
TEST_F(CompletionPopupTest, ThePlainPopupOfARepeatedClearLetsTheRunGoHoweverItCloses) {
  struct Case {
    const char* name;
    std::function<void(gameui::GamePopupController&, run::PlanetCompletedNoRewardsPopup*)> go;
  };
  const Case cases[] = {
      {"Continue", [](auto&, run::PlanetCompletedNoRewardsPopup* p) { p->ContinueButton->onClick.Emit(); }},
      {"Backdrop", [](gameui::GamePopupController& c, auto*) { c.OnDarkImageClicked(); }},
      {"CloseAll", [](gameui::GamePopupController& c, auto*) { c.CloseAllPopups({}); }},
      {"DestroyedUnseen", [](auto&, run::PlanetCompletedNoRewardsPopup* p) { Destroy(p->gameObject()); }},
  };
  // Outside this mode a repeated clear opens no popup, and there would be nothing to close.
  run::PlanetCompletedServices::AdRoasSegmentMode = [] { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous pass moved the run on to the next planet. Going back to planet 1 and noting it
    // as completed makes every pass a repeated clear, including the first.
    run::SectorProgress::SetCurrent(1);
    run::SectorProgress::NoteCompletedIn(1, 1);
    run::PlanetMiningSetup* d = StartDriver();
    int built = 0;
    ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++built; });
    BreakAllBut(d, 0);
    Frames(static_cast<int>(2.4 * 60) + 5);
    auto shown = FindObjectsOfType<run::PlanetCompletedNoRewardsPopup>();
    ASSERT_EQ(shown.size(), 1u);
    c.go(*popups, shown.front());
    Frames(5);
    EXPECT_FALSE(run::OwedCompletion::Pending().has_value());
    EXPECT_FALSE(d->IsCompletionRunning()) << "the run still waits on the cleared planet";
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(FindObjectsOfType<run::PlanetCompletedNoRewardsPopup>().empty());
    EXPECT_EQ(granted, 0) << "a repeated clear pays nothing";
    // Removes this pass's driver before the next one starts, so that two never run side by side.
    Destroy(d->gameObject());
    Frames(1);
  }
}

// The names become part of the test names, so they must be unique and contain only letters, digits
// or underscores. Entries with true start behind another popup and must not use the popup pointer,
// which is null there.
INSTANTIATE_TEST_SUITE_P(
    Ways, CompletionPopupAway,
    ::testing::Values(
        Away{"ClaimButton", false, [](auto&, run::PlanetCompletedPopup* p) { p->ClaimButton->onClick.Emit(); }},
        Away{"CornerClose", false, [](auto&, run::PlanetCompletedPopup* p) { p->CloseButton->onClick.Emit(); }},
        Away{"ClaimTwiceAndClose", false,
             [](auto&, run::PlanetCompletedPopup* p) {
               // All three taps fall in one frame, after the first has already begun the closing;
               // the later two must change nothing.
               p->ClaimButton->onClick.Emit();
               p->ClaimButton->onClick.Emit();
               p->CloseButton->onClick.Emit();
             }},
        Away{"Backdrop", false, [](gameui::GamePopupController& c, auto*) { c.OnDarkImageClicked(); }},
        Away{"BackdropThenClaim", false,
             [](gameui::GamePopupController& c, run::PlanetCompletedPopup* p) {
               // The backdrop starts the closing and the claim follows in the same frame, so two
               // different paths compete to complete the run.
               c.OnDarkImageClicked();
               p->ClaimButton->onClick.Emit();
             }},
        Away{"CloseAll", false, [](gameui::GamePopupController& c, auto*) { c.CloseAllPopups({}); }},
        Away{"FactoryCloseAll", false, [](auto&, auto*) { PopupFactory::CloseAllPopups(); }},
        Away{"CloseActiveFromOutside", false, [](gameui::GamePopupController& c, auto*) { c.CloseActivePopup(true, {}); }},
        Away{"CloseAllThenClaim", false,
             [](gameui::GamePopupController& c, run::PlanetCompletedPopup* p) {
               // The reference can be tested after the popup has been destroyed, which a plain
               // pointer cannot. The late claim is therefore made only if the object still exists.
               Ref<run::PlanetCompletedPopup> keep(p);
               c.CloseAllPopups({});
               if (keep) keep->OnClaimButtonClicked();
             }},
        Away{"SceneReset", false, [](gameui::GamePopupController& c, auto*) { c.ResetForSceneReload(); }},
        Away{"DestroyedUnseen", false, [](auto&, run::PlanetCompletedPopup* p) { Destroy(p->gameObject()); }},
        Away{"ResetWhileQueued", true, [](gameui::GamePopupController& c, auto*) { c.ResetForSceneReload(); }}),
    [](const ::testing::TestParamInfo<Away>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
