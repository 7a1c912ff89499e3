// The rewarded-ad pickup's rules: reward kinds by weight and channel, gem bounds in either order,
// the credit reward's floor, the daily count that resets with the server's UTC date, and the
// income window with its suppressed payout.
#include <gtest/gtest.h>

#include <set>

#include "../state/state_fixture.h"
#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/solar/solar_ads.h"
#include "game/monetisation/rewarded_offer.h"

namespace orv {
namespace {

using monetisation::IncomeWindow;
using monetisation::OfferChannel;
using monetisation::OfferRewardKind;
using monetisation::RewardedAdOfferConfig;
using monetisation::RewardedOfferState;

class RewardedOfferTest : public test::StateTest {};

TEST_F(RewardedOfferTest, KindsFollowTheWeightsOfTheirChannel) {
  RewardedAdOfferConfig c;  // 30 gems : 70 credits
  struct Case {
    OfferChannel channel;
    double r;
    OfferRewardKind kind;
  };
  // Gems hold 30 of 100, so a roll below 0.3 gives gems and 0.3 itself already gives credits.
  const Case cases[] = {
      {OfferChannel::Main, 0.0, OfferRewardKind::Gems},          {OfferChannel::Main, 0.29, OfferRewardKind::Gems},
      {OfferChannel::Main, 0.3, OfferRewardKind::Credits},       {events::solar::kOfferChannel, 0.1, events::solar::kOfferGems},
      {events::asteroid::kOfferChannel, 0.9, events::asteroid::kOfferCredits},
  };
  for (const auto& t : cases) EXPECT_EQ(c.RollKind(t.channel, t.r), t.kind) << t.r;
  // A negative weight counts as none, so the total is zero. Even a roll of 0.0, which gives gems
  // under normal weights, must then fall to credits.
  c.GemWeight = -5;
  c.CreditWeight = 0;
  EXPECT_EQ(c.RollKind(events::solar::kOfferChannel, 0.0), events::solar::kOfferCredits) << "no weight: credits";
}

// A mode's channel is refused when it would share a number with another one: the main channel, a
// taken channel, a reward kind some channel pays already, or the same kind for both rewards.
TEST_F(RewardedOfferTest, AChannelRegistersOnlyWithNumbersOfItsOwn) {
  using monetisation::OfferChannelEntry;
  using monetisation::OfferChannels;
  // The casts allow numbers that no enumerator has, such as 90. The mode is the same in every row,
  // so it does not decide which one is accepted.
  const auto entry = [](std::int32_t channel, std::int32_t gems, std::int32_t credits, const char* prefix) {
    return OfferChannelEntry{.channel = static_cast<OfferChannel>(channel),
                             .mode = events::EventModeId::Dyson,
                             .gems = static_cast<OfferRewardKind>(gems),
                             .credits = static_cast<OfferRewardKind>(credits),
                             .key_prefix = prefix};
  };
  struct Case {
    const char* name;
    OfferChannelEntry entry;
    bool accepted;
  };
  // The order matters, because an accepted entry stays registered for the rows after it. The first
  // six must leave 90 free for the seventh. The last brings new kinds and a new prefix and is
  // refused just because channel 90 is now taken.
  const Case cases[] = {
      {"the main channel", entry(0, 90, 91, "rewardedoffer.test"), false},
      {"a taken channel", entry(1, 90, 91, "rewardedoffer.test"), false},
      {"the main gems", entry(90, 0, 91, "rewardedoffer.test"), false},
      {"another mode's credits", entry(90, 90, 5, "rewardedoffer.test"), false},
      {"one kind for both", entry(90, 90, 90, "rewardedoffer.test"), false},
      {"no keys", entry(90, 90, 91, ""), false},
      {"its own numbers", entry(90, 90, 91, "rewardedoffer.test"), true},
      {"the same again", entry(90, 92, 93, "rewardedoffer.test2"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(OfferChannels::Register(c.entry), c.accepted) << c.name;
  // The key is the accepted entry's prefix plus ".dailycount". Had the refused last row replaced
  // that entry, the prefix would be the test2 one.
  EXPECT_EQ(RewardedOfferState::CountKeyOf(static_cast<OfferChannel>(90)), "rewardedoffer.test.dailycount");
  // The second row aimed at the solar channel with credits kind 91, so the old kind here shows
  // that the refusal left the entry as it was.
  EXPECT_EQ(OfferChannels::Find(events::solar::kOfferChannel)->credits, events::solar::kOfferCredits)
      << "a refused entry changes nothing";
}

TEST_F(RewardedOfferTest, GemBoundsRollInclusiveInEitherOrder) {
  RewardedAdOfferConfig c;
  // The minimum is above the maximum on purpose; the roll has to sort the two bounds itself.
  c.GemRewardMin = 12;
  c.GemRewardMax = 5;
  std::set<std::int64_t> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(c.RollGems(OfferRewardKind::Gems));
  EXPECT_EQ(*seen.begin(), 5);
  EXPECT_EQ(*seen.rbegin(), 12);
  // 5 to 12 with both ends is 12 - 5 + 1 = 8 values. The 2000 rolls are there to make each of them
  // turn up.
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(c.RollGems(OfferRewardKind::Credits), 0);
}

TEST_F(RewardedOfferTest, CreditRewardsAreRecentIncomeTimesFourteenWithAFloor) {
  RewardedAdOfferConfig c;
  EXPECT_EQ(c.ComputeCreditReward(BigDouble(100)), BigDouble(1400));
  // Negative income gives 0, not -70.
  EXPECT_EQ(c.ComputeCreditReward(BigDouble(-5)), BigDouble(0));
  c.CreditRewardMinFlat = 500;
  // 10 x 14 = 140 lies under the flat minimum, so 500 is paid.
  EXPECT_EQ(c.ComputeCreditReward(BigDouble(10)), BigDouble(500));
}

TEST_F(RewardedOfferTest, TheDailyCountIsPerChannelAndResetsAtUtcMidnight) {
  RewardedOfferState::IncrementDailyCount(OfferChannel::Main);
  RewardedOfferState::IncrementDailyCount(OfferChannel::Main);
  RewardedOfferState::IncrementDailyCount(events::solar::kOfferChannel);
  EXPECT_EQ(RewardedOfferState::GetDailyCount(OfferChannel::Main), 2);
  EXPECT_EQ(RewardedOfferState::GetDailyCount(events::solar::kOfferChannel), 1);
  EXPECT_EQ(RewardedOfferState::Remaining(OfferChannel::Main, 50), 48);
  // A limit of 0 means unlimited, not exhausted, so the result is a large number instead of 0 - 2.
  EXPECT_GT(RewardedOfferState::Remaining(OfferChannel::Main, 0), 1000) << "no limit";
  EXPECT_EQ(RewardedOfferState::SecondsUntilDailyReset(), 12 * 3600) << "noon UTC";
  // Twelve hours after noon is exactly midnight, the first moment of the new day: the old count no
  // longer applies and a full 86400 s remain, not 0.
  SetNowMs(test::kNowMs + 12 * 3600 * 1000LL);
  EXPECT_EQ(RewardedOfferState::GetDailyCount(OfferChannel::Main), 0) << "a new server day";
  EXPECT_EQ(RewardedOfferState::SecondsUntilDailyReset(), 86400);
}

TEST_F(RewardedOfferTest, TheIncomeWindowKeepsItsRetentionAndLeavesOutOnlyAnUncountedPayout) {
  IncomeWindow w;
  w.RetentionSeconds = 30;
  w.Record(0, BigDouble(10));
  w.Record(10, BigDouble(0));  // nothing
  // Income recorded while the callback runs is left out, so a payout does not raise the income
  // that the next reward is computed from.
  IncomeWindow::PayUncounted([&] { w.Record(11, BigDouble(1000)); });  // the pickup's own payout
  // The suppression has to end with the call even if nothing was recorded in it. If it waited for
  // the next entry, the 5 below would be lost.
  IncomeWindow::PayUncounted([] {});  // a claim that paid nothing
  w.Record(20, BigDouble(5));  // real income still counts
  // The last 30 s at time 25 hold 10 + 5 = 15. The last 10 s reach back to 15 and hold just the 5
  // from time 20.
  EXPECT_EQ(w.SumLast(25, 30), BigDouble(15));
  EXPECT_EQ(w.SumLast(25, 10), BigDouble(5));
  // With 30 s of retention, an entry at 60 drops whatever is older than 30, which leaves this one
  // alone.
  w.Record(60, BigDouble(1));
  EXPECT_EQ(w.Size(), 1u) << "older entries pruned on record";
}

}  // namespace
}  // namespace orv
