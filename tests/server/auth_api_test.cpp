// The authentication API against a real server: every flow, every error, token expiry,
// tampering, rotation, reset by mail, limits.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/auth/jwt.h"
#include "test_server.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::LogCapture;
using testing::TestServer;

// The address and password go into the body exactly as given, so trimming, lower-casing and
// refusing an address are left to the server under test. Steps that also send headers pass this
// object's dump() instead.
Json Creds(const std::string& email, const std::string& password) { return {{"email", email}, {"password", password}}; }

// Checks one refusal in all four places it shows: HTTP status, success flag, code and kind. It
// uses EXPECT and not ASSERT, so a table-driven test reports a bad row under its label and goes on
// with the next one.
void ExpectAuthError(const Answer& a, int status, const char* code, int kind, const std::string& what) {
  EXPECT_EQ(a.status, status) << what << ": " << a.text;
  // The defaults are picked to fail: a reply without "success" reads as true, one without
  // "errorKind" as -1, and neither matches what a caller expects. A bare error status without the
  // JSON fields therefore does not pass.
  EXPECT_EQ(a.body.value("success", true), false) << what;
  EXPECT_EQ(a.body.value("error", ""), code) << what << ": " << a.text;
  EXPECT_EQ(a.body.value("errorKind", -1), kind) << what;
}

// The reset token of the newest mail in the outbox.
std::string ResetTokenFromOutbox(GameServer& s) {
  // The reset's token and mail are written after the HTTP answer, so the pending work has to be
  // flushed first. Without it the outbox could still be empty, or its newest mail could belong to
  // an earlier request.
  s.auth().FlushResets();
  auto mails = s.outbox().RecentMail(1);
  if (mails.empty()) return {};
  std::smatch m;
  // The group takes just the base64url alphabet, so the match ends at the first quote, space or
  // line break after the token. The regex is static so that it is compiled once.
  static const std::regex kLink(R"(resetPassword\?token=([A-Za-z0-9_-]+))");
  // The match holds iterators into the mail's body, so the group is copied out with str() while
  // the list of mails is still alive. A mail without a link gives the same empty result as no
  // mail; a caller has to check for it.
  return std::regex_search(mails[0].body, m, kLink) ? m[1].str() : std::string();
}

// GoogleTest builds a new fixture for each TEST_F, so a test starts with its own server and log
// capture, and accounts made in one do not show up in another. Tests that need other settings use
// plain TEST and build their own TestServer, since the settings are changed while it is
// constructed.
class AuthApi : public ::testing::Test {
 protected:
  LogCapture logs;  // declared first: outlives the server's last lines
  TestServer t;
};

TEST_F(AuthApi, AnonymousUserGetsASessionAndCanReadItself) {
  const Answer a = t.Post("/auth/v1/signUpAnonymous", Json::object());
  ASSERT_EQ(a.status, 200) << a.text;
  const std::string uid = a.body["uid"];
  EXPECT_EQ(uid.size(), 32u);
  // The lifetime is in seconds and has to agree with the distance between the two claims checked
  // below, which comes from the signed token itself.
  EXPECT_EQ(a.body["expiresIn"], 3600);
  EXPECT_EQ(a.body["user"]["isAnonymous"], true);
  EXPECT_TRUE(a.body["user"]["providers"].empty());

  IdTokenClaims claims;
  // Verifies the token with the server's own key and the test clock. That clock counts
  // milliseconds and the claims count seconds, hence the division by 1000. It is an ASSERT because
  // the claims mean nothing unless the check passed.
  ASSERT_EQ(JwtSigner(t.server().settings().token_key).Verify(a.body["idToken"].get<std::string>(), t.now_ms() / 1000, &claims),
            TokenCheck::Valid);
  EXPECT_EQ(claims.uid, uid);
  EXPECT_EQ(claims.provider, "anonymous");
  EXPECT_EQ(claims.expires_at - claims.issued_at, 3600);

  const Answer me = t.Post("/auth/v1/lookup", Json::object(), a.body["idToken"]);
  ASSERT_EQ(me.status, 200) << me.text;
  EXPECT_EQ(me.body["user"]["uid"], uid);
  EXPECT_NE(t.Anonymous().uid, uid) << "every sign-up is a new user";
}

TEST_F(AuthApi, EmailSignUpThenSignInFindsTheSameUser) {
  const auto created = t.EmailUser("Pilot@Example.com", "hunter22");
  const Answer in = t.Post("/auth/v1/signIn", Creds("  pilot@example.COM ", "hunter22"));
  ASSERT_EQ(in.status, 200) << in.text;
  EXPECT_EQ(in.body["uid"], created.uid);
  EXPECT_EQ(in.body["user"]["email"], "pilot@example.com");
  EXPECT_EQ(in.body["user"]["isAnonymous"], false);
  EXPECT_EQ(in.body["user"]["providers"][0]["providerId"], "password");
  EXPECT_NE(in.body["refreshToken"], created.refresh_token) << "each sign-in is its own session";
}

