// The exoplanet mode entered from the live gameplay scene, as the client draws it ("exoplanet-live"):
// entry, simulation and submission (bench/shell/live_mode_frames.h).
#include "bench/shell/live_mode_frames.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    orv::bench::RegisterLiveModeBenchmarks("exoplanet-live", orv::events::EventModeId::Exoplanet);
}  // namespace
