/*
 * Keeps a token bucket per key and refills it lazily: no timer runs, and tokens are computed from
 * the time passed whenever a bucket is looked at. Take stores the result and spends from it, while
 * Peek computes the same without changing anything. One mutex guards the map, and Prune counts on
 * Take already holding it.
 */
#include "server/core/rate_limiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv::server {

double RateLimiter::Refilled(const Bucket& b, const BucketRule& rule, std::int64_t now_ms) {
  // A clock that steps back counts as no time passed, so it cannot drain tokens.
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now_ms - b.updated_ms)) / 1000.0;
  return std::min(rule.capacity, b.tokens + elapsed * rule.per_second);
}

namespace {

std::int64_t WaitMs(double tokens, double cost, const BucketRule& rule) {
  // Without a refill the wait has no end and the division below no meaning.
  if (rule.per_second <= 0) return INT64_MAX / 4;
  // Rounded up so that a retry is not too early: 0.5 tokens short at 2 per second gives 250 ms.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((cost - tokens) / rule.per_second * 1000.0)));
}

// Absorbs rounding in fractional refills, which can leave 0.9999999999 where 1 is due.
constexpr double kEpsilon = 1e-9;

}  // namespace

RateDecision RateLimiter::Take(std::string_view key, const BucketRule& rule, std::int64_t now_ms, double cost) {
  std::lock_guard lock(mu_);
  auto it = buckets_.find(std::string(key));
  if (it == buckets_.end()) {
    // Pruning comes before the insertion, so the new key's bucket cannot be dropped by it.
    if (buckets_.size() >= max_keys_) Prune(now_ms);
    it = buckets_.emplace(std::string(key), Bucket{rule.capacity, now_ms, rule}).first;
  }
  Bucket& b = it->second;
  b.tokens = Refilled(b, rule, now_ms);
  // The time never moves back, or the same interval would be refilled twice.
  b.updated_ms = std::max(b.updated_ms, now_ms);
  b.rule = rule;
  if (b.tokens + kEpsilon >= cost) {
    b.tokens -= cost;
    return {true, 0};
  }
  return {false, WaitMs(b.tokens, cost, rule)};
}

RateDecision RateLimiter::Peek(std::string_view key, const BucketRule& rule, std::int64_t now_ms) const {
  std::lock_guard lock(mu_);
  auto it = buckets_.find(std::string(key));
  const double tokens = it == buckets_.end() ? rule.capacity : Refilled(it->second, rule, now_ms);
  if (tokens + kEpsilon >= 1) return {true, 0};
  return {false, WaitMs(tokens, 1, rule)};
}

void RateLimiter::Reset(std::string_view key) {
  std::lock_guard lock(mu_);
  buckets_.erase(std::string(key));
}

std::size_t RateLimiter::size() const {
  std::lock_guard lock(mu_);
  return buckets_.size();
}

void RateLimiter::Prune(std::int64_t now_ms) {
  // A full bucket decides like a missing one, so forgetting it loses nothing.
  std::erase_if(buckets_, [&](const auto& kv) {
    return Refilled(kv.second, kv.second.rule, now_ms) + kEpsilon >= kv.second.rule.capacity;
  });
  if (buckets_.size() < max_keys_) return;
  // A flood of distinct keys with live buckets: forget the fuller half, keep the buckets that
  // are being held down (those are the ones limiting someone right now).
  std::vector<std::pair<double, std::string>> fullness;
  fullness.reserve(buckets_.size());
  for (const auto& [k, b] : buckets_) {
    const double cap = b.rule.capacity > 0 ? b.rule.capacity : 1;
    fullness.emplace_back(Refilled(b, b.rule, now_ms) / cap, k);
  }
  const auto half = fullness.begin() + static_cast<std::ptrdiff_t>(fullness.size() / 2);
  // A full sort is not needed, only the fuller buckets placed before the middle: of 5, the 2
  // fullest go.
  std::nth_element(fullness.begin(), half, fullness.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto it = fullness.begin(); it != half; ++it) buckets_.erase(it->second);
}

}  // namespace orv::server
