#pragma once
// Store products bought while a mode's run could not take them, held until the player next enters
// a running window: a count per product, so any number of purchases fits in a few entries and none
// is ever turned away for want of room. Saved under each mode's own record; a count read from a
// save is outside input and is bounded, and the older list form (one product id per purchase)
// still reads, each copy adding one to its product's count.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv::events {

using CarriedGrantCounts = std::map<std::string, std::int64_t>;

struct CarriedGrants {
  // More than any player buys of one product between two entries; keeps a forged save from
  // asking for an endless grant.
  static constexpr std::int64_t kMaxCount = 1'000'000;
  // Distinct products kept from a save (a mode's store has a handful), and the longest id.
  static constexpr std::size_t kMaxProducts = 64;
  static constexpr std::size_t kMaxIdLength = 128;

  // One more of `product` (an empty id is ignored); false when nothing was added.
  static bool Add(CarriedGrantCounts& counts, const std::string& product, std::int64_t n = 1);
  // The bounds of stored values: counts of 1..kMaxCount, ids that are not empty and not too long,
  // at most kMaxProducts of them; `legacy` (the old list) is folded in and emptied.
  static void Normalise(CarriedGrantCounts& counts, std::vector<std::string>& legacy);
  static std::int64_t Total(const CarriedGrantCounts& counts);
};

}  // namespace orv::events
