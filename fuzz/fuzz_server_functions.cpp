// The server's event functions (every mode's open, join, report and claim, their extras and the
// settlement) and the purchase functions (receipts judged, recorded once, finished) through the
// function registry (server_functions.cpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_quiet_log.h"
#include "fuzz/server_functions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::fuzzing::ServerFunctions(data, size);
  return 0;
}
