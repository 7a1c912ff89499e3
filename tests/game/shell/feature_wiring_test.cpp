// The gameplay scene's joins and the HUD entries of its features: the quest and battle-pass buttons
// in the HUD's column (onboarding and the pass's ladder decide when each shows), onboarding's tab
// pointers, the popups' rewarded ads counted for the quests, the credit readout held over an
// offline claim.
#include "game/shell/feature_wiring.h"

#include <memory>

#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/onboarding/onboarding_install.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/hud/icons_ui.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "services/ads/rewarded_ads.h"
#include "tests/game/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

using progression::BattlePassSystem;
using progression::OnboardingController;

// Builds a new HUD with probe tabs for each test. Icon hooks, onboarding and the pass
// configuration are static, so they are reset both before the HUD is built and after the test. A
// test therefore starts without a ladder unless it calls WithLadder.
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
  // Loads the game's own configuration from the source tree's assets, so the pass has a real
  // ladder and a reveal alone is enough to show its button.
  void WithLadder() {
    BattlePassSystem::SetConfig(
        std::make_shared<const progression::BattlePassConfig>(progression::LoadBattlePassConfig(ORV_SOURCE_DIR "/assets")));
  }
};

TEST_F(FeatureWiringTest, ButtonsWaitForTheirRevealThenShow) {
  WithLadder();
  // As the features' entries place them in play.
  HookHandles placed = progression::PlaceQuestButton(hud);
  placed += progression::PlaceBattlePassButton(hud);
  // Called once both buttons are in their slots. They exist from here on but stay inactive until
  // their reveal.
  GateHudColumnButtons(hud);
  ASSERT_NE(Button(IconSlot::Head1), nullptr);
  ASSERT_NE(Button(IconSlot::Head4), nullptr);
  EXPECT_NE(Button(IconSlot::Head1)->GetComponent<progression::DailyQuestButtonUI>(), nullptr);
  EXPECT_NE(Button(IconSlot::Head4)->GetComponent<progression::BattlePassButtonUI>(), nullptr);
  EXPECT_FALSE(Button(IconSlot::Head1)->activeSelf());
  EXPECT_FALSE(Button(IconSlot::Head4)->activeSelf());

  PlayerData::SetOnboardingQuestsRevealed();
  PlayerData::SetOnboardingBattlePassRevealed();
  // The setters above only record the reveals; this signal makes the column look at them again.
  OnboardingController::Changed.Emit();
  EXPECT_TRUE(Button(IconSlot::Head1)->activeSelf());
  EXPECT_TRUE(Button(IconSlot::Head4)->activeSelf());

  // The entries end with their handles: the slots are free for the next scene's entries.
  placed.Clear();
  // Clearing the handles must free both the slots and the reveal condition, or a later scene would
  // find leftovers of this one.
  EXPECT_EQ(HudIcons::Of(IconSlot::Head1), nullptr);
  EXPECT_EQ(HudIcons::Of(IconSlot::Head4), nullptr);
  EXPECT_FALSE(HudIcons::HasReveal(IconSlot::Head4));
}

// Walks one HUD through the pointer rules in sequence, each step building on the one before: a
// revealed tab gets a pointer, a visit removes it, skipping onboarding removes the rest, and a
// satellite unlock brings one back.
TEST_F(FeatureWiringTest, OnboardingPointsAtRevealedTabsNotOpenedYetUnlessItWasSkipped) {
  bool everything = false, satellites = false;
  OnboardingController::SeedFollowedPathTo(progression::Stage::PrestigeRevealed);
  PlayerData::SetOnboardingDronesRevealed();
  progression::OnboardingShellServices shell;
  shell.show_everything = [&] { return everything; };
  // The handles keep the hooks installed. They are declared after the two flags the lambdas
  // capture, so they are destroyed first and no hook outlives its flag.
  HookHandles held = progression::InstallOnboardingAndOffline(hud, nullptr, shell);
  held += OnboardingController::Installed.satellites_unlocked.Install([&] { return satellites; });
  // Flipping a flag notifies nobody, so each change below is followed by this call to bring the
  // tabs up to date.
  hud->ApplyOnboarding();
  EXPECT_TRUE(Pointer(TabIds::Prestige));
  EXPECT_TRUE(Pointer(TabIds::Drones));
  EXPECT_FALSE(Pointer(TabIds::Shop)) << "the shop never gets one";
  EXPECT_FALSE(Bar()->ElementFor(TabIds::Inventory)->gameObject()->activeSelf()) << "not revealed yet";
  Tap(TabIds::Drones);
  // Moving on to another tab shows that the visit is remembered, and that the pointer was not
  // merely hidden while Drones was the open tab.
  Tap(TabIds::Mine);
  EXPECT_FALSE(Pointer(TabIds::Drones)) << "opened once";
  everything = true;  // the remote switch skips onboarding
  hud->ApplyOnboarding();
  // Prestige was never opened here, so its pointer goes because of the skip and not because of a
  // visit.
  EXPECT_FALSE(Pointer(TabIds::Prestige));
  EXPECT_TRUE(Bar()->ElementFor(TabIds::Inventory)->gameObject()->activeSelf());
  satellites = true;
  hud->ApplyOnboarding();
  // The skip is still on and Drones has already been opened, yet the pointer returns: an unlocked
  // satellite outranks both.
  EXPECT_TRUE(Pointer(TabIds::Drones)) << "asked for by onboarding itself";
}

