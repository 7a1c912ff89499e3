#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/events/framework/economy/away_storage.h"
#include "game/events/framework/economy/generator_ladder.h"
#include "game/events/framework/economy/hold_repeat.h"
#include "game/events/framework/economy/idle_collector.h"
#include "game/events/framework/economy/prestige_curve.h"
#include "game/events/framework/economy/timed_boosts.h"
#include "game/events/framework/economy/upgrade_ladder.h"

namespace orv::events {
namespace {

// Two generators of a 1 s and a 2 s cycle, doubling every 25 levels.
GeneratorLadder TwoGenerators() {
  return GeneratorLadder({{4, 1.07, 1.5, 1}, {60, 1.15, 40, 2}}, {25, 0.5});
}

TEST(GeneratorLadder, PricesAreTheGeometricSumOfTheLevels) {
  const GeneratorLadder ladder = TwoGenerators();
  EXPECT_NEAR(ladder.CostOf(0, 0, 10).ToDouble(), 4 * (std::pow(1.07, 10) - 1) / 0.07, 1e-9);
  EXPECT_NEAR(ladder.CostAt(0, 3).ToDouble(), 4 * std::pow(1.07, 3), 1e-12);
  EXPECT_NEAR(ladder.CostOf(0, 3, 1).ToDouble(), ladder.CostAt(0, 3).ToDouble(), 1e-12);
  EXPECT_TRUE(ladder.CostOf(0, 0, 0).IsZero());
  EXPECT_TRUE(ladder.CostOf(5, 0, 3).IsZero());
  EXPECT_EQ(ladder.CostAt(0, -4), ladder.CostAt(0, 0));
  // No growth: a flat price per level.
  const GeneratorLadder flat({{10, 1, 1, 1}}, {});
  EXPECT_DOUBLE_EQ(flat.CostOf(0, 7, 3).ToDouble(), 30);
}

TEST(GeneratorLadder, BuyMaxIsTheLargestCountTheBudgetPays) {
  const GeneratorLadder ladder = TwoGenerators();
  struct Case {
    double budget;
    std::int32_t from;
  };
  for (const Case c : {Case{3.99, 0}, Case{4, 0}, Case{55.3, 0}, Case{1e6, 0}, Case{1e6, 40}, Case{1e300, 0}}) {
    const std::int32_t n = ladder.MaxAffordable(0, c.from, c.budget);
    if (n > 0) {
      EXPECT_LE(ladder.CostOf(0, c.from, n).ToDouble(), c.budget) << c.budget;
    }
    if (n < 1'000'000) {
      EXPECT_GT(ladder.CostOf(0, c.from, n + 1).ToDouble(), c.budget) << c.budget;
    }
  }
  EXPECT_EQ(ladder.MaxAffordable(0, 0, 3.99), 0);
  EXPECT_EQ(ladder.MaxAffordable(0, 0, 55.3), 10);
  EXPECT_EQ(ladder.MaxAffordable(0, 0, 1e300, 7), 7);
}

TEST(GeneratorLadder, PayoutDoublesEveryStepOfLevels) {
  const GeneratorLadder ladder = TwoGenerators();
  EXPECT_DOUBLE_EQ(ladder.Payout(0, 24, 1).ToDouble(), 1.5 * 24);
  EXPECT_DOUBLE_EQ(ladder.Payout(0, 25, 1).ToDouble(), 1.5 * 25 * 2);
  EXPECT_DOUBLE_EQ(ladder.Payout(0, 50, 3).ToDouble(), 1.5 * 50 * 4 * 3);
  EXPECT_TRUE(ladder.Payout(0, 0, 1).IsZero());
  EXPECT_EQ(ladder.NextDoublingLevel(24), 25);
  EXPECT_EQ(ladder.NextDoublingLevel(25), 50);
  // A doubling step below 2 counts as 1: every level doubles.
  const GeneratorLadder every({{4, 1.07, 1, 1}}, {0, 0.5});
  EXPECT_DOUBLE_EQ(every.Payout(0, 3, 1).ToDouble(), 3 * 8);
}

TEST(GeneratorLadder, TheSharedClockPaysCompletedCyclesOfEachGenerator) {
  const GeneratorLadder ladder = TwoGenerators();
  const std::vector<std::int32_t> levels{1, 1};
  std::vector<CyclePayout> paid;
  // 0.5 -> 1.1: the 1 s cycle completes once, the 2 s cycle not.
  double clock = ladder.Advance(0.5, 1, 0.6, levels, 1, paid);
  EXPECT_DOUBLE_EQ(clock, 1.1);
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0].index, 0);
  EXPECT_DOUBLE_EQ(paid[0].amount.ToDouble(), 1.5);
  // Speed 2 for 1 s moves the clock 2 s: two cycles of the first, one of the second.
  paid.clear();
  clock = ladder.Advance(clock, 2, 1, levels, 1, paid);
  ASSERT_EQ(paid.size(), 2u);
  EXPECT_DOUBLE_EQ(paid[0].cycles, 2);
  EXPECT_DOUBLE_EQ(paid[1].cycles, 1);
  EXPECT_DOUBLE_EQ(paid[1].amount.ToDouble(), 40);
  // A long frame pays every cycle at once; no time, a negative or a non-finite step pays nothing.
  paid.clear();
  ladder.Advance(0, 1, 3600, levels, 1, paid);
  EXPECT_DOUBLE_EQ(paid[0].cycles, 3600);
  EXPECT_DOUBLE_EQ(paid[1].cycles, 1800);
  paid.clear();
  for (const double dt : {0.0, -5.0, double(NAN), double(INFINITY)}) EXPECT_DOUBLE_EQ(ladder.Advance(7, 1, dt, levels, 1, paid), 7);
  EXPECT_TRUE(paid.empty());
  // A generator without a level pays nothing; a level list shorter than the ladder is fine.
  ladder.Advance(0, 1, 10, std::vector<std::int32_t>{0}, 1, paid);
  EXPECT_TRUE(paid.empty());
}

