#pragma once
// The event client past its decoder: one input drives a mode's event system through join, board,
// owed check, report and claim, every call answered with the same bytes, and then the view model
// over what it kept. Shared by the fuzz target and the test that runs it over hostile answers.
#include <cstddef>
#include <cstdint>

namespace orv::fuzzing {

// The first byte picks the mode (low three bits) and whether the answers come with a 200 (bit 3);
// the rest is the body of every answer. A broken property aborts (ORV_FUZZ_CHECK).
void EventFlow(const std::uint8_t* data, std::size_t size);

}  // namespace orv::fuzzing
