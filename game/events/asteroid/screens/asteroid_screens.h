#pragma once
// The asteroid event's screens: its traits for the framework's screens (entry button, entry popup
// that joins and enters, board with the own row, result and reward table), the install of every
// asteroid popup into the factory's fields, and the opens the event's own views call (a strip
// row's pick and info, the HUD's collector, shop, upgrades and multiplier buttons, the session's
// field-completed popup, which waits until no other popup is open).
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/hook.h"

#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_records.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/asteroid/asteroid_saved_keys.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

// Holds a field-completed popup back while another popup is open (plain logic).
class FieldCompletedGate {
 public:
  void Offer(AsteroidFieldCompletion completion, std::function<void()> closed);
  // Hands the held completion over once no popup is open.
  std::optional<std::pair<AsteroidFieldCompletion, std::function<void()>>> Poll(bool popup_open);
  bool Waiting() const { return held_.has_value(); }

 private:
  std::optional<std::pair<AsteroidFieldCompletion, std::function<void()>>> held_;
};

class AsteroidScreens {
 public:
  static EventScreens Of(AsteroidEvent& event);
  // The event's popups' templates, held by the caller's handles (its feature entry).
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Registers the traits, remembers the event and sets the templates the factory does not hold,
  // kept by the canvas for its life: screens built without the feature list (scenarios, tests).
  static void Install(AsteroidEvent& event, gameui::GamePopupController* popups);
  static void Uninstall();
  static AsteroidEvent* Event();
  // The store's asteroid products, granted through the event's shop (which carries one bought
  // outside a joined window to the next entry) for as long as the handles are kept.
  [[nodiscard]] static HookHandles InstallProductGrants(AsteroidEvent& event);
  // Whether the player is inside the event's scene (the session installs it; absent: outside).
  static inline Hook<bool()> InEvent{"AsteroidScreens::InEvent"};
  // Whether the HUD shows the event's button: the mode enabled and unlocked, and its window
  // running or the player still inside it (the window's end leaves the scene first).
  static bool ButtonVisible(AsteroidEvent& event);
  // The entry popup's enter: into the event's scene through the run's switch (the scene installs
  // it; absent: the event system's entry alone).
  static inline Hook<bool()> EnterScene{"AsteroidScreens::EnterScene"};
  // The share of the field in play cleared, 0 to 1 (the scene installs it; unset: 0).
  static inline Hook<float()> FieldProgress{"AsteroidScreens::FieldProgress"};
  // While it holds, an entry waits (the main run finishing a planet); unset: never waits.
  static inline Hook<bool()> EnterWait{"AsteroidScreens::EnterWait"};
  static constexpr const char* kCollectorSeenKey = AsteroidSavedKeys::kCollectorSeen;

  // The opens for the event's own views. False when the popup cannot open now.
  static bool OpenWeaponPick(std::int32_t ship);
  static bool OpenWeaponInfo(std::int32_t weapon);
  static bool OpenUpgrades();
  static bool OpenShop();
  static bool OpenBoostInfo();
  static bool OpenCollector();
  // The session's completion: shown once no other popup is open; `closed` runs when dismissed (at
  // once when the popup cannot show).
  static bool OpenFieldCompleted(const AsteroidFieldCompletion& completion, std::function<void()> closed);
  // Each frame of the run driver: the held field-completed popup.
  static void Tick();
};

}  // namespace orv::events
