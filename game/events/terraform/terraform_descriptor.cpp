// The terraform event's server-facing descriptor and its line-up entry. Its bound is the line that
// covers its fastest measured run (orv-event-rates, docs/server-api.md) with half an order of
// magnitude to spare; its stage is the run's planet.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Terraform, "terraform", "[TerraformEvent]", EventId::Terraform,
     {"openterraformevent", "jointerraformevent", "submitterraformscore", "claimterraformreward"}, S::BigNumber,
     W::LineupSlot, D::Event, true, true, false, "planet", false, 72,
     {300, 15.55, true, false, -1, {{19.45, 20}, {20.65, 2}, {21.35, 0.5}, {22.35, 0.05}, {23.1, 0.01}}},
     kMaxRunStage, {}}};
const online::CalendarEntryRegistration kLineup{{"terraform", EventId::Terraform, online::EventSlot::Weekend}};

}  // namespace
}  // namespace orv::events
