/*
 * Adds, bounds and totals the held purchases; Normalise rebuilds a loaded record through Add, so
 * saved and new entries meet the same limits.
 */
#include "game/events/framework/carried_grants.h"

#include <algorithm>

namespace orv::events {

bool CarriedGrants::Add(CarriedGrantCounts& counts, const std::string& product, std::int64_t n) {
  if (product.empty() || product.size() > kMaxIdLength || n < 1) return false;
  auto it = counts.find(product);
  if (it == counts.end()) {
    if (counts.size() >= kMaxProducts) return false;
    it = counts.emplace(product, 0).first;
  }
  // Subtracting from the limit avoids overflow: 999,999 held plus 5 becomes 1,000,000 and returns
  // true, while a further add returns false. A product already held still grows when the map is
  // full.
  const std::int64_t before = std::clamp<std::int64_t>(it->second, 0, kMaxCount);
  it->second = n > kMaxCount - before ? kMaxCount : before + n;
  return it->second > before;
}

void CarriedGrants::Normalise(CarriedGrantCounts& counts, std::vector<std::string>& legacy) {
  CarriedGrantCounts out;
  for (const auto& [id, n] : counts) Add(out, id, std::min(n, kMaxCount));
  for (const std::string& id : legacy) Add(out, id, 1);
  legacy.clear();
  counts = std::move(out);
}

std::int64_t CarriedGrants::Total(const CarriedGrantCounts& counts) {
  std::int64_t sum = 0;
  for (const auto& [id, n] : counts) sum += std::clamp<std::int64_t>(n, 0, kMaxCount);
  return sum;
}

}  // namespace orv::events
