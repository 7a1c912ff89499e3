/*
 * Turns requests under /auth/v1/ into calls on the AuthService, and their outcomes into JSON
 * answers. RegisterAuthRoutes fills a table from operation name to lambda; one POST prefix route
 * picks a thread lane by that name, then its handler finds the lambda, parses the body and runs
 * it. Failures leave through AuthErrorJson, which takes code and kind from the table in
 * auth_errors. The reset page differs: a GET shows a form, and its post is answered in HTML. The
 * handlers keep references to the host, service, limiter and settings, so those must outlive the
 * routes.
 */
#include "server/auth/auth_api.h"

#include <map>
#include <memory>

#include "server/core/address_group.h"

namespace orv::server {
namespace {

using http::Request;
using http::Response;

Json UserJson(const UserRecord& u) {
  // Starts as an array so that a guest answers with an empty list, not null.
  Json providers = Json::array();
  if (!u.anonymous()) providers.push_back({{"providerId", "password"}});
  return {{"uid", u.uid},
          {"email", u.email},
          {"isAnonymous", u.anonymous()},
          {"providers", std::move(providers)},
          {"disabled", u.disabled},
          {"createdAtMs", u.created_ms}};
}

}  // namespace

// Code and number both come from the table row, so they agree even for a kind that has no row: it
// goes out as FAILURE with errorKind 1.
std::string AuthErrorJson(const AuthFailure& f) {
  const auto& info = AuthErrorInfoOf(f.kind);
  Json j = {{"success", false},
            {"error", std::string(info.code)},
            {"errorKind", static_cast<int>(info.kind)},
            {"message", f.message}};
  // Present only when there is a wait to report; a client must not expect it on every 429.
  if (f.retry_after_ms > 0) j["retryAfterMs"] = f.retry_after_ms;
  return Dump(j);
}

void SendAuthError(Response& res, const AuthFailure& f) {
  SendJson(res, AuthErrorInfoOf(f.kind).http_status, AuthErrorJson(f));
}

namespace {

void SendSession(Response& res, const AuthSession& s) {
  SendJson(res, 200,
           Dump({{"success", true},
                 {"uid", s.user.uid},
                 {"idToken", s.id_token},
                 {"refreshToken", s.refresh_token},
                 {"expiresIn", s.expires_in},
                 {"user", UserJson(s.user)}}));
}

// Escapes both kinds of quote, so the result fits in a quoted attribute as well as in text. One
// pass over the input keeps escapes from being escaped again: "<" gives "&lt;", never "&amp;lt;".
std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The title is escaped here, but inner goes in as it stands: callers must escape whatever they did
// not write themselves.
void SendHtml(Response& res, int status, const std::string& title, const std::string& inner) {
  // The page holds a secret token: no caching, no framing, no referrer, no scripts.
  res.SetHeader("Cache-Control", "no-store");
  res.SetHeader("Referrer-Policy", "no-referrer");
  res.SetHeader("X-Frame-Options", "DENY");
  // Inline styles are let through for the style element below. The form target needs its own entry
  // because default-src does not cover it.
  res.SetHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  res.Set(status, "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                  "content=\"width=device-width\"><title>" +
                      HtmlEscape(title) +
                      "</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em}"
                      "input{display:block;width:100%;margin:.5em 0;padding:.4em}</style></head><body><h1>" +
                      HtmlEscape(title) + "</h1>" + inner + "</body></html>",
          "text/html; charset=utf-8");
}

}  // namespace

bool IsAuthPath(const std::string& path) { return path.rfind("/auth/", 0) == 0; }

// Sends nothing, unlike the caller lambda below, and keeps a deleted account apart from an unknown
// one so that the code asking can tell them apart.
BearerCaller BearerOf(AuthService& auth, const Request& req) {
  const auto v = auth.Verify(BearerToken(req));
  BearerCaller c;
  switch (v.status) {
    case VerifiedCaller::Status::Valid: c.status = BearerCaller::Status::Valid; break;
    case VerifiedCaller::Status::BadToken: c.status = BearerCaller::Status::BadToken; break;
    case VerifiedCaller::Status::Disabled: c.status = BearerCaller::Status::Disabled; break;
    case VerifiedCaller::Status::Deleted: c.status = BearerCaller::Status::Deleted; break;
    default: c.status = BearerCaller::Status::NoSuchUser;
  }
  // Verify also fills in the user of a disabled account; here the record and session are passed on
  // for a valid caller alone.
  if (c.status == BearerCaller::Status::Valid) {
    c.user = v.user;
    c.session = v.claims.session;
  }
  return c;
}

void RegisterAuthRoutes(RouteHost& host, AuthService& auth, RateLimiter& limiter, const ServerSettings& settings,
                        NowMs now) {
  using AuthOp = std::function<void(const Request&, Response&, const Json& body, const std::string& address)>;
  // Shared because the handler runs long after this function has returned. The table is complete
  // before the route is added and is only read from then on, so it needs no lock.
  auto ops = std::make_shared<std::map<std::string, AuthOp>>();
  auto& a = auth;

  // Calls that create accounts take a second, slower bucket per address.
  auto signup_allowed = [&limiter, &settings, now](Response& res, const std::string& address) {
    // Runs before the service checks anything, so a sign-up with a malformed address or a weak
    // password draws on the bucket too.
    if (const auto d = limiter.Take("signup:" + AddressGroup(address), settings.rates.signup_per_address, now());
        !d.allowed) {
      SendAuthError(res, {AuthErrorKind::TooManyRequests, "Too many new accounts from this address", d.retry_after_ms});
      return false;
    }
    return true;
  };
  // The caller of a bearer call, or an answer already sent.
  auto caller = [&auth](const Request& req, Response& res) -> std::optional<UserRecord> {
    const auto v = auth.Verify(BearerToken(req));
    switch (v.status) {
      case VerifiedCaller::Status::Valid:
        return v.user;
      case VerifiedCaller::Status::BadToken:
        // Sent with 401 by hand: the table gives InvalidToken 400, which suits a bad refresh or
        // reset token in a body but not a failed bearer check.
        SendJson(res, 401, AuthErrorJson({AuthErrorKind::InvalidToken, "The id token is not valid"}));
        return std::nullopt;
      case VerifiedCaller::Status::Disabled:
        SendAuthError(res, {AuthErrorKind::UserDisabled, "The account is disabled"});
        return std::nullopt;
      // Deleted and unknown users both end here and answer 404.
      default:
        SendAuthError(res, {AuthErrorKind::UserNotFound, "No such user"});
        return std::nullopt;
    }
  };

  (*ops)["signUpAnonymous"] = [&a, signup_allowed](const Request&, Response& res, const Json&, const std::string& addr) {
    if (!signup_allowed(res, addr)) return;
    auto r = a.SignUpAnonymous();
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["signUp"] = [&a, signup_allowed](const Request&, Response& res, const Json& b, const std::string& addr) {
    if (!signup_allowed(res, addr)) return;
    auto r = a.SignUpWithEmail(StringMember(b, "email"), StringMember(b, "password"));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["signIn"] = [&a](const Request&, Response& res, const Json& b, const std::string& addr) {
    // The group size must match the one in auth_route.lane: the service remembers this string with
    // the e-mail, and SignedInLately finds the entry only under the same string.
    auto r = a.SignInWithEmail(StringMember(b, "email"), StringMember(b, "password"), AddressGroup(addr, 24));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["link"] = [&a, caller](const Request& req, Response& res, const Json& b, const std::string&) {
    // The account to change comes from the bearer token, never from the body. Linking revokes the
    // guest's refresh tokens, so the client has to adopt the session in this answer.
    auto u = caller(req, res);
    if (!u) return;
    auto r = a.LinkEmail(u->uid, StringMember(b, "email"), StringMember(b, "password"));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["token"] = [&a](const Request&, Response& res, const Json& b, const std::string&) {
    // Asks for no bearer token, since the id token may already have expired when a client
    // refreshes.
    auto r = a.Refresh(StringMember(b, "refreshToken"));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["lookup"] = [&a, caller](const Request& req, Response& res, const Json&, const std::string&) {
    auto u = caller(req, res);
    if (!u) return;
    // Reads the store again because the record from caller may come from the service's user cache.
    auto r = a.Lookup(u->uid);
    if (!r.ok()) return SendAuthError(res, r.error);
    SendJson(res, 200, Dump({{"success", true}, {"user", UserJson(*r.value)}}));
  };
  (*ops)["sendPasswordReset"] = [&a](const Request&, Response& res, const Json& b, const std::string& addr) {
    // Success means the request was queued, not that a mail went out: the service's reset thread
    // looks up the account later, and an address without one gets this same answer.
    auto r = a.SendPasswordReset(StringMember(b, "email"), AddressGroup(addr, 24));
    r.ok() ? SendJson(res, 200, R"({"success":true})") : SendAuthError(res, r.error);
  };
  (*ops)["resetPassword"] = [&a](const Request&, Response& res, const Json& b, const std::string&) {
    auto r = a.ResetPassword(StringMember(b, "token"), StringMember(b, "newPassword"));
    r.ok() ? SendJson(res, 200, R"({"success":true})") : SendAuthError(res, r.error);
  };
  (*ops)["signOut"] = [&a](const Request&, Response& res, const Json& b, const std::string&) {
    // The outcome is ignored because SignOut returns Ok even for an empty or unknown token;
    // signing out twice is no error.
    a.SignOut(StringMember(b, "refreshToken"));
    SendJson(res, 200, R"({"success":true})");
  };
  (*ops)["deleteAccount"] = [&a, caller](const Request& req, Response& res, const Json&, const std::string&) {
    auto u = caller(req, res);
    if (!u) return;
    auto r = a.DeleteAccount(u->uid);
    r.ok() ? SendJson(res, 200, R"({"success":true})") : SendAuthError(res, r.error);
  };

  constexpr std::string_view kAuthPrefix = "/auth/v1/";
  http::Route auth_route;
  auth_route.method = "POST";
  auth_route.path = std::string(kAuthPrefix);
  auth_route.prefix = true;
  // The operations that hash a password run on the hashing pool, so a crowd of sign-ins can
  // hold only those threads.
  // A sign-in from where the account signed in lately takes the pool's reserved share.
  auth_route.lane = [&auth, &host, kAuthPrefix](const Request& req) {
    // The prefix is 9 characters long, so "/auth/v1/signIn" gives "signIn". The substr relies on
    // the route matching by prefix, as a shorter path would throw.
    const std::string_view op = std::string_view(req.path).substr(kAuthPrefix.size());
    // Choosing a lane means parsing the body an extra time, so this is kept to small ones. A
    // larger or malformed sign-in is not refused here; it takes the ordinary Cpu lane.
    if (op == "signIn" && req.body.size() <= 4096) {
      if (const auto b = ParseJson(req.body); b && b->is_object() &&
                                              auth.SignedInLately(StringMember(*b, "email"), AddressGroup(host.ClientAddress(req), 24)))
        return http::Lane::CpuFirst;
    }
    return op == "signUp" || op == "signIn" || op == "link" || op == "resetPassword" ? http::Lane::Cpu
                                                                                    : http::Lane::Worker;
  };
  // The body gives the wait in milliseconds and the header in seconds, 1000 and 1; change them
  // together.
  auth_route.busy = [](const Request&, Response& res) {
    constexpr std::int64_t kRetryMs = 1000;
    SendAuthError(res, {AuthErrorKind::TooManyRequests, "The server is busy; try again shortly", kRetryMs});
    res.SetHeader("Retry-After", "1");
  };
  auth_route.handler = host.Wrap([&auth, ops, kAuthPrefix](const Request& req, Response& res, const std::string& addr) {
    const std::string op = req.path.substr(kAuthPrefix.size());
    const auto it = ops->find(op);
    if (it == ops->end()) return SendJson(res, 400, AuthErrorJson({AuthErrorKind::Failure, "Unknown operation"}));
    // The reset page posts a form; everything else posts JSON.
    const bool form = req.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    // A form sent to any other operation falls through to the JSON check below.
    if (form && it->first == "resetPassword") {
      auto r = auth.ResetPassword(req.Param("token"), req.Param("newPassword"));
      if (r.ok()) return SendHtml(res, 200, "Password changed", "<p>Your new password is set. Sign in with it in the game.</p>");
      return SendHtml(res, AuthErrorInfoOf(r.error.kind).http_status, "Password not changed",
                      "<p>" + HtmlEscape(r.error.message) + "</p>");
    }
    // Checked for every operation, even those such as lookup that ignore the body.
    const auto body = BodyObject(req);
    if (!body) return SendJson(res, 400, AuthErrorJson({AuthErrorKind::Failure, "The body must be a JSON object"}));
    it->second(req, res, *body, addr);
  });
  host.front().Add(std::move(auth_route));

  // Only shows the form and leaves the token unspent, so the link can be opened repeatedly until a
  // post uses it.
  host.front().Get("/auth/v1/resetPassword", host.Wrap([](const Request& req, Response& res, const std::string&) {
               const std::string token = req.Param("token");
               if (token.empty() || token.size() > 512)
                 return SendHtml(res, 400, "Reset link not valid", "<p>Ask for a new reset mail in the game.</p>");
               // The minimum length comes from the service's constant, so form and CheckPassword
               // agree; both count UTF-16 units. The service still decides.
               SendHtml(res, 200, "Choose a new password",
                        "<form method=\"post\" action=\"/auth/v1/resetPassword\">"
                        "<input type=\"hidden\" name=\"token\" value=\"" + HtmlEscape(token) + "\">"
                        "<label>New password<input type=\"password\" name=\"newPassword\" minlength=\"" +
                            std::to_string(AuthService::kMinPasswordChars) +
                            "\" required autocomplete=\"new-password\"></label>"
                            "<input type=\"submit\" value=\"Set password\"></form>");
             }));

}

}  // namespace orv::server
