// The post-bid cascade over the controller's real slots: floors stepping down from the best
// loaded revenue, exhaustion, a rebase when a source beats the base, and a fill that stops it.
#include "tests/game/monetisation/ads_fixture.h"

namespace orv::test {
namespace {

using F = ads::HouseAdScript::Fill;

class PostBidTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    monetisation::AdsRemoteConfig config;
    config.MultiUnitEnabled = true;
    config.PostBidEnabled = true;
    AdsSettings::Configure(config);
    Script("rv_high", 0.004);
    Script("rv_mid", 0.006, F::Fills, 0.2);  // first, so the cascade starts from the best
    Script("rv_default", 0.001, F::TimesOut);
    Script("rv_postbid", 0.0068);
  }
  std::vector<std::string> Floors() {
    std::vector<std::string> out;
    for (const auto& l : log_lines) {
      const auto at = l.find("floor $");
      if (at != std::string::npos && l.find("post-bid rv_postbid") != std::string::npos)
        out.push_back(l.substr(at + 7, l.find(' ', at + 7) - at - 7));
    }
    return out;
  }
};

TEST_F(PostBidTest, FloorsStepDownFromTheBestSourceAndStopWhenExhausted) {
  Start();
  Run(3);
  EXPECT_EQ(Floors(), (std::vector<std::string>{"7.8", "7.2", "6.6"}))
      << "0.0068 fills the 6.6 step (0.006 x 1.1)";
  EXPECT_EQ(Slot("rv_postbid").State(), AdSlot::SlotState::Ready);
  EXPECT_FALSE(ads->RewardedPostBid()->Running());
  EXPECT_TRUE(Logged("post-bid rv_postbid filled at $6.8 (asked $6.6)"));
}

TEST_F(PostBidTest, AfterTheLastStepFailsTheCascadeWaitsForABetterSource) {
  Script("rv_postbid", 0.0001);
  Start();
  Run(5);
  EXPECT_EQ(Floors(), (std::vector<std::string>{"7.8", "7.2", "6.6", "6.3"}));
  EXPECT_FALSE(ads->RewardedPostBid()->Running());
  EXPECT_DOUBLE_EQ(ads->RewardedPostBid()->ExhaustedBase(), 0.006);
  Run(20);
  EXPECT_EQ(Floors().size(), 4u) << "no new cascade at the same base";
  EXPECT_EQ(Slot("rv_postbid").State(), AdSlot::SlotState::Idle);
}

TEST_F(PostBidTest, ASourceBeatingTheBaseRestartsAtStepOneWithTheNewBase) {
  Script("rv_postbid", 0.0001, F::Fills, 2);
  Start();
  Run(0.8);
  ASSERT_EQ(Floors(), std::vector<std::string>{"7.8"});
  // rv_high reloads at 0.008 while the first step is out.
  Script("rv_high", 0.008);
  Slot("rv_high").Release();
  Run(4.5);
  const auto floors = Floors();
  ASSERT_GE(floors.size(), 2u);
  EXPECT_EQ(floors[1], "10.4");
}

TEST_F(PostBidTest, NoCascadeRunsOutsideTheNoneArmOrWithPostBidOff) {
  monetisation::AdsRemoteConfig config;
  config.MultiUnitEnabled = true;
  AdsSettings::Configure(config);
  Start();
  Run(5);
  EXPECT_TRUE(Floors().empty());
  EXPECT_FALSE(Slot("rv_postbid").Active);
}

}  // namespace
}  // namespace orv::test
