// The ad controller: which slots are wanted, the swap rule, one show at a time with its events,
// display failures, lost shows, the close report, and the rewarded answer (one per tracked show).
#include "tests/game/monetisation/ads_fixture.h"

namespace orv::test {
namespace {

using F = ads::HouseAdScript::Fill;
using monetisation::AdCloseType;
using monetisation::AdShowInfo;
using monetisation::AdShowMode;
using S = AdSlot::SlotState;

// Adds swap settings and an event recorder to the fixture. Swap is called before Start, so the
// controller begins with those settings; Record is called after it, because it connects to the
// controller's own signals.
class ControllerTest : public AdsTest {
 protected:
  // Configure replaces the whole configuration, so keys not set here go back to their defaults. A
  // test that needs further keys has to set them in the same configuration.
  void Swap(double margin, bool fallback = true) {
    monetisation::AdsRemoteConfig config;
    config.SwapEnabled = true;
    config.SwapInterMargin = margin;
    config.SwapInterFallback = fallback;
    AdsSettings::Configure(config);
  }
  // Records the controller's events in order.
  void Record() {
    // The connections are kept in conns so that they last for the whole test.
    auto add = [this](Signal<>& s, const char* name) { conns.emplace_back(s.Connect([this, name] { events.push_back(name); })); };
    add(ads->OnRewardedAdRewarded, "rewarded");
    add(ads->OnRewardedAdClosed, "closed");
    add(ads->OnRewardedAdFailedToDisplay, "failed");
    add(ads->OnRewardedAdShowRequested, "requested");
    add(ads->OnInterstitialAdClosed, "inter_closed");
    conns.emplace_back(ads->OnAdShowStarted.Connect([this](const AdShowInfo&) { events.push_back("started"); }));
    // Close reports go to their own list because they can arrive long after the show, and would
    // otherwise disturb the checks on event order.
    conns.emplace_back(ads->OnAdCloseReported.Connect([this](const AdShowInfo& r) { reports.push_back(r); }));
  }
  std::vector<ScopedConnection> conns;
  std::vector<std::string> events;
  std::vector<AdShowInfo> reports;
};

TEST_F(ControllerTest, OnlyThePrimaryRewardedSlotLoadsUntilDemandIsKnownOrWithNoAds) {
  monetisation::AdsRemoteConfig config;
  config.MultiUnitEnabled = true;
  config.PostBidEnabled = true;
  AdsSettings::Configure(config);
  // Passing false skips SetAdDemand, which leaves demand unknown.
  Start(false);
  auto active = [&] {
    std::vector<std::string> out;
    for (const auto& s : ads->Slots())
      if (s->Active) out.push_back(s->Def().Code);
    return out;
  };
  EXPECT_EQ(active(), std::vector<std::string>{"rv_default"});
  EXPECT_EQ(Slot("rv_default").State(), S::Loading);
  // The first argument says the player has no ads, the second that interstitials are wanted. With
  // (false, true) seven of the eleven slots become active; with (true, true) rewarded loading
  // shrinks back to the primary slot.
  ads->SetAdDemand(false, true);
  EXPECT_EQ(active(), (std::vector<std::string>{"rv_postbid", "rv_high", "rv_mid", "rv_default", "in_postbid", "in_high",
                                                "in_default"}));
  ads->SetAdDemand(true, true);
  EXPECT_EQ(active(), std::vector<std::string>{"rv_default"});

  ads->SetAdDemand(false, true);
  config.DisabledSlots = "rv_mid";
  AdsSettings::Configure(config);
  // No frame runs between Configure and this check, so the controller must react to the settings
  // change itself and not on its next step.
  EXPECT_FALSE(Slot("rv_mid").Active) << "a disabled slot is deactivated on the refresh";
}

TEST_F(ControllerTest, TheSwapRuleShowsAnInterstitialOnlyWhenItBeatsTheMargin) {
  // With a margin of 0.2 the interstitial must earn more than 0.010 x 1.2 = 0.012. At 0.012 it
  // only equals the bar and the rewarded ad is shown; at 0.013 it takes its place.
  struct Case {
    double inter;
    AdShowMode mode;
    const char* slot;
  } cases[] = {{0.012, AdShowMode::Rewarded, "rv_default"}, {0.013, AdShowMode::RewardedSwap, "in_default"}};
  for (const Case& c : cases) {
    Swap(0.2);
    Script("rv_default", 0.010);
    Script("in_default", c.inter);
    Start();
    // Start leaves interstitials unwanted, so they are turned on here, and the following second
    // covers the half-second load.
    ads->SetAdDemand(false, true);
    Run(1);
    ASSERT_TRUE(ads->IsRewardedVideoLoaded());
    int rewarded = 0, gave_up = 0;
    ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::Prestige2x, [&](bool r) { ++(r ? rewarded : gave_up); }));
    ASSERT_TRUE(ads->Showing());
    EXPECT_EQ(ads->Showing()->Mode, c.mode) << c.inter;
    EXPECT_EQ(ads->Showing()->SlotCode, c.slot) << c.inter;
    EXPECT_EQ(ads->Showing()->Placement, "prestige_ad");
    // The player watches the whole countdown (the swap's interstitial pays at its close).
    Run(net.rewarded_countdown + 0.2);
    ASSERT_TRUE(net.Close());
    Run(0.2);
    EXPECT_EQ(rewarded, 1) << c.inter;
    EXPECT_EQ(gave_up, 0) << c.inter;
    // The controller goes before the next pass calls Configure, and clearing the signal leaves no
    // listener from this pass to hear it.
    ads.reset();
    AdsSettings::Changed.Clear();
  }
}

