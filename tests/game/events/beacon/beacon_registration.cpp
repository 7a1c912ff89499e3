// What the beacon mode installs at start: its server-facing descriptor, its line-up token and its
// HUD entry (a button of its own, refreshed with the weekday modes').
#include "game/hud/hud_modes.h"
#include "tests/game/events/beacon/beacon_mode.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events::beacon {
namespace {

const ModeDescriptorRegistration kDescriptor{
    {kMode, "beacon", "[BeaconEvent]", kLineupId,
     {"openbeaconevent", "joinbeaconevent", "submitbeaconscore", "claimbeaconreward"}, ScoreModel::Points,
     WindowModel::LineupSlot, WireDialect::Event, true, true, false, "", false, 72, {40, 10, true}, 0, {}}};
const online::CalendarEntryRegistration kLineup{{"beacon", kLineupId, online::EventSlot::Weekday}};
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
  s.popup_fields = {"BeaconEventEntryPopupPrefab", "BeaconEventBoardPopupPrefab", "BeaconEventResultPopupPrefab",
                    "BeaconEventRewardsPopupPrefab"};
  s.title_key = "Events.Tournament.Title";
  return s;
}

}  // namespace orv::events::beacon
