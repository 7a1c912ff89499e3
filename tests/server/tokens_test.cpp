// Id tokens, their encoding, password hashes, token buckets and the error-code table.
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/auth/auth_errors.h"
#include "server/auth/auth_service.h"
#include "server/auth/jwt.h"
#include "server/auth/password.h"
#include "server/auth/verified_tokens.h"
#include "server/core/rate_limiter.h"

namespace orv::server {
namespace {

// The same fill gives the same key, so a test can rebuild the fixture's Key(7) to sign by hand,
// while Key(8) stands for a key the signer does not hold.
Bytes Key(std::uint8_t fill) { return Bytes(32, fill); }

TEST(Base64Url, RoundTripsWithoutPaddingAndRefusesOtherSpellings) {
  // Lengths 0 to 39 meet every remainder modulo 3, which is what decides whether the text ends in
  // a partial group. At length 0 the decoder must give back an empty value rather than a refusal.
  for (std::size_t n = 0; n < 40; ++n) {
    Bytes b(n);
    // The first byte is 251, binary 11111011, so its top six bits are 62: '+' in the standard
    // alphabet and '-' in the URL one. Each non-empty round would therefore show an encoder that
    // used the wrong alphabet.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 251);
    const std::string text = Base64UrlEncode(b);
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos) << text;
    auto back = Base64UrlDecode(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, b);
  }
  struct Bad {
    const char* text;
    const char* why;
  };
  // Each byte string may have one spelling only. "YQ" is the byte 0x61; "YR" holds the same eight
  // bits but leaves 0001 in the four unused ones, so accepting it would give one token two texts.
  // "Y" carries six bits, too few for a byte.
  for (const Bad& c : std::vector<Bad>{{"ab+c", "standard alphabet"},
                                       {"ab/c", "standard alphabet"},
                                       {"YQ==", "padding"},
                                       {"Y", "impossible length"},
                                       {"YR", "non-zero trailing bits"},
                                       {"a b", "blank"}})
    EXPECT_FALSE(Base64UrlDecode(c.text)) << c.text << ": " << c.why;
}

// Each test gets a fixture of its own, with a signer and one set of claims valid for an hour.
// Times here are in seconds, not milliseconds, and Verify takes the current time as an argument,
// so no test waits on a real clock.
class Jwt : public ::testing::Test {
 protected:
  JwtSigner signer{Key(7)};
  static constexpr std::int64_t kNow = 1'800'000'000;
  IdTokenClaims claims{"uid-1", "password", kNow, kNow + 3600, "0123abcd"};
};

TEST_F(Jwt, SignedTokenVerifiesWithItsClaimsUntilExpiry) {
  const std::string token = signer.Sign(claims);
  IdTokenClaims out;
  ASSERT_EQ(signer.Verify(token, kNow, &out), TokenCheck::Valid);
  EXPECT_EQ(out.uid, "uid-1");
  EXPECT_EQ(out.provider, "password");
  EXPECT_EQ(out.issued_at, kNow);
  EXPECT_EQ(out.expires_at, kNow + 3600);
  EXPECT_EQ(out.session, "0123abcd");  // the sign-in it belongs to, which claims are stamped with
  // The expiry second itself is already outside the token's life: with 3600 seconds granted, 3599
  // passes and 3600 does not. A null claims pointer asks for the verdict alone.
  EXPECT_EQ(signer.Verify(token, kNow + 3599, nullptr), TokenCheck::Valid);
  EXPECT_EQ(signer.Verify(token, kNow + 3600, nullptr), TokenCheck::Expired);
  // A clock behind the issue time is tolerated up to the skew; one second more and the token
  // counts as issued in the future.
  EXPECT_EQ(signer.Verify(token, kNow - JwtSigner::kClockSkewSeconds - 1, nullptr), TokenCheck::NotYetValid);
}

// One altered token with the verdict it should get; `what` names the alteration in a failure
// message.
struct TamperedCase {
  std::string token;
  TokenCheck expected;
  const char* what;
};

// Tokens made from a genuine one: forged claims under its signature, other algorithms and shapes.
std::vector<TamperedCase> TamperedFrom(const std::string& token, std::int64_t now) {
  // A genuine token has exactly two dots, so the first and the last one bound the payload.
  const auto dot1 = token.find('.');
  const auto dot2 = token.rfind('.');
  const std::string header = token.substr(0, dot1);
  const std::string signature = token.substr(dot2 + 1);
  // Only the middle part is replaced. The header still parses and the signature still decodes, so
  // the mismatch between signature and content is what has to stop the token.
  auto forged_payload = [&](const nlohmann::json& p) { return header + "." + Base64UrlEncode(std::string_view(p.dump())) + "." + signature; };
  const std::string none_header = Base64UrlEncode(std::string_view(R"({"alg":"none","typ":"JWT"})"));
  const std::string payload = token.substr(dot1 + 1, dot2 - dot1 - 1);
  std::string flipped = token;
  // This is the third signature character, not the last. A 32-byte HMAC takes 43 characters with
  // two bits left over, so a change at the end could be refused as bad encoding instead of a bad
  // signature. Choosing between 'A' and 'B' guarantees a real change.
  flipped[dot2 + 3] = flipped[dot2 + 3] == 'A' ? 'B' : 'A';
  return {
      {forged_payload({{"iss", "orvantis"}, {"sub", "someone-else"}, {"provider", "password"}, {"iat", now}, {"exp", now + 3600}}),
       TokenCheck::BadSignature, "other uid under the old signature"},
      {forged_payload({{"iss", "orvantis"}, {"sub", "uid-1"}, {"provider", "password"}, {"iat", now}, {"exp", now + 99999}}),
       TokenCheck::BadSignature, "longer expiry"},
      {flipped, TokenCheck::BadSignature, "one signature character changed"},
      {none_header + "." + payload + ".", TokenCheck::Malformed, "alg none without signature"},
      {none_header + "." + payload + "." + signature, TokenCheck::Malformed, "alg none with the old signature"},
      {JwtSigner(Key(8)).Sign({"uid-1", "password", now, now + 3600, {}}), TokenCheck::BadSignature, "signed with another key"},
      {token + ".x", TokenCheck::Malformed, "four parts"},
      {header + "." + payload, TokenCheck::Malformed, "two parts"},
      {"", TokenCheck::Malformed, "empty"},
      {std::string(JwtSigner::kMaxTokenLength + 1, 'a'), TokenCheck::Malformed, "too long"},
  };
}

TEST_F(Jwt, TamperedTokensAreRefused) {
  for (const auto& c : TamperedFrom(signer.Sign(claims), kNow)) {
    const auto got = signer.Verify(c.token, kNow, nullptr);
    EXPECT_NE(got, TokenCheck::Valid) << c.what;
    // A case marked Malformed only has to be refused, for whatever reason; one marked BadSignature
    // must get exactly that verdict.
    if (c.expected != TokenCheck::Malformed) {
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
}

// The cache of checked tokens answers as the signer does: a genuine token it holds passes with
// its claims until it expires, and nothing built from it passes, although it shares the key the
// cache finds entries by.
TEST_F(Jwt, CheckedTokensAreRememberedOnlyForTheSameTextAndUntilExpiry) {
  VerifiedTokens verified(signer);
  const std::string token = signer.Sign(claims);
  IdTokenClaims out;
  // This first check puts the genuine token in the cache, so the altered ones below meet a filled
  // entry.
  ASSERT_EQ(verified.Verify(token, kNow, &out), TokenCheck::Valid);
  for (const auto& c : TamperedFrom(token, kNow)) EXPECT_NE(verified.Verify(c.token, kNow, nullptr), TokenCheck::Valid) << c.what;
  // Clearing the claims proves that the second check writes them again, and does not merely leave
  // the first answer in place.
  out = {};
  ASSERT_EQ(verified.Verify(token, kNow + 1, &out), TokenCheck::Valid);
  EXPECT_EQ(out.uid, "uid-1");
  EXPECT_EQ(out.session, "0123abcd");
  EXPECT_EQ(verified.Verify(token, kNow + 3600, nullptr), TokenCheck::Expired);

  // An entry past its keeping time is checked afresh, and one that expires before it is kept
  // only until its expiry.
  const std::string short_lived = signer.Sign({"uid-2", "anonymous", kNow, kNow + 5, {}});
  ASSERT_EQ(verified.Verify(short_lived, kNow, nullptr), TokenCheck::Valid);
  EXPECT_EQ(verified.Verify(short_lived, kNow + 4, nullptr), TokenCheck::Valid);
  EXPECT_EQ(verified.Verify(short_lived, kNow + 5, nullptr), TokenCheck::Expired);
  // The time handed in may go back, as here after the expiry check. The expectation needs
  // kKeepSeconds below 3599, since the token must outlive its cache entry.
  EXPECT_EQ(verified.Verify(token, kNow + VerifiedTokens::kKeepSeconds + 1, nullptr), TokenCheck::Valid);
}

// Past its bound the cache starts afresh instead of growing; tokens still verify.
TEST_F(Jwt, TheCacheOfCheckedTokensStaysBounded) {
  VerifiedTokens verified(signer);
  // Distinct uids make distinct tokens, ten more than the bound. All are checked at the same
  // moment and live 60 seconds, so expiry cannot be what keeps the cache small.
  for (std::size_t i = 0; i < VerifiedTokens::kMaxEntries + 10; ++i)
    ASSERT_EQ(verified.Verify(signer.Sign({"u" + std::to_string(i), "anonymous", kNow, kNow + 60, {}}), kNow, nullptr),
              TokenCheck::Valid);
  EXPECT_LE(verified.size(), VerifiedTokens::kMaxEntries);
}

TEST_F(Jwt, ClaimsOfTheWrongShapeAreRefusedEvenWhenSigned) {
  // A token signed with our key but without the members we rely on (a key shared with another
  // tool, a token of another issuer) does not pass.
  const std::string header = Base64UrlEncode(std::string_view(R"({"alg":"HS256","typ":"JWT"})"));
  // Signs any payload with the fixture's own key over "header.payload", as the signer does, so the
  // signature holds and a refusal can come only from the claims.
  auto sign = [&](const nlohmann::json& p) {
    const std::string input = header + "." + Base64UrlEncode(std::string_view(p.dump()));
    return input + "." + Base64UrlEncode(codec::HmacSha256(Key(7), AsBytes(input)));
  };
  // In order: a foreign issuer, an empty subject, no provider, an expiry that is text, and a
  // subject that is a number.
  const std::vector<nlohmann::json> payloads = {
      {{"iss", "elsewhere"}, {"sub", "u"}, {"provider", "password"}, {"iat", kNow}, {"exp", kNow + 60}},
      {{"iss", "orvantis"}, {"sub", ""}, {"provider", "password"}, {"iat", kNow}, {"exp", kNow + 60}},
      {{"iss", "orvantis"}, {"sub", "u"}, {"iat", kNow}, {"exp", kNow + 60}},
      {{"iss", "orvantis"}, {"sub", "u"}, {"provider", "password"}, {"iat", kNow}, {"exp", "later"}},
      {{"iss", "orvantis"}, {"sub", 5}, {"provider", "password"}, {"iat", kNow}, {"exp", kNow + 60}},
  };
  for (const auto& p : payloads) EXPECT_EQ(signer.Verify(sign(p), kNow, nullptr), TokenCheck::Malformed) << p.dump();
  // The control case: the same helper with well-formed claims passes, so the refusals above are
  // not caused by the hand-made signing. It also shows that a token without a session claim is
  // accepted.
  EXPECT_EQ(signer.Verify(sign({{"iss", "orvantis"}, {"sub", "u"}, {"provider", "anonymous"}, {"iat", kNow}, {"exp", kNow + 60}}),
                          kNow, nullptr),
            TokenCheck::Valid);
}

TEST(Passwords, HashVerifiesOnlyTheSamePassword) {
  PasswordHasher h(PasswordCost::Minimum());
  const std::string hash = h.Hash("correct horse");
  ASSERT_FALSE(hash.empty());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_TRUE(h.Verify(hash, "correct horse"));
  EXPECT_FALSE(h.Verify(hash, "correct horsE"));
  EXPECT_FALSE(h.Verify(hash, ""));
  // An empty or unreadable stored hash matches no password and gives a plain false.
  EXPECT_FALSE(h.Verify("", "correct horse"));
  EXPECT_FALSE(h.Verify("not a hash", "correct horse"));
  EXPECT_NE(h.Hash("correct horse"), hash) << "every hash has its own salt";
  // The answer depends on the asking hasher: a hash made at its own cost is current, and the same
  // hash is outdated for a hasher with another cost.
  EXPECT_FALSE(h.NeedsRehash(hash));
  EXPECT_TRUE(PasswordHasher(PasswordCost{4, 16 * 1024 * 1024}).NeedsRehash(hash));
}

TEST(RateLimits, BucketDrainsRefillsAndTellsTheWait) {
  RateLimiter limiter;
  const BucketRule rule{3, 0.5};  // three at once, then one every two seconds
  const std::int64_t t0 = 1'000'000;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("k", rule, t0).allowed) << i;
  const auto refused = limiter.Take("k", rule, t0);
  EXPECT_FALSE(refused.allowed);
  // The bucket is empty and gains 0.5 a second, so a whole token takes 1 / 0.5 = 2 seconds.
  EXPECT_EQ(refused.retry_after_ms, 2000);
  // At 1999 ms the bucket holds 0.9995 of a token, which is not enough. The refusal costs nothing,
  // or the take one millisecond later would fail too.
  EXPECT_FALSE(limiter.Take("k", rule, t0 + 1999).allowed);
  EXPECT_TRUE(limiter.Take("k", rule, t0 + 2000).allowed);
  EXPECT_TRUE(limiter.Take("other", rule, t0).allowed) << "keys are independent";
  EXPECT_TRUE(limiter.Peek("k", rule, t0 + 10'000'000).allowed);
  limiter.Reset("k");
  // The key was last spent down to nothing at t0 + 2000; after Reset it grants a take at the
  // earlier t0, like a key never seen.
  EXPECT_TRUE(limiter.Take("k", rule, t0).allowed);
}

TEST(RateLimits, AFloodOfKeysStaysBoundedAndKeepsTheHeldDownBuckets) {
  RateLimiter limiter(100);
  const BucketRule rule{2, 0.001};
  // The last argument takes two tokens at once, the whole capacity. At 0.001 a second the next one
  // is 1000 seconds away.
  EXPECT_TRUE(limiter.Take("victim", rule, 0, 2).allowed);  // emptied
  // Each flood key spends one of its two tokens, so all of them are fuller than the victim's
  // bucket and should be dropped before it. Time stays at 0, so nothing refills.
  for (int i = 0; i < 1000; ++i) limiter.Take("flood" + std::to_string(i), rule, 0);
  EXPECT_LE(limiter.size(), 100u);
  // Had the bucket been dropped, the key would start again with a full one and this take would
  // pass.
  EXPECT_FALSE(limiter.Take("victim", rule, 0).allowed) << "an empty bucket survives the flood";
}

TEST(Emails, NormalisedOrRefused) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // Surrounding blanks are trimmed and letters lowered, but a blank or line break inside is
  // refused, not repaired: in a mail header the text after the break would read as a header of its
  // own.
  for (const Case& c : std::vector<Case>{{"  Ann@Example.COM ", "ann@example.com"},
                                         {"a@b.co", "a@b.co"},
                                         {"no-at.example.com", nullptr},
                                         {"a@nodot", nullptr},
                                         {"a b@c.de", nullptr},
                                         {"a@@b.de", nullptr},
                                         {"a@b.de\r\nBcc: x@y.z", nullptr},
                                         {"", nullptr}}) {
    const auto got = NormaliseEmail(c.in);
    if (c.out) {
      ASSERT_TRUE(got) << c.in;
      EXPECT_EQ(*got, c.out);
    } else {
      EXPECT_FALSE(got) << c.in;
    }
  }
  // Well formed but 255 characters long, so the length alone is the reason to refuse it.
  EXPECT_FALSE(NormaliseEmail(std::string(250, 'a') + "@b.co"));
}

TEST(AuthErrors, EachCodeStandsForOneKind) {
  std::set<std::string_view> codes;
  std::set<int> kinds;
  // The range is wider than the set of kinds: a number without an entry yields an info of another
  // kind and is skipped. A kind numbered above 30 needs a higher bound to be checked here.
  for (int k = 1; k <= 30; ++k) {
    const auto kind = static_cast<AuthErrorKind>(k);
    const auto& info = AuthErrorInfoOf(kind);
    if (info.kind != kind) continue;
    // The insert fails on a code seen before, which catches two kinds sharing one; the lookup by
    // code below must then lead back to the same kind.
    EXPECT_TRUE(codes.insert(info.code).second) << info.code;
    EXPECT_TRUE(kinds.insert(k).second);
    EXPECT_EQ(AuthErrorKindOfCode(info.code), kind) << info.code;
    EXPECT_GE(info.http_status, 400);
  }
  // The kinds the client's account flows word are all there.
  for (int k : {1, 4, 5, 8, 10, 11, 12, 13, 14, 15, 23}) EXPECT_TRUE(kinds.count(k)) << k;
  EXPECT_FALSE(AuthErrorKindOfCode("NO_SUCH_CODE"));
}

}  // namespace
}  // namespace orv::server
