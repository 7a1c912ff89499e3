#pragma once
// The icon column's slots and the entries that take them. The column lays its slots out in the
// order below and names no feature: the settings button is the HUD's own, and every other slot is
// taken by the one feature or event mode that registers it (a mode through its `HudModes` entry, a
// feature here), which also builds the button it puts there. An entry says when its button shows;
// its owner tells the column when to ask again.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv::gameui {

// The column's slots, top to bottom.
enum class IconSlot : std::int32_t {
  Settings = 0,
  Head1,
  Head2,
  Head3,
  Head4,
  // The event modes' buttons; each mode registers the one it takes.
  Event1,
  Event2,
  Event3,
  Event4,
  Event5,
  Event6,
  Foot1,
  Foot2,
  Foot3,
  Foot4,
};
constexpr int kIconSlotCount = 15;

struct HudIconEntry {
  // Whether the button shows now. Unset: the owner shows and hides its button itself and the
  // column leaves it as it is.
  std::function<bool()> visible;
  // Asked again on the column's period: the answer may change with time alone.
  bool polled = false;
};

class HudIcons {
 public:
  // Claims `slot` for a feature until the handle ends. Refused (logged, an unconnected handle):
  // the settings slot, a slot another feature holds and one an event mode registered.
  [[nodiscard]] static HookHandle Register(IconSlot slot, HudIconEntry entry);
  // The entry holding `slot`; null while no feature holds it.
  static const HudIconEntry* Of(IconSlot slot);

  // A reveal the slot's button waits for besides its own rule (the first steps of play keep some
  // buttons back): the button shows only while both hold. One per slot, held like an entry; the
  // revealer raises `IconsHooks::OnboardingChanged` when it changes.
  [[nodiscard]] static HookHandle Reveal(IconSlot slot, std::function<bool()> revealed);
  static bool HasReveal(IconSlot slot);
  // True for a slot without a reveal.
  static bool Revealed(IconSlot slot);

  // The owner's state changed: the column asks the slot's rule again.
  static void Changed(IconSlot slot) { ChangedSignal().Emit(slot); }
  static Signal<IconSlot>& ChangedSignal();

  // Drops every entry and reveal (tests).
  static void Reset();
};

}  // namespace orv::gameui
