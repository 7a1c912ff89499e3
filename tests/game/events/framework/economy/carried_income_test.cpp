// Whole-unit income with a carried fraction, and notices coalesced to one per spacing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/events/framework/economy/carried_income.h"
#include "game/events/framework/economy/notice_throttle.h"

namespace orv::events {
namespace {

// Award splits the income into whole units to pay and a fraction that the caller stores and passes
// to the next call; Preview must name the same whole amount. NoticeThrottle is driven through Mark
// and Flush with the time given as an argument, so its test needs no waiting.
TEST(CarriedIncome, PaysWholeUnitsAndCarriesTheRest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double base, multiplier, fraction;
    std::int64_t whole;
    double left;
  };
  // Traced: 1 x 1.5 + 0.5 carried = 2, so 2 is paid and 0 left. A carried 7.25 is first cut to
  // 0.25, then 1 + 0.25 pays 1 and leaves 0.25.
  const Case cases[] = {
      {"x3 of 1", 1, 3, 0, 3, 0},
      {"x1.5 of 1 keeps the half", 1, 1.5, 0, 1, 0.5},
      {"the carried half completes a unit", 1, 1.5, 0.5, 2, 0},
      {"just below whole pays it", 0.9999999995, 1, 0, 1, 0},
      {"0.9 pays nothing and keeps 0.9", 0.9, 1, 0, 0, 0.9},
      {"a multiplier below 1 counts as 1", 4, 0.25, 0, 4, 0},
      {"no base pays nothing and keeps the fraction", 0, 3, 0.4, 0, 0.4},
      {"a negative base pays nothing", -5, 3, 0, 0, 0},
      {"a forged fraction reads as 0", 2, 1, nan, 2, 0},
      {"a fraction of 1 or more keeps only its part below 1", 1, 1, 7.25, 1, 0.25},
  };
  for (const Case& c : cases) {
    const auto paid = CarriedIncome::Award(c.base, c.multiplier, c.fraction);
    EXPECT_EQ(paid.whole, c.whole) << c.what;
    EXPECT_NEAR(paid.fraction, c.left, 1e-9) << c.what;
    EXPECT_EQ(CarriedIncome::Preview(c.base, c.multiplier, c.fraction), c.whole) << c.what;
  }
}

TEST(CarriedIncome, AHalfMultiplierAlternatesOneAndTwo) {
  double fraction = 0;
  std::vector<std::int64_t> paid;
  for (int i = 0; i < 4; ++i) {
    const auto p = CarriedIncome::Award(1, 1.5, fraction);
    paid.push_back(p.whole);
    // Without handing the fraction on, each round would pay 1 and lose the half. With it the four
    // rounds pay 6, exactly 4 x 1.5.
    fraction = p.fraction;
  }
  EXPECT_EQ(paid, (std::vector<std::int64_t>{1, 2, 1, 2}));
}

TEST(CarriedIncome, AnEndlessIncomeStaysInsideTheBalanceType) {
  // The product overflows a double to infinity, yet a finite base must still pay a positive
  // amount. An infinite base, checked last, pays nothing.
  const auto p = CarriedIncome::Award(std::numeric_limits<double>::max(), 10, 0);
  EXPECT_GT(p.whole, 0);
  EXPECT_LE(p.whole, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(CarriedIncome::Award(std::numeric_limits<double>::infinity(), 1, 0).whole, 0);
}

TEST(NoticeThrottle, SendsAtMostOncePerSpacing) {
  NoticeThrottle t(0.1);
  EXPECT_FALSE(t.Flush(0)) << "nothing marked";
  t.Mark();
  EXPECT_TRUE(t.Flush(0)) << "the first change is told at once";
  t.Mark();
  EXPECT_FALSE(t.Flush(0.05)) << "within the spacing it waits";
  EXPECT_TRUE(t.Pending()) << "and is kept";
  // The spacing is inclusive: exactly 0.1 after the send at 0 is enough.
  EXPECT_TRUE(t.Flush(0.1)) << "the spacing passed";
  // Sending clears the mark, so even a long wait sends nothing until the next Mark.
  EXPECT_FALSE(t.Flush(0.5)) << "told once";
  t.Mark();
  // The last send was at 0.1, so the elapsed time is negative here. Counted as still waiting, the
  // notice would be held until the clock reached 0.2.
  EXPECT_TRUE(t.Flush(0.01)) << "a clock that went back does not hold the notice";
}

}  // namespace
}  // namespace orv::events
