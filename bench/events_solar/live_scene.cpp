// The solar event entered from the live gameplay scene, as the client draws it ("solar-live"):
// entry, simulation and submission (bench/shell/live_mode_frames.h).
#include "bench/shell/live_mode_frames.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    orv::bench::RegisterLiveModeBenchmarks("solar-live", orv::events::EventModeId::Solar);
}  // namespace
