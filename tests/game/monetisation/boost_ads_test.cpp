// Boost ads: the ladders' rungs, the ad-ROAS switch over the attribution, and the boost button's
// layout, taps and grants (stacking up to the cap, a reward that outlives its button).
#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "game/analytics/acquisition_info.h"
#include "game/analytics/tracking_controller.h"
#include "game/events/solar/solar_ads.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/boost_ads.h"
#include "services/ads/rewarded_ads.h"

namespace orv {
namespace {

using monetisation::AdMultiplierLadder;
using monetisation::AdRoasMode;
using monetisation::AdsSettings;
using monetisation::BoostAdButton;

// The mode, the settings and the callbacks used here are static and would carry over into the next
// test, so the fixture clears them before and after each one.
class BoostAdsTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    AdsSettings::ResetToDefaults();
    AdRoasMode::Reset();
    AdRoasMode::Acquisition = nullptr;
    monetisation::BoostActivation::Report = nullptr;
    ads::RewardedAds::Install(nullptr);
  }
  void TearDown() override {
    AdRoasMode::Reset();
    // Tests bind the static hooks to lambdas that refer to their own locals, which are gone once
    // the body returns, so the hooks must be emptied before later code calls them.
    AdRoasMode::Acquisition = nullptr;
    AdsSettings::ResetToDefaults();
    monetisation::BoostActivation::Report = nullptr;
    StateTest::TearDown();
  }
  static float Minutes(const char* source) { return PlayerData::BoostSecondsRemainingFor(source) / 60.0f; }
};

