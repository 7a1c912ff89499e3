/*
 * Keeps a map from type string to grant and display order, and looks rewards up in it to pay them
 * out or sort them.
 */
#include "game/events/framework/reward_registry.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace orv::events {

// Registering a type again replaces its entry. last_order_ only rises: after orders 10 and 30,
// unknown types sort at 31.
void RewardRegistry::Register(std::string type, int display_order, Grant grant) {
  last_order_ = std::max(last_order_, display_order);
  types_[std::move(type)] = Entry{display_order, std::move(grant)};
}

int RewardRegistry::DisplayOrder(const std::string& type) const {
  auto it = types_.find(type);
  return it == types_.end() ? last_order_ + 1 : it->second.order;
}

int RewardRegistry::GrantAll(const std::vector<Reward>& rewards) const {
  int granted = 0;
  if (batch_) {
    // The batch has to run its callback before it returns, because the lambda writes to a local
    // through a reference.
    batch_([&] { granted = GrantEach(rewards); });
    return granted;
  }
  return GrantEach(rewards);
}

int RewardRegistry::GrantEach(const std::vector<Reward>& rewards) const {
  int granted = 0;
  for (const Reward& r : rewards) {
    if (r.type.empty() || r.amount <= 0) continue;
    auto it = types_.find(r.type);
    if (it == types_.end()) {
      log::Warn(log_owner_, "Unknown reward type '" + r.type + "' x" + std::to_string(r.amount) + " — skipped.");
      continue;
    }
    // A type registered with an empty grant still counts as granted. The test is needed because
    // calling an empty std::function throws.
    if (it->second.grant) it->second.grant(r.amount);
    ++granted;
  }
  return granted;
}

std::vector<Reward> RewardRegistry::Sorted(std::vector<Reward> rewards) const {
  std::stable_sort(rewards.begin(), rewards.end(),
                   [this](const Reward& a, const Reward& b) { return DisplayOrder(a.type) < DisplayOrder(b.type); });
  return rewards;
}

}  // namespace orv::events
