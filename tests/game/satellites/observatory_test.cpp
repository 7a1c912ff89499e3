// The observatory on a fixed clock: production, the cap and its tolerance, collection keeping the
// fraction, and the multipliers.
#include <gtest/gtest.h>

#include "game/satellites/satellite_observatory.h"
#include "tests/game/satellites/satellite_fixture.h"

namespace orv::test {
namespace {

using namespace satellites;
using Obs = SatelliteObservatory;

// Each test moves a fake clock relative to start and reads the amounts computed from the saved
// anchor and stored fraction.
class ObservatoryTest : public SatelliteTest {
 protected:
  void SetUp() override {
    SatelliteTest::SetUp();
    Unlock(0);
    // Read after Unlock, with the clock still fixed, so it equals the anchor that the tests
    // compare against.
    start = Obs::Now();
  }
  // The offset counts from start, not from the previous call, so At(0) turns the clock back.
  void At(std::int64_t seconds_after_start) { clock::SetFakeUnixMillis((start + seconds_after_start) * 1000); }
  std::int64_t start = 0;
};

TEST_F(ObservatoryTest, ElevenMinutesHoldAFractionAndPayNothing) {
  // One unit takes 720 seconds, so 660 / 720 = 0.917.
  At(11 * 60);
  EXPECT_NEAR(Obs::Stored(), 0.917, 0.001);
  EXPECT_EQ(Obs::StoredWhole(), 0);
  int changes = 0;
  auto c = SatelliteSystem::Changed.Connect([&] { ++changes; });
  EXPECT_EQ(Obs::Collect(), 0);
  EXPECT_EQ(changes, 0);
  // An empty collection must leave the anchor alone, or the eleven minutes already counted would
  // be lost.
  EXPECT_EQ(SatelliteSystem::Data().ObservatoryAnchor, start);
  // Changed outlives this test, while the lambda refers to a local counter.
  c.Disconnect();
}

TEST_F(ObservatoryTest, TwentyFiveMinutesPayTwoAndKeepTheRest) {
  At(25 * 60);
  // 1500 / 720 = 2.083: two units are paid and 0.083 is stored under the new anchor.
  EXPECT_EQ(Obs::Collect(), 2);
  EXPECT_EQ(SatelliteSystem::Currency(), 2);
  EXPECT_NEAR(Obs::Stored(), 0.083, 0.001);
  EXPECT_EQ(SatelliteSystem::Data().ObservatoryAnchor, start + 25 * 60);
  // Saved with the payment.
  SatelliteSave::DropCache();
  EXPECT_NEAR(Obs::Stored(), 0.083, 0.001);
}

TEST_F(ObservatoryTest, StopsAtTheCapWithinTheTolerance) {
  At(100 * 3600);
  EXPECT_TRUE(Obs::IsFull());
  EXPECT_EQ(Obs::SecondsUntilFull(), 0);
  EXPECT_TRUE(SatelliteSystem::ShouldNotifyObservatory());
  // Just below the cap of 20, with the anchor at the current time so that nothing accrues; a plain
  // floor would give 19.
  SatelliteSystem::Data().ObservatoryStored = 19.9999999995;
  SatelliteSystem::Data().ObservatoryAnchor = start + 100 * 3600;
  EXPECT_EQ(Obs::StoredWhole(), 20);
  EXPECT_TRUE(Obs::IsFull());
  // A clock behind the anchor counts no time.
  At(0);
  SatelliteSystem::Data().ObservatoryStored = 3;
  SatelliteSystem::Data().ObservatoryAnchor = start + 600;
  EXPECT_DOUBLE_EQ(Obs::Stored(), 3);
}

TEST_F(ObservatoryTest, PaymentIsTheFlooredMultipleAndConsumesAllUnits) {
  // A 50 % observatory star bonus: 3 units pay floor(4.5).
  SatelliteSystem::AwardCurrency(100, "test");
  for (const char* s : {"first.entry", "first.side"}) ASSERT_TRUE(SatelliteSystem::TryUnlockStar(Star(s)));
  EXPECT_DOUBLE_EQ(Obs::TotalMultiplier(), 1.5);
  At(3 * 720);
  EXPECT_EQ(Obs::PendingReward(), 4);
  EXPECT_EQ(Obs::Collect(), 4);
  // The half lost in flooring 4.5 is not carried over as stored units.
  EXPECT_NEAR(Obs::Stored(), 0, 1e-9);
}

TEST_F(ObservatoryTest, OffersMultiplyAndExtremeSettingsAreHeld) {
  PlayerData::GrantSatelliteOffer();
  PlayerData::GrantLargeSatelliteOffer();
  At(100 * 3600);
  // The cap holds 20 units, and both offers together multiply them by six.
  EXPECT_EQ(Obs::PendingReward(), 120);
  data.ObservatoryMinutesPerUnit = 0;
  data.ObservatoryCap = 0;
  Apply();
  // Zero settings are raised to a floor, which keeps the interval usable as a divisor.
  EXPECT_DOUBLE_EQ(Obs::IntervalSeconds(), 6);
  EXPECT_EQ(Obs::Cap(), 1);
}

}  // namespace
}  // namespace orv::test