TEST_F(ControllerTest, AnInterstitialAloneStandsInOnlyWithTheFallbackOn) {
  for (const bool fallback : {true, false}) {
    Swap(0, fallback);
    Script("rv_default", 0.010, F::Fails);
    Script("in_default", 0.004);
    Start();
    ads->SetAdDemand(false, true);
    Run(1);
    // The rewarded slot never fills, so the answer follows the fallback flag alone. The
    // interstitial itself counts as loaded in both passes.
    EXPECT_EQ(ads->IsRewardedVideoLoaded(), fallback);
    EXPECT_TRUE(ads->IsInterstitialLoaded());
    ads.reset();
    AdsSettings::Changed.Clear();
  }
}

TEST_F(ControllerTest, EqualRevenuesShowTheEarlierSlot) {
  monetisation::AdsRemoteConfig config;
  config.MultiUnitEnabled = true;
  AdsSettings::Configure(config);
  Script("rv_high", 0.01);
  Script("rv_mid", 0.01);
  Script("rv_default", 0.01);
  Start();
  Run(1);
  ads->ShowRewardedVideo(ads::RewardedType::OfflineEarning);
  ASSERT_TRUE(ads->Showing());
  // All three slots hold an ad worth 0.01, so revenue cannot decide. rv_high comes before rv_mid
  // and rv_default in slot order, and a later slot would have to earn more to replace it.
  EXPECT_EQ(ads->Showing()->SlotCode, "rv_high");
  EXPECT_EQ(ads->Showing()->ReadyCount, 3);
}

TEST_F(ControllerTest, ARewardedShowRaisesItsEventsInOrderAndOnlyOneShowRuns) {
  Start();
  Run(1);
  Record();
  int answers = 0;
  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [&](bool) { ++answers; }));
  // Both events are raised inside the ShowRewarded call, before any frame runs.
  EXPECT_EQ(events, (std::vector<std::string>{"started", "requested"}));
  EXPECT_FALSE(ads->IsRewardedVideoLoaded());
  ads->ShowRewardedVideo(ads::RewardedType::OfflineEarning);
  EXPECT_EQ(events.size(), 2u) << "a second show while one runs raises nothing";
  Run(net.rewarded_countdown + 0.2);
  net.Close();
  EXPECT_EQ(events, (std::vector<std::string>{"started", "requested", "rewarded", "closed"}));
  EXPECT_EQ(answers, 1);
  // The reload starts within the close itself: no frame has run since.
  EXPECT_EQ(Slot("rv_default").State(), S::Loading) << "the slot loads again at once";
  // The close report waits for the next moment: here the timer, 60 s later.
  Run(59);
  // At 59 s the report is still held back; the next 1.2 s carry the clock past the 60 s limit.
  EXPECT_TRUE(reports.empty());
  Run(1.2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].AfterEnd, "timer");
  EXPECT_EQ(reports[0].AfterMs, 60000);
  EXPECT_TRUE(reports[0].Rewarded);
  EXPECT_EQ(std::string(reports[0].CloseTypeName()), "closed");
}

