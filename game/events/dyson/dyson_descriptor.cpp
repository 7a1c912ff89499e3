// The Dyson event's server-facing descriptor and its line-up entry. Its bound is the line that
// covers its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare, standing further on for each time warp (the shop's products at their built-in
// hours) the account bought; its stage is the cells a client can buy (the seat's capacity bounds
// them further).
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Dyson, "dyson", "[DysonEvent]", EventId::Dyson,
     {"opendysonevent", "joindysonevent", "submitdysonscore", "claimdysonreward"}, S::Points, W::LineupSlot,
     D::Event, true, true, false, "cells", false, 72,
     {100, 3.3, true, false, -1, {{4.5, 20}, {5.45, 2}, {6.3, 0.3}, {6.8, 0.02}, {7.05, 0.003}}}, kDysonMaxCells,
     {{{"brasko.dysonwarp1", 2}, {"brasko.dysonwarp2", 12}, {"brasko.dysonwarp3", 72}}}}};
const online::CalendarEntryRegistration kLineup{{"dyson", EventId::Dyson, online::EventSlot::Weekday}};

}  // namespace
}  // namespace orv::events