// Walks a table of bad requests, one row each. A wrong password and an unknown address share
// INVALID_CREDENTIAL, so the answer does not tell which it was. INVALID_TOKEN comes with 401 when
// the bearer token is missing or bad, but with 400 when the bad token was in the body.
TEST_F(AuthApi, EveryRefusalHasItsCodeKindAndStatus) {
  const auto linked = t.EmailUser("taken@example.com");
  // One guest serves two of the link rows. That works because both links are refused and leave the
  // guest anonymous; had the first gone through, the second would answer PROVIDER_ALREADY_LINKED
  // instead of its own error.
  const auto guest = t.Anonymous();
  struct Case {
    std::string what;
    std::function<Answer()> call;
    int status;
    const char* code;
    int kind;
  };
  // The rows hold lambdas, so no request is sent until the loop below runs them in order. In the
  // two look-alike addresses the UTF-8 bytes are written as hex escapes; such an escape swallows
  // any hex digits after it, and "ken" is fine behind \x8e just because k is not one.
  const std::vector<Case> cases = {
      {"sign-up with a malformed e-mail", [&] { return t.Post("/auth/v1/signUp", Creds("no-at-sign", "secret-1")); }, 400, "INVALID_EMAIL", 11},
      {"sign-up beside an account, but for a no-break space", [&] { return t.Post("/auth/v1/signUp", Creds("taken@example.com\xc2\xa0", "secret-1")); }, 400, "INVALID_EMAIL", 11},
      {"sign-up beside an account, but for a direction mark", [&] { return t.Post("/auth/v1/signUp", Creds("ta\xe2\x80\x8eken@example.com", "secret-1")); }, 400, "INVALID_EMAIL", 11},
      {"sign-up with a short password", [&] { return t.Post("/auth/v1/signUp", Creds("new@example.com", "12345")); }, 400, "WEAK_PASSWORD", 23},
      {"sign-up with a used e-mail", [&] { return t.Post("/auth/v1/signUp", Creds("TAKEN@example.com", "secret-1")); }, 409, "EMAIL_EXISTS", 8},
      {"sign-in with a wrong password", [&] { return t.Post("/auth/v1/signIn", Creds("taken@example.com", "wrong-1")); }, 400, "INVALID_CREDENTIAL", 4},
      {"sign-in with an unknown e-mail", [&] { return t.Post("/auth/v1/signIn", Creds("nobody@example.com", "secret-1")); }, 400, "INVALID_CREDENTIAL", 4},
      {"sign-in with a malformed e-mail", [&] { return t.Post("/auth/v1/signIn", Creds("x@", "secret-1")); }, 400, "INVALID_EMAIL", 11},
      {"link on a linked user", [&] { return t.Post("/auth/v1/link", Creds("other@example.com", "secret-1"), linked.id_token); }, 409, "PROVIDER_ALREADY_LINKED", 15},
      {"link to another account's e-mail", [&] { return t.Post("/auth/v1/link", Creds("taken@example.com", "secret-1"), guest.id_token); }, 409, "CREDENTIAL_ALREADY_IN_USE", 10},
      {"link with a short password", [&] { return t.Post("/auth/v1/link", Creds("g@example.com", "abc"), guest.id_token); }, 400, "WEAK_PASSWORD", 23},
      {"link without a token", [&] { return t.Post("/auth/v1/link", Creds("g@example.com", "secret-1")); }, 401, "INVALID_TOKEN", 2},
      {"refresh with an unknown token", [&] { return t.Post("/auth/v1/token", Json{{"refreshToken", "made-up"}}); }, 400, "INVALID_TOKEN", 2},
      {"refresh without a token", [&] { return t.Post("/auth/v1/token", Json::object()); }, 400, "INVALID_TOKEN", 2},
      {"lookup with a garbage token", [&] { return t.Post("/auth/v1/lookup", Json::object(), "not.a.jwt"); }, 401, "INVALID_TOKEN", 2},
      {"reset with an unknown token", [&] { return t.Post("/auth/v1/resetPassword", Json{{"token", "nope"}, {"newPassword", "secret-2"}}); }, 400, "INVALID_TOKEN", 2},
      {"reset mail to a malformed e-mail", [&] { return t.Post("/auth/v1/sendPasswordReset", Json{{"email", "bad"}}); }, 400, "INVALID_EMAIL", 11},
      {"a body that is no JSON object", [&] { return t.Post("/auth/v1/signIn", std::string("[1,2]")); }, 400, "FAILURE", 1},
      {"an unknown operation", [&] { return t.Post("/auth/v1/frobnicate", Json::object()); }, 400, "FAILURE", 1},
  };
  for (const auto& c : cases) ExpectAuthError(c.call(), c.status, c.code, c.kind, c.what);
}

// The client counts a password's characters in UTF-16 units; the server's minimum agrees, so a
// password the account form accepts is never refused as weak.
TEST_F(AuthApi, PasswordLengthIsCountedInUtf16Units) {
  struct Case {
    const char* what;
    std::string password;
    bool accepted;
  };
  // The rows separate UTF-16 units from other ways to count. Five accented letters are 10 UTF-8
  // bytes and two of the emoji are 8, so counting bytes would let both through. Three emoji are 3
  // code points and "abcd" with one is 5, so counting code points would refuse both, though each
  // has 6 units.
  const std::vector<Case> cases = {
      {"five ASCII characters", "12345", false},
      {"five accented letters", "\u00e9\u00e9\u00e9\u00e9\u00e9", false},
      {"two emoji (four units)", "\U0001F680\U0001F680", false},
      {"three emoji (six units)", "\U0001F680\U0001F680\U0001F680", true},
      {"four letters and an emoji (six units)", "abcd\U0001F680", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each row signs up under its own address, len1 to len5, because a second sign-up on one
    // address would answer EMAIL_EXISTS and hide the result for the password.
    const std::string email = "len" + std::to_string(++n) + "@example.com";
    const Answer up = t.Post("/auth/v1/signUp", Creds(email, c.password));
    if (c.accepted) {
      EXPECT_EQ(up.status, 200) << c.what << ": " << up.text;
      // Signing in again shows that the non-ASCII password was stored and is compared in the same
      // form it was sent in, not merely accepted at sign-up.
      EXPECT_EQ(t.Post("/auth/v1/signIn", Creds(email, c.password)).status, 200) << c.what;
    } else {
      ExpectAuthError(up, 400, "WEAK_PASSWORD", 23, c.what);
    }
  }
}

// A link turns the guest into an e-mail account in place: the uid stays, the provider in the token
// changes from "anonymous" to "password", and a new session replaces the guest's.
TEST_F(AuthApi, LinkingKeepsTheGuestsUidAndEndsItsGuestSession) {
  const auto guest = t.Anonymous();
  const Answer linked = t.Post("/auth/v1/link", Creds("Guest@Example.com", "secret-1"), guest.id_token);
  ASSERT_EQ(linked.status, 200) << linked.text;
  EXPECT_EQ(linked.body["uid"], guest.uid);
  EXPECT_EQ(linked.body["user"]["isAnonymous"], false);
  IdTokenClaims claims;
  ASSERT_EQ(JwtSigner(t.server().settings().token_key).Verify(linked.body["idToken"].get<std::string>(), t.now_ms() / 1000, &claims),
            TokenCheck::Valid);
  EXPECT_EQ(claims.provider, "password");

  // The guest's session has to end with the link, while the refresh token from the link's own
  // answer carries on. A client that kept the old token after linking would be signed out.
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", guest.refresh_token}}), 400, "INVALID_TOKEN", 2,
                  "the guest's refresh token after the link");
  const Answer again = t.Post("/auth/v1/token", Json{{"refreshToken", linked.body["refreshToken"]}});
  EXPECT_EQ(again.status, 200) << again.text;
  const Answer in = t.Post("/auth/v1/signIn", Creds("guest@example.com", "secret-1"));
  ASSERT_EQ(in.status, 200);
  EXPECT_EQ(in.body["uid"], guest.uid);
}

