// The floor tracks of an optimised session over the controller's real slots and the house
// optimiser: floors proposed per request and stepped down after a failure, one optimised track at a
// time behind the global cooldown, the backfill's delay rules, the first-response time-out, a stop
// that returns waiting tracks, and the test arms that decide between the tracks and the post-bid
// cascade.
#include "tests/game/monetisation/ads_fixture.h"

namespace orv::test {
namespace {

using F = ads::HouseAdScript::Fill;
using S = AdSlot::SlotState;

class FloorTracksTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Arm(true, 50);  // bucket 40: the optimised arm
    Script("rv_default", 0.001);
    Script("rv_opt_a", 0.015);  // under the first floor of $20
    Script("rv_opt_b", 0.025);
    Script("rv_high", 0.004);
    Script("rv_postbid", 0.0068);
  }
  static void Arm(bool enabled, int optimised_pct) {
    monetisation::AdsRemoteConfig config;
    config.MultiUnitEnabled = true;
    config.PostBidEnabled = true;
    config.TestEnabled = enabled;
    config.TestOptimisedPct = optimised_pct;
    AdsSettings::Configure(config);
  }
  // The floors the tracks asked for, as "slot $floor".
  std::vector<std::string> Floors() const {
    std::vector<std::string> out;
    for (const auto& l : log_lines)
      if (const auto at = l.find("floor track "); at != std::string::npos) {
        std::string rest = l.substr(at + 12);
        rest.erase(rest.find(": floor"), 7);
        out.push_back(rest);
      }
    return out;
  }
  std::size_t Reported(const std::string& kind, const std::string& code) const {
    std::size_t n = 0;
    for (const auto& r : optimiser.Reports())
      n += r.kind == kind && r.unit == monetisation::AdUnitCatalog::Find(code)->BuildUnitId();
    return n;
  }
};

TEST_F(FloorTracksTest, AnOptimisedSessionRunsItsTracksInsteadOfTheCascade) {
  Start();
  Run(0.2);
  EXPECT_EQ(ads->TestArm(), monetisation::AdTestArm::Optimised);
  EXPECT_EQ(optimiser.AppId(), AdvertisementController::FloorOptimiserAppId);
  EXPECT_TRUE(ads->OptimiserReady());
  EXPECT_TRUE(ads->OptimiserSessionOptimized());
  ASSERT_TRUE(ads->RewardedTracks()->Running());
  ASSERT_EQ(ads->RewardedTracks()->Tracks().size(), 3u);
  for (const char* code : {"rv_default", "rv_opt_a", "rv_opt_b"}) EXPECT_TRUE(Slot(code).Orchestrated) << code;
  for (const char* code : {"rv_high", "rv_mid", "rv_postbid"}) EXPECT_FALSE(Slot(code).Active) << code;
  EXPECT_FALSE(ads->InterTracks()->Running()) << "no interstitial demand";

  // $20 fails for rv_opt_a ($15); after the cooldown the next idle track, rv_opt_b, fills at $20;
  // rv_opt_a's retry then asks for the rung below its last floor and fills.
  Run(15);
  EXPECT_EQ(Floors(), (std::vector<std::string>{"rv_opt_a $20", "rv_opt_b $20", "rv_opt_a $12"}));
  EXPECT_EQ(Slot("rv_opt_a").State(), S::Ready);
  EXPECT_EQ(Slot("rv_opt_b").State(), S::Ready);
  EXPECT_EQ(Slot("rv_default").State(), S::Ready) << "the backfill loads at once with no delay";
  EXPECT_DOUBLE_EQ(Slot("rv_opt_a").FloorEcpm, 12);
  EXPECT_FALSE(ads->RewardedPostBid()->Running());
  EXPECT_EQ(Reported("external", "rv_opt_a"), 2u);
  EXPECT_EQ(Reported("failed", "rv_opt_a"), 1u);
  EXPECT_EQ(Reported("loaded", "rv_opt_b"), 1u);

  // The best ad is shown by revenue alone; its end continues the tracks.
  ads->ShowRewardedVideo(ads::RewardedType::None);
  Run(0.2);
  ASSERT_TRUE(ads->IsShowingAd());
  EXPECT_EQ(ads->Showing()->SlotCode, "rv_opt_b");
}

// One format's set over real slots with a hand-driven clock; the network's answers are not routed,
// so the tracks' states show only what the set itself did.
struct TrackRig {
  TrackRig(double backfill_delay, bool silent) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    optimiser.settings().backfill_delay = backfill_delay;
    optimiser.settings().silent = silent;
    optimiser.settings().first_response_timeout = 5;
    for (AdSlot* s : {&backfill, &a, &b}) s->Active = true;
    set.Start();
  }
  static AdSlot Make(const char* code, ads::HouseAdNetwork& net) {
    const auto* def = monetisation::AdUnitCatalog::Find(code);
    return AdSlot(*def, def->BuildUnitId(), &net, nullptr);
  }
  void RunTo(double t) {
    for (; now < t - 1e-9; now += 0.1) {
      optimiser.Step();
      set.TickTimers(now);
    }
  }
  ads::HouseAdNetwork net;
  ads::HouseFloorOptimiser optimiser;
  double now = 0;
  AdSlot backfill = Make("rv_default", net), a = Make("rv_opt_a", net), b = Make("rv_opt_b", net);
  monetisation::FloorTrackSet set{true, &backfill, {&a, &b}, &net, &optimiser, [this] { return now; }};
};

