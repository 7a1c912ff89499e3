// The terraform event's server-facing descriptor and its line-up entry. Its bound is the line that
// covers its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare; its stage is the run's planet.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Terraform,
    .name = "terraform",
    .log_owner = "[TerraformEvent]",
    .lineup_id = EventId::Terraform,
    .functions = {.open = "openterraformevent",
                  .join = "jointerraformevent",
                  .submit = "submitterraformscore",
                  .claim = "claimterraformreward"},
    .score_model = ScoreModel::BigNumber,
    .window_model = WindowModel::LineupSlot,
    .dialect = WireDialect::Event,
    .sends_slot = true,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "planet",
    .has_variant = false,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 300,
                       .slack = 15.55,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {{19.45, 20}, {20.65, 2}, {21.35, 0.5}, {22.35, 0.05}, {23.1, 0.01}}},
    .max_stage = kMaxRunStage,
    .warps = {},
    .packs = {},
}};
const online::CalendarEntryRegistration kLineup{{"terraform", EventId::Terraform, online::EventSlot::Weekend}};

}  // namespace
}  // namespace orv::events