TEST_F(AuthApi, RefreshRotatesAndAReusedTokenEndsTheSessionAfterTheGraceWindow) {
  const auto s = t.EmailUser("rot@example.com");
  const Answer first = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
  ASSERT_EQ(first.status, 200) << first.text;
  const std::string second_token = first.body["refreshToken"];
  EXPECT_NE(second_token, s.refresh_token);
  EXPECT_EQ(first.body["uid"], s.uid);

  // The same token again shortly after: the first reply may have been lost; honoured.
  t.Advance(10'000);
  // This is 10 seconds after the first use, and second_token has not been presented yet. Both
  // matter: a used successor would turn this retry into a refusal.
  const Answer retry = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
  EXPECT_EQ(retry.status, 200) << retry.text;

  // Long after its rotation: somebody else holds it. The whole session ends.
  t.Advance(t.server().settings().refresh_reuse_grace_seconds * 1000);
  // The old token has to be presented before the other two. This reuse is what revokes the
  // session; had second_token come first, it would still be good and would simply be rotated.
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}), 400, "INVALID_TOKEN", 2,
                  "reuse after the grace window");
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", second_token}}), 400, "INVALID_TOKEN", 2,
                  "the newest token of the revoked session");
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", retry.body.value("refreshToken", "")}}), 400,
                  "INVALID_TOKEN", 2, "the token handed out within the grace window");
}

// A client that fires its refresh twice at once keeps its session: both uses get the same answer,
// whichever reply it stores last, and the session goes on from it.
TEST_F(AuthApi, TwoConcurrentFirstUsesOfARefreshTokenGetTheSameAnswer) {
  // How two threads interleave differs from run to run, so the race is tried ten times, each with
  // a new user and so a new refresh token that was never used.
  for (int round = 0; round < 10; ++round) {
    const auto s = t.EmailUser("twice" + std::to_string(round) + "@example.com");
    // The vector has its full size before the threads start, so each thread writes its own element
    // and nothing is reallocated. Each lambda takes i by value because the loop moves on, and the
    // answers are read after both joins.
    std::vector<Answer> answers(2);
    std::vector<std::thread> racers;
    for (int i = 0; i < 2; ++i)
      racers.emplace_back([&, i] { answers[i] = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}); });
    for (auto& th : racers) th.join();
    for (const Answer& a : answers) ASSERT_EQ(a.status, 200) << "round " << round << ": " << a.text;
    const std::string next = answers[0].body.value("refreshToken", "");
    EXPECT_EQ(answers[1].body.value("refreshToken", ""), next) << "round " << round;
    EXPECT_EQ(answers[1].body["uid"], s.uid);
    // Using the token also proves that it is real: two answers that both lacked a refreshToken
    // would compare equal above as empty strings, but would fail here.
    EXPECT_EQ(t.Post("/auth/v1/token", Json{{"refreshToken", next}}).status, 200) << "round " << round;
  }
  // The same holds for a second use a while later inside the grace: the lost reply comes again.
  const auto s = t.EmailUser("later@example.com");
  const Answer first = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
  ASSERT_EQ(first.status, 200) << first.text;
  t.Advance(30'000);
  const Answer again = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
  ASSERT_EQ(again.status, 200) << again.text;
  EXPECT_EQ(again.body.value("refreshToken", ""), first.body.value("refreshToken", ""));
}

