// The solar event's server-facing descriptor and its line-up entry. Its stage is the run's stop,
// bounded by the run's content.
#include "game/events/shared/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Solar, "solar", "[SolarEvent]", EventId::Solar,
     {"opensolarevent", "joinsolarevent", "submitsolarscore", "claimsolarreward"}, S::BigNumber, W::LineupSlot,
     D::Event, true, true, false, "stop", false, 72, {40, 10, true}, kMaxRunStage, {}}};
const online::CalendarEntryRegistration kLineup{{"solar", EventId::Solar, online::EventSlot::Weekend}};

}  // namespace
}  // namespace orv::events
