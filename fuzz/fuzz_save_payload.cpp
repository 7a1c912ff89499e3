// The cloud-save payload: the input is read both as a binary snapshot and as the Base64 payload
// text. Whatever is accepted stays within the entry cap, holds valid UTF-8 only, and survives
// encode-decode unchanged (same snapshot, same bytes, same hash). Only InvalidDataError may
// escape a decoder; anything else aborts the run.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/platform/codec.h"
#include "engine/platform/utf.h"
#include "fuzz/fuzz_check.h"
#include "wire/save/save_payload.h"

namespace {

using orv::LocalSaveSnapshot;
using orv::SavePayload;

template <typename F>
std::optional<LocalSaveSnapshot> Accepts(F&& decode) {
  try {
    return decode();
  } catch (const orv::InvalidDataError&) {
    return std::nullopt;
  }
}

void CheckAccepted(const LocalSaveSnapshot& s) {
  ORV_FUZZ_CHECK(s.Entries.size() <= SavePayload::kMaxEntries);
  ORV_FUZZ_CHECK(orv::utf::IsValidUtf8(s.Nickname));
  for (const auto& e : s.Entries) {
    ORV_FUZZ_CHECK(orv::utf::IsValidUtf8(e.Key));
    ORV_FUZZ_CHECK(orv::utf::IsValidUtf8(e.StringValue));
    ORV_FUZZ_CHECK(!e.IsInt || e.StringValue.empty());
  }
  const orv::Bytes binary = SavePayload::Serialize(s);
  const auto again = Accepts([&] { return SavePayload::Deserialize(binary); });
  ORV_FUZZ_CHECK(again && *again == s);
  ORV_FUZZ_CHECK(SavePayload::Serialize(*again) == binary);
  ORV_FUZZ_CHECK(SavePayload::Hash(*again) == SavePayload::Hash(s));
  const std::string payload = SavePayload::Encode(s);
  const auto decoded = Accepts([&] { return SavePayload::Decode(payload); });
  ORV_FUZZ_CHECK(decoded && *decoded == s);
  const std::int32_t highest = orv::SaveKeyRegistry::HighestGalaxyIn(s);
  ORV_FUZZ_CHECK(highest >= 1 && highest <= orv::SaveKeyRegistry::kMaxGalaxyNumber);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  const auto binary = Accepts([&] { return SavePayload::Deserialize(bytes); });
  if (binary) CheckAccepted(*binary);
  // The same bytes wrapped as a payload decode exactly as the bare snapshot does.
  const std::string wrapped = orv::codec::Base64Encode(orv::codec::GzipCompress(bytes));
  ORV_FUZZ_CHECK(Accepts([&] { return SavePayload::Decode(wrapped); }) == binary);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto decoded = Accepts([&] { return SavePayload::Decode(text); })) CheckAccepted(*decoded);

  // A galaxy record key is recognised only in the one form the game writes.
  const std::int32_t galaxy = orv::SaveKeyRegistry::GalaxyOfRecordKey(text);
  if (galaxy != 0) ORV_FUZZ_CHECK(orv::SaveKeyRegistry::GalaxyRecordKey(galaxy) == text);
  return 0;
}