// Every boot rotates the token, and every answer may be lost: the client presents the same token
// again at each boot until an answer arrives, and must keep its account however often that
// happens. Once the token the answers carry was used, the old one can only be in other hands.
TEST_F(AuthApi, AReplayIsHonouredAsOftenAsItsAnswersAreLostUntilTheNewerTokenIsUsed) {
  // Held in 64 bits and in milliseconds, so that the table can add to it and Advance can take it
  // directly.
  const std::int64_t grace_ms = t.server().settings().refresh_reuse_grace_seconds * 1000;
  struct Case {
    const char* what;
    int replays;         // presentations after the first use, each answer lost but the last
    std::int64_t gap_ms;  // between two presentations
    bool honoured;
  };
  // The gaps add up: five replays an hour apart put the last one five hours after the first use,
  // which is still honoured. The last row goes one second past the grace with a single replay and
  // has to be refused.
  const Case cases[] = {
      {"first use", 0, 0, true},
      {"one replay", 1, 10'000, true},
      {"two replays", 2, 30'000, true},
      {"five replays", 5, 3600'000, true},
      {"a replay after the grace", 1, grace_ms + 1'000, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto s = t.EmailUser("lost" + std::to_string(++n) + "@example.com");
    const Answer first = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
    ASSERT_EQ(first.status, 200) << c.what << ": " << first.text;
    const std::string next = first.body.value("refreshToken", "");
    // The "first use" row skips this loop and tests only what follows: the successor works, and
    // the old token is dead afterwards.
    for (int i = 0; i < c.replays; ++i) {
      t.Advance(c.gap_ms);
      const Answer again = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
      if (!c.honoured) {
        ExpectAuthError(again, 400, "INVALID_TOKEN", 2, c.what);
        // The successor was never used here and is refused all the same, because the late replay
        // revoked the whole family and not just the token presented.
        ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", next}}), 400, "INVALID_TOKEN", 2,
                        std::string(c.what) + ": the family it revoked");
        break;
      }
      ASSERT_EQ(again.status, 200) << c.what << ", replay " << i + 1 << ": " << again.text;
      EXPECT_EQ(again.body["uid"], s.uid) << c.what;
      EXPECT_EQ(again.body.value("refreshToken", ""), next) << c.what << ": the same rotated token";
    }
    // A refused replay has already ended this user's session, so there is nothing left to go on
    // with, and the steps below would fail for that reason alone.
    if (!c.honoured) continue;
    // The answer arrived at last and the client goes on with it.
    const Answer on = t.Post("/auth/v1/token", Json{{"refreshToken", next}});
    ASSERT_EQ(on.status, 200) << c.what << ": " << on.text;
    EXPECT_EQ(on.body["uid"], s.uid) << c.what;
    t.Advance(1'000);
    // Just one second has passed, far inside the grace. What makes the replay a leak is that the
    // successor was used, not how much time went by.
    ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}), 400, "INVALID_TOKEN", 2,
                    std::string(c.what) + ": a replay after the newer token was used");
    // The token from the latest, rightful answer dies too. The server cannot tell which of the two
    // holders is the owner, so both have to sign in again.
    ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", on.body.value("refreshToken", "")}}), 400,
                    "INVALID_TOKEN", 2, std::string(c.what) + ": the family that replay revoked");
  }

  // Racing replays all carry the one successor, and the session goes on from it.
  const auto r = t.EmailUser("race@example.com");
  const Answer first = t.Post("/auth/v1/token", Json{{"refreshToken", r.refresh_token}});
  ASSERT_EQ(first.status, 200);
  t.Advance(5'000);
  // Unlike the race between two first uses, all sixteen threads present a token that was already
  // rotated. Each has to get the successor handed out before, not a new one of its own.
  constexpr int kReplays = 16;
  std::vector<Answer> answers(kReplays);
  std::vector<std::thread> racers;
  for (int i = 0; i < kReplays; ++i)
    racers.emplace_back([&, i] { answers[i] = t.Post("/auth/v1/token", Json{{"refreshToken", r.refresh_token}}); });
  for (auto& th : racers) th.join();
  for (const auto& a : answers) {
    ASSERT_EQ(a.status, 200) << a.text;
    EXPECT_EQ(a.body.value("refreshToken", ""), first.body.value("refreshToken", ""));
  }
  // The successor still works after sixteen replays: handing it out again does not count as using
  // it.
  EXPECT_EQ(t.Post("/auth/v1/token", Json{{"refreshToken", first.body.value("refreshToken", "")}}).status, 200);
}

// A lost reply is told from a leaked token by what came after it: a client killed before it stored
// the rotated token starts again (maybe days later) with the one before, and nothing newer was ever
// used; once the newer token was used, the older one can only be in someone else's hands.
TEST_F(AuthApi, AReplayIsHonouredAcrossARestartOnlyWhileNothingNewerWasUsed) {
  {
    const auto s = t.EmailUser("killed@example.com");
    ASSERT_EQ(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}).status, 200);  // the lost reply
    // Two days later the replay is still honoured, so the configured grace has to be longer than
    // that. Lowering refresh_reuse_grace_seconds below two days breaks this test.
    t.Advance(2LL * 24 * 3600 * 1000);
    const Answer restart = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
    ASSERT_EQ(restart.status, 200) << restart.text;
    EXPECT_EQ(restart.body["uid"], s.uid);
    EXPECT_EQ(t.Post("/auth/v1/token", Json{{"refreshToken", restart.body.value("refreshToken", "")}}).status, 200)
        << "the session goes on";
  }
  {
    const auto s = t.EmailUser("leaked@example.com");
    const Answer first = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
    ASSERT_EQ(first.status, 200);
    // Using the first answer's token is what sets this block apart from the one above: from here
    // on the original token counts as leaked, even though the grace has hardly begun.
    const Answer second = t.Post("/auth/v1/token", Json{{"refreshToken", first.body.value("refreshToken", "")}});
    ASSERT_EQ(second.status, 200);
    t.Advance(1'000);
    ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}), 400, "INVALID_TOKEN", 2,
                    "a replay after the newer token was used");
    ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", second.body.value("refreshToken", "")}}), 400,
                    "INVALID_TOKEN", 2, "the family the replay revoked");
  }
}

TEST_F(AuthApi, IdTokensExpireAfterAnHourAndRefreshGivesANewOne) {
  const auto s = t.Anonymous();
  // The two steps pin the exact end of a token's life: at 3599 seconds it is accepted, at 3600 it
  // is refused. Advance moves the test clock, so nothing waits for real.
  t.Advance(3599'000);
  EXPECT_EQ(t.Post("/auth/v1/lookup", Json::object(), s.id_token).status, 200);
  t.Advance(1'000);
  ExpectAuthError(t.Post("/auth/v1/lookup", Json::object(), s.id_token), 401, "INVALID_TOKEN", 2, "expired id token");
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, 401);
  // The refresh token outlives the id token, so a client gets back in without a password, and the
  // guest keeps the account.
  const Answer fresh = t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
  ASSERT_EQ(fresh.status, 200);
  EXPECT_EQ(t.Post("/auth/v1/lookup", Json::object(), fresh.body["idToken"]).status, 200);
}

// Tries two tokens that name the victim: one with a changed payload under the old signature, and
// one with proper claims signed by another key. The functions route has to refuse both just as the
// auth route refuses the first.
TEST_F(AuthApi, ATokenWithAnotherUidOrSignedElsewhereIsRefused) {
  const auto victim = t.EmailUser("victim@example.com");
  const auto attacker = t.Anonymous();
  // The attacker's token with the victim's uid put into its payload.
  const auto dot1 = attacker.id_token.find('.');
  // A JWT is header, payload and signature joined by dots, so the first and the last dot enclose
  // the payload. The substr from dot2 below keeps that dot along with the signature.
  const auto dot2 = attacker.id_token.rfind('.');
  auto payload = ParseJson(std::string(
      [&] {
        // The decoder may return nothing, so the lambda turns that case into an empty string for
        // ParseJson; the ASSERT below then stops the test before the result is dereferenced.
        auto b = Base64UrlDecode(attacker.id_token.substr(dot1 + 1, dot2 - dot1 - 1));
        return b ? std::string(b->begin(), b->end()) : std::string();
      }()));
  ASSERT_TRUE(payload);
  (*payload)["sub"] = victim.uid;
  // Header and signature are the guest's own, untouched. The uid exists and the times are still
  // valid, so nothing but checking the signature against the new payload can catch this token.
  const std::string forged = attacker.id_token.substr(0, dot1) + "." + Base64UrlEncode(std::string_view(payload->dump())) +
                             attacker.id_token.substr(dot2);
  EXPECT_EQ(t.Post("/auth/v1/lookup", Json::object(), forged).status, 401);
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), forged).status, 401);
  // The claims are what the server itself would issue: a real uid, issued now, good for another 60
  // seconds. Only the signing key differs.
  const std::string foreign = JwtSigner(Bytes(32, 3)).Sign({victim.uid, "password", t.now_ms() / 1000, t.now_ms() / 1000 + 60, {}});
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), foreign).status, 401);
}

