// The /auth/v1 operations through the auth core, without sockets, on a fresh in-memory store per
// input. The first byte picks the operation, the rest is its JSON body, read member by member as
// the front reads it ("email", "password", "refreshToken", "token", "newPassword"; a "bearer"
// member stands in for the Authorization header). Every refusal carries a kind with an error
// status; every session's id token verifies to its user and its refresh token works; a new
// e-mail account signs in with what it signed up with; linking keeps the uid.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_quiet_log.h"
#include "server/auth/auth_service.h"
#include "server/mail/mailer.h"
#include "fuzz/fuzz_server_stores.h"

namespace {

using namespace orv::server;

std::string Member(const orv::Json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

void CheckFailure(const AuthFailure& f) {
  ORV_FUZZ_CHECK(f.kind != AuthErrorKind::None && !f.message.empty());
  const int status = AuthErrorInfoOf(f.kind).http_status;
  ORV_FUZZ_CHECK(status >= 400 && status <= 599);
}

template <typename T>
void CheckOutcome(const Outcome<T>& o) {
  if (!o.ok()) CheckFailure(o.error);
}

void CheckSession(AuthService& auth, const Outcome<AuthSession>& o) {
  CheckOutcome(o);
  if (!o.ok()) return;
  const AuthSession& s = *o.value;
  const VerifiedCaller v = auth.Verify(s.id_token);
  ORV_FUZZ_CHECK(v.status == VerifiedCaller::Status::Valid && v.user.uid == s.user.uid);
  const auto refreshed = auth.Refresh(s.refresh_token);
  ORV_FUZZ_CHECK(refreshed.ok() && refreshed.value->user.uid == s.user.uid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t op = data[0] % 10;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto body = text.empty() ? std::optional<orv::Json>(orv::Json::object()) : orv::ParseJson(text);
  if (!body || !body->is_object()) return 0;  // the front answers 400 before any operation runs

  FuzzStores stores;
  ServerSettings settings;
  settings.token_key = orv::Bytes(32, 0x5A);
  settings.password_cost = PasswordCost::Minimum();
  RateLimiter limiter;
  std::int64_t now = 1'800'000'000'000;
  Mailer mailer(*stores.outbox, settings.mail, [&now] { return now; });
  AuthService auth(*stores.accounts, settings, limiter, mailer, [&now] { return now; });

  const auto pilot = auth.SignUpWithEmail("pilot@example.com", "secret-pass");
  const auto guest = auth.SignUpAnonymous();
  ORV_FUZZ_CHECK(pilot.ok() && guest.ok());
  now += 1000;

  // The caller of a bearer operation: the guest, or the token the body names.
  const std::string bearer = body->contains("bearer") ? Member(*body, "bearer") : guest.value->id_token;
  const VerifiedCaller caller = auth.Verify(bearer);
  if (caller.status == VerifiedCaller::Status::Valid) ORV_FUZZ_CHECK(!caller.user.uid.empty());
  const bool known = caller.status == VerifiedCaller::Status::Valid;

  const std::string email = Member(*body, "email");
  const std::string password = Member(*body, "password");
  switch (op) {
    case 0: CheckSession(auth, auth.SignUpAnonymous()); break;
    case 1: {
      const auto r = auth.SignUpWithEmail(email, password);
      CheckSession(auth, r);
      if (r.ok()) {
        const auto in = auth.SignInWithEmail(email, password);
        ORV_FUZZ_CHECK(in.ok() && in.value->user.uid == r.value->user.uid);
        ORV_FUZZ_CHECK(r.value->user.email == *NormaliseEmail(email));
      }
      break;
    }
    case 2: {
      const auto r = auth.SignInWithEmail(email, password);
      CheckSession(auth, r);
      if (r.ok()) ORV_FUZZ_CHECK(r.value->user.uid == pilot.value->user.uid);
      break;
    }
    case 3:
      if (known) {
        const auto r = auth.LinkEmail(caller.user.uid, email, password);
        CheckSession(auth, r);
        if (r.ok()) ORV_FUZZ_CHECK(r.value->user.uid == caller.user.uid && !r.value->user.anonymous());
      }
      break;
    case 4: CheckSession(auth, auth.Refresh(Member(*body, "refreshToken"))); break;
    case 5:
      if (known) {
        const auto r = auth.Lookup(caller.user.uid);
        ORV_FUZZ_CHECK(r.ok() && r.value->uid == caller.user.uid);
      }
      break;
    case 6: CheckOutcome(auth.SendPasswordReset(email)); break;
    case 7: CheckOutcome(auth.ResetPassword(Member(*body, "token"), Member(*body, "newPassword"))); break;
    case 8: CheckOutcome(auth.SignOut(Member(*body, "refreshToken"))); break;
    case 9:
      if (known) {
        CheckOutcome(auth.DeleteAccount(caller.user.uid));
        ORV_FUZZ_CHECK(auth.Verify(bearer).status == VerifiedCaller::Status::Deleted);
      }
      break;
  }
  // The seeded account is untouched by anything the body says, unless it was the one deleted.
  if (!(op == 9 && known && caller.user.uid == pilot.value->user.uid))
    ORV_FUZZ_CHECK(auth.SignInWithEmail("pilot@example.com", "secret-pass").ok());
  return 0;
}
