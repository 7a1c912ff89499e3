#pragma once
// The column of feature buttons on the main screen. Each feature builds its own button (look,
// countdown, badge), registers its slot's entry (`HudIcons`, or a mode's `HudModes` entry) and hands
// the button to that slot; the column only decides which buttons exist for the player now, asking
// the entries again when their owners say so, and stays as it is while an event layout is on.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/hook.h"
#include "game/seams/event_mode_hooks.h"
#include "game/hud/hud_modes.h"

namespace orv::gameui {


// What the column reads of the event modes behind their buttons, and the relay of the reveals
// (`HudIcons::Reveal`). The modes raise the signals and install the queries; an unset query reads
// as "not there", so its button stays hidden.
struct IconsHooks {
  // A reveal changed: every slot with a reveal is asked again.
  static inline Signal<> OnboardingChanged;
  static inline Signal<events::EventModeId> EventStateChanged;
  // Each mode answers for its own button; a slot with a reveal also waits for it.
  static inline events::ModeHook<bool(events::EventModeId)> EventButtonVisible{"IconsHooks::EventButtonVisible"};
  // Brings a mode's local state up to date with the current event window.
  static inline Hook<void(events::EventModeId)> RefreshEventLocalState{"IconsHooks::RefreshEventLocalState"};
  // Clears these and every entry and reveal of `HudIcons` (tests).
  static void Reset();
};

class IconsUI final : public Component {
 public:
  // The period of the modes' window checks (a window opens or closes without a state event).
  static constexpr float EventScheduleCheckSeconds = 20.0f;
  // Unscaled seconds; tests may replace it.
  static inline Hook<double()> Now{"IconsUI::Now"};

  // Puts a feature's button in its slot (under the column, in slot order) and applies the slot's
  // rule to it at once. A second button for a slot replaces the first, which is destroyed. A slot
  // that neither a feature nor a mode holds keeps its button hidden.
  void SetButton(IconSlot slot, GameObject* button);
  GameObject* Button(IconSlot slot) const { return buttons_[Index(slot)].get(); }

  // Once, from the HUD's Init: shows the settings button, subscribes, refreshes every button.
  void Init();
  void RefreshAll();
  void Refresh(IconSlot slot);
  void RefreshEvent(events::EventModeId mode);

  // An event layout's switch: while any is on, no refresh changes a button; switching one off
  // refreshes them all. A mode without a layout of its own latches nothing.
  void SetEventMode(events::EventModeId mode, bool active);
  bool Latched() const;

  // The slot the mode's button registered (HudModes); Settings, which no refresh touches, for a
  // mode without a button.
  static IconSlot SlotOf(events::EventModeId mode);

  void Update() override;
  void OnDestroy() override;

 private:
  static std::size_t Index(IconSlot s) { return static_cast<std::size_t>(s); }
  double Clock() const;
  // Whether the slot's button shows; nullopt where the column leaves it as it is.
  std::optional<bool> ShouldShow(IconSlot slot) const;

  std::array<Ref<GameObject>, kIconSlotCount> buttons_{};
  std::array<bool, events::kMaxEventModes> mode_on_{};  // by mode id
  bool subscribed_ = false;
  double next_event_check_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace orv::gameui
