#include "game/hud/hud_modes.h"

#include <cstddef>
#include <utility>

namespace orv::gameui {

namespace {
std::optional<std::size_t> IndexOf(events::EventModeId mode) {
  const auto i = static_cast<std::size_t>(mode);
  if (static_cast<std::int32_t>(mode) < 0 || i >= events::kMaxEventModes) return std::nullopt;
  return i;
}
}  // namespace

std::array<HudModeEntry, events::kMaxEventModes>& HudModes::Entries() {
  // Filled by static registrations in other files: built on first use, whatever the start order.
  static std::array<HudModeEntry, events::kMaxEventModes> entries{};
  return entries;
}

void HudModes::Register(events::EventModeId mode, HudModeEntry entry) {
  const auto i = IndexOf(mode);
  if (!i) return;
  auto& all = Entries();
  // One button per slot: a slot another mode or a feature holds stays theirs.
  if (entry.button && HudIcons::Of(*entry.button)) entry.button.reset();
  for (std::size_t j = 0; j < all.size() && entry.button; ++j)
    if (j != *i && all[j].button == entry.button) entry.button.reset();
  all[*i] = std::move(entry);
}

const HudModeEntry& HudModes::Of(events::EventModeId mode) {
  static const HudModeEntry kNone{};
  const auto i = IndexOf(mode);
  return i ? Entries()[*i] : kNone;
}

std::optional<events::EventModeId> HudModes::OwnerOf(IconSlot slot) {
  const auto& all = Entries();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].button == slot) return static_cast<events::EventModeId>(i);
  return std::nullopt;
}

}  // namespace orv::gameui
