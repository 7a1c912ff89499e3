#pragma once
// Rewards by type: each type string (matched exactly) has a grant and a display order. Types the
// registry does not hold are skipped with a warning, so a server may send types an older client
// does not handle; entries with no type or an amount of 0 or less are skipped silently.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wire/events/rank_bands.h"

namespace orv::events {

class RewardRegistry {
 public:
  using Grant = std::function<void(std::int32_t amount)>;

  explicit RewardRegistry(std::string log_owner) : log_owner_(std::move(log_owner)) {}

  void Register(std::string type, int display_order, Grant grant);
  // GrantAll runs its grants inside this (the player record's batch: one flush for a whole result).
  void SetBatch(std::function<void(const std::function<void()>&)> batch) { batch_ = std::move(batch); }
  bool Knows(const std::string& type) const { return types_.count(type) != 0; }
  // Unknown types sort last (after every registered order).
  int DisplayOrder(const std::string& type) const;
  // Grants every entry in order; the number of entries granted.
  int GrantAll(const std::vector<Reward>& rewards) const;
  // By display order; the server's order within equal keys.
  std::vector<Reward> Sorted(std::vector<Reward> rewards) const;

 private:
  int GrantEach(const std::vector<Reward>& rewards) const;
  struct Entry {
    int order = 0;
    Grant grant;
  };
  std::string log_owner_;
  std::map<std::string, Entry> types_;
  std::function<void(const std::function<void()>&)> batch_;
  int last_order_ = 0;
};

}  // namespace orv::events