TEST_F(ControllerTest, ADisplayFailureIsReportedAtOnceSignalledNextFrameAndIsNoClose) {
  net.default_script.display_fails = true;
  Start();
  Run(1);
  Record();
  const double closed_before = ads->LastAdClosedRealtime();
  // Starts as true so that the check below passes only if the callback really delivers false.
  bool answer = true;
  int answers = 0;
  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [&](bool r) {
    answer = r;
    ++answers;
  }));
  // The report is there before any frame has run, while the failure event and the answer to the
  // caller wait for the next one.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].AfterEnd, "immediate");
  EXPECT_EQ(reports[0].CloseType, AdCloseType::DisplayFailed);
  EXPECT_EQ(std::count(events.begin(), events.end(), "failed"), 0);
  Run(0.1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "failed"), 1);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(answer);
  // A failed display must not move the close time, because no ad was seen or closed.
  EXPECT_EQ(ads->LastAdClosedRealtime(), closed_before);
}

TEST_F(ControllerTest, ARewardWithinTheGraceAfterTheClosePaysAndALaterOneDoesNot) {
  // The controller waits about 2 s after an early close for a late reward. At 1.5 s it still pays.
  // At 2.5 s the caller has already been told no, and the late reward does not add a second
  // answer.
  struct Case {
    double reward_after;  // seconds after the close; negative: never
    int rewarded, gave_up;
  } cases[] = {{1.5, 1, 0}, {-1, 0, 1}, {2.5, 0, 1}};
  for (const Case& c : cases) {
    Start();
    Run(1);
    int rewarded = 0, gave_up = 0;
    ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [&](bool r) { ++(r ? rewarded : gave_up); }));
    // The unit id is read while the show is running, because the reward is sent after it has
    // closed.
    const std::string unit = ads->Showing()->UnitId;
    Run(1);
    ASSERT_TRUE(net.Close()) << "closed early, before the network's reward";
    // Closing without a reward does not answer at once; the caller hears nothing until the reward
    // comes or the grace runs out.
    EXPECT_EQ(rewarded + gave_up, 0);
    if (c.reward_after >= 0) {
      Run(c.reward_after);
      net.SendRewardCallback(unit);
    }
    Run(3);
    EXPECT_EQ(rewarded, c.rewarded) << c.reward_after;
    EXPECT_EQ(gave_up, c.gave_up) << c.reward_after;
    ads.reset();
    AdsSettings::Changed.Clear();
  }
}

TEST_F(ControllerTest, ARewardedAdPaysOneRewardPerTrackedShow) {
  Start();
  Run(1);
  Record();
  int lifetime = 0, answers = 0;
  ScopedConnection c = ads->LifetimeAdWatched.Connect([&] { ++lifetime; });
  // The slot is loaded but no show has been started, so this reward has nothing to belong to.
  net.SendRewardCallback(Slot("rv_default").UnitId());
  EXPECT_EQ(lifetime, 0) << "a reward for no show the game started pays nothing";
  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [&](bool) { ++answers; }));
  const std::string unit = ads->Showing()->UnitId;
  net.SendRewardCallback(unit);
  net.SendRewardCallback(unit);
  Run(net.rewarded_countdown + 0.2);  // the network's own reward at the countdown's end, a third
  net.Close();
  // A fourth reward, now after the close. Of the four sent for this show one pays, so the lifetime
  // count, the answer and the event all stay at one.
  net.SendRewardCallback(unit);
  EXPECT_EQ(lifetime, 1);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded"), 1);
}

