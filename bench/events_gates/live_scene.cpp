// The gates mode entered from the live gameplay scene, as the client draws it ("gates-live"):
// entry, simulation and submission (bench/shell/live_mode_frames.h).
#include "bench/shell/live_mode_frames.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    orv::bench::RegisterLiveModeBenchmarks("gates-live", orv::events::EventModeId::Gates);
}  // namespace
