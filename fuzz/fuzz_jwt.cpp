// Id tokens: the verifier answers every text without crashing; only a token this key signed is
// valid, its claims sign back to the same token, and any change to a valid token breaks it. The
// input is read twice: as a token, and as header and payload texts (split at the first 0xFF) that
// are signed with the key, so the claim checks behind the signature are reached too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/auth/jwt.h"

namespace {

using orv::server::IdTokenClaims;
using orv::server::JwtSigner;
using orv::server::TokenCheck;

constexpr std::int64_t kNow = 1'800'000'000;

const JwtSigner& Signer() {
  static const JwtSigner signer(orv::Bytes(32, 0x5A));
  return signer;
}

void CheckToken(std::string_view token) {
  IdTokenClaims claims;
  const TokenCheck check = Signer().Verify(token, kNow, &claims);
  if (check != TokenCheck::Valid) return;
  ORV_FUZZ_CHECK(!claims.uid.empty());
  ORV_FUZZ_CHECK(claims.expires_at > kNow && claims.issued_at <= kNow + JwtSigner::kClockSkewSeconds);
  // Another key never accepts it.
  const JwtSigner other(orv::Bytes(32, 0xA5));
  ORV_FUZZ_CHECK(other.Verify(token, kNow, nullptr) == TokenCheck::BadSignature);
  // The claims sign to a token that verifies to the same claims.
  const std::string again = Signer().Sign(claims);
  IdTokenClaims back;
  ORV_FUZZ_CHECK(Signer().Verify(again, kNow, &back) == TokenCheck::Valid);
  ORV_FUZZ_CHECK(back.uid == claims.uid && back.provider == claims.provider &&
                 back.issued_at == claims.issued_at && back.expires_at == claims.expires_at);
  // Changing any one character of a valid token makes it invalid.
  std::string tampered(token);
  for (std::size_t i = 0; i < tampered.size(); i += 1 + tampered.size() / 16) {
    const char saved = tampered[i];
    tampered[i] = saved == 'A' ? 'B' : 'A';
    ORV_FUZZ_CHECK(Signer().Verify(tampered, kNow, nullptr) != TokenCheck::Valid);
    tampered[i] = saved;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckToken(text);

  // Base64url: what decodes encodes back to the very same text (one spelling per value).
  if (const auto decoded = orv::server::Base64UrlDecode(text))
    ORV_FUZZ_CHECK(orv::server::Base64UrlEncode(*decoded) == text);
  const auto bytes = orv::server::Base64UrlDecode(orv::server::Base64UrlEncode(text));
  ORV_FUZZ_CHECK(bytes && std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) == text);

  // Header and payload chosen by the input, signed with the key.
  const auto split = text.find('\xFF');
  const std::string_view header = split == std::string_view::npos ? R"({"alg":"HS256","typ":"JWT"})" : text.substr(0, split);
  const std::string_view payload = split == std::string_view::npos ? text : text.substr(split + 1);
  const std::string input = orv::server::Base64UrlEncode(header) + "." + orv::server::Base64UrlEncode(payload);
  const orv::Bytes mac = orv::codec::HmacSha256(orv::Bytes(32, 0x5A), orv::AsBytes(input));
  CheckToken(input + "." + orv::server::Base64UrlEncode(mac));
  return 0;
}