TEST(GeneratorLadder, CycleAndBarFollowTheSpeed) {
  const GeneratorLadder ladder = TwoGenerators();
  EXPECT_NEAR(ladder.CycleSeconds(0, 1.1), 1 / 1.1, 1e-12);
  EXPECT_FALSE(ladder.IsFast(0, 2.0));  // exactly 0.5 s is not fast
  EXPECT_TRUE(ladder.IsFast(0, 2.1));
  EXPECT_FLOAT_EQ(ladder.Progress01(1, 1, 3.0, 1), 0.5f);
  EXPECT_FLOAT_EQ(ladder.Progress01(0, 1, 3.25, 2.1), 1.f);
  EXPECT_FLOAT_EQ(ladder.Progress01(1, 0, 3.0, 1), 0.f);
  EXPECT_DOUBLE_EQ(ladder.IncomePerSecond(std::vector<std::int32_t>{2, 1}, 1, 1).ToDouble(), 3 + 20);
  EXPECT_DOUBLE_EQ(ladder.IncomePerSecond(std::vector<std::int32_t>{2, 1}, 2, 2).ToDouble(), (3 + 20) * 4);
}

TEST(HoldRepeat, RepeatTimingFollowsTheRamp) {
  // Repeats fired after a hold of this many seconds: first at 0.3 s, then 6/s rising to 20/s over
  // 1.5 s (16 more over the ramp), then 20/s.
  struct Case {
    double held;
    std::int64_t repeats;
  };
  for (const Case c : {Case{0.0, 0}, Case{0.299, 0}, Case{0.3, 1}, Case{0.3 + 1.0 / 6, 2}, Case{0.8, 4},
                       Case{1.8, 17}, Case{2.8, 37}, Case{10.8, 197}}) {
    EXPECT_EQ(HoldRepeat::RepeatsBy(c.held), c.repeats) << c.held;
  }
  // The rate rises: repeats in the first half second of the ramp are fewer than in the last.
  const auto early = HoldRepeat::RepeatsBy(0.8) - HoldRepeat::RepeatsBy(0.3);
  const auto late = HoldRepeat::RepeatsBy(1.8) - HoldRepeat::RepeatsBy(1.3);
  EXPECT_LT(early, late);
}

TEST(HoldRepeat, FrameStepsFireTheSameRepeatsAsTheClock) {
  HoldRepeat hold;
  hold.Press();
  std::int64_t fired = 0;
  for (int i = 0; i < 150; ++i) fired += hold.Tick(1.0 / 60);  // 2.5 s
  EXPECT_EQ(fired, HoldRepeat::RepeatsBy(150.0 / 60));
  EXPECT_FALSE(hold.Release());  // the release after repeats is not a click
  EXPECT_EQ(hold.Tick(1), 0);    // not held
}

TEST(HoldRepeat, ShortPressIsAClickAndStallsAreBounded) {
  HoldRepeat hold;
  hold.Press();
  EXPECT_EQ(hold.Tick(0.2), 0);
  EXPECT_TRUE(hold.Release());
  EXPECT_FALSE(hold.Release());  // a second release without a press
  hold.Press();
  hold.Tick(0.1);
  hold.Cancel();
  EXPECT_FALSE(hold.Release());
  // A stalled frame of an hour fires at most one second's worth.
  hold.Press();
  EXPECT_EQ(hold.Tick(3600), HoldRepeat::kMaxPerTick);
  EXPECT_EQ(hold.Tick(NAN), 0);
  EXPECT_EQ(hold.Tick(1.0 / 20), 1);  // the stall's skipped repeats are not paid later
}

