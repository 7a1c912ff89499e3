// The exoplanet event's server-facing descriptor and its line-up entry. Its bound is the line that
// covers its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare, standing further on for each time warp the account bought; its stage is the
// system's planets.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Exoplanet, "exoplanet", "[ExoplanetEvent]", EventId::Exoplanet,
     {"openexoplanetevent", "joinexoplanetevent", "submitexoplanetscore", "claimexoplanetreward"}, S::Points,
     W::LineupSlot, D::Event, true, true, false, "planets", false, 72,
     {100, 3.95, true, false, -1, {{4.5, 20}, {5.7, 2}, {6.55, 0.5}, {7.6, 0.1}, {8.35, 0.01}}}, kExoplanetMaxPlanets,
     {{{"brasko.exoplanetwarp1", 2}, {"brasko.exoplanetwarp2", 12}, {"brasko.exoplanetwarp3", 72}}}}};
const online::CalendarEntryRegistration kLineup{{"exo", EventId::Exoplanet, online::EventSlot::Weekday}};

}  // namespace
}  // namespace orv::events
