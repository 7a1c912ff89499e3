// The Dyson popups and the generator strip on a headless screen over the scripted event: the
// storage greeting from the return flow (collected once, not closed by the backdrop, its offer
// following a purchase), the store closed by a paid warp, the prestige button, and the strip's
// rows after a prestige and its unlock row leading to the upgrades.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/kit/kit.h"
#include "game/events/dyson/screens/dyson_generator_strip_ui.h"
#include "game/events/dyson/screens/dyson_popup_views.h"
#include "game/events/dyson/screens/dyson_popups.h"
#include "game/events/dyson/screens/dyson_popups_demo.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/save_scheduler.h"
#include "game/ui/game_popup_controller.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

// Settings, scene and popup controller are renewed for every test, while the demo waits for Start
// so that each test can pick its own starting economy. Helpers that reach through the demo, such
// as Eco, therefore need Start first.
class DysonPopupsViews : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    test_support::ResetHeadlessUiScene(720, 1280);
    popups = gameui::GamePopupController::Create();
  }
  // The popups are uninstalled before the demo goes, because Install was handed the event the demo
  // owns. It also works when Start never ran, which the warp test relies on.
  void TearDown() override {
    DysonPopups::Uninstall();
    demo.reset();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  // The demo must exist before Install and SetStoragePopup, as both work on its event. The closing
  // frames let the scene settle before a test acts.
  void Start(DysonPopupsDemo::Options o = {}) {
    demo = std::make_unique<DysonPopupsDemo>(std::move(o));
    DysonPopups::Install(demo->event(), popups);
    demo->event().SetStoragePopup(DysonPopups::Greeting().Flow());
    Frames();
  }
  // At 30 steps a second the default three frames are 0.1 s of game time.
  void Frames(int n = 3) { driver.RunFrames(n); }
  template <class P>
  P* Open() {
    // Matches by dynamic type and returns the first hit, or null when none is open, so tests use
    // it both to fetch a popup and to prove its absence.
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }
  DysonEconomy& Eco() { return demo->economy(); }

  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<DysonPopupsDemo> demo;
};

TEST_F(DysonPopupsViews, TheStorageGreetingCollectsOnceAndOnlyThroughItsButtons) {
  Start();
  demo->AwayFor(600);
  Frames();
  DysonStoragePopup* p = Open<DysonStoragePopup>();
  ASSERT_TRUE(p) << "a return after ten minutes greets the player";
  EXPECT_TRUE(DysonStoragePopup::IsOpen());
  EXPECT_FALSE(p->OnDarkImageClicked()) << "the backdrop does not close it";
  // Both amounts are read before collecting, and stored must be above zero, or paying once and
  // paying twice would look the same. With 50 held and 100 stored, one collect gives 150 and two
  // would give 250.
  const BigDouble stored = Eco().Stored(), before = Eco().Credits();
  ASSERT_GT(stored.ToDouble(), 0);
  p->CollectAndClose();
  // No frame runs between the two calls, so the second arrives before the popup has had a frame to
  // close in.
  p->CollectAndClose();
  EXPECT_DOUBLE_EQ(Eco().Credits().ToDouble(), (before + stored).ToDouble()) << "two quick taps collect once";
  Frames();
  EXPECT_FALSE(Open<DysonStoragePopup>());
  EXPECT_FALSE(DysonStoragePopup::IsOpen());
  demo->AwayFor(60);
  Frames();
  EXPECT_FALSE(Open<DysonStoragePopup>()) << "a short absence is paid without a greeting";
}

TEST_F(DysonPopupsViews, ABundleBoughtFromTheGreetingMakesWayForTheDeluxeOne) {
  Start();
  demo->AwayFor(600);
  Frames();
  DysonStoragePopup* p = Open<DysonStoragePopup>();
  ASSERT_TRUE(p);
  ASSERT_FALSE(p->Cards.empty());
  // Looks the label up again on each call, so a name changed by a purchase is seen. A missing
  // label gives an empty string and a failed comparison instead of a crash.
  auto name = [&] { return p->Cards[0].Name ? p->Cards[0].Name->text() : std::string(); };
  EXPECT_EQ(name(), Loc::Get("Content.Dyson.Bundle.A.Name"));
  ASSERT_TRUE(demo->event().shop().Grant(DysonShop::kBundleA));
  Frames();
  // The same pointer shows that the offer changed inside the open popup, and that p may still be
  // used below.
  ASSERT_EQ(Open<DysonStoragePopup>(), p) << "still open";
  EXPECT_EQ(name(), Loc::Get("Content.Dyson.Bundle.B.Name"));
  ASSERT_TRUE(demo->event().shop().Grant(DysonShop::kBundleB));
  Frames();
  EXPECT_FALSE(p->Cards[0].Root->activeSelf()) << "with both owned nothing is offered";
}

TEST_F(DysonPopupsViews, APaidWarpClosesTheStoreAndACarriedOneDoesNot) {
  struct Case {
    bool joined;
    bool closed;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    // Each case needs a fresh fixture. The first TearDown undoes the framework's own SetUp, and
    // the last SetUp is undone by the framework's TearDown, so the calls stay paired.
    TearDown();
    SetUp();
    Start({.join = c.joined});
    ASSERT_TRUE(popups->Open(DysonPopups::Shop, {}, false));
    Frames();
    ASSERT_TRUE(Open<DysonShopPopup>());
    ASSERT_TRUE(demo->event().shop().Grant(DysonShop::kWarpSmall));
    Frames();
    EXPECT_EQ(Open<DysonShopPopup>() == nullptr, c.closed) << (c.joined ? "paid in the run" : "carried to a later entry");
  }
}