TEST(FloorTrackSetAlone, TheBackfillWaitsItsDelayTheFirstOptimisedAnswerOrTheFirstResponseTimeOut) {
  struct Case {
    const char* what;
    double delay;
    bool silent;
    bool first_answer_fails;  // track 1's load fails at 1 s
    double at;
    S backfill, second;
  } cases[] = {
      {"no delay: at once", 0, false, false, 0.1, S::Loading, S::Idle},
      {"a delay of 3 s holds it", 3, false, false, 2.9, S::Waiting, S::Idle},
      {"and then it loads", 3, false, false, 3.1, S::Loading, S::Idle},
      {"a negative delay: idle until an optimised answer", -1, false, false, 4, S::Idle, S::Idle},
      {"which loads it", -1, false, true, 1.5, S::Loading, S::Idle},
      {"without answers, the time-out loads it and the second track", -1, true, false, 5.3, S::Loading,
       S::Loading},
      {"but not before", -1, true, false, 4.9, S::Idle, S::Idle},
  };
  for (const Case& c : cases) {
    TrackRig rig(c.delay, c.silent);
    ASSERT_TRUE(rig.set.Running()) << c.what;
    EXPECT_EQ(rig.a.State(), S::Loading) << c.what << ": the first optimised track asks at once";
    if (c.first_answer_fails) {
      rig.RunTo(1);
      rig.set.OnLoadFailed(&rig.a);
    }
    rig.RunTo(c.at);
    EXPECT_EQ(rig.backfill.State(), c.backfill) << c.what;
    EXPECT_EQ(rig.b.State(), c.second) << c.what;
  }
}

TEST_F(FloorTracksTest, StoppingReturnsTracksWaitingForTheirFloorAndLeavesLateAnswersUnused) {
  optimiser.settings().silent = true;
  Start();
  Run(0.5);
  ASSERT_EQ(Slot("rv_opt_a").State(), S::Loading);
  ads->SetAdDemand(true, false);  // no-ads owned: no rewarded tracks
  EXPECT_FALSE(ads->RewardedTracks()->Running());
  EXPECT_EQ(Slot("rv_opt_a").State(), S::Idle);
  EXPECT_FALSE(Slot("rv_opt_a").Orchestrated);
  EXPECT_FALSE(Slot("rv_default").Orchestrated);

  // An answer asked for before a stop finds the set stopped and sends nothing.
  optimiser.settings().silent = false;
  ads->SetAdDemand(false, false);
  ASSERT_EQ(Slot("rv_opt_a").State(), S::Loading);
  ASSERT_EQ(optimiser.PendingAnswers(), 1u);
  ads->SetAdDemand(true, false);
  optimiser.Step();
  EXPECT_TRUE(Floors().empty());
  EXPECT_EQ(Slot("rv_opt_a").State(), S::Idle);
}

TEST_F(FloorTracksTest, TheTestArmDecidesBetweenTracksAndCascadeAndWhatIsReported) {
  struct Case {
    const char* what;
    bool enabled;
    int pct;
    bool session_optimised;
    monetisation::AdTestArm arm;
    bool tracks, cascade_slot, reported;
  } cases[] = {
      {"no test: the cascade", false, 50, true, monetisation::AdTestArm::None, false, true, false},
      {"control: plain slots, reported", true, 10, true, monetisation::AdTestArm::Control, false, false, true},
      {"optimised: the tracks", true, 50, true, monetisation::AdTestArm::Optimised, true, false, true},
      {"optimised arm, session not optimised", true, 50, false, monetisation::AdTestArm::Optimised, false, false,
       true},
  };
  for (const Case& c : cases) {
    ads.reset();
    optimiser = ads::HouseFloorOptimiser();
    optimiser.settings().session_optimised = c.session_optimised;
    Arm(c.enabled, c.pct);
    Start();
    Run(3);
    EXPECT_EQ(ads->TestArm(), c.arm) << c.what;
    EXPECT_EQ(ads->RewardedTracks()->Running(), c.tracks) << c.what;
    EXPECT_EQ(Slot("rv_opt_a").Active, c.tracks) << c.what;
    EXPECT_EQ(Slot("rv_postbid").Active, c.cascade_slot) << c.what;
    EXPECT_EQ(optimiser.Initialized(), c.arm != monetisation::AdTestArm::None) << c.what;
    EXPECT_EQ(Reported("request", "rv_default") > 0, c.reported) << c.what;
  }
}

TEST(FloorTrackSetAlone, ASetWithoutOptimisedUnitsNeverStartsAndItsBackfillStaysOrdinary) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  ads::HouseAdNetwork net;
  ads::HouseFloorOptimiser optimiser;
  const auto* def = monetisation::AdUnitCatalog::Find("rv_default");
  const auto* opt = monetisation::AdUnitCatalog::Find("rv_opt_a");
  AdSlot backfill(*def, def->BuildUnitId(), &net, nullptr), a(*opt, "", &net, nullptr), b(*opt, "", &net, nullptr);
  backfill.Active = a.Active = b.Active = true;
  monetisation::FloorTrackSet set(true, &backfill, {&a, &b}, &net, &optimiser, [] { return 1.0; });
  EXPECT_FALSE(set.HasOptimizedUnits());
  set.Start();
  EXPECT_FALSE(set.Running());
  EXPECT_FALSE(backfill.Orchestrated);
  EXPECT_EQ(backfill.State(), S::Idle);
  EXPECT_EQ(optimiser.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace orv::test