TEST(PrestigeCurve, LifetimeCreditsBecomePoints) {
  const PrestigeCurve curve{100, 0.46};
  struct Case {
    double lifetime, claimed, multiplier, gain;
  };
  for (const Case c : {Case{1e6, 0, 1, 69}, Case{1e6, 0, 2, 138}, Case{1e6, 69, 2, 0}, Case{1e6, 60, 1, 9},
                       Case{0, 0, 2, 0}, Case{-5, 0, 1, 0}, Case{1e6, 0, NAN, 69}, Case{1e6, 0, 0.5, 69}}) {
    const BigDouble base = curve.BaseGain(c.lifetime, c.claimed);
    EXPECT_DOUBLE_EQ(PrestigeCurve::Gain(base, c.multiplier).ToDouble(), c.gain) << c.lifetime << " " << c.claimed;
  }
  // Values far past a double still work.
  EXPECT_GT(curve.Total(BigDouble::FromParts(1, 400)).Log10(), 100);
  // A scaler below 1 counts as 1.
  EXPECT_EQ((PrestigeCurve{0, 0.5}.Total(100)), (PrestigeCurve{1, 0.5}.Total(100)));
  EXPECT_DOUBLE_EQ(PrestigeCurve::Score(50, 19.0).ToDouble(), 69);
}

TEST(BoostTimers, RunDownStackAndMultiply) {
  BoostTimers t;
  EXPECT_DOUBLE_EQ(t.Multiplier(2, 5), 1);
  t.Add(false, 1800);
  t.Add(true, 600);
  EXPECT_DOUBLE_EQ(t.Multiplier(2, 5), 10);
  t.X2Seconds = 100;
  t.Add(false, 1800);
  EXPECT_FLOAT_EQ(t.Left(false), 1900);
  // The x2 runs out in the same tick as the x5 keeps running: both lowered, the end reported.
  t.X2Seconds = 0.5f;
  EXPECT_TRUE(t.Tick(1));
  EXPECT_FLOAT_EQ(t.X2Seconds, 0);
  EXPECT_FLOAT_EQ(t.X5Seconds, 599);
  EXPECT_FALSE(t.Tick(1));
  EXPECT_FALSE(t.Tick(-1));
  // Stored values are outside input.
  BoostTimers bad{NAN, -4};
  EXPECT_FALSE(bad.AnyActive());
  EXPECT_FALSE(bad.Tick(1));
  bad.Add(true, 10);
  EXPECT_FLOAT_EQ(bad.Left(true), 10);
}

