// The battle pass popup drawn for real (headless GL) on a seeded save: three tiers reached, the
// first free reward claimed, no premium pass. The claimable cell, the fill and the bare track, and
// the title are checked where the layout puts them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/seams/popup_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/run/run_fixture.h"
#include "tests/support/gl_screen.h"

namespace orv::test {
namespace {

using namespace progression;
namespace kit = ui::kit;
using test_support::Image;
using test_support::Probe;

// One size serves the window, the scene and the layout, so a position found in the layout can be
// used directly as a pixel of the screenshot.
constexpr int kW = 540, kH = 960;

class PassLadderScreenshotTest : public test_support::HeadlessScreenTest<kW, kH, RunTest> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // A fatal failure here ends SetUp, and gtest then skips the test body, so nothing tries to
    // draw without a window.
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
    test_support::AddMainCamera(kit::Theme::Current().palette.backdrop);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    BattlePassSystem::DropCache();
    popups = gameui::GamePopupController::Create();
    // The ladder comes from this call too: the fixture sets no config of its own before the test
    // claims a tier.
    InstallBattlePassScreens(popups, ORV_SOURCE_DIR "/assets");
  }
  void TearDown() override {
    Engine::Reset();
    PopupFactory::Installed = {};
    BattlePassSystem::DropCache();
    BattlePassSystem::SetConfig(nullptr);
    RunTest::TearDown();
  }
  // Gives one corner of a component's rectangle in world space; corner 0 lies on the left edge.
  static Vec2 Corner(const Component* c, int i) {
    Vec3 w[4];
    c->GetComponent<ui::RectTransform>()->GetWorldCorners(w);
    return {w[i].x, w[i].y};
  }

  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
};

// Pool slots are reused for different tiers, so a slot's position says nothing about its tier. The
// row is found through slotTiers, and null means that no pooled row shows the tier at present.
BattlePassRowUI* RowOf(const BattlePassPopup& p, int tier) {
  for (std::size_t i = 0; i < p.pool().size(); ++i)
    if (p.slotTiers()[i] == tier) return p.pool()[i].get();
  return nullptr;
}

TEST_F(PassLadderScreenshotTest, SeededLadderShowsItsClaimableCellFillAndTrack) {
  // Planet 3 reaches tiers 0 to 2. After the free claim on tier 0, tier 1 is the first claimable
  // one, and tiers 3 and 4 are unreached.
  run::SectorProgress::NoteCompletedIn(1, 3);
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, false));
  popups->Open(progression::BattlePassPopup::Kind, {}, false);
  // Runs past the opening animation with some time to spare, since the probes need the popup at
  // its final size and place.
  driver.RunSeconds(kit::Theme::Current().motion.popup_in + 0.3);
  auto* popup = dynamic_cast<BattlePassPopup*>(popups->ActivePopup());
  ASSERT_NE(popup, nullptr);
  const Image shot = test_support::ReadScreen();
  ASSERT_FALSE(shot.empty());
  const std::string dir = std::string(ORV_BINARY_DIR) + "/";
  ASSERT_TRUE(test_support::SavePng(dir + "battle_pass_popup.png", shot));

  BattlePassRowUI* row1 = RowOf(*popup, 1);
  BattlePassRowUI* row3 = RowOf(*popup, 3);
  BattlePassRowUI* row4 = RowOf(*popup, 4);
  ASSERT_TRUE(row1 && row3 && row4);
  const kit::Palette& pal = kit::Theme::Current().palette;
  // Inside the claimable free cell, left of its rewards.
  const Vec2 free_low = Corner(row1->Free.get(), 0);
  const Vec2 free_mid = test_support::ScreenCentre(row1->Free.get());
  // On the bar, halfway between two level cells: filled up to tier 2, bare beyond.
  const Vec2 filled = (test_support::ScreenCentre(row1->Level.get()) + test_support::ScreenCentre(RowOf(*popup, 2)->Level.get())) * 0.5f;
  // The fill ends at the middle of tier 2's row. The point between tiers 1 and 2 is therefore
  // covered, while the one between 3 and 4 shows the track.
  const Vec2 bare = (test_support::ScreenCentre(row3->Level.get()) + test_support::ScreenCentre(row4->Level.get())) * 0.5f;
  const Probe probes[] = {
      {"claimable free cell", static_cast<int>(free_low.x) + 10, static_cast<int>(free_mid.y),
       Color32::FromColor(row1->Free->ClaimableColor), 10},
      {"fill up to the last reached tier", static_cast<int>(filled.x), static_cast<int>(filled.y),
       Color32::FromColor(pal.action), 10},
      {"bare track beyond it", static_cast<int>(bare.x), static_cast<int>(bare.y), Color32::FromColor(pal.raised), 10},
  };
  const auto r = test_support::CheckProbes(shot, probes, dir + "battle_pass_popup_probes.png");
  EXPECT_TRUE(r.ok) << r.message;

  // The title's glyphs are drawn.
  const Vec2 t = test_support::ScreenCentre(popup->TitleText.get());
  // Counts nearly white pixels in a window of 240 x 30 around the title's centre. More than 200 of
  // the 7200 must be light, which holds without tying the test to exact glyph shapes.
  int light = 0;
  for (int y = static_cast<int>(t.y) - 15; y < static_cast<int>(t.y) + 15; ++y)
    for (int x = static_cast<int>(t.x) - 120; x < static_cast<int>(t.x) + 120; ++x) {
      const Color32 c = shot.At(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++light;
    }
  EXPECT_GT(light, 200) << "the title is drawn";
}

}  // namespace
}  // namespace orv::test
