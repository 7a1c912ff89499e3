// The gates event's server-facing descriptor. Its bound covers a won level every boss time plus
// ending (the fastest any level can be finished) with a tenth to spare; it plays its own weekly
// window, outside the line-up.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Gates,
    .name = "gates",
    .log_owner = "[GatesEvent]",
    .lineup_id = EventId::None,
    .functions = {.open = "opengatesevent",
                  .join = "joingatesevent",
                  .submit = "submitgateslevel",
                  .claim = "claimgatesreward"},
    .score_model = ScoreModel::Level,
    .window_model = WindowModel::Weekly,
    .dialect = WireDialect::Event,
    .sends_slot = false,
    .has_join_cutoff = true,
    .has_leagues = false,
    .stage_member = "",
    .has_variant = false,
    .default_duration_hours = 72,
    .default_growth = {.per_hour = 195,
                       .slack = 10,
                       .bound_first = true,
                       .from_progress = false,
                       .first_slack = -1,
                       .lines = {}},
    .max_stage = 0,
    .warps = {},
    .packs = {},
    .run_play = RunPlay::OwnSession,
    .leaves_at_once = true,
}};

}  // namespace
}  // namespace orv::events
