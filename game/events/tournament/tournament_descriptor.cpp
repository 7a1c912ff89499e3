// The tournament's server-facing descriptor. Its credits follow the main game's progress, which a
// guest's server does not know: its first run may start at up to 1e30 a newcomer, or that far above
// the account's last finished best (the bound counts from the join, as every mode's).
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Tournament, "tournament", "[Tournament]", EventId::None,
     {"opentournament", "jointournament", "submittournamentscore", "claimtournamentreward"}, S::BigNumber,
     W::Weekdays, D::Tournament, false, false, true, "", false, 24, {60, 12, true, true, 30}, 0, {}}};

}  // namespace
}  // namespace orv::events
