#pragma once
// Id tokens whose signature and claims were checked lately, so that a client's next calls skip
// the decoding, the HMAC and the JSON of the check. Keyed by the token's signature; a hit counts
// only for exactly the same token text, and its expiry is judged again on every use. Bounded:
// when full it starts afresh. The caller's account is still read on every call (a disabled or
// deleted account is refused at once).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/auth/jwt.h"

namespace orv::server {

class VerifiedTokens {
 public:
  static constexpr std::size_t kMaxEntries = 8192;
  static constexpr std::int64_t kKeepSeconds = 60;

  explicit VerifiedTokens(const JwtSigner& signer) : signer_(signer) {}

  // As JwtSigner::Verify.
  TokenCheck Verify(std::string_view token, std::int64_t now_seconds, IdTokenClaims* out);
  std::size_t size();

 private:
  struct Entry {
    std::string token;
    IdTokenClaims claims;
    std::int64_t keep_until = 0;  // Unix seconds
  };
  const JwtSigner& signer_;
  std::mutex mu_;
  std::unordered_map<std::string, Entry> entries_;  // by signature
};

}  // namespace orv::server
