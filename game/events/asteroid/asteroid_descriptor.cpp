// The asteroid event's server-facing descriptor and its two line-up entries (the field's two
// tokens). Its bound is the line that covers its fastest measured run (orv-event-rates,
// docs/server-api.md) with half an order of magnitude to spare, standing higher for the gems of the
// packs past one of each the account bought (as measured with more of each); its stage is the
// run's field.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Asteroid, "asteroid", "[AsteroidEvent]", EventId::Asteroid,
     {"openasteroidevent", "joinasteroidevent", "submitasteroidscore", "claimasteroidreward"}, S::BigNumber,
     W::LineupSlot, D::Event, true, true, false, "field", true, 72,
     {1000, 6, true, false, -1, {{8.6, 100}, {13.4, 20}, {15.9, 5}, {17.85, 1}, {19.6, 0.2}, {20.45, 0.05}, {21.2, 0.01}}},
     kMaxRunStage, {}, {{"brasko.asteroidgems1", "brasko.asteroidgems2", "brasko.asteroidgems3"}, {150, 1000, 6000}, 0.95, 0.55}}};
// Three ships, or one merged ship: the turn's token decides the variant a join plays.
const online::CalendarEntryRegistration kLineup3{{"asteroid3", EventId::Asteroid, online::EventSlot::Weekend, "fleet"}};
const online::CalendarEntryRegistration kLineup1{{"asteroid1", EventId::Asteroid, online::EventSlot::Weekend, "solo"}};

}  // namespace
}  // namespace orv::events
