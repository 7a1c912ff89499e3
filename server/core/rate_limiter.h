#pragma once
// Token buckets in memory, one per key ("addr:1.2.3.4", "save:<uid>", ...). Enough for one server
// process; several processes behind a balancer each hold their own buckets.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orv::server {

struct BucketRule {
  double capacity = 10;    // tokens a fresh bucket holds
  double per_second = 1;   // refill rate
};

struct RateDecision {
  bool allowed = true;
  std::int64_t retry_after_ms = 0;  // when refused: until one token is back
};

class RateLimiter {
 public:
  // Beyond this many keys, buckets that have refilled completely are forgotten (they hold
  // nothing a fresh bucket would not).
  explicit RateLimiter(std::size_t max_keys = 200000) : max_keys_(max_keys) {}

  // Takes `cost` tokens from the key's bucket when it holds them.
  RateDecision Take(std::string_view key, const BucketRule& rule, std::int64_t now_ms, double cost = 1);
  // Looks without taking.
  RateDecision Peek(std::string_view key, const BucketRule& rule, std::int64_t now_ms) const;
  void Reset(std::string_view key);
  std::size_t size() const;

 private:
  struct Bucket {
    double tokens;
    std::int64_t updated_ms;
    BucketRule rule;  // of the last take, for pruning
  };
  static double Refilled(const Bucket& b, const BucketRule& rule, std::int64_t now_ms);
  void Prune(std::int64_t now_ms);

  mutable std::mutex mu_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t max_keys_;
};

}  // namespace orv::server
