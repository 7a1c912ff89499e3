/*
 * Works out tokens from an anchor time instead of a running timer: regeneration turns whole
 * elapsed intervals into tokens and moves the anchor. Spending, adding and the countdown run it
 * first, so they act on a current count. Ads are counted separately, by UTC day.
 */
#include "game/events/framework/economy/token_pool.h"

#include <algorithm>
#include <limits>

namespace orv::events {

bool TokenPool::Regenerate(TokenStore& s, std::int64_t now) const {
  const std::int32_t max = MaxTokens();
  if (s.Tokens >= max) return false;  // the anchor stays while full
  if (now < s.Anchor) {
    s.Anchor = now;
    return true;
  }
  const std::int64_t steps = (now - s.Anchor) / Interval();
  if (steps < 1) return false;
  const std::int64_t next = std::min<std::int64_t>(max, static_cast<std::int64_t>(s.Tokens) + steps);
  // From 2 of 5 tokens, 4000 s at an interval of 1800 gives 4 tokens and moves the anchor 3600 s,
  // keeping 400 s.
  if (next < max) s.Anchor += steps * Interval();
  else s.Anchor = now;
  s.Tokens = static_cast<std::int32_t>(next);
  return true;
}

std::int64_t TokenPool::SecondsToNext(TokenStore& s, std::int64_t now) const {
  Regenerate(s, now);
  if (s.Tokens >= MaxTokens()) return 0;
  return std::max<std::int64_t>(0, Interval() - std::clamp<std::int64_t>(now - s.Anchor, 0, Interval()));
}

bool TokenPool::TrySpend(TokenStore& s, std::int64_t now) const {
  Regenerate(s, now);
  if (s.Tokens < 1) return false;
  // The anchor is not kept current while full; without this, time spent full would count towards
  // the next token.
  if (s.Tokens >= MaxTokens()) s.Anchor = now;
  s.Tokens -= 1;
  return true;
}

bool TokenPool::Add(TokenStore& s, std::int32_t amount, std::int64_t now) const {
  if (amount < 1) return false;
  Regenerate(s, now);
  s.Tokens = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), static_cast<std::int64_t>(s.Tokens) + amount));
  return true;
}

std::int32_t TokenPool::AdsLeftToday(const TokenStore& s, std::int64_t now) const {
  const std::int32_t limit = std::max(0, DailyAdLimit);
  // A count from another day reads as 0 here; the record itself is reset when the next ad is
  // counted.
  const std::int32_t counted = s.AdDay == Day(now) ? std::max(0, s.AdCount) : 0;
  return std::max(0, limit - counted);
}

void TokenPool::CountAd(TokenStore& s, std::int64_t now) {
  const std::int64_t today = Day(now);
  if (s.AdDay != today) {
    s.AdDay = today;
    s.AdCount = 0;
  }
  s.AdCount += 1;
}

void TokenPool::Normalise(TokenStore& s) {
  s.Tokens = std::max(0, s.Tokens);
  s.AdCount = std::max(0, s.AdCount);
}

}  // namespace orv::events
