// gzip: inflation honours its cap whatever the stream claims, and what inflates deflates and
// inflates back to the same bytes. The first two input bytes choose the cap.
#include <cstddef>
#include <cstdint>

#include "engine/platform/codec.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv;
  if (size < 2) return 0;
  // Caps from 0 to 16 MiB in steps of 256 bytes, so bombs far above and streams just around the
  // cap are both reached.
  const std::size_t cap = (std::size_t{data[0]} << 8 | data[1]) * 256;
  const std::span<const std::uint8_t> stream(data + 2, size - 2);

  if (const auto out = codec::GzipDecompress(stream, cap)) {
    ORV_FUZZ_CHECK(out->size() <= cap);
    const Bytes again = codec::GzipCompress(*out);
    ORV_FUZZ_CHECK(!again.empty());
    ORV_FUZZ_CHECK(codec::GzipDecompress(again, out->size()) == out);
    if (!out->empty()) ORV_FUZZ_CHECK(!codec::GzipDecompress(again, out->size() - 1));
  }

  // The raw bytes as a payload: one member round trip, exactly at the cap and one byte under it.
  const Bytes packed = codec::GzipCompress(stream);
  ORV_FUZZ_CHECK(!packed.empty());
  const auto unpacked = codec::GzipDecompress(packed, stream.size());
  ORV_FUZZ_CHECK(unpacked && *unpacked == Bytes(stream.begin(), stream.end()));
  if (!stream.empty()) ORV_FUZZ_CHECK(!codec::GzipDecompress(packed, stream.size() - 1));
  // A second member or trailing bytes are refused.
  Bytes twice = packed;
  twice.insert(twice.end(), packed.begin(), packed.end());
  ORV_FUZZ_CHECK(!codec::GzipDecompress(twice, 2 * stream.size() + 1));
  return 0;
}
