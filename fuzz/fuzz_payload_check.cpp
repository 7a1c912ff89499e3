// The server's payload check and the client's decoder agree on every payload: the check accepts
// exactly what SavePayload::Decode accepts and refuses the rest with the decoder's message. The
// input is read as payload text and as a bare snapshot wrapped into a payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/codec.h"
#include "fuzz/fuzz_check.h"
#include "server/cloudsave/payload_check.h"
#include "wire/save/save_payload.h"

namespace {

std::string DecoderVerdict(std::string_view payload) {
  try {
    (void)orv::SavePayload::Decode(payload);
    return {};
  } catch (const orv::InvalidDataError& e) {
    return e.what();
  }
}

void Agree(std::string_view payload) {
  ORV_FUZZ_CHECK(orv::server::CheckSavePayload(payload) == DecoderVerdict(payload));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Agree(std::string_view(reinterpret_cast<const char*>(data), size));
  Agree(orv::codec::Base64Encode(orv::codec::GzipCompress(bytes)));
  return 0;
}
