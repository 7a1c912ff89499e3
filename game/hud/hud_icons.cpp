/*
 * Keeps two tables indexed by icon slot, one of feature entries and one of reveal rules.
 * Registering checks the slot and then goes through one shared claim step, which fills the slot
 * and returns a handle that can free it by id. The queries read the tables directly, so they
 * follow new claims and ended handles at once. The change signal lives apart from the tables and
 * outlasts a reset.
 */
#include "game/hud/hud_icons.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/platform/log.h"
#include "game/hud/hud_modes.h"

namespace orv::gameui {

namespace {
std::size_t IndexOf(IconSlot slot) { return static_cast<std::size_t>(slot); }
bool InRange(IconSlot slot) {
  const auto i = static_cast<std::int32_t>(slot);
  return i >= 0 && i < kIconSlotCount;
}

// One table of slots, each held by at most one installation; a handle names its installation by
// id, so a handle that outlives a reset or a later owner removes nothing but its own.
template <class T>
struct SlotTable final : detail::SignalCore {
  struct Held {
    T value{};
    std::uint64_t id = 0;
  };
  std::array<Held, kIconSlotCount> slots{};
  void DisconnectId(std::uint64_t which) override {
    // Id 0 marks a free slot, so it names no installation here.
    for (Held& h : slots)
      if (which != 0 && h.id == which) h = Held{};
  }
  bool ConnectedId(std::uint64_t which) const override {
    for (const Held& h : slots)
      if (which != 0 && h.id == which) return true;
    return false;
  }
};

// Built on first use and never freed: handles may end during static destruction.
std::shared_ptr<SlotTable<HudIconEntry>>& Entries() {
  static auto* table = new std::shared_ptr<SlotTable<HudIconEntry>>(std::make_shared<SlotTable<HudIconEntry>>());
  return *table;
}
std::shared_ptr<SlotTable<std::function<bool()>>>& Reveals() {
  static auto* table =
      new std::shared_ptr<SlotTable<std::function<bool()>>>(std::make_shared<SlotTable<std::function<bool()>>>());
  return *table;
}

template <class T>
HookHandle Claim(const std::shared_ptr<SlotTable<T>>& table, IconSlot slot, T value, const char* what) {
  auto& held = table->slots[IndexOf(slot)];
  if (held.id != 0) {
    log::Error("HudIcons", std::string(what) + " of slot " + std::to_string(IndexOf(slot)) +
                               " is held already; the second claim is refused");
    return {};
  }
  held.value = std::move(value);
  held.id = detail::NextConnectionId();
  // The handle holds the table weakly, so it cannot keep alive a table that a reset has replaced.
  return HookHandle(Connection(std::weak_ptr<detail::SignalCore>(table), held.id));
}
}  // namespace

HookHandle HudIcons::Register(IconSlot slot, HudIconEntry entry) {
  if (!InRange(slot) || slot == IconSlot::Settings) {
    // Printed signed because the slot may be out of range: -1 reads as -1, where the index cast
    // would print a huge number.
    log::Error("HudIcons", "slot " + std::to_string(static_cast<std::int32_t>(slot)) + " takes no feature's entry");
    return {};
  }
  // The modes' registration asks Of in turn, so whichever side takes a slot first keeps it.
  if (HudModes::OwnerOf(slot)) {
    log::Error("HudIcons", "slot " + std::to_string(IndexOf(slot)) + " is an event mode's; the claim is refused");
    return {};
  }
  return Claim(Entries(), slot, std::move(entry), "the entry");
}

// The pointer leads into the table itself: a reset frees it and an ended handle empties it in
// place, so it is for use at once, not for keeping.
const HudIconEntry* HudIcons::Of(IconSlot slot) {
  if (!InRange(slot)) return nullptr;
  const auto& held = Entries()->slots[IndexOf(slot)];
  return held.id != 0 ? &held.value : nullptr;
}

HookHandle HudIcons::Reveal(IconSlot slot, std::function<bool()> revealed) {
  // Event modes are not checked here, so a mode's slot can have a reveal too.
  if (!InRange(slot) || slot == IconSlot::Settings || !revealed) return {};
  return Claim(Reveals(), slot, std::move(revealed), "the reveal");
}

bool HudIcons::HasReveal(IconSlot slot) { return InRange(slot) && Reveals()->slots[IndexOf(slot)].id != 0; }

bool HudIcons::Revealed(IconSlot slot) {
  if (!HasReveal(slot)) return true;
  return Reveals()->slots[IndexOf(slot)].value();
}

Signal<IconSlot>& HudIcons::ChangedSignal() {
  static auto* signal = new Signal<IconSlot>();
  return *signal;
}

void HudIcons::Reset() {
  // Fresh tables: the old handles then name nothing.
  Entries() = std::make_shared<SlotTable<HudIconEntry>>();
  Reveals() = std::make_shared<SlotTable<std::function<bool()>>>();
}

}  // namespace orv::gameui