TEST_F(AuthApi, ADisabledAccountIsLockedOutUntilEnabledAgain) {
  const auto s = t.EmailUser("dis@example.com");
  ASSERT_TRUE(t.server().auth().SetDisabled(s.uid, true).ok());
  // EmailUser was called without a password, so this row relies on its default being "secret-1";
  // with any other default the answer would be INVALID_CREDENTIAL, as it is for the wrong password
  // below.
  ExpectAuthError(t.Post("/auth/v1/signIn", Creds("dis@example.com", "secret-1")), 403, "USER_DISABLED", 5, "sign-in");
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}), 403, "USER_DISABLED", 5, "refresh");
  ExpectAuthError(t.Post("/auth/v1/lookup", Json::object(), s.id_token), 403, "USER_DISABLED", 5, "lookup");
  // The functions route answers a disabled account with 401, where the auth routes say 403 with
  // USER_DISABLED.
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, 401);
  // The wrong password does not learn that the account is disabled.
  ExpectAuthError(t.Post("/auth/v1/signIn", Creds("dis@example.com", "wrong-pw")), 400, "INVALID_CREDENTIAL", 4, "wrong password");

  ASSERT_TRUE(t.server().auth().SetDisabled(s.uid, false).ok());
  // The same refresh token and id token as before work again. Disabling refuses them while it
  // lasts but does not revoke the session, so the player need not sign in anew.
  EXPECT_EQ(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}).status, 200);
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, 200);
}

// A bearer call's account is read through a cache: every way this process disables, enables,
// deletes or links an account is seen by the very next call, though the account was cached by
// the call before; a change only the store saw (another process's) within the cache's lifetime.
TEST_F(AuthApi, EveryChangeOfACachedAccountIsSeenByTheNextCall) {
  using Session = TestServer::Session;
  // An empty "before" means no preparation. The last two fields differ because the two routes
  // report one state in their own way: a disabled account gives 403 and 401, a deleted one 404 and
  // 410.
  struct Case {
    const char* what;
    bool anonymous;
    std::function<void(const Session&)> before;  // before the account is cached
    std::function<void(const Session&)> change;
    int lookup;       // the lookup's status after the change
    int load;         // loadCloudSave's
  };
  auto& auth = t.server().auth();
  // ASSERT returns from the function it stands in, so these lambdas have to return void. A failed
  // one ends just that lambda, and the loop still makes the row's two checks.
  const Case cases[] = {
      {"disabled", false, {}, [&](const Session& s) { ASSERT_TRUE(auth.SetDisabled(s.uid, true).ok()); }, 403, 401},
      {"enabled again", false, [&](const Session& s) { ASSERT_TRUE(auth.SetDisabled(s.uid, true).ok()); },
       [&](const Session& s) { ASSERT_TRUE(auth.SetDisabled(s.uid, false).ok()); }, 200, 200},
      {"deleted by the auth route", false, {},
       [&](const Session& s) { ASSERT_EQ(t.Post("/auth/v1/deleteAccount", Json::object(), s.id_token).status, 200); },
       404, 410},
      {"deleted with its cloud save", false, {},
       [&](const Session& s) { ASSERT_EQ(t.Post("/functions/deleteAccount", Json::object(), s.id_token).status, 200); },
       404, 410},
      {"a guest linked", true, {},
       [&](const Session& s) {
         ASSERT_EQ(t.Post("/auth/v1/link", Json{{"email", "linked@example.com"}, {"password", "secret-1"}}, s.id_token).status,
                   200);
       },
       200, 200},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Session s = c.anonymous ? t.Anonymous() : t.EmailUser("cached" + std::to_string(n++) + "@example.com");
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    if (c.before) c.before(s);
    // These two calls put the account into the cache through both routes. Their statuses are not
    // checked, because in the "enabled again" row the account is still disabled at this point and
    // both are refused.
    t.Post("/auth/v1/lookup", Json::object(), s.id_token);
    t.Post("/functions/loadCloudSave", Json::object(), s.id_token);
    c.change(s);
    // This is the id token from before the change. In the linked row it has to go on working,
    // since a link keeps the uid.
    EXPECT_EQ(t.Post("/auth/v1/lookup", Json::object(), s.id_token).status, c.lookup);
    EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, c.load);
  }

  // Another process (the admin command) writes the store only: seen once the lifetime passed.
  const Session s = t.EmailUser("elsewhere@example.com");
  ASSERT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, 200);
  // Goes to the account store directly, past the auth service, so nothing tells the cache. The
  // rows above call SetDisabled on the auth service and are seen at once.
  ASSERT_TRUE(t.server().accounts().SetDisabled(s.uid, true));
  // The stale 200 is expected. It proves that the account really comes from the cache, without
  // which the rows above would show nothing about dropping a cached entry.
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, 200) << "served from the cache";
  // Advancing by exactly the lifetime is enough: an entry of that age is no longer used. This
  // bounds how long a change made by another process can go unnoticed.
  t.Advance(AuthService::kUserCacheMs);
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), s.id_token).status, 401) << "after the lifetime";
}

