// The tournament's server-facing descriptor. Its credits follow the main game's progress, which a
// guest's server does not know: its first run may start at up to 1e30 a newcomer, or that far above
// the account's last finished best (the bound counts from the join, as every mode's).
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

const ModeDescriptorRegistration kDescriptor{{
    .id = EventModeId::Tournament,
    .name = "tournament",
    .log_owner = "[Tournament]",
    .lineup_id = EventId::None,
    .functions = {.open = "opentournament",
                  .join = "jointournament",
                  .submit = "submittournamentscore",
                  .claim = "claimtournamentreward"},
    .score_model = ScoreModel::BigNumber,
    .window_model = WindowModel::Weekdays,
    .dialect = WireDialect::Tournament,
    .sends_slot = false,
    .has_join_cutoff = false,
    .has_leagues = true,
    .stage_member = "",
    .has_variant = false,
    .default_duration_hours = 24,
    .default_growth = {.per_hour = 60,
                       .slack = 12,
                       .bound_first = true,
                       .from_progress = true,
                       .first_slack = 30,
                       .lines = {}},
    .max_stage = 0,
    .warps = {},
    .packs = {},
    // Scored from the main run as it is: never entered.
    .run_play = RunPlay::OnMainRun,
    .leaves_at_once = false,
}};

}  // namespace
}  // namespace orv::events
