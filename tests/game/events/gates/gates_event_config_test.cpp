// The gates event's meta configuration: the completion curves and the share of a lost run, the
// built-in rank preview laid over buckets of several sizes, and the window's clamped numbers.
#include <gtest/gtest.h>

#include "game/events/gates/gates_event_config.h"
#include "game/events/gates/gates_config_io.h"
#include "tests/support/shipped_bands.h"

namespace orv::gates {
namespace {

TEST(GatesEventConfig, CompletionCurvesAndTheLossShare) {
  struct Point {
    std::int32_t level, amount;
  };
  for (const Point& p : {Point{1, 10}, Point{2, 12}, Point{11, 18}, Point{0, 10}})
    EXPECT_EQ(GatesEventConfig::Curve(p.level, 10, 2, 0.6f), p.amount) << p.level;
  EXPECT_EQ(GatesEventConfig::Curve(5, -20, 1, 1), 0) << "a negative amount pays nothing";

  GatesEventConfig c;
  c.LoseRewardShare = 0.25f;
  struct Share {
    std::int32_t amount, paid;
  };
  for (const Share& s : {Share{3, 1}, Share{2, 1}, Share{10, 2}, Share{0, 0}, Share{-4, 0}, Share{100, 25}})
    EXPECT_EQ(c.Share(s.amount), s.paid) << s.amount;

  // Built in, every curve is zero: a clear pays nothing, and neither does a loss.
  const GatesEventConfig built_in;
  EXPECT_TRUE(built_in.CompletionRewards(30).empty());
  EXPECT_TRUE(built_in.LoseRewards(30).empty());
  c.CompletionGemBase = 10;
  c.CompletionGemGrowth = 2;
  c.CompletionSatelliteBase = 4;
  EXPECT_EQ(c.CompletionRewards(11), (std::vector<events::Reward>{{"Gem", 18}, {"SatelliteCurrency", 4}}));
  EXPECT_EQ(c.LoseRewards(11), (std::vector<events::Reward>{{"Gem", 4}, {"SatelliteCurrency", 1}}));
}

TEST(GatesEventConfig, TheBuiltInPreviewOverBucketsOfEverySize) {
  const GatesEventConfig c;
  ASSERT_EQ(c.RankRewardsPreview.size(), 7u);
  EXPECT_EQ(c.RankRewardsPreview[0].rewards,
            (std::vector<events::Reward>{{"Gem", 800}, {"ChestTournament", 1}}));
  EXPECT_EQ(c.RankRewardsPreview[6].rewards.back(), (events::Reward{"ChestSmall", 1}));
  const auto labels = [&](std::int32_t members) {
    std::vector<std::string> out;
    for (const events::RankRange& r : events::RankBands::Ranges(c.RankRewardsPreview, members)) out.push_back(r.Label());
    return out;
  };
  EXPECT_EQ(labels(100), (std::vector<std::string>{"1", "2", "3", "4-10", "11-20", "21-50", "51-100"}));
  EXPECT_EQ(labels(15), (std::vector<std::string>{"1", "2", "3", "4-7", "8-15"}));
  EXPECT_EQ(labels(2), (std::vector<std::string>{"1", "2"}));
}

TEST(GatesEventConfig, TheWindowsNumbersAreClamped) {
  GatesEventConfig c;
  EXPECT_EQ(c.Weekday(), 2);
  EXPECT_EQ(c.Hours(), 72);
  c.StartIsoWeekdayUtc = 9;
  c.StartHourUtc = -3;
  c.DurationHours = 500;
  c.JoinCutoffMinutes = -10;
  EXPECT_EQ(c.Weekday(), 7);
  EXPECT_EQ(c.Hour(), 0);
  EXPECT_EQ(c.Hours(), 168);
  EXPECT_EQ(c.CutoffMinutes(), 0);
  EXPECT_TRUE(c.Retired) << "built in, the mode is retired";
  EXPECT_EQ(c.DeluxeBundle.Gems, 700);
  EXPECT_EQ(c.PackLarge.Tokens, 100);
}

// The reward table shown before the server's bands are cached is what the server pays: the
// shipped preview is the server's shipped bands.
TEST(GatesEventConfig, TheShippedPreviewIsWhatTheServerPays) {
  const std::string dir = std::string(ORV_SOURCE_DIR) + "/assets";
  events::testing::ExpectSameBands(LoadGatesEventConfig(dir).RankRewardsPreview, events::testing::ShippedServerBands(events::EventModeId::Gates));
}

}  // namespace
}  // namespace orv::gates
