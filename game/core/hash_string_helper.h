#pragma once
// The salted SHA-256 of the integrity hashes (the user record's hash, the install fingerprint):
// lower-case hex of SHA-256 over prefix + salt + input. The prefix is part of every stored hash,
// so it must never change once records were written with it.
#include <string>
#include <string_view>

#include "engine/platform/codec.h"

namespace orv {

struct HashStringHelper {
  static constexpr std::string_view kPrefix = "orvhash";

  static std::string GetSha256Hash(std::string_view input, std::string_view salt) {
    std::string text;
    text.reserve(kPrefix.size() + salt.size() + input.size());
    text.append(kPrefix).append(salt).append(input);
    return codec::Sha256Hex(text);
  }
};

}  // namespace orv