TEST_F(AuthApi, PasswordResetByMailedSingleUseToken) {
  const auto s = t.EmailUser("reset@example.com", "old-password");
  ASSERT_EQ(t.Post("/auth/v1/sendPasswordReset", Json{{"email", "RESET@example.com"}}).status, 200);
  const std::string token = ResetTokenFromOutbox(t.server());
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(t.server().outbox().RecentMail(1)[0].recipient, "reset@example.com");

  // An unknown address gets the same answer and no mail.
  const auto mails_before = t.server().outbox().RecentMail(100).size();
  const Answer unknown = t.Post("/auth/v1/sendPasswordReset", Json{{"email", "ghost@example.com"}});
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(unknown.text, R"({"success":true})");
  t.server().auth().FlushResets();
  EXPECT_EQ(t.server().outbox().RecentMail(100).size(), mails_before);

  // A refused password must not use up the token: the next line succeeds with the same one, so a
  // user who typed too short a password can try again from the same mail.
  ExpectAuthError(t.Post("/auth/v1/resetPassword", Json{{"token", token}, {"newPassword", "short"}}), 400,
                  "WEAK_PASSWORD", 23, "weak new password");
  ASSERT_EQ(t.Post("/auth/v1/resetPassword", Json{{"token", token}, {"newPassword", "new-password"}}).status, 200);
  ExpectAuthError(t.Post("/auth/v1/resetPassword", Json{{"token", token}, {"newPassword", "third-password"}}), 400,
                  "INVALID_TOKEN", 2, "token used twice");
  ExpectAuthError(t.Post("/auth/v1/signIn", Creds("reset@example.com", "old-password")), 400, "INVALID_CREDENTIAL", 4,
                  "old password");
  EXPECT_EQ(t.Post("/auth/v1/signIn", Creds("reset@example.com", "new-password")).status, 200);
  // Changing the password by reset also ends the sessions opened before it, so whoever was signed
  // in with the old password has to sign in again.
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}), 400, "INVALID_TOKEN", 2,
                  "sessions from before the reset");

  // An expired token.
  ASSERT_EQ(t.Post("/auth/v1/sendPasswordReset", Json{{"email", "reset@example.com"}}).status, 200);
  const std::string late = ResetTokenFromOutbox(t.server());
  // Moves the clock by exactly the token's lifetime: at that moment it has already expired. The
  // token was never used, so age is the one reason for the refusal.
  t.Advance(t.server().settings().reset_token_ttl_seconds * 1000);
  ExpectAuthError(t.Post("/auth/v1/resetPassword", Json{{"token", late}, {"newPassword", "late-password"}}), 400,
                  "INVALID_TOKEN", 2, "expired reset token");

  EXPECT_EQ(logs.All().find(token), std::string::npos) << "reset tokens stay out of the log";
}

TEST_F(AuthApi, TheResetPageTakesTheTokenFromTheMailAndAForm) {
  t.EmailUser("page@example.com", "old-password");
  ASSERT_EQ(t.Post("/auth/v1/sendPasswordReset", Json{{"email", "page@example.com"}}).status, 200);
  const std::string token = ResetTokenFromOutbox(t.server());
  // The token goes into the query unencoded, which works because it consists of base64url
  // characters alone. Fetching the page does not use it up: the form below still submits the same
  // one.
  const Answer page = t.Get("/auth/v1/resetPassword?token=" + token);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.text.find("value=\"" + token + "\""), std::string::npos);
  // The percent-encoded value is a quote, a closing angle bracket and a script tag. Put into the
  // page unescaped, the quote would end the value attribute and the tag would become part of the
  // page.
  const Answer hostile = t.Get("/auth/v1/resetPassword?token=%22%3E%3Cscript%3E");
  EXPECT_EQ(hostile.text.find("<script>"), std::string::npos) << "the token is escaped into the page";

  // Posts through httplib directly because Params is sent as a URL-encoded form, the way a browser
  // submits the page, whereas the other tests send JSON to this same route.
  httplib::Client c("127.0.0.1", t.port());
  auto r = c.Post("/auth/v1/resetPassword", httplib::Params{{"token", token}, {"newPassword", "from-the-form"}});
  // The result is empty when the request itself failed, and dereferencing it would then be
  // undefined, so this has to be an ASSERT.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->get_header_value("Content-Type").find("text/html"), std::string::npos);
  // The page's address carries the token in its query, and this header keeps a browser from
  // passing that address on as the referrer of whatever the page leads to.
  EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(t.Post("/auth/v1/signIn", Creds("page@example.com", "from-the-form")).status, 200);
}

TEST_F(AuthApi, SignOutRevokesTheSessionAndDeletionEndsTheUser) {
  const auto s = t.EmailUser("bye@example.com");
  EXPECT_EQ(t.Post("/auth/v1/signOut", Json{{"refreshToken", s.refresh_token}}).text, R"({"success":true})");
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}}), 400, "INVALID_TOKEN", 2,
                  "refresh after sign-out");
  EXPECT_EQ(t.Post("/auth/v1/signOut", Json{{"refreshToken", "unknown"}}).status, 200) << "sign-out never fails";

  // The id token still works after the sign-out above: signing out ends the refresh session, while
  // an id token already issued stays good until it expires.
  const Answer del = t.Post("/auth/v1/deleteAccount", Json::object(), s.id_token);
  EXPECT_EQ(del.text, R"({"success":true})");
  ExpectAuthError(t.Post("/auth/v1/lookup", Json::object(), s.id_token), 404, "USER_NOT_FOUND", 14, "lookup of a deleted user");
  // A client that restarts holds only its refresh token: that too must tell a deleted account
  // from a session that merely ended, so the client forgets the account instead of waiting for
  // a sign-in to it.
  const auto other = t.EmailUser("bye2@example.com");
  ASSERT_EQ(t.Post("/auth/v1/deleteAccount", Json::object(), other.id_token).status, 200);
  ExpectAuthError(t.Post("/auth/v1/token", Json{{"refreshToken", other.refresh_token}}), 404, "USER_NOT_FOUND", 14,
                  "refresh of a deleted user");
  // To a password sign-in a deleted account looks like an address that never had one.
  ExpectAuthError(t.Post("/auth/v1/signIn", Creds("bye@example.com", "secret-1")), 400, "INVALID_CREDENTIAL", 4,
                  "sign-in to a deleted account");
}

