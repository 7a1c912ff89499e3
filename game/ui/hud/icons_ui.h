#pragma once
// The column of feature buttons on the main screen. Each feature builds its own button (look,
// countdown, badge) and hands it to a slot; the column only decides which buttons exist for the
// player now, following the features' state events, and stays as it is while an event layout is on.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/hook.h"
#include "game/seams/event_mode_hooks.h"
#include "game/ui/hud/hud_modes.h"

namespace orv::gameui {


// What the column reads of the features behind its buttons. The features raise the signals and
// install the queries; an unset query reads as "not there", so its button stays hidden.
struct IconsHooks {
  static inline Signal<> TournamentStateChanged, OnboardingChanged, ExoticChanged;
  static inline Signal<events::EventModeId> EventStateChanged;
  static inline Hook<bool()> TournamentButtonVisible{"IconsHooks::TournamentButtonVisible"};
  static inline Hook<bool()> BattlePassEnabled{"IconsHooks::BattlePassEnabled"};
  static inline Hook<bool()> BattlePassButtonVisible{"IconsHooks::BattlePassButtonVisible"};
  static inline Hook<bool()> ExoticUnlocked{"IconsHooks::ExoticUnlocked"};
  // Each mode answers for its own button, the tournament too; the tournament's button also waits
  // for its onboarding reveal.
  static inline events::ModeHook<bool(events::EventModeId)> EventButtonVisible{"IconsHooks::EventButtonVisible"};
  // A chest offered without a queued one (the daily free chest) keeps the chest button shown.
  static inline Hook<bool()> ChestOffered{"IconsHooks::ChestOffered"};
  // The paid offers' buttons: whether a slot's offer shows, and the signal that re-asks.
  static inline Hook<bool(IconSlot)> OfferButtonVisible{"IconsHooks::OfferButtonVisible"};
  static inline Signal<> OffersChanged;
  // Brings a mode's local state up to date with the current event window.
  static inline Hook<void(events::EventModeId)> RefreshEventLocalState{"IconsHooks::RefreshEventLocalState"};
  static void Reset();
};

class IconsUI final : public Component {
 public:
  // The period of the modes' window checks (a window opens or closes without a state event).
  static constexpr float EventScheduleCheckSeconds = 20.0f;
  // Unscaled seconds; tests may replace it.
  static inline Hook<double()> Now{"IconsUI::Now"};

  // Puts a feature's button in its slot (under the column, in slot order) and applies the slot's
  // rule to it at once. A second button for a slot replaces the first, which is destroyed.
  void SetButton(IconSlot slot, GameObject* button);
  GameObject* Button(IconSlot slot) const { return buttons_[Index(slot)].get(); }

  // Once, from the HUD's Init: shows the settings button, subscribes, refreshes every button.
  void Init();
  void RefreshAll();
  void Refresh(IconSlot slot);
  void RefreshChest() { Refresh(IconSlot::Chest); }
  void RefreshTournament() { Refresh(IconSlot::Tournament); }
  void RefreshBattlePass() { Refresh(IconSlot::BattlePass); }
  void RefreshExotic() { Refresh(IconSlot::Exotic); }
  void RefreshOffers();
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
  bool ShouldShow(IconSlot slot) const;

  std::array<Ref<GameObject>, kIconSlotCount> buttons_{};
  std::array<bool, events::kEventModeCount> mode_on_{};  // by mode id
  bool subscribed_ = false;
  double next_event_check_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace orv::gameui
