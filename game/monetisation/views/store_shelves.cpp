/*
 * Collects the registered shelves in one list and hands out those of a place, sorted, as pointers
 * into that list.
 */
#include "game/monetisation/views/store_shelves.h"

#include <algorithm>

namespace orv::monetisation {

// A function-local static exists from its first use, so registrations at namespace scope in other
// files can run in whatever order they are linked.
std::vector<StoreShelf>& StoreShelves::All() {
  static std::vector<StoreShelf> shelves;
  return shelves;
}

void StoreShelves::Register(StoreShelf shelf) { All().push_back(std::move(shelf)); }

// The pointers go into the shared vector: a later Register may move its elements, so use the
// result at once. Shelves without a build function are left out.
std::vector<const StoreShelf*> StoreShelves::At(StoreShelfPlace place) {
  std::vector<const StoreShelf*> out;
  for (const StoreShelf& s : All())
    if (s.place == place && s.build) out.push_back(&s);
  std::stable_sort(out.begin(), out.end(), [](const StoreShelf* a, const StoreShelf* b) { return a->order < b->order; });
  return out;
}

}  // namespace orv::monetisation
