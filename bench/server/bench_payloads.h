#pragma once
// The cloud saves the server benches send: `records` records of `random_bytes` random bytes (as
// hex) and `filler` compressible ones each, and the galaxy key, encoded as the client does.
#include <string>

#include "engine/platform/codec.h"
#include "wire/save/save_payload.h"

namespace orv::server {

inline std::string BenchPayload(int records, std::size_t random_bytes, std::size_t filler) {
  LocalSaveSnapshot snap;
  for (int i = 0; i < records; ++i)
    snap.Entries.push_back(LocalSaveEntry::String(
        "orvantis.record" + std::to_string(i),
        R"({"values":")" + codec::HexLower(codec::RandomBytes(random_bytes)) + std::string(filler, 'a') + R"("})"));
  snap.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 4));
  return SavePayload::Encode(snap);
}

}  // namespace orv::server
