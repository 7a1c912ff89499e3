#pragma once
// The event screens' popups by (mode, role): each mode's popup of a role is the template in the
// popup factory's field the mode's screens name for it (EventScreens::popup_fields), so a screen
// opens "the board of this mode" without a list of its own per mode. A missing template opens
// nothing (logged by the factory).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "wire/events/event_wire.h"

namespace orv::gameui {
class GamePopupController;
class TemplateRef;
}  // namespace orv::gameui

namespace orv::events {

enum class EventPopupRole : std::int32_t { Join = 0, Board, Claim, Rewards };

class EventPopups {
 public:
  using Action = std::function<void()>;

  // The factory's field name of (mode, role), e.g. "TournamentPopupPrefab"; empty when none (or the
  // mode registered no screens).
  static std::string_view FieldName(EventModeId mode, EventPopupRole role);
  static gameui::TemplateRef* Field(gameui::GamePopupController& popups, EventModeId mode, EventPopupRole role);

  // The join, board and reward-table popups take the mode; the reward table also a league.
  static bool Open(EventModeId mode, EventPopupRole role, Action on_complete, bool close_existing = false,
                   std::int32_t league = 1);
  // The result popup takes the result it presents; without one it fetches the final result.
  static bool OpenClaim(EventModeId mode, const std::optional<ResultRecord>& result, bool preview, Action on_complete);
};

}  // namespace orv::events
