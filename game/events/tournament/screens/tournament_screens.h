#pragma once
// The tournament's traits for the event screens (its leagues, reward table, texts and the name
// and prestige actions) and the install of its four popups into the factory's fields.
#include <cstdint>
#include <string>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/tournament/tournament.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::events {

class TournamentScreens {
 public:
  static EventScreens Of(Tournament& tournament);
  // Every league the schedule file may configure has its own name and colour.
  static constexpr std::int32_t kLeagues = 20;
  // The leagues' colours, from the first (lowest) up; beyond the last, the last one's.
  static Color LeagueColor(std::int32_t league);
  // "Events.League.<n>", or "Events.LeagueFallback" with the number where the table has none.
  static std::string LeagueName(std::int32_t league);
  // A reward as the tables show it: after its glyph, a chest counted "x" after its name; "" for a
  // reward the player is not shown yet.
  static std::string RewardText(const Reward& r);
  // A reward as the result popups count what they pay: every amount "x" and the number.
  static std::string ResultRewardText(const Reward& r);
  // The four popups' templates, held by the caller's handles.
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Registers the traits and sets the templates the factory does not hold yet, kept by the canvas
  // for its life: for screens built without the gameplay scene's feature list (scenarios, tests).
  static void Install(Tournament& tournament, gameui::GamePopupController* popups);
};

}  // namespace orv::events
