// The exoplanet event's server-facing descriptor and its line-up entry. Its bound is the line that
// covers its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare, standing further on for each time warp the account bought; its stage is the
// system's planets.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Exoplanet,
    .name = "exoplanet",
    .log_owner = "[ExoplanetEvent]",
    .lineup_id = EventId::Exoplanet,
    .functions = {.open = "openexoplanetevent",
                  .join = "joinexoplanetevent",
                  .submit = "submitexoplanetscore",
                  .claim = "claimexoplanetreward"},
    .score_model = ScoreModel::Points,
    .window_model = WindowModel::LineupSlot,
    .dialect = WireDialect::Event,
    .sends_slot = true,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "planets",
    .has_variant = false,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 100,
                       .slack = 3.95,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {{4.5, 20}, {5.7, 2}, {6.55, 0.5}, {7.6, 0.1}, {8.35, 0.01}}},
    .max_stage = kExoplanetMaxPlanets,
    .warps = {{{"brasko.exoplanetwarp1", 2}, {"brasko.exoplanetwarp2", 12}, {"brasko.exoplanetwarp3", 72}}},
    .packs = {},
}};
const online::CalendarEntryRegistration kLineup{{"exo", EventId::Exoplanet, online::EventSlot::Weekday}};

}  // namespace
}  // namespace orv::events
