// The server's board, claim and result answers past the client's decoder: through the event
// system (join, board, reports, owed check, claim and grants) and the view model (event_flow.cpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/event_flow.h"
#include "fuzz/fuzz_quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::fuzzing::EventFlow(data, size);
  return 0;
}
