// The Dyson event's server-facing descriptor and its line-up entry. Its bound is the line that
// covers its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare, standing further on for each time warp (the shop's products at their built-in
// hours) the account bought; its stage is the cells a client can buy (the seat's capacity bounds
// them further).
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Dyson,
    .name = "dyson",
    .log_owner = "[DysonEvent]",
    .lineup_id = EventId::Dyson,
    .functions = {.open = "opendysonevent",
                  .join = "joindysonevent",
                  .submit = "submitdysonscore",
                  .claim = "claimdysonreward"},
    .score_model = ScoreModel::Points,
    .window_model = WindowModel::LineupSlot,
    .dialect = WireDialect::Event,
    .sends_slot = true,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "cells",
    .has_variant = false,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 100,
                       .slack = 3.3,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {{4.5, 20}, {5.45, 2}, {6.3, 0.3}, {6.8, 0.02}, {7.05, 0.003}}},
    .max_stage = kDysonMaxCells,
    .warps = {{{"brasko.dysonwarp1", 2}, {"brasko.dysonwarp2", 12}, {"brasko.dysonwarp3", 72}}},
    .packs = {},
}};
const online::CalendarEntryRegistration kLineup{{"dyson", EventId::Dyson, online::EventSlot::Weekday}};

}  // namespace
}  // namespace orv::events
