/*
 * Puts a map guarded by a mutex in front of JwtSigner::Verify. The lock is not held while the
 * signer works, so two threads may both check the same new token, and the later one overwrites an
 * equal entry.
 */
#include "server/auth/verified_tokens.h"

#include <algorithm>

namespace orv::server {

TokenCheck VerifiedTokens::Verify(std::string_view token, std::int64_t now_seconds, IdTokenClaims* out) {
  const auto dot = token.rfind('.');
  if (dot == std::string_view::npos || token.size() > JwtSigner::kMaxTokenLength)
    return signer_.Verify(token, now_seconds, out);
  const std::string signature(token.substr(dot + 1));
  {
    std::lock_guard lock(mu_);
    if (const auto it = entries_.find(signature); it != entries_.end() && it->second.token == token) {
      if (now_seconds < it->second.keep_until) {
        if (it->second.claims.expires_at <= now_seconds) return TokenCheck::Expired;
        if (out) *out = it->second.claims;
        return TokenCheck::Valid;
      }
      entries_.erase(it);
    }
  }
  IdTokenClaims claims;
  const TokenCheck check = signer_.Verify(token, now_seconds, &claims);
  // Only valid tokens are remembered; refused ones take no room and are checked in full each time.
  if (check != TokenCheck::Valid) return check;
  {
    std::lock_guard lock(mu_);
    if (entries_.size() >= kMaxEntries) entries_.clear();
    // At now = 1000 a token expiring at 1030 is kept until 1030, one expiring at 4600 until 1060.
    entries_[signature] = Entry{std::string(token), claims, std::min(claims.expires_at, now_seconds + kKeepSeconds)};
  }
  if (out) *out = std::move(claims);
  return check;
}

std::size_t VerifiedTokens::size() {
  std::lock_guard lock(mu_);
  return entries_.size();
}

}  // namespace orv::server
