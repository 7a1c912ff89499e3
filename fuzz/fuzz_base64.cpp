// Base64: the strict decoder never accepts text it would not write back at the same length, and
// encoding is undone exactly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/codec.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Any bytes encode to canonical text of 4 characters per 3 bytes and decode back.
  const std::string encoded = codec::Base64Encode(bytes);
  ORV_FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
  const auto back = codec::Base64Decode(encoded);
  ORV_FUZZ_CHECK(back && *back == Bytes(bytes.begin(), bytes.end()));

  // The input as text: accepted only at a multiple of 4, and what it decodes to encodes to text of
  // the same length that decodes to the same bytes (only the unused bits of the last group may
  // differ from the input).
  if (const auto decoded = codec::Base64Decode(text)) {
    ORV_FUZZ_CHECK(size % 4 == 0);
    ORV_FUZZ_CHECK(decoded->size() <= size / 4 * 3);
    const std::string again = codec::Base64Encode(*decoded);
    ORV_FUZZ_CHECK(again.size() == size);
    ORV_FUZZ_CHECK(codec::Base64Decode(again) == decoded);
    for (std::size_t i = 0; i + 4 < size; ++i) ORV_FUZZ_CHECK(again[i] == text[i]);
  }
  return 0;
}
