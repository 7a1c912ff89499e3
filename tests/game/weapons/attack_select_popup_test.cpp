// The weapon pick's reroll button over the rewarded ad's states, one frame each: it waits on
// "Loading..." while no ad can be shown and offers the reroll the frame one can, without the
// service raising a notice for it.
#include <gtest/gtest.h>

#include <string>

#include "../state/state_fixture.h"
#include "engine/core/core.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using weapons::AttackSelectPopup;

// Runs one popup, built from its own template, in a headless scene while two static hooks stand in
// for the ad service. The test points the hooks at local flags, flips the flags, runs a single
// frame and then reads the reroll button's label and whether it can be pressed. The hooks are
// static and outlive each test, so TearDown has to replace them.
class AttackSelectPopupTest : public StateTest {
 protected:
  void TearDown() override {
    // The test body's lambdas hold references to its locals, which are gone once it returns.
    // Constant answers go in first, before the engine reset and the base teardown run.
    AttackSelectPopup::OwnsNoAds = [] { return false; };
    AttackSelectPopup::RewardedAdReady = [] { return false; };
    Engine::Reset();
    StateTest::TearDown();
  }
};

TEST_F(AttackSelectPopupTest, TheRerollButtonFollowsTheAdsStateFrameByFrame) {
  test_support::ResetHeadlessUiScene(720, 1280);
  ui::fonts::EnsureSystemFonts();
  PlayerData::GrantStartingCredits(BigDouble(1e9));
  bool loaded = false, no_ads = false;
  AttackSelectPopup::OwnsNoAds = [&no_ads] { return no_ads; };
  AttackSelectPopup::RewardedAdReady = [&loaded] { return loaded; };
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
  GameObject* go = AttackSelectPopup::MakeTemplate()();
  go->transform()->SetParent(canvas->transform(), false);
  auto* popup = go->GetComponent<AttackSelectPopup>();
  popup->Init({});
  ASSERT_TRUE(popup->RerollButton->gameObject()->activeSelf());

  const std::string reroll = Loc::Get("Popups.AttackSelect.Reroll");
  struct Step {
    const char* what;
    bool loaded, owns_no_ads;
    std::string text;
    bool interactable;
  };
  // The rows share one popup, so their order matters: each starts from the state the last one
  // left, and the third shows that a ready button goes back to waiting.
  const Step steps[] = {
      {"no ad yet", false, false, Loc::Get("Common.Loading"), false},
      {"an ad loaded", true, false, std::string(AttackSelectPopup::kRerollAdIcon) + " " + reroll, true},
      {"the ad went", false, false, Loc::Get("Common.Loading"), false},
      {"loaded again", true, false, std::string(AttackSelectPopup::kRerollAdIcon) + " " + reroll, true},
      {"a no-ads owner rerolls without one", false, true, reroll, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    loaded = s.loaded;
    no_ads = s.owns_no_ads;
    FixedStepDriver{1.0 / 30.0}.RunFrames(1);
    EXPECT_EQ(popup->RerollButtonText->text(), s.text);
    EXPECT_EQ(popup->RerollButton->interactable(), s.interactable);
  }
}

}  // namespace
}  // namespace orv::test
