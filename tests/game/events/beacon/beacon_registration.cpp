// What the beacon mode installs at start: its server-facing descriptor, its line-up token and its
// HUD entry (a button of its own, refreshed with the weekday modes').
#include "game/hud/hud_modes.h"
#include "tests/game/events/beacon/beacon_mode.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events::beacon {
namespace {

// Namespace-scope constants like this one are built during static initialisation, so linking the
// file in is what installs the mode. The id and name must be free, since ModeDescriptors::Register
// throws std::invalid_argument for a taken one. The designated initialisers have to follow the
// members' declaration order.
const ModeDescriptorRegistration kDescriptor{{
    .id = kMode,
    .name = "beacon",
    .log_owner = "[BeaconEvent]",
    .lineup_id = kLineupId,
    .functions = {.open = "openbeaconevent",
                  .join = "joinbeaconevent",
                  .submit = "submitbeaconscore",
                  .claim = "claimbeaconreward"},
    .score_model = ScoreModel::Points,
    .window_model = WindowModel::LineupSlot,
    .dialect = WireDialect::Event,
    .sends_slot = true,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "",
    .has_variant = false,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 40,
                       .slack = 10,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {}},
    .max_stage = 0,
    .warps = {},
    .packs = {},
}};
// The token matches the descriptor's name and the id is the same kLineupId as its lineup_id;
// change them together. Weekday is what HomeSlot then answers for the beacon.
const online::CalendarEntryRegistration kLineup{{"beacon", kLineupId, online::EventSlot::Weekday}};
// HudModes::OwnerOf maps a button slot back to one mode, so Event6 must not be given to another.
const gameui::HudModeRegistration kHud{kMode,
                                       {.layout = gameui::HudModeEntry::Layout::Overlay,
                                        .button = gameui::IconSlot::Event6,
                                        .group = gameui::kLineupWeekdayGroup,
                                        .refreshes = gameui::kLineupWeekdayGroup,
                                        .polled = true}};

}  // namespace

EventScreens Screens() {
  EventScreens s;
  s.mode = kMode;
  // The position is the popup's role: the second name is the one FieldName returns for
  // EventPopupRole::Board. Reordering them would open the wrong popup.
  s.popup_fields = {"BeaconEventEntryPopupPrefab", "BeaconEventBoardPopupPrefab", "BeaconEventResultPopupPrefab",
                    "BeaconEventRewardsPopupPrefab"};
  s.title_key = "Events.Tournament.Title";
  return s;
}

}  // namespace orv::events::beacon
