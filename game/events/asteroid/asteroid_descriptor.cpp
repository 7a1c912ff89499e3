// The asteroid event's server-facing descriptor and its two line-up entries (the field's two
// tokens). Its bound is the line that covers its fastest measured run (orv-event-rates,
// docs/server-api.md) with half an order of magnitude to spare, standing higher for the gems of the
// packs past one of each the account bought (as measured with more of each); its stage is the
// run's field.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Asteroid,
    .name = "asteroid",
    .log_owner = "[AsteroidEvent]",
    .lineup_id = EventId::Asteroid,
    .functions = {.open = "openasteroidevent",
                  .join = "joinasteroidevent",
                  .submit = "submitasteroidscore",
                  .claim = "claimasteroidreward"},
    .score_model = ScoreModel::BigNumber,
    .window_model = WindowModel::LineupSlot,
    .dialect = WireDialect::Event,
    .sends_slot = true,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "field",
    .has_variant = true,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 1000,
                       .slack = 6,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {{8.6, 100}, {13.4, 20}, {15.9, 5}, {17.85, 1}, {19.6, 0.2}, {20.45, 0.05}, {21.2, 0.01}}},
    .max_stage = kMaxRunStage,
    .warps = {},
    .packs = {.ids = {"brasko.asteroidgems1", "brasko.asteroidgems2", "brasko.asteroidgems3"},
              .gems = {150, 1000, 6000},
              .first_orders = 0.95,
              .further_orders = 0.55},
}};
// Three ships, or one merged ship: the turn's token decides the variant a join plays.
const online::CalendarEntryRegistration kLineup3{{"asteroid3", EventId::Asteroid, online::EventSlot::Weekend, "fleet"}};
const online::CalendarEntryRegistration kLineup1{{"asteroid1", EventId::Asteroid, online::EventSlot::Weekend, "solo"}};

}  // namespace
}  // namespace orv::events
