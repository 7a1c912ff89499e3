#pragma once
// The solar event's screens on the framework's shared ones: its traits (entry button with the full
// collector's badge, entry popup with the route of stops that joins and enters, board with the own
// row and the stop's progress, reward table with the stops' milestones, result) and the templates
// of those popups.
#include <cstdint>
#include <string>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/solar/solar_event_system.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

// The toast of a refused join: a closed join or a disabled event only redraws the popup, anything
// else could not join.
struct SolarJoinRefusal {
  static std::string ToastKey(const BoardAnswer& answer);
};

class SolarScreens {
 public:
  static EventScreens Of(SolarEventSystem& solar);
  // The player's rank for the reward table's mark: 0 when not joined; the live score in the
  // window's run, else the saved best.
  static std::int32_t TableRank(SolarEventSystem& solar);
  // The named stops' milestone rows of the reward table, marked when paid in this window's run.
  static std::vector<ExtraRewardRow> MilestoneRows(SolarEventSystem& solar);
  // The entry popup's line under its description: where the player is, or where a run starts.
  static std::string EntryNote(SolarEventSystem& solar);
  // The route's stops reached: the current stop of a joined player's run of this window, else 1.
  static std::int32_t RouteReached(SolarEventSystem& solar);

  // The event's popups' templates, held by the caller's handles.
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Registers the traits and sets the templates the factory does not hold (scenarios, tests).
  static void Install(SolarEventSystem& solar, gameui::GamePopupController* popups);
  // While this holds an entry waits (the main run finishing a planet); the feature installs it.
  static inline Hook<bool()> Completing{"SolarScreens::Completing"};
  // The stop's planet's remaining health (the feature reads the run's grid); absent: unknown.
  static inline Hook<double()> RemainingHp{"SolarScreens::RemainingHp"};
};

}  // namespace orv::events
