#pragma once
// The server's event and purchase functions through their public entry points (the function
// registry over the event engine and the purchase functions), without sockets, on a fresh store
// per input. Shared by the fuzz target and the test that runs it over the target's corpus.
#include <cstddef>
#include <cstdint>

namespace orv::fuzzing {

// The first byte picks the mode whose four functions are called (0-6) or the purchases (7); the
// rest is the request body of every call. A broken property aborts (ORV_FUZZ_CHECK).
void ServerFunctions(const std::uint8_t* data, std::size_t size);

}  // namespace orv::fuzzing
