/*
 * Builds and checks compact signed id tokens of three base64url parts, header, payload and
 * signature, joined by dots. Sign writes the claims as JSON and computes the MAC over the text of
 * the first two parts. Verify takes the same path backwards with the same key: shape, decoding,
 * algorithm and signature come first, and the payload is parsed only once its signature has
 * matched.
 */
#include "server/auth/jwt.h"

#include <nlohmann/json.hpp>

namespace orv::server {

std::string Base64UrlEncode(std::span<const std::uint8_t> bytes) {
  std::string s = codec::Base64Encode(bytes);
  while (!s.empty() && s.back() == '=') s.pop_back();
  for (char& c : s) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return s;
}

std::optional<Bytes> Base64UrlDecode(std::string_view text) {
  // Four characters carry three bytes, and a rest of two or three carries one or two. A single
  // left-over character holds six bits, less than a byte, so no encoder produces that length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string s;
  s.reserve(text.size() + 3);
  for (char c : text) {
    // The standard alphabet's own '+', '/' and '=' are not url characters.
    if (c == '+' || c == '/' || c == '=') return std::nullopt;
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
    s.push_back(c);
  }
  while (s.size() % 4 != 0) s.push_back('=');
  // "QQ" is padded to "QQ==" and gives the byte 0x41. "QR" differs only in spare bits: a decoder
  // that ignores them gives 0x41 too, but that encodes back to "QQ" and is refused below.
  auto decoded = codec::Base64Decode(s);
  if (!decoded) return std::nullopt;
  // Reject non-canonical trailing bits so that one token has exactly one spelling.
  if (Base64UrlEncode(*decoded) != text) return std::nullopt;
  return decoded;
}

namespace {

const std::string& HeaderPart() {
  static const std::string header = Base64UrlEncode(std::string_view(R"({"alg":"HS256","typ":"JWT"})"));
  return header;
}

}  // namespace

std::string JwtSigner::Sign(const IdTokenClaims& claims) const {
  // The ordered form keeps the members in this order, so equal claims signed with the same key
  // give the same token text.
  nlohmann::ordered_json payload = {
      {"iss", kIssuer},          {"sub", claims.uid},        {"provider", claims.provider},
      {"iat", claims.issued_at}, {"exp", claims.expires_at},
  };
  // Left out when empty; Verify turns a missing "sid" back into an empty string.
  if (!claims.session.empty()) payload["sid"] = claims.session;
  std::string signing_input = HeaderPart() + "." + Base64UrlEncode(std::string_view(payload.dump()));
  const Bytes mac = codec::HmacSha256(key_, AsBytes(signing_input));
  return signing_input + "." + Base64UrlEncode(mac);
}

// `out` may be null and is written only when the result is Valid.
TokenCheck JwtSigner::Verify(std::string_view token, std::int64_t now_seconds, IdTokenClaims* out) const {
  if (token.empty() || token.size() > kMaxTokenLength) return TokenCheck::Malformed;
  const auto dot1 = token.find('.');
  if (dot1 == std::string_view::npos) return TokenCheck::Malformed;
  const auto dot2 = token.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
    return TokenCheck::Malformed;

  const auto header_bytes = Base64UrlDecode(token.substr(0, dot1));
  const auto payload_bytes = Base64UrlDecode(token.substr(dot1 + 1, dot2 - dot1 - 1));
  const auto signature = Base64UrlDecode(token.substr(dot2 + 1));
  if (!header_bytes || !payload_bytes || !signature) return TokenCheck::Malformed;

  // The algorithm is fixed by the server, never taken from the token: anything but HS256 (for
  // instance "none") is refused before the signature is looked at.
  const auto header = nlohmann::json::parse(header_bytes->begin(), header_bytes->end(), nullptr, false);
  // With exceptions switched off, a failed parse gives a discarded value, which is no object and
  // so ends here as well.
  if (!header.is_object()) return TokenCheck::Malformed;
  const auto alg = header.find("alg");
  if (alg == header.end() || !alg->is_string() || alg->get<std::string>() != "HS256")
    return TokenCheck::Malformed;

  // Computed over the text as received, not over JSON written anew, so spacing and member order in
  // the payload cannot change the result.
  const Bytes expected = codec::HmacSha256(key_, AsBytes(token.substr(0, dot2)));
  if (!codec::ConstantTimeEqual(expected, *signature)) return TokenCheck::BadSignature;

  const auto payload = nlohmann::json::parse(payload_bytes->begin(), payload_bytes->end(), nullptr, false);
  if (!payload.is_object()) return TokenCheck::Malformed;
  const auto str = [&](const char* name) -> std::optional<std::string> {
    auto it = payload.find(name);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto num = [&](const char* name) -> std::optional<std::int64_t> {
    auto it = payload.find(name);
    // Times must be JSON integers: 1.5 or "1000" counts as missing.
    if (it == payload.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
  };
  const auto iss = str("iss");
  const auto sub = str("sub");
  const auto provider = str("provider");
  const auto iat = num("iat");
  const auto exp = num("exp");
  if (!iss || *iss != kIssuer || !sub || sub->empty() || !provider || !iat || !exp)
    return TokenCheck::Malformed;
  // With now = 1000, an issue time of 1060 passes and 1061 does not. Expiry has no such tolerance:
  // a token with exp = 1000 has already expired.
  if (*iat > now_seconds + kClockSkewSeconds) return TokenCheck::NotYetValid;
  if (*exp <= now_seconds) return TokenCheck::Expired;
  if (out) *out = IdTokenClaims{*sub, *provider, *iat, *exp, str("sid").value_or(std::string())};
  return TokenCheck::Valid;
}

}  // namespace orv::server