TEST_F(DysonPopupsViews, ThePrestigeButtonPaysAndClosesOnlyWithAGain) {
  Start({.credits = 400000, .lifetime = 600000, .points = 0});
  ASSERT_TRUE(popups->Open(DysonPopups::Prestige, {}, false));
  Frames();
  DysonPrestigePopup* p = Open<DysonPrestigePopup>();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->PrestigeButton->IsInteractable());
  p->OnPrestigeClicked();
  Frames();
  EXPECT_DOUBLE_EQ(Eco().Points().ToDouble(), 69);
  EXPECT_FALSE(Open<DysonPrestigePopup>());
  ASSERT_TRUE(popups->Open(DysonPopups::Prestige, {}, false));
  Frames();
  // Looked up anew, since the earlier pointer belonged to the popup that closed.
  p = Open<DysonPrestigePopup>();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->PrestigeButton->IsInteractable()) << "right after a prestige nothing more is due";
  // Calling the handler directly bypasses the disabled button, so this tests the handler's own
  // refusal.
  p->OnPrestigeClicked();
  Frames();
  EXPECT_TRUE(Open<DysonPrestigePopup>()) << "a prestige worth nothing does nothing";
  EXPECT_DOUBLE_EQ(Eco().Points().ToDouble(), 69);
}

TEST_F(DysonPopupsViews, TheStripRebuildsAfterAPrestigeAndItsLockedRowOpensTheUpgrades) {
  Start({.levels = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, .credits = 5e6, .cells = 60});
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto page = ui::kit::Rect(canvas, "Page").Fill(0);
  DysonGeneratorStripUI* strip = DysonGeneratorStripUI::Build(page.object()->transform(), demo->event());
  ASSERT_TRUE(strip);
  Frames();
  EXPECT_EQ(strip->Rows().size(), 10u);
  EXPECT_FALSE(strip->Unlock()->gameObject()->activeSelf()) << "all built: no unlock row";
  ASSERT_TRUE(Eco().TryPrestige());
  Frames();
  ASSERT_EQ(strip->Rows().size(), 1u);
  EXPECT_EQ(strip->Rows()[0]->Index(), 0);
  ASSERT_TRUE(strip->Unlock());
  EXPECT_TRUE(strip->Unlock()->gameObject()->activeSelf());
  // The price is asked of the economy, so the test does not depend on a fixed cost.
  Eco().EarnCredits(Eco().CostOf(1, 1));
  strip->Unlock()->OnButtonClicked();
  Frames();
  EXPECT_EQ(Eco().Level(1), 1) << "an unlocked next generator is built by its row";
  EXPECT_EQ(strip->Rows().size(), 2u) << "a built generator gets its row";
}

TEST_F(DysonPopupsViews, ALockedNextGeneratorsButtonOpensTheUpgradesInsteadOfBuying) {
  // Credits are plentiful, so generator 2 staying at level 0 comes from the lock and not from a
  // lack of money.
  Start({.levels = {5, 5}, .credits = 1e9, .cells = 2});
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto page = ui::kit::Rect(canvas, "Page").Fill(0);
  DysonGeneratorStripUI* strip = DysonGeneratorStripUI::Build(page.object()->transform(), demo->event());
  Frames();
  ASSERT_TRUE(strip && strip->Unlock());
  EXPECT_EQ(strip->Unlock()->Shown().text, Loc::Get("Events.Dyson.Generator.ExpandMore", "3"));
  strip->Unlock()->OnButtonClicked();
  Frames();
  EXPECT_TRUE(Open<DysonUpgradesPopup>());
  EXPECT_EQ(Eco().Level(2), 0);
}

TEST_F(DysonPopupsViews, TheBuyButtonTapsOnceHoldsOnAndIgnoresTheClickEndingAHold) {
  // The huge balance keeps rising prices from cutting the hold short.
  Start({.levels = {1}, .credits = 1e30});
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto page = ui::kit::Rect(canvas, "Page").Fill(0);
  DysonGeneratorStripUI* strip = DysonGeneratorStripUI::Build(page.object()->transform(), demo->event());
  Frames();
  ASSERT_TRUE(strip && !strip->Rows().empty());
  auto* hold = strip->Rows()[0]->BuyButton.object()->GetComponent<DysonHoldButton>();
  ASSERT_TRUE(hold);
  ui::PointerEventData e;
  struct Step {
    const char* what;
    int frames;    // held for, at 30 frames a second
    bool over;     // released over the button: its click follows
    std::int32_t at_least, at_most;
  };
  // In the last step, 1 and 16 make 17, and the remaining 4 take 0.2 s at 20 a second, giving 21.
  const Step steps[] = {
      {"a tap", 1, true, 1, 1},
      {"a tap released beside the button", 1, false, 0, 0},
      {"two seconds held: 1 at 0.3 s, 16 over the ramp, 20 a second after; the click ending it buys none", 60, true, 21, 21},
  };
  for (const Step& s : steps) {
    // Levels carry over between steps, so each step counts only its own gain: 1 to 2, still 2,
    // then 2 to 23.
    const std::int32_t before = Eco().Level(0);
    hold->OnPointerDown(e);
    Frames(s.frames);
    hold->OnPointerUp(e);
    // The click follows the release. A short tap buys through it, which is why releasing beside
    // the button buys nothing.
    if (s.over) hold->OnClicked();
    const std::int32_t bought = Eco().Level(0) - before;
    EXPECT_GE(bought, s.at_least) << s.what;
    EXPECT_LE(bought, s.at_most) << s.what;
  }
  const std::int32_t after_hold = Eco().Level(0);
  // Ten frames are a third of a second, in which a repeat still running at 20 a second would buy
  // about six.
  Frames(10);
  EXPECT_EQ(Eco().Level(0), after_hold) << "nothing repeats once released";
}

}  // namespace
}  // namespace orv::events