TEST(ExpiryBoost, ExtendsFromTheLaterEndUpToTheCap) {
  const std::int64_t now = 1'000'000;
  EXPECT_EQ(ExpiryBoost::Extend(0, now, 300, 1500), now + 300'000);
  EXPECT_EQ(ExpiryBoost::Extend(now + 1'400'000, now, 300, 1500), now + 1'500'000);
  EXPECT_DOUBLE_EQ(ExpiryBoost::SecondsLeft(now + 2500, now), 2.5);
  EXPECT_DOUBLE_EQ(ExpiryBoost::SecondsLeft(now - 1, now), 0);
}

TEST(AwayStorage, FillsWhileAwayUpToTheCap) {
  AwayStorage storage;
  AwayStore s;
  const std::int64_t t0 = 1'800'000'000;
  EXPECT_TRUE(storage.BeginAway(s, t0, 2, 10));
  EXPECT_FALSE(storage.BeginAway(s, t0 + 5, 2, 99));  // already away
  struct Case {
    std::int64_t after;
    double stored;
    bool full;
  };
  for (const Case c : {Case{0, 0, false}, Case{3600, 36'000, false}, Case{7200, 72'000, true},
                       Case{3 * 3600, 72'000, true}, Case{-600, 0, false}}) {
    EXPECT_DOUBLE_EQ(AwayStorage::StoredAt(s, t0 + c.after, AwayStorage::Cap(s.Rate, 2)).ToDouble(), c.stored)
        << c.after;
    EXPECT_EQ(AwayStorage::IsFull(s, t0 + c.after, AwayStorage::Cap(s.Rate, 2)), c.full) << c.after;
  }
  EXPECT_TRUE(storage.EndAway(s, t0 + 3 * 3600, 2));
  EXPECT_EQ(storage.AwaySeconds(), 3 * 3600);
  EXPECT_FALSE(s.Away);
  EXPECT_DOUBLE_EQ(AwayStorage::StoredAt(s, t0 + 99 * 3600, 0).ToDouble(), 72'000);  // held, not growing
  EXPECT_DOUBLE_EQ(storage.Collect(s, t0 + 3 * 3600, 2).ToDouble(), 72'000);
  EXPECT_TRUE(storage.Collect(s, t0 + 3 * 3600, 2).IsZero());
  EXPECT_EQ(storage.AwaySeconds(), 0);
}

TEST(AwayStorage, UncollectedAbsencesAddUp) {
  AwayStorage storage;
  AwayStore s;
  storage.BeginAway(s, 1000, 2, 1);
  storage.EndAway(s, 1100, 2);
  EXPECT_EQ(storage.AwaySeconds(), 100);
  // Leaving again before collecting starts from the held amount, and both absences count.
  storage.BeginAway(s, 1200, 2, 1);
  EXPECT_DOUBLE_EQ(s.Stored.ToDouble(), 100);
  storage.EndAway(s, 1250, 2);
  EXPECT_EQ(storage.AwaySeconds(), 150);
  EXPECT_DOUBLE_EQ(s.Stored.ToDouble(), 150);
  // A collected store starts the count again.
  storage.Collect(s, 1250, 2);
  storage.BeginAway(s, 1300, 2, 1);
  storage.EndAway(s, 1310, 2);
  EXPECT_EQ(storage.AwaySeconds(), 10);
  // A zero rate never fills and is never full; stored garbage reads as zero.
  AwayStore idle;
  storage.BeginAway(idle, 0, 2, 0);
  EXPECT_FALSE(AwayStorage::IsFull(idle, 99'999, AwayStorage::Cap(idle.Rate, 2)));
  AwayStore bad{.Started = false, .Away = true, .Stored = -5, .Anchor = 0, .Rate = -1};
  AwayStorage::Normalise(bad);
  EXPECT_FALSE(bad.Away);
  EXPECT_TRUE(bad.Stored.IsZero());
  EXPECT_TRUE(bad.Rate.IsZero());
}

TEST(UpgradeLadder, FlooredPricesCapAndEffect) {
  const UpgradeLadder speed{3, 1.6, 0.1, 0};
  const UpgradeLadder storage{1, 1.1892, 0.25, 40};
  struct Case {
    const UpgradeLadder* ladder;
    std::vector<double> prices;  // for the levels after 0, 1, 2, ...
  };
  for (const Case& c : {Case{&speed, {3, 4, 7, 12, 19}}, Case{&storage, {1, 1, 1, 1, 1, 2, 2, 3}}}) {
    for (std::size_t l = 0; l < c.prices.size(); ++l)
      EXPECT_DOUBLE_EQ(c.ladder->Cost(static_cast<std::int32_t>(l)).ToDouble(), c.prices[l]) << l;
  }
  EXPECT_FALSE(speed.IsMaxed(1'000));
  EXPECT_FALSE(storage.IsMaxed(39));
  EXPECT_TRUE(storage.IsMaxed(40));
  EXPECT_DOUBLE_EQ(speed.Multiplier(3), 1.3);
  EXPECT_DOUBLE_EQ((UpgradeLadder{1, 1, -5, 0}.Multiplier(3)), 1);  // a negative step adds nothing
}

TEST(IdleCollector, AccruesOnTheClockAndKeepsTheFraction) {
  const IdleCollector collector{360, 40};
  CollectorStore s;
  EXPECT_DOUBLE_EQ(collector.Stored(s, 1000), 0);
  EXPECT_EQ(collector.Collect(s, 1000), 0);
  ASSERT_TRUE(IdleCollector::Start(s, 1000));
  EXPECT_FALSE(IdleCollector::Start(s, 5000));
  struct Case {
    std::int64_t after;
    double stored;
    bool full;
  };
  for (const Case c : {Case{0, 0, false}, Case{540, 1.5, false}, Case{360 * 40, 40, true},
                       Case{360 * 400, 40, true}, Case{-3600, 0, false}}) {
    EXPECT_DOUBLE_EQ(collector.Stored(s, 1000 + c.after), c.stored) << c.after;
    EXPECT_EQ(collector.IsFull(s, 1000 + c.after), c.full) << c.after;
  }
  EXPECT_DOUBLE_EQ(collector.SecondsUntilFull(s, 1000 + 540), (40 - 1.5) * 360);
  EXPECT_EQ(collector.Collect(s, 1000 + 540), 1);
  EXPECT_DOUBLE_EQ(collector.Stored(s, 1000 + 540), 0.5);
  // Settling before a faster rate keeps what accrued at the old one.
  ASSERT_TRUE(collector.Settle(s, 1000 + 720));
  const IdleCollector faster{180, 40};
  EXPECT_DOUBLE_EQ(faster.Stored(s, 1000 + 720 + 180), 2);
  CollectorStore bad{true, NAN, 0};
  IdleCollector::Normalise(bad);
  EXPECT_DOUBLE_EQ(bad.Stored, 0);
}

}  // namespace
}  // namespace orv::events
