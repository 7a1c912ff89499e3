// The gates event's server-facing descriptor. Its bound covers a won level every boss time plus
// ending (the fastest any level can be finished) with a tenth to spare; it plays its own weekly
// window, outside the line-up.
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using S = ScoreModel;
using W = WindowModel;
using D = WireDialect;

const ModeDescriptorRegistration kDescriptor{
    {EventModeId::Gates, "gates", "[GatesEvent]", EventId::None,
     {"opengatesevent", "joingatesevent", "submitgateslevel", "claimgatesreward"}, S::Level, W::Weekly, D::Event,
     false, true, false, "", false, 72, {195, 10, true}, 0, {}}};

}  // namespace
}  // namespace orv::events