// A ladder's value is 2.0 plus 0.1 per watch, held at its own maximum: 29 watches give 2.0 + 2.9 =
// 4.9 and 30 give 5.0, where the credit boost stays, while the prestige ladder goes on to 6.0 at
// 40. A negative count reads as zero watches.
TEST_F(BoostAdsTest, LaddersClimbByATenthAndStopAtTheirMaximum) {
  struct Case {
    const AdMultiplierLadder& ladder;
    std::int32_t watches;
    float value;
  };
  const Case cases[] = {
      {AdMultiplierLadder::CreditBoost, -3, 2.0f}, {AdMultiplierLadder::CreditBoost, 0, 2.0f},
      {AdMultiplierLadder::CreditBoost, 1, 2.1f},  {AdMultiplierLadder::CreditBoost, 10, 3.0f},
      {AdMultiplierLadder::CreditBoost, 29, 4.9f}, {AdMultiplierLadder::CreditBoost, 30, 5.0f},
      {AdMultiplierLadder::CreditBoost, 31, 5.0f}, {AdMultiplierLadder::Prestige, 30, 5.0f},
      {AdMultiplierLadder::Prestige, 40, 6.0f},    {AdMultiplierLadder::Prestige, 99, 6.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.ladder.ValueAt(c.watches), c.value) << c.watches;
}

TEST_F(BoostAdsTest, EachWatchIsCountedOnItsOwnLadderAndTheEleventhPaysThree) {
  // Current() is what the next watch will pay, so after ten registered watches it reads 2.0 + 10 *
  // 0.1 = 3.0.
  for (int i = 0; i < 10; ++i) AdMultiplierLadder::CreditBoost.RegisterWatch();
  EXPECT_EQ(AdMultiplierLadder::CreditBoost.Current(), 3.0f) << "the 11th watch pays x3.0";
  EXPECT_EQ(AdMultiplierLadder::Prestige.Watches(), 0);
  for (int i = 0; i < 20; ++i) AdMultiplierLadder::CreditBoost.RegisterWatch();
  EXPECT_EQ(AdMultiplierLadder::CreditBoost.Current(), 5.0f) << "the 31st pays x5";
  EXPECT_TRUE(AdMultiplierLadder::CreditBoost.AtMax());
  // The count must come back from the store once the cache is dropped; a watch held only in memory
  // would be lost here.
  PlayerData::DropCache();
  EXPECT_EQ(AdMultiplierLadder::CreditBoost.Watches(), 30) << "saved at once";
  EXPECT_EQ(AdMultiplierLadder::For(events::solar::kBoostLadder).Watches(), 0) << "event ladders count in their event";
}

// The button reads its kind's ladder whole: the main button the credit boost's, an event's its own
// counter on the rungs its kind climbs.
TEST_F(BoostAdsTest, AButtonsLadderIsItsKindsWithItsOwnWatches) {
  // Four watches lift the credit boost to 2.0 + 4 * 0.1 = 2.4, while the event button's own count
  // is still zero and gives 2.0.
  for (int i = 0; i < 4; ++i) AdMultiplierLadder::CreditBoost.RegisterWatch();
  BoostAdButton main;
  BoostAdButton event;
  event.event = &events::solar::kBoostButton;
  struct Case {
    const char* name;
    const BoostAdButton& button;
    AdLadderKind kind;
    float current;
  };
  const Case cases[] = {{"main", main, AdLadderKind::CreditBoost, 2.4f},
                        {"event", event, events::solar::kBoostLadder, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.button.Ladder().Kind, c.kind);
    EXPECT_FLOAT_EQ(c.button.Ladder().Current(), c.current);
  }
}

TEST_F(BoostAdsTest, MultipliersAreWrittenWithAtMostOneDecimal) {
  EXPECT_EQ(AdRoasMode::FormatMult(2.0f), "x2");
  EXPECT_EQ(AdRoasMode::FormatMult(2.1f), "x2.1");
  EXPECT_EQ(AdRoasMode::FormatMult(0.1f), "x0.1");
  BoostAdButton b;
  b.multiplier = 2.25f;
  EXPECT_EQ(b.SpeedLabel(), "x2.25");
}

TEST_F(BoostAdsTest, AdRoasNeedsTheSwitchAndAResolvedAdRoasAttribution) {
  AcquisitionInfo info;
  const AcquisitionInfo* current = nullptr;
  AdRoasMode::Acquisition = [&] { return current; };
  int changes = 0;
  ScopedConnection c = AdRoasMode::Changed.Connect([&] { ++changes; });

  AdsSettings::AdRoasNewAdsEnabled = true;
  EXPECT_FALSE(AdRoasMode::IsActive()) << "no record yet, not cached";
  info.Network = "Unity";
  info.Campaign = "US_Adroas_2024";
  current = &info;
  EXPECT_TRUE(AdRoasMode::IsActive()) << "a missing record was not cached as false";
  // The counter stands at 1 after this update and rises by one with each later signal that turns
  // the mode off or on: 2, 3, then 4.
  TrackingController::AttributionUpdated.Emit();
  EXPECT_EQ(changes, 1);

  // The record is edited in place with no signal, so the mode has no cue to look again and must go
  // on answering from its cache.
  info.Campaign = "brand";
  EXPECT_TRUE(AdRoasMode::IsActive()) << "cached until the attribution changes";
  TrackingController::AttributionUpdated.Emit();
  EXPECT_FALSE(AdRoasMode::IsActive());
  EXPECT_EQ(changes, 2);

  info.Campaign = "US_Adroas_2024";
  TrackingController::AttributionUpdated.Emit();
  EXPECT_EQ(changes, 3);
  // The attribution still matches here, so it is the switch alone that turns the mode off, once
  // the settings' own signal has announced it.
  AdsSettings::AdRoasNewAdsEnabled = false;
  AdsSettings::Changed.Emit();
  EXPECT_FALSE(AdRoasMode::IsActive());
  EXPECT_EQ(changes, 4);
}

TEST_F(BoostAdsTest, AnUnresolvedAttributionKeepsTheModeOffUntilAnUpdate) {
  AcquisitionInfo info;  // nothing resolved
  // A record that exists but is empty counts as an answer and is cached as false, unlike the null
  // record in the test above, which is asked for again at the next call.
  AdRoasMode::Acquisition = [&] { return &info; };
  AdsSettings::AdRoasNewAdsEnabled = true;
  EXPECT_FALSE(AdRoasMode::IsActive());
  info.Network = "Unity";
  info.Campaign = "adroas";
  EXPECT_FALSE(AdRoasMode::IsActive()) << "the unresolved answer is cached";
  TrackingController::AttributionUpdated.Emit();
  EXPECT_TRUE(AdRoasMode::IsActive());
}

TEST_F(BoostAdsTest, TheButtonsLayoutFollowsTheBoostAndNoAds) {
  struct Case {
    bool solar;
    float remaining;
    bool no_ads, ad_roas;
    bool interactable;
    float fill;
    BoostAdButton::Layout layout;
  };
  using L = BoostAdButton::Layout;
  // Fill is the remaining time over the 1500 s cap: 750 / 1500 = 0.5 and 300 / 1500 = 0.2. At the
  // cap the button refuses taps, as another ad could add nothing.
  const Case cases[] = {
      {false, 0, false, false, true, 0.0f, L::Normal},
      {false, 750, false, false, true, 0.5f, L::Remaining},
      {false, 1500, false, false, false, 1.0f, L::Remaining},
      {false, 0, true, false, false, 0.0f, L::NoAds},
      {false, 300, true, true, true, 0.2f, L::Remaining},  // the ladder is for no-ads owners too
      {true, 0, true, false, true, 0.0f, L::Normal},       // the solar button is never permanent
  };
  for (const auto& c : cases) {
    BoostAdButton b;
    b.event = c.solar ? &events::solar::kBoostButton : nullptr;
    const auto s = b.Evaluate(c.remaining, c.no_ads, c.ad_roas);
    EXPECT_EQ(s.interactable, c.interactable) << c.remaining;
    EXPECT_FLOAT_EQ(s.fill, c.fill) << c.remaining;
    EXPECT_EQ(s.layout, c.layout) << c.remaining;
  }
}

TEST_F(BoostAdsTest, TapsOpenTheLadderInAdRoasAndAskForAnAdOtherwise) {
  using T = BoostAdButton::Tap;
  // OnTap takes the seconds left, no-ads ownership, the ad-ROAS mode, whether a popup is open and,
  // last and optional, whether the ladder popup failed to open. In that last case the main button
  // falls back to a plain ad and the solar one does nothing.
  BoostAdButton main, solar;
  solar.event = &events::solar::kBoostButton;
  EXPECT_EQ(main.OnTap(0, false, false, false), T::ShowRewarded);
  EXPECT_EQ(main.OnTap(1500, false, false, false), T::Nothing) << "full";
  EXPECT_EQ(main.OnTap(0, true, false, false), T::Nothing) << "no-ads owners have it for good";
  EXPECT_EQ(solar.OnTap(0, false, false, false), T::Nothing) << "solar only in the ad-ROAS mode";
  EXPECT_EQ(main.OnTap(0, true, true, false), T::OpenLadderPopup);
  EXPECT_EQ(main.OnTap(0, false, true, true), T::Nothing) << "a popup is open";
  EXPECT_EQ(main.OnTap(0, false, true, false, true), T::ShowRewarded) << "the popup could not open";
  EXPECT_EQ(solar.OnTap(0, false, true, false, true), T::Nothing);
}

TEST_F(BoostAdsTest, EachAdAddsFiveMinutesUpToTheCap) {
  BoostAdButton b;
  int activations = 0;
  monetisation::BoostActivation::Report = [&] { ++activations; };
  b.GrantOrdinary();
  EXPECT_FLOAT_EQ(Minutes("ad"), 5.0f);
  EXPECT_FLOAT_EQ(PlayerData::AdSpeedBoostMultiplier(), 2.0f);
  // Stacks 18 minutes directly on the running 5, past the button, so it adds to the time but not
  // to the activations counted below.
  PlayerData::GrantTimedCreditBoostStacking(2.0f, 18 * 60, 1500, "ad", 0);  // 23 min left
  EXPECT_FLOAT_EQ(Minutes("ad"), 23.0f);
  // 1380 s left plus 300 would be 1680, which the grant cuts to 1500 s, the 25 minutes at which
  // the button stops taking taps.
  b.GrantOrdinary();
  EXPECT_FLOAT_EQ(Minutes("ad"), 25.0f) << "23 + 5 is capped at 25";
  EXPECT_FALSE(b.Evaluate(PlayerData::BoostSecondsRemainingFor("ad"), false, false).interactable);
  EXPECT_EQ(activations, 2);

  BoostAdButton solar;
  solar.event = &events::solar::kBoostButton;
  solar.GrantLadder(2.4f);
  EXPECT_EQ(PlayerData::RunningBoost("solar_ad")->CreditMultiplier, 2.4f);
  EXPECT_EQ(activations, 2) << "the quests count the main button only";
}

TEST_F(BoostAdsTest, ARewardArrivingAfterTheButtonWentIsStillGranted) {
  auto* stand_in = ads::RewardedAds::StandIn();
  ASSERT_NE(stand_in, nullptr);
  stand_in->hold = true;
  {
    BoostAdButton b;
    ASSERT_TRUE(b.RequestOrdinaryAd());
  }  // the button is gone while the ad plays
  EXPECT_EQ(Minutes("ad"), 0.0f);
  ASSERT_TRUE(stand_in->Finish());
  EXPECT_FLOAT_EQ(Minutes("ad"), 5.0f);

  // hold is still on, so this second ad also needs Finish(). The 5 minutes left are from the first
  // ad; a second reward would make them 10.
  stand_in->reward = false;
  BoostAdButton b;
  ASSERT_TRUE(b.RequestOrdinaryAd());
  ASSERT_TRUE(stand_in->Finish());
  EXPECT_FLOAT_EQ(Minutes("ad"), 5.0f) << "an ad closed without its reward grants nothing";
}

}  // namespace
}  // namespace orv
