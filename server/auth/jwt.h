#pragma once
// Id tokens: compact JWTs signed with HMAC-SHA-256 (RFC 7519 / RFC 7515, "HS256" only).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/codec.h"

namespace orv::server {

// Base64url without padding (RFC 4648 section 5), over the standard codec.
std::string Base64UrlEncode(std::span<const std::uint8_t> bytes);
inline std::string Base64UrlEncode(std::string_view text) { return Base64UrlEncode(AsBytes(text)); }
// Strict: nullopt on characters outside the url alphabet, on padding and on an impossible length.
std::optional<Bytes> Base64UrlDecode(std::string_view text);

struct IdTokenClaims {
  std::string uid;
  std::string provider;  // "anonymous" or "password"
  std::int64_t issued_at = 0;   // Unix seconds
  std::int64_t expires_at = 0;  // Unix seconds
  std::string session;  // "sid": a hash of the refresh family the token was issued in; may be empty
};

enum class TokenCheck { Valid, Malformed, BadSignature, Expired, NotYetValid };

class JwtSigner {
 public:
  static constexpr std::string_view kIssuer = "orvantis";
  static constexpr std::size_t kMaxTokenLength = 4096;
  // Tolerance for an issue time slightly ahead of this server's clock (several server processes).
  static constexpr std::int64_t kClockSkewSeconds = 60;

  explicit JwtSigner(Bytes key) : key_(std::move(key)) {}

  std::string Sign(const IdTokenClaims& claims) const;
  // Checks form, algorithm, signature, issuer and times against now (Unix seconds).
  TokenCheck Verify(std::string_view token, std::int64_t now_seconds, IdTokenClaims* out) const;

 private:
  Bytes key_;
};

}  // namespace orv::server
