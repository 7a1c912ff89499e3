// The gameplay scene's joins: the quest and battle-pass buttons in the HUD's column (onboarding and
// the pass's ladder decide when each shows), the popups' rewarded ads counted for the quests, the
// credit readout held over an offline claim.
#include "game/shell/feature_wiring.h"

#include <memory>

#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/ui/hud/icons_ui.h"
#include "services/ads/rewarded_ads.h"
#include "tests/game/ui/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

using progression::BattlePassSystem;
using progression::OnboardingController;

class FeatureWiringTest : public HudTest {
 protected:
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
  void WithLadder() {
    BattlePassSystem::SetConfig(
        std::make_shared<const progression::BattlePassConfig>(progression::LoadBattlePassConfig(ORV_SOURCE_DIR "/assets")));
  }
};

TEST_F(FeatureWiringTest, ButtonsWaitForTheirRevealThenShow) {
  WithLadder();
  // As the onboarding install leaves the HUD's gate.
  HudHooks::IsQuestButtonVisible = [] { return OnboardingController::IsQuestButtonVisible(); };
  OnboardingController::Changed.Connect(hud, [this] { hud->ApplyOnboarding(); });
  PlaceHudFeatureButtons(hud);
  ASSERT_NE(Button(IconSlot::Head1), nullptr);
  ASSERT_NE(Button(IconSlot::Head4), nullptr);
  EXPECT_EQ(hud->OnboardingQuestButton.get(), Button(IconSlot::Head1));
  EXPECT_FALSE(Button(IconSlot::Head1)->activeSelf());
  EXPECT_FALSE(Button(IconSlot::Head4)->activeSelf());

  PlayerData::SetOnboardingQuestsRevealed();
  PlayerData::SetOnboardingBattlePassRevealed();
  OnboardingController::Changed.Emit();
  EXPECT_TRUE(Button(IconSlot::Head1)->activeSelf());
  EXPECT_TRUE(Button(IconSlot::Head4)->activeSelf());
}

TEST_F(FeatureWiringTest, APassWithoutALadderStaysHiddenEvenWhenRevealed) {
  PlaceHudFeatureButtons(hud);
  PlayerData::SetOnboardingBattlePassRevealed();
  OnboardingController::Changed.Emit();
  EXPECT_FALSE(Button(IconSlot::Head4)->activeSelf());
}

TEST_F(FeatureWiringTest, AnAdEarnedThroughAPopupCountsForTheQuestsAndAGivenUpOneDoesNot) {
  HookHandles seams = WireFeatureSeams(hud);
  auto* ads_stand_in = ads::RewardedAds::StandIn();
  ASSERT_NE(ads_stand_in, nullptr);
  ads_stand_in->SetLoaded(true);
  const double before = Metrics::Get("lifetime_ads_watched");
  int rewarded = 0, gave_up = 0;
  ads_stand_in->reward = true;
  ASSERT_TRUE(progression::PrestigeInfoPopup::ShowRewardedAd([&] { ++rewarded; }, [&] { ++gave_up; }));
  ads_stand_in->reward = false;
  ASSERT_TRUE(progression::PrestigeInfoPopup::ShowRewardedAd([&] { ++rewarded; }, [&] { ++gave_up; }));
  ads_stand_in->reward = true;
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(gave_up, 1);
  EXPECT_EQ(Metrics::Get("lifetime_ads_watched") - before, 1.0);
}

TEST_F(FeatureWiringTest, TheCreditReadoutHoldsAnOfflineClaimUntilTheWelcomeBackPopupCloses) {
  HookHandles seams = WireFeatureSeams(hud);
  const BigDouble paid(840960.0);
  OfflineEarnings::Claimed.Emit(OfflineGrant{}, paid);
  EXPECT_EQ(hud->CreditHold().ToDouble(), paid.ToDouble());
  progression::OfflineEarningsPopup::Closed.Emit();
  At(now + 60);
  EXPECT_EQ(hud->CreditHold().ToDouble(), 0.0);
}

}  // namespace
}  // namespace orv::gameui::testing
