#pragma once
// What an event mode brings to the HUD, registered from the mode's own folder: its button's place
// in the icon column, the other modes' buttons that refresh with its own, whether its window is
// polled, the kind of layout it switches the HUD to and the looks of its readouts. The HUD reads
// these entries by mode id and names no mode itself.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/math_types.h"
#include "wire/events/event_mode_id.h"
#include "game/hud/hud_icons.h"

namespace orv::gameui {

// The button groups of the modes that take turns in the line-up's two slots.
inline constexpr const char* kLineupWeekendGroup = "lineup.weekend";
inline constexpr const char* kLineupWeekdayGroup = "lineup.weekday";

struct HudModeEntry {
  // The HUD's layout while the mode is on. None: the mode plays on the main run's layout, so the
  // HUD has nothing to switch (and the column nothing to latch). Overlay: a screen of its own
  // over the run's readouts and tab bar. OnMainRun: the run's screen with the event economy's
  // readouts swapped in. HideAll: everything on the canvas hidden but what the layout keeps.
  enum class Layout : std::int32_t { None, Overlay, OnMainRun, HideAll };
  Layout layout = Layout::None;
  // Its button's slot in the column (none: no button).
  std::optional<IconSlot> button;
  // The group its button belongs to, and the group whose buttons its state change refreshes
  // besides its own (one event window shared, or buttons that give way to it); null: none.
  const char* group = nullptr;
  const char* refreshes = nullptr;
  // Its window is checked on the column's period: a window may open or close without a state event.
  bool polled = false;
  // The highlight of its credit readout's payout punch.
  Color credit_punch = Color::white();
  // The galaxy readout's text key while its layout is on (null: the galaxy's name).
  const char* galaxy_text_key = nullptr;
};

class HudModes {
 public:
  // A second entry for the same mode replaces the first; an id outside the modes is refused, and
  // so is a button slot another mode or a feature (`HudIcons`) holds (the entry keeps no button).
  static void Register(events::EventModeId mode, HudModeEntry entry);
  // The mode's entry; an unregistered mode (or a stray id) reads as the empty entry: no layout,
  // no button.
  static const HudModeEntry& Of(events::EventModeId mode);
  // The mode whose button takes `slot`, if one registered it.
  static std::optional<events::EventModeId> OwnerOf(IconSlot slot);
  static bool HasLayout(events::EventModeId mode) { return Of(mode).layout != HudModeEntry::Layout::None; }
  static bool Is(events::EventModeId mode, HudModeEntry::Layout layout) { return Of(mode).layout == layout; }

 private:
  static std::array<HudModeEntry, events::kMaxEventModes>& Entries();
};

// A mode's registration file holds one of these at namespace scope (linked whole into the client
// by `orv_registrations`).
struct HudModeRegistration {
  HudModeRegistration(events::EventModeId mode, HudModeEntry entry) { HudModes::Register(mode, std::move(entry)); }
};

}  // namespace orv::gameui