TEST_F(AuthApi, SecretsNeverReachTheLog) {
  const auto s = t.EmailUser("quiet@example.com", "very-secret-pw");
  t.Post("/auth/v1/signIn", Creds("quiet@example.com", "very-secret-pw"));
  t.Post("/auth/v1/token", Json{{"refreshToken", s.refresh_token}});
  // By now the password went out twice, at sign-up and sign-in, and the refresh token once, in a
  // request body. The id token has appeared only in answers, so the search covers what the server
  // receives as well as what it hands out.
  const std::string all = logs.All();
  for (const std::string& secret : {s.refresh_token, s.id_token, std::string("very-secret-pw")})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST(AuthLimits, FailedSignInsLockTheAccountForAWhileEvenForTheRightPassword) {
  // The pair is a number of attempts and the rate per second at which they come back: three
  // failures at once, then one more after each 60 seconds.
  TestServer t([](ServerSettings& s) { s.rates.signin_per_account = {3, 1.0 / 60}; });
  t.EmailUser("lock@example.com", "right-pass");
  for (int i = 0; i < 3; ++i)
    ExpectAuthError(t.Post("/auth/v1/signIn", Creds("lock@example.com", "wrong-pass")), 400, "INVALID_CREDENTIAL", 4,
                    "attempt " + std::to_string(i));
  // The password is right, so the refusal shows that the limit is applied whatever the password
  // is. Otherwise someone guessing could tell a hit from a miss while locked.
  const Answer locked = t.Post("/auth/v1/signIn", Creds("lock@example.com", "right-pass"));
  ExpectAuthError(locked, 429, "TOO_MANY_REQUESTS", 13, "locked");
  EXPECT_GT(locked.body.value("retryAfterMs", 0), 0);
  // That address has no account. The point is that it gets the ordinary credential error and not
  // TOO_MANY_REQUESTS, although the caller is the same.
  EXPECT_EQ(t.Post("/auth/v1/signIn", Creds("other@example.com", "whatever")).body.value("error", ""), "INVALID_CREDENTIAL")
      << "other accounts are not locked";
  // 60 seconds at 1/60 per second give back exactly one attempt, and the right password uses it.
  t.Advance(60'000);
  EXPECT_EQ(t.Post("/auth/v1/signIn", Creds("lock@example.com", "right-pass")).status, 200);
}

TEST(AuthLimits, SignUpsAndResetMailsPerAddressAndAccount) {
  TestServer t([](ServerSettings& s) {
    s.rates.signup_per_address = {2, 1.0 / 3600};
    s.rates.reset_per_account = {1, 1.0 / 600};
  });
  // The anonymous and the e-mail sign-up draw on one budget of two per address, so the third
  // request is refused even though it is just the second anonymous one.
  t.Anonymous();
  t.EmailUser("one@example.com");
  ExpectAuthError(t.Post("/auth/v1/signUpAnonymous", Json::object()), 429, "TOO_MANY_REQUESTS", 13, "third sign-up");
  EXPECT_EQ(t.Post("/auth/v1/sendPasswordReset", Json{{"email", "one@example.com"}}).status, 200);
  ExpectAuthError(t.Post("/auth/v1/sendPasswordReset", Json{{"email", "one@example.com"}}), 429, "TOO_MANY_REQUESTS",
                  13, "second reset mail");
  t.server().auth().FlushResets();
  // One mail for two requests: the refused one must not have queued anything, and the flush before
  // the count makes sure of that.
  EXPECT_EQ(t.server().outbox().RecentMail(10).size(), 1u);
}

// Who each limit counts, as seen from clients behind a trusted proxy: failed sign-ins and reset
// requests per account and address group (IPv4 /24, IPv6 /64), so nobody elsewhere can lock
// the owner out or use up the owner's reset mails; the mailbox has a looser cap of its own; an
// IPv6 client cannot step round its address budget within its /64.
TEST(AuthLimits, WhoEachLimitCounts) {
  struct Step {
    const char* from;
    const char* op;  // "time", "signIn", "reset"
    const char* password;
    int status;
  };
  struct Case {
    const char* name;
    std::function<void(RateRules&)> rules;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"failed sign-ins elsewhere leave the owner's address free",
       [](RateRules& r) { r.signin_per_account = {2, 1e-6}; },
       {{"203.0.113.5", "signIn", "wrong-1", 400},
        {"203.0.113.6", "signIn", "wrong-2", 400},
        {"203.0.113.5", "signIn", "right-pass", 429},
        {"2001:db8:9::1", "signIn", "wrong-3", 400},
        {"2001:db8:9::2", "signIn", "wrong-4", 400},
        {"2001:db8:9:0:ffff::3", "signIn", "right-pass", 429},
        {"198.51.100.9", "signIn", "right-pass", 200}}},
      {"an IPv6 /64 is one client's address budget",
       [](RateRules& r) { r.per_address = {3, 1e-6}; },
       {{"2001:db8:1:2::1", "time", "", 200},
        {"2001:db8:1:2::2", "time", "", 200},
        {"2001:db8:1:2:ab::3", "time", "", 200},
        {"2001:db8:1:2:ffff::9", "time", "", 429},
        {"2001:db8:1:3::1", "time", "", 200},
        {"198.51.100.1", "time", "", 200}}},
      {"reset requests elsewhere leave the owner's, the mailbox has a cap",
       [](RateRules& r) {
         // One request per address group, three mails per mailbox. The first, third and fourth
         // steps send the three mails, so the last step is refused although its /64 is new. The
         // refused second step must not count towards the three, or the fourth would fail.
         r.reset_per_account = {1, 1e-6};
         r.reset_mails_per_account = {3, 1e-6};
       },
       {{"203.0.113.5", "reset", "", 200},
        {"203.0.113.99", "reset", "", 429},
        {"198.51.100.9", "reset", "", 200},
        {"192.0.2.1", "reset", "", 200},
        {"192.0.2.200", "reset", "", 429},
        {"2001:db8:7::1", "reset", "", 429}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer t([&](ServerSettings& s) {
      s.trusted_proxies = {"127.0.0.1"};
      c.rules(s.rates);
    });
    // Sent without the header, so this sign-up counts for the loopback address and leaves the
    // budgets of the addresses in the steps untouched.
    t.EmailUser("owner@example.com", "right-pass");
    int n = 0;
    for (const Step& step : c.steps) {
      const httplib::Headers from{{"X-Forwarded-For", step.from}};
      // Made a std::string so that == compares the text; two const char pointers would be compared
      // by address.
      const std::string op = step.op;
      const Answer a = op == "time"     ? t.Get("/time", from)
                       : op == "signIn" ? t.Post("/auth/v1/signIn", Creds("owner@example.com", step.password).dump(), {}, from)
                                        : t.Post("/auth/v1/sendPasswordReset", Json{{"email", "owner@example.com"}}.dump(), {}, from);
      EXPECT_EQ(a.status, step.status) << "step " << n << " from " << step.from << ": " << a.text;
      ++n;
    }
  }
}

// A crowd hashing from many addresses keeps the hashing pool full; a sign-in from where the
// account signed in before takes the pool's reserved share and gets in at its first attempt.
TEST(AuthLimits, ARecentDeviceSignsInThroughAHashingFlood) {
  TestServer t([](ServerSettings& s) {
    s.trusted_proxies = {"127.0.0.1"};
    // One hashing thread and a queue of four hold at most five requests, fewer than the eight
    // senders below keep in flight, so the pool overflows and some are answered 429.
    s.password_cost = PasswordCost::Interactive();
    s.hash_threads = 1;
    s.hash_queue = 4;
  });
  t.EmailUser("owner@example.com", "right-pass");
  const httplib::Headers home{{"X-Forwarded-For", "198.51.100.9"}};
  // This first sign-in is part of the setup: it makes the home address one the account has signed
  // in from, which the later attempt depends on.
  ASSERT_EQ(t.Post("/auth/v1/signIn", Creds("owner@example.com", "right-pass").dump(), {}, home).status, 200);

  std::atomic<bool> stop{false};
  std::atomic<int> busy{0};
  std::vector<std::thread> crowd;
  for (int i = 0; i < 8; ++i)
    crowd.emplace_back([&, i] {
      for (int k = 0; !stop; ++k) {
        // Thread i sends from 203.0.i.x and changes the address and the account with each request,
        // so limits per address or per account have little to count. The remainder by 250 keeps
        // the last part a valid octet, 0 to 249.
        const httplib::Headers from{{"X-Forwarded-For", "203.0." + std::to_string(i) + "." + std::to_string(k % 250)}};
        const Answer a = t.Post("/auth/v1/signIn", Creds("x" + std::to_string(k) + "@example.com", "guess").dump(), {}, from);
        if (a.status == 429) ++busy;
      }
    });
  // The flood has filled the pool once it is turning requests away.
  for (int i = 0; i < 2000 && busy < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // This must not become an ASSERT: returning here would destroy threads that are still joinable,
  // and that calls std::terminate. For the same reason the owner's status is checked after the
  // joins.
  EXPECT_GE(busy.load(), 20);
  // Sent before stop is set, so the crowd is still hashing while the owner signs in; there is no
  // retry.
  const Answer owner = t.Post("/auth/v1/signIn", Creds("owner@example.com", "right-pass").dump(), {}, home);
  stop = true;
  for (auto& th : crowd) th.join();
  EXPECT_EQ(owner.status, 200) << owner.text;
}

// Whether an address has an account must not show in how long an answer takes: a reset for a
// registered address answers as soon as one for an unknown address (its token and mail are
// written after the answer), and a link to an address in use hashes the password first, as a
// link to a free one does. Medians of many interleaved calls, with a wide bound: the faults
// were ratios of 7 and 50.
TEST(AuthTiming, AnswersDoNotTellWhichAddressesHaveAccounts) {
  TestServer t([](ServerSettings& s) { s.password_cost = PasswordCost::Interactive(); });
  t.EmailUser("taken@example.com", "secret-1");
  // Takes the vector by value so that sorting leaves the caller's order alone. For 15 samples it
  // picks index 7, the middle; for 200 it picks index 100, the upper of the two middle ones. The
  // vector must not be empty.
  auto median_ms = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // Measures real time with the steady clock, not the test clock. Checking the status keeps a fast
  // refusal, say from a rate limit, from passing as a quick answer.
  auto timed = [&](const std::function<Answer()>& call, int want) {
    const auto started = std::chrono::steady_clock::now();
    const Answer a = call();
    EXPECT_EQ(a.status, want) << a.text;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  };
  struct Case {
    const char* name;
    int calls;
    std::function<Answer(int)> registered, unknown;
    int registered_status, unknown_status;
  };
  // Each link call signs up a new guest first, since a guest that was linked once would be refused
  // for that. The cost falls on both sides alike and pulls the ratio a little towards 1. The reset
  // row sends 200 requests for one address and expects 200 for each, so the default limits have to
  // allow that.
  const std::vector<Case> cases = {
      {"password reset", 200,
       [&](int) { return t.Post("/auth/v1/sendPasswordReset", Json{{"email", "taken@example.com"}}); },
       [&](int i) { return t.Post("/auth/v1/sendPasswordReset", Json{{"email", "ghost" + std::to_string(i) + "@example.com"}}); },
       200, 200},
      {"link", 15,
       [&](int) { return t.Post("/auth/v1/link", Creds("taken@example.com", "secret-2"), t.Anonymous().id_token); },
       [&](int i) {
         return t.Post("/auth/v1/link", Creds("free" + std::to_string(i) + "@example.com", "secret-2"), t.Anonymous().id_token);
       },
       409, 200},
  };
  for (const Case& c : cases) {
    std::vector<double> registered, unknown;
    // The two kinds alternate, so a machine that slows down halfway through burdens both medians
    // alike.
    for (int i = 0; i < c.calls; ++i) {
      registered.push_back(timed([&] { return c.registered(i); }, c.registered_status));
      unknown.push_back(timed([&] { return c.unknown(i); }, c.unknown_status));
    }
    const double ratio = median_ms(registered) / median_ms(unknown);
    // 0.4 is 1 / 2.5, so a registered address may be neither 2.5 times faster nor 2.5 times slower
    // than an unknown one.
    EXPECT_GT(ratio, 0.4) << c.name;
    EXPECT_LT(ratio, 2.5) << c.name;
  }
  t.server().auth().FlushResets();
}

TEST(AuthLimits, EveryAddressHasAnOverallBudget) {
  // Three requests per address, refilled at one per 1000 seconds. The budget is shared by all
  // limited routes: the three calls to /time use it up, and the very first auth call below is
  // refused.
  TestServer t([](ServerSettings& s) { s.rates.per_address = {3, 0.001}; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Get("/time").status, 200);
  const Answer limited = t.Get("/time");
  EXPECT_EQ(limited.status, 429);
  // Outside the auth API the refusal is called RATE_LIMITED; the auth route reports the same
  // exhausted budget in its own error form, with a kind.
  EXPECT_EQ(limited.body.value("error", ""), "RATE_LIMITED");
  ExpectAuthError(t.Post("/auth/v1/signUpAnonymous", Json::object()), 429, "TOO_MANY_REQUESTS", 13, "auth route");
  EXPECT_EQ(t.Get("/healthz").status, 200) << "the health check is not limited";
}

}  // namespace
}  // namespace orv::server