TEST_F(ControllerTest, AShowWithoutACloseIsTakenAsLostAfterAStrayTouch) {
  Start();
  Run(1);
  Record();
  int rewarded = 0, gave_up = 0;
  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [&](bool r) { ++(r ? rewarded : gave_up); }));
  // The network forgets the show without any callback, so the controller has to find out from
  // touches reaching the game.
  net.DropShowSilently();
  Run(2.5, true);  // touches in the first 3 s are the ad's own
  // Time alone does not end the show: 5.5 s in, with only early touches so far, it still counts as
  // running.
  Run(3);
  EXPECT_TRUE(ads->IsShowingAd());
  // This touch falls after the first 3 s and starts a 2 s wait for the close. After 1.8 s the show
  // still stands; 0.3 s later it is taken as lost.
  Run(0.1, true);
  Run(1.8);
  EXPECT_TRUE(ads->IsShowingAd());
  Run(0.3);
  EXPECT_FALSE(ads->IsShowingAd());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "closed");
  // The lost show gets the usual grace for a late reward, so the caller is told no only after it
  // has passed.
  Run(2.1);
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(gave_up, 1);
  EXPECT_TRUE(Logged("ended without a close callback"));
}

// Touches on an ad that is still on screen (its creative, its close button during the countdown)
// are the ad's: the show is not taken as lost, and no second show starts over it.
TEST_F(ControllerTest, TouchesOnAnAdStillOnScreenAreTheAdsAndNoSecondShowStartsOverIt) {
  // Gives the interstitial slot an ad, so the refusal further down comes from the running show and
  // not from an empty slot.
  Script("in_default", 0.004);
  Start();
  ads->SetAdDemand(false, true);
  Run(1);
  Record();
  int rewarded = 0, gave_up = 0;
  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [&](bool r) { ++(r ? rewarded : gave_up); }));
  for (int i = 0; i < 40; ++i) Run(0.2, true);  // eight seconds of tapping the ad
  EXPECT_TRUE(ads->IsShowingAd());
  EXPECT_FALSE(Logged("ended without a close callback"));
  EXPECT_FALSE(ads->ShowInterstitial("level_end")) << "one show at a time";
  EXPECT_FALSE(ads->ShowRewarded(ads::RewardedType::Prestige2x, [](bool) {}));
  ASSERT_TRUE(net.Close());
  Run(0.2);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(gave_up, 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "started"), 1);
}

TEST_F(ControllerTest, FocusRetriesAFloorSlotWaitingOutItsBackOff) {
  monetisation::AdsRemoteConfig config;
  config.MultiUnitEnabled = true;
  AdsSettings::Configure(config);
  Script("rv_high", 0.01, F::Fails);
  Script("rv_default", 0.01, F::Fails);
  Start();
  // rv_high waits 30, 60, 120 and then 120 s again between failures, so after 400 s it has failed
  // at least three times and is partway through a long wait.
  Run(400);
  ASSERT_EQ(Slot("rv_high").State(), S::Waiting);
  EXPECT_GE(Slot("rv_high").Failures(), 3);
  ads->OnFocusRegained();
  EXPECT_EQ(Slot("rv_high").Failures(), 0);
  // Long enough for a new load of half a second to start and fail, but far shorter than the wait
  // that focus cut off.
  Run(1.1);
  EXPECT_EQ(Slot("rv_high").Failures(), 1) << "it loaded again and failed once more";
}

TEST_F(ControllerTest, AnInterstitialShowRaisesItsCloseAndMovesTheCloseTime) {
  Script("in_default", 0.01);
  Start();
  ads->SetAdDemand(false, true);
  Run(1);
  Record();
  ASSERT_TRUE(ads->ShowInterstitial("planet_cleared"));
  EXPECT_FALSE(ads->ShowInterstitial("planet_cleared"));
  Run(net.interstitial_countdown + 0.2);
  net.Close();
  EXPECT_EQ(events.back(), "inter_closed");
  // The close is stamped with the current clock inside the network's callback, so it equals now
  // without another frame.
  EXPECT_DOUBLE_EQ(ads->LastAdClosedRealtime(), now);
  EXPECT_EQ(AdvertisementController::LastRewardedAdType, ads::RewardedType::None);
  // The show is already over, yet an impression reported late for this unit must still find its
  // placement and slot.
  const auto d = ads->DescribeImpression(ads::AdInfo{.unit_id = Slot("in_default").UnitId(), .format = "INTER"});
  EXPECT_EQ(d.placement, "planet_cleared");
  EXPECT_EQ(d.slot_code, "in_default");
}

}  // namespace
}  // namespace orv::test
