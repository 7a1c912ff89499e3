#pragma once
// The Dyson event's screens on the framework's shared ones: its traits (entry button, entry popup
// that joins and enters, board with the own row, reward table, result), and its own notice of a
// drained star, which waits in the popup queue while another popup is open.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_records.h"
#include "game/events/framework/views/event_popup.h"
#include "game/events/framework/views/event_screens.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

class DysonPlanetCompletedPopup final : public EventPopup, public gameui::PopupInput<DysonPlanetCompletion> {
 public:
  static Template MakeTemplate();
  Ref<ui::Label> NextText, ContinueButtonText;
  Ref<ui::Button> ContinueButton;
  Ref<ui::Image> StarIcon;
  DysonPlanetCompletion Completion;

  DysonPlanetCompletedPopup() { Mode = EventModeId::Dyson; }
  using EventPopup::SetInput;
  void SetInput(const DysonPlanetCompletion& c) override { Completion = c; }
  void Init(Action on_complete) override;
};

// The entry button's badge for a full away storage: it lights outside the event for the joined
// run of the running window while the storage is full, until that fill is seen; a later away
// period (a new anchor) is a new fill.
struct DysonStorageBadge {
  static constexpr const char* kSeenKey = "orvantis.dysonevent.storageseen";
  static bool Full(bool in_event, bool joined, bool same_run, bool storage_full) {
    return !in_event && joined && same_run && storage_full;
  }
  static std::string FillKey(const std::string& run_key, std::int64_t anchor) {
    return run_key + ":" + std::to_string(anchor);
  }
  static bool Unseen(bool full, const std::string& fill_key, const std::string& seen) { return full && seen != fill_key; }
};

// The toast of a refused join: a closed join or a disabled event only redraws the popup, an
// outdated app is told to update, anything else could not join.
struct DysonJoinRefusal {
  static constexpr const char* kUpdateRequired = "UPDATE_REQUIRED";
  static std::string ToastKey(const BoardAnswer& answer);
};

class DysonScreens {
 public:
  static constexpr const char* kPlanetQueueKey = "dyson_planet";
  static constexpr int kPlanetQueuePriority = 2;
  static constexpr float kPlanetQueueDelay = 0.5f;
  static const gameui::PopupKind& PlanetCompleted();

  static EventScreens Of(DysonEvent& event);
  // The event's popups' templates, held by the caller's handles.
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Registers the traits and sets the templates the factory does not hold (scenarios, tests).
  static void Install(DysonEvent& event, gameui::GamePopupController* popups);
  // Whether the player is inside the scene (the feature installs it; absent: outside).
  static inline Hook<bool()> InEvent{"DysonScreens::InEvent"};
  // The entry popup's enter (the feature installs it; absent: the event system's entry).
  static inline Hook<bool()> EnterScene{"DysonScreens::EnterScene"};
  // The share of the current star's energy left, 0 to 1 (absent: 1).
  static inline Hook<float()> EnergyLeft{"DysonScreens::EnergyLeft"};
  // The star's notice: at once when no popup is open, else through the popup queue. False when
  // there is no popup controller.
  static bool OpenPlanetCompleted(const DysonPlanetCompletion& completion);
};

}  // namespace orv::events
