// The gameplay scene puts the quest and battle-pass buttons into the HUD's column; onboarding and
// the pass's ladder decide when each shows.
#include "game/shell/hud_feature_buttons.h"

#include <memory>

#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/onboarding/onboarding_flow.h"
#include "game/state/player_data.h"
#include "game/ui/hud/feature_buttons.h"
#include "tests/game/ui/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

using progression::BattlePassSystem;
using progression::OnboardingController;

class HudFeatureButtonsTest : public HudTest {
 protected:
  // The hooks, the onboarding controller and the pass config are static state, so they are cleared
  // before the HUD is built and again in TearDown. The null config also means that each test
  // starts with a pass that has no ladder.
  void SetUp() override {
    HudTest::SetUp();
    IconsHooks::Reset();
    OnboardingController::Reset();
    BattlePassSystem::SetConfig(nullptr);
    HudViewOptions o;
    o.tabs = ProbeTabs();
    hud = BuildHud(std::move(o));
    hud->Init(nullptr);
  }
  void TearDown() override {
    BattlePassSystem::SetConfig(nullptr);
    OnboardingController::Reset();
    IconsHooks::Reset();
    HudTest::TearDown();
  }
  GameObject* Button(IconSlot s) const { return hud->Icons->Button(s); }
  // Loads the ladder from the project's real assets, so a test using it depends on those files
  // being readable under ORV_SOURCE_DIR.
  void WithLadder() {
    BattlePassSystem::SetConfig(
        std::make_shared<const progression::BattlePassConfig>(progression::LoadBattlePassConfig(ORV_SOURCE_DIR "/assets")));
  }
};

TEST_F(HudFeatureButtonsTest, ButtonsWaitForTheirRevealThenShow) {
  WithLadder();
  // As the onboarding install leaves the HUD's gate.
  HudHooks::IsQuestButtonVisible = [] { return OnboardingController::IsQuestButtonVisible(); };
  OnboardingController::Changed.Connect(hud, [this] { hud->ApplyOnboarding(); });
  PlaceHudFeatureButtons(hud);
  // Placing creates both buttons at once and leaves them inactive; a hidden button is therefore a
  // non-null object whose activeSelf() is false.
  ASSERT_NE(Button(IconSlot::DailyQuest), nullptr);
  ASSERT_NE(Button(IconSlot::BattlePass), nullptr);
  EXPECT_EQ(hud->OnboardingQuestButton.get(), Button(IconSlot::DailyQuest));
  EXPECT_FALSE(Button(IconSlot::DailyQuest)->activeSelf());
  EXPECT_FALSE(Button(IconSlot::BattlePass)->activeSelf());

  PlayerData::SetOnboardingQuestsRevealed();
  PlayerData::SetOnboardingBattlePassRevealed();
  // The test emits Changed itself and runs no frame before checking, so visibility must be updated
  // inside the handlers. The quest button depends on the gate and connection set up above.
  OnboardingController::Changed.Emit();
  EXPECT_TRUE(Button(IconSlot::DailyQuest)->activeSelf());
  EXPECT_TRUE(Button(IconSlot::BattlePass)->activeSelf());
}

// WithLadder() is not called, so the config is still the null one from SetUp. The reveal flag
// alone must not show the button: it needs both the reveal and a ladder.
TEST_F(HudFeatureButtonsTest, APassWithoutALadderStaysHiddenEvenWhenRevealed) {
  PlaceHudFeatureButtons(hud);
  PlayerData::SetOnboardingBattlePassRevealed();
  OnboardingController::Changed.Emit();
  EXPECT_FALSE(Button(IconSlot::BattlePass)->activeSelf());
}

}  // namespace
}  // namespace orv::gameui::testing
