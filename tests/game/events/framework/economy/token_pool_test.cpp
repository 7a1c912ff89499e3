// The token pool: regeneration by whole intervals up to the maximum, spending from below and
// from full, tokens added past the maximum, the clock going back, and ads counted per UTC day.
#include <gtest/gtest.h>

#include "game/events/framework/economy/token_pool.h"

namespace orv::events {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;  // a UTC midnight plus 14,400 s
constexpr std::int64_t kMinute = 60;

TEST(TokenPool, RegeneratesByWholeIntervalsUpToTheMaximum) {
  const TokenPool pool;  // 5 tokens, one per 30 minutes
  struct Case {
    const char* what;
    TokenStore before;
    std::int32_t tokens;
    std::int64_t anchor;
    std::int64_t to_next;
  };
  const Case cases[] = {
      {"40 minutes: one token, 10 minutes into the next", {2, kNow - 40 * kMinute}, 3, kNow - 10 * kMinute, 1200},
      {"two hours: full, not 8, anchored now", {4, kNow - 120 * kMinute}, 5, kNow, 0},
      {"under one interval: nothing", {1, kNow - 29 * kMinute}, 1, kNow - 29 * kMinute, 60},
      {"full: the anchor stays", {5, kNow - 500 * kMinute}, 5, kNow - 500 * kMinute, 0},
      {"above the maximum: nothing regenerates", {103, kNow - 500 * kMinute}, 103, kNow - 500 * kMinute, 0},
      {"the clock went back: the anchor comes to now", {2, kNow + 90 * kMinute}, 2, kNow, 1800},
  };
  for (const Case& c : cases) {
    TokenStore s = c.before;
    EXPECT_EQ(pool.SecondsToNext(s, kNow), c.to_next) << c.what;
    EXPECT_EQ(s.Tokens, c.tokens) << c.what;
    EXPECT_EQ(s.Anchor, c.anchor) << c.what;
  }
}

TEST(TokenPool, SpendingFromFullStartsAFreshInterval) {
  const TokenPool pool;
  TokenStore full{5, kNow - 100 * kMinute};
  ASSERT_TRUE(pool.TrySpend(full, kNow));
  EXPECT_EQ(full.Tokens, 4);
  EXPECT_EQ(full.Anchor, kNow);
  TokenStore running{4, kNow - 10 * kMinute};
  ASSERT_TRUE(pool.TrySpend(running, kNow));
  EXPECT_EQ(running.Tokens, 3);
  EXPECT_EQ(running.Anchor, kNow - 10 * kMinute) << "the running interval goes on";
  TokenStore empty{0, kNow - 10 * kMinute};
  EXPECT_FALSE(pool.TrySpend(empty, kNow));
  EXPECT_EQ(empty.Tokens, 0);
  // Bought past the maximum: no token regenerates until the count falls below it again.
  TokenStore bought{3, kNow - 10 * kMinute};
  ASSERT_TRUE(pool.Add(bought, 100, kNow));
  EXPECT_EQ(bought.Tokens, 103);
  TokenStore later = bought;
  pool.Regenerate(later, kNow + 300 * kMinute);
  EXPECT_EQ(later.Tokens, 103);
  EXPECT_FALSE(pool.Add(bought, 0, kNow));
}

TEST(TokenPool, AdsAreCountedPerUtcDay) {
  TokenPool pool;
  pool.DailyAdLimit = 5;
  TokenStore s;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pool.AdsLeftToday(s, kNow), 5 - i);
    TokenPool::CountAd(s, kNow + i * kMinute);
  }
  EXPECT_EQ(pool.AdsLeftToday(s, kNow), 0) << "the sixth is not offered";
  const std::int64_t midnight = (kNow / 86400 + 1) * 86400;
  EXPECT_EQ(pool.AdsLeftToday(s, midnight - 1), 0);
  EXPECT_EQ(pool.AdsLeftToday(s, midnight), 5) << "at UTC midnight, not a day after the first ad";
  TokenPool none;
  EXPECT_EQ(none.AdsLeftToday(s, midnight), 0);
}

}  // namespace
}  // namespace orv::events
