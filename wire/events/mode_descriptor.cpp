/*
 * Keeps the one table of event modes, which registrations fill and the lookups by id or name
 * search from front to back. Register holds the rules the rest relies on: ids within the table,
 * names present, no id or name twice, entries in id order.
 */
#include "wire/events/mode_descriptor.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orv::events {
namespace {

// Filled by static registrations in other files: built on first use, whatever the start order.
std::vector<ModeDescriptor>& Table() {
  static std::vector<ModeDescriptor> all;
  return all;
}

}  // namespace

const std::vector<ModeDescriptor>& ModeDescriptors::All() { return Table(); }

void ModeDescriptors::Register(const ModeDescriptor& d) {
  // The sign is tested first, because a negative id cast to size_t would turn into a huge number.
  // A throw from a static registration ends the program through std::terminate.
  if (static_cast<std::int32_t>(d.id) < 0 || static_cast<std::size_t>(d.id) >= kMaxEventModes)
    throw std::invalid_argument("mode descriptor: id " + std::to_string(static_cast<std::int32_t>(d.id)) +
                                " is past the table");
  if (!d.name || !*d.name) throw std::invalid_argument("mode descriptor: a mode needs a name");
  if (Find(d.id) || Find(std::string_view(d.name)))
    throw std::invalid_argument(std::string("mode descriptor: ") + d.name + " takes an id or a name already taken");
  auto& all = Table();
  // Inserting may move the entries, which invalidates pointers and references that Find, Of or All
  // gave out earlier.
  all.insert(std::upper_bound(all.begin(), all.end(), d.id, [](EventModeId id, const ModeDescriptor& x) { return id < x.id; }),
             d);
}

const ModeDescriptor* ModeDescriptors::Find(EventModeId id) {
  for (const auto& d : All())
    if (d.id == id) return &d;
  return nullptr;
}

const ModeDescriptor& ModeDescriptors::Of(EventModeId id) {
  if (const ModeDescriptor* d = Find(id)) return *d;
  throw std::out_of_range("mode descriptor: no mode " + std::to_string(static_cast<std::int32_t>(id)) + " is registered");
}

const ModeDescriptor* ModeDescriptors::Find(std::string_view name) {
  for (const auto& d : All())
    if (d.Name() == name) return &d;
  return nullptr;
}

}  // namespace orv::events
