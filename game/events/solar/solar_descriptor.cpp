// The solar event's server-facing descriptor and its line-up entry. Its score bound is the lines
// that cover its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare, standing higher for the gems of the packs past one of each the account
// bought (as measured with more of each); its stage is the run's stop, bounded by the run's content.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Solar, "solar", "[SolarEvent]", EventId::Solar,
     {"opensolarevent", "joinsolarevent", "submitsolarscore", "claimsolarreward"}, S::BigNumber, W::LineupSlot,
     D::Event, true, true, false, "stop", false, 72,
     {1000, 7.2, true, false, -1, {{10.9, 100}, {13.3, 20}, {15.0, 3}, {16.1, 0.5}, {16.45, 0.1}, {17.3, 0.02}, {17.7, 0.01}}},
     kMaxRunStage, {}, {{"brasko.solargems1", "brasko.solargems2", "brasko.solargems3"}, {150, 1000, 6000}, 0.85, 0.25}}};
const online::CalendarEntryRegistration kLineup{{"solar", EventId::Solar, online::EventSlot::Weekend}};

}  // namespace
}  // namespace orv::events