// WithLadder is deliberately not called. The reveal is recorded and announced just as in the first
// test, so the absent ladder is the one thing that can keep the button hidden.
TEST_F(FeatureWiringTest, APassWithoutALadderStaysHiddenEvenWhenRevealed) {
  HookHandles placed = progression::PlaceBattlePassButton(hud);
  PlayerData::SetOnboardingBattlePassRevealed();
  OnboardingController::Changed.Emit();
  EXPECT_FALSE(Button(IconSlot::Head4)->activeSelf());
}

TEST_F(FeatureWiringTest, AnAdEarnedThroughAPopupCountsForTheQuestsAndAGivenUpOneDoesNot) {
  // Not used again by name, but it must stay in scope: the wiring lasts as long as these handles.
  HookHandles seams = WireFeatureSeams(hud);
  auto* ads_stand_in = ads::RewardedAds::StandIn();
  ASSERT_NE(ads_stand_in, nullptr);
  ads_stand_in->SetLoaded(true);
  // The metric is a running total, so the test compares the difference and not the absolute value.
  const double before = Metrics::Get("lifetime_ads_watched");
  int rewarded = 0, gave_up = 0;
  ads_stand_in->reward = true;
  ASSERT_TRUE(progression::PrestigeInfoPopup::ShowRewardedAd([&] { ++rewarded; }, [&] { ++gave_up; }));
  // The second ad is shown but not rewarded: it must reach the other callback and leave the metric
  // alone, so two shows add 1.
  ads_stand_in->reward = false;
  ASSERT_TRUE(progression::PrestigeInfoPopup::ShowRewardedAd([&] { ++rewarded; }, [&] { ++gave_up; }));
  ads_stand_in->reward = true;
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(gave_up, 1);
  EXPECT_EQ(Metrics::Get("lifetime_ads_watched") - before, 1.0);
}

// The weapon pick's reroll asks the live ad service and the player's no-ads product.
TEST_F(FeatureWiringTest, TheWeaponPicksRerollAsksTheAdServiceAndTheNoAdsProduct) {
  HookHandles seams = WireFeatureSeams(hud);
  auto* ads_stand_in = ads::RewardedAds::StandIn();
  ASSERT_NE(ads_stand_in, nullptr);
  // Both hooks are called below, so an unset one has to end the test here.
  ASSERT_TRUE(weapons::AttackSelectPopup::RewardedAdReady);
  ASSERT_TRUE(weapons::AttackSelectPopup::OwnsNoAds);
  // Going up and back down shows that the hook asks the service at each call, and neither keeps
  // the value from wiring time nor sticks at true.
  for (bool loaded : {false, true, false}) {
    ads_stand_in->loaded = loaded;
    EXPECT_EQ(weapons::AttackSelectPopup::RewardedAdReady(), loaded);
  }
  ads_stand_in->loaded = true;
  // Asked while an ad is loaded, to show that a ready ad is not mistaken for owning the product.
  EXPECT_FALSE(weapons::AttackSelectPopup::OwnsNoAds());
}

TEST_F(FeatureWiringTest, TheCreditReadoutHoldsAnOfflineClaimUntilTheWelcomeBackPopupCloses) {
  HookHandles seams = WireFeatureSeams(hud);
  const BigDouble paid(840960.0);
  // The grant is left empty, so the held amount can only come from the second argument, the sum
  // actually paid.
  OfflineEarnings::Claimed.Emit(OfflineGrant{}, paid);
  EXPECT_EQ(hud->CreditHold().ToDouble(), paid.ToDouble());
  progression::OfflineEarningsPopup::Closed.Emit();
  // The hold is checked after the clock has moved on by 60, so the test does not require it to
  // drop at the instant of closing.
  At(now + 60);
  EXPECT_EQ(hud->CreditHold().ToDouble(), 0.0);
}

}  // namespace
}  // namespace orv::gameui::testing
