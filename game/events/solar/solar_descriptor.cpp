// The solar event's server-facing descriptor and its line-up entry. Its score bound is the lines
// that cover its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare, standing higher for the gems of the packs past one of each the account
// bought (as measured with more of each); its stage is the run's stop, bounded by the run's content.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Solar,
    .name = "solar",
    .log_owner = "[SolarEvent]",
    .lineup_id = EventId::Solar,
    .functions = {.open = "opensolarevent",
                  .join = "joinsolarevent",
                  .submit = "submitsolarscore",
                  .claim = "claimsolarreward"},
    .score_model = ScoreModel::BigNumber,
    .window_model = WindowModel::LineupSlot,
    .dialect = WireDialect::Event,
    .sends_slot = true,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "stop",
    .has_variant = false,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 1000,
                       .slack = 7.2,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {{10.9, 100}, {13.3, 20}, {15.0, 3}, {16.1, 0.5}, {16.45, 0.1}, {17.3, 0.02}, {17.7, 0.01}}},
    .max_stage = kMaxRunStage,
    .warps = {},
    .packs = {.ids = {"brasko.solargems1", "brasko.solargems2", "brasko.solargems3"},
              .gems = {150, 1000, 6000},
              .first_orders = 0.85,
              .further_orders = 0.25},
    .run_play = RunPlay::OnEventRun,
    .leaves_at_once = false,
}};
const online::CalendarEntryRegistration kLineup{{"solar", EventId::Solar, online::EventSlot::Weekend}};

}  // namespace
}  // namespace orv::events
