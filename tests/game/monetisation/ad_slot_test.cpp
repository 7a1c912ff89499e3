// Slots: the retry back-off, the post-bid slot that never retries on its own, expiry seen by the
// step, refused unit changes and orchestrated slots.
#include "tests/game/monetisation/ads_fixture.h"

namespace orv::test {
namespace {

using monetisation::AdUnitCatalog;
using S = AdSlot::SlotState;

// Pairs a slot code with the seconds it must wait after consecutive failures, counted from the
// moment of each failure. Values repeated at the end of a list check that the wait stays at its
// cap.
struct SlotCase {
  const char* code;
  std::vector<float> waits;  // after 1, 2, ... failures
};

class AdSlotTest : public AdsTest {
 protected:
  // The code must be in the catalogue, because the result of Find is dereferenced unchecked. The
  // slot reports load requests through the callback, which adds to the caller's counter if one is
  // given, so that counter has to outlive the slot.
  AdSlot Make(const std::string& code, int* requested = nullptr) {
    const auto* def = AdUnitCatalog::Find(code);
    return AdSlot(*def, def->BuildUnitId(), &net, [requested](AdSlot&) {
      if (requested) ++*requested;
    });
  }
  // Load comes first so that the failure answers a load in progress. No network step is involved:
  // the test plays the network's part and supplies the failure time itself.
  void Fail(AdSlot& slot, float at) {
    slot.Load();
    slot.OnLoadFailed(at);
  }
};

TEST_F(AdSlotTest, TheCatalogueHoldsElevenSlotsWithDistinctSixteenDigitUnits) {
  std::set<std::string> ids;
  for (const auto& d : AdUnitCatalog::Slots()) {
    for (const std::string* id : {&d.AndroidUnitId, &d.IosUnitId}) {
      EXPECT_EQ(id->size(), 16u) << d.Code;
      EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << d.Code;
      ids.insert(*id);
    }
  }
  // Eleven slots with two platforms each make 22 ids. The set drops duplicates, so an id shared by
  // two slots or platforms would lower the count.
  EXPECT_EQ(ids.size(), 22u);
  EXPECT_EQ(AdUnitCatalog::Slots()[7].Code, "rv_default");
  EXPECT_EQ(AdUnitCatalog::Slots()[10].Code, "in_default");
}

TEST_F(AdSlotTest, ConsecutiveFailuresWaitTheirBackOff) {
  // Floor slots double up to a cap: rv_mid goes 15, 30, 60, then 90 instead of 120. in_default
  // caps at 60 instead of 80 and must hold there through twelve failures, while rv_default stays
  // flat at 3.
  const SlotCase cases[] = {
      {"rv_mid", {15, 30, 60, 90, 90}},
      {"rv_default", {3, 3, 3}},
      {"rv_high", {30, 60, 120, 120}},
      {"in_high", {30, 60, 120, 120}},
      {"in_default", {5, 10, 20, 40, 60, 60, 60, 60, 60, 60, 60, 60}},
  };
  for (const SlotCase& c : cases) {
    AdSlot slot = Make(c.code);
    float at = 100;
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      Fail(slot, at);
      EXPECT_EQ(slot.State(), S::Waiting) << c.code;
      EXPECT_FLOAT_EQ(slot.RetryAt() - at, c.waits[i]) << c.code << " failure " << i + 1;
      // Release makes the slot loadable again without waiting, yet keeps the failure count;
      // otherwise the next wait would start over at the first value.
      slot.Release();
    }
  }
}

TEST_F(AdSlotTest, AWaitingSlotLoadsAgainOnlyOnceItsRetryTimeCame) {
  net.Initialize({});
  net.Tick(0);
  int requested = 0;
  AdSlot slot = Make("rv_mid", &requested);
  slot.Active = true;
  Fail(slot, 10);
  // The failure at 10 plus rv_mid's first wait of 15 puts the retry at 25. A step at 24.9 does
  // nothing, and one at exactly 25 loads.
  EXPECT_FALSE(slot.Tick(24.9f));
  EXPECT_TRUE(slot.Tick(25.0f));
  EXPECT_EQ(slot.State(), S::Loading);
  // One request came from Load inside Fail and the other from the step at 25.
  EXPECT_EQ(requested, 2);
}

TEST_F(AdSlotTest, APostBidSlotThatFailsStaysIdleHoweverLongItIsStepped) {
  AdSlot slot = Make("rv_postbid");
  slot.Active = true;
  Fail(slot, 0);
  Fail(slot, 1);
  EXPECT_EQ(slot.State(), S::Idle);
  EXPECT_EQ(slot.Failures(), 0) << "a post-bid failure is the cascade's, not the slot's";
  for (float t = 2; t < 600; t += 1) EXPECT_FALSE(slot.Tick(t));
  EXPECT_EQ(slot.State(), S::Idle);
}

TEST_F(AdSlotTest, AReadyAdTheNetworkLetExpireIsReloadedOnTheNextStep) {
  net.Initialize({});
  net.Tick(0);
  net.default_script.expires_after = 5;
  net.default_script.load_seconds = 0;
  float t = 0;
  for (const char* code : {"rv_default", "rv_postbid"}) {
    // Each pass starts 100 s later, so the shared network's clock never runs backwards between the
    // two slots.
    t += 100;
    AdSlot slot = Make(code);
    slot.Active = true;
    // The listener refers to this pass's slot, so it is replaced before the network is stepped
    // again.
    net.SetListener({.loaded = [&](const std::string&, const ads::AdInfo& ad) { slot.OnLoaded(ad); }});
    net.Tick(t);
    slot.Load();
    net.Tick(t + 1);
    ASSERT_EQ(slot.State(), S::Ready) << code;
    EXPECT_FALSE(slot.Tick(t + 2));
    // The ad was loaded by 101 and lives 5 s, so at 107 it has expired. The network steps first,
    // and the slot then notices: rv_default loads again, while rv_postbid just goes idle.
    net.Tick(t + 7);
    const bool post_bid = std::string(code) == "rv_postbid";
    EXPECT_EQ(slot.Tick(t + 7), !post_bid) << code;
    EXPECT_EQ(slot.State(), post_bid ? S::Idle : S::Loading) << code;
  }
}

TEST_F(AdSlotTest, AUnitChangeIsRefusedDuringALoadOrAShowAndAnEmptyUnitIsInert) {
  AdSlot slot = Make("rv_high");
  const std::string old = slot.UnitId();
  slot.Load();
  EXPECT_FALSE(slot.TrySetUnitId("ffffffffffffffff"));
  slot.OnLoaded(ads::AdInfo{});
  slot.OnShowStarted();
  EXPECT_FALSE(slot.TrySetUnitId("ffffffffffffffff"));
  EXPECT_EQ(slot.UnitId(), old);
  slot.OnShowEnded();
  EXPECT_FALSE(slot.TrySetUnitId(old)) << "the same id changes nothing";
  // An empty id is accepted as a change, but afterwards neither a step nor a direct Load leaves
  // Idle.
  EXPECT_TRUE(slot.TrySetUnitId(""));
  slot.Active = true;
  EXPECT_FALSE(slot.Tick(0));
  slot.Load();
  EXPECT_EQ(slot.State(), S::Idle);
}

TEST_F(AdSlotTest, AnOrchestratedSlotIgnoresItsOwnStep) {
  AdSlot slot = Make("rv_default");
  slot.Active = true;
  slot.Orchestrated = true;
  EXPECT_FALSE(slot.Tick(0));
  Fail(slot, 0);
  // rv_default's wait of 3 s is long over at 100, yet the slot stays Waiting: its own step starts
  // nothing while Orchestrated is set.
  EXPECT_FALSE(slot.Tick(100));
  EXPECT_EQ(slot.State(), S::Waiting);
}

TEST_F(AdSlotTest, FocusRetryResetsOnlyFloorSlots) {
  AdSlot high = Make("rv_high"), base = Make("rv_default");
  for (int i = 0; i < 6; ++i) {
    Fail(high, 0);
    high.Release();
    Fail(base, 0);
    base.Release();
  }
  // A seventh failure leaves both slots waiting, rv_high until 120 and rv_default until 3. The
  // focus retry at 50 moves the first to 50 and clears its count, but leaves the second at 3.
  Fail(high, 0);
  Fail(base, 0);
  high.RetryNowIfWaiting(50);
  base.RetryNowIfWaiting(50);
  EXPECT_FLOAT_EQ(high.RetryAt(), 50);
  EXPECT_EQ(high.Failures(), 0);
  EXPECT_FLOAT_EQ(base.RetryAt(), 3);
}

}  // namespace
}  // namespace orv::test
