/*
 * Signs a player in against the auth server and keeps one session: a user, a refresh token and a
 * short-lived id token. ServerAuthService is a thin front; the work is done in State, which
 * requests reach through weak pointers. Answers go through Post to a reader, and those carrying a
 * session through ApplySession, which stores it, saves it and signals a change of account. Calls
 * that need an id token go through AuthedPost, which gets one from IdToken and may refresh it
 * first. A generation counter separates answers of one session from the next.
 */
#include "services/auth/auth_service.h"

#include <algorithm>

#include "engine/platform/clock.h"
#include "engine/platform/http.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"

namespace orv::auth {
namespace {

constexpr const char* kOwner = "Auth";

// Numbers without an enumerator become Failure, so 3 gives Failure while 14 gives UserNotFound.
// Zero falls there too, so an error answer never reads as None. A new enumerator needs its case
// here or it arrives as Failure.
AuthErrorKind KindFromNumber(std::int64_t n) {
  switch (n) {
    case 1: case 2: case 4: case 5: case 8: case 10: case 11: case 12: case 13: case 14: case 15: case 19: case 23:
      return static_cast<AuthErrorKind>(n);
    default:
      return AuthErrorKind::Failure;
  }
}

// Turns an unsuccessful answer into an error that has a message whatever the body holds. The text
// is taken from "message", then "error", then the status, so an empty object with status 500 gives
// Failure and "HTTP 500".
AuthError ErrorOf(const HttpResponse& r) {
  if (!r.answered) return {AuthErrorKind::NetworkRequestFailed, r.error.empty() ? "No answer" : r.error};
  if (auto j = ParseJson(r.body); j && j->is_object()) {
    AuthError e;
    if (auto k = j->find("errorKind"); k != j->end() && k->is_number_integer())
      e.kind = KindFromNumber(k->get<std::int64_t>());
    if (auto m = j->find("message"); m != j->end() && m->is_string()) e.message = m->get<std::string>();
    if (e.message.empty())
      if (auto c = j->find("error"); c != j->end() && c->is_string()) e.message = c->get<std::string>();
    if (e.message.empty()) e.message = "HTTP " + std::to_string(r.status);
    return e;
  }
  return {AuthErrorKind::Failure, "HTTP " + std::to_string(r.status)};
}

// Reads server answers and the stored record alike. Only the uid is required; a field that is
// missing or of the wrong type keeps its default, which for is_anonymous is true.
std::optional<AuthUser> UserFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  AuthUser u;
  auto str = [&](const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  u.uid = str("uid");
  if (u.uid.empty()) return std::nullopt;
  u.email = str("email");
  if (auto it = j.find("isAnonymous"); it != j.end() && it->is_boolean()) u.is_anonymous = it->get<bool>();
  if (auto it = j.find("disabled"); it != j.end() && it->is_boolean()) u.disabled = it->get<bool>();
  if (auto it = j.find("providers"); it != j.end() && it->is_array()) {
    for (const auto& p : *it) {
      // Providers may be plain strings, as UserToJson writes them, or objects with a providerId.
      // The contains check has to come first, because operator[] on a const Json must not be given
      // an absent key.
      if (p.is_string()) u.provider_ids.push_back(p.get<std::string>());
      else if (p.is_object() && p.contains("providerId") && p["providerId"].is_string())
        u.provider_ids.push_back(p["providerId"].get<std::string>());
    }
  }
  return u;
}

// The key names must match those UserFromJson looks up, or a restart would lose the field or, for
// uid, the whole user.
Json UserToJson(const AuthUser& u) {
  return {{"uid", u.uid},
          {"email", u.email},
          {"isAnonymous", u.is_anonymous},
          {"providers", u.provider_ids},
          {"disabled", u.disabled}};
}

// The replace handler swaps invalid UTF-8 for a replacement character; the library's default would
// throw, here in the middle of a save or a request.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

struct ServerAuthService::State : std::enable_shared_from_this<State> {
  ServerAuthOptions options;
  // Both references are borrowed and must outlive the service, whose destructor still cancels
  // requests through http.
  HttpClient& http;
  PreferenceStore& prefs;
  std::optional<AuthUser> user;
  std::string refresh_token;  // secret
  // A stored refresh token whose user could not be read (secret); stays in the store until a
  // sign-in has tried it.
  std::string kept_refresh_token;
  std::string id_token;       // secret
  double id_token_expires = 0;  // monotonic seconds
  // Raised whenever the held session is replaced or dropped; answers of an older session are
  // not applied to a newer one.
  std::uint64_t generation = 0;
  // The refresh now under way, shared by callers that ask meanwhile, so that one refresh token is
  // not sent twice at once.
  std::optional<AuthTask<std::string>> refresh_in_flight;
  // Ids of requests still waiting for an answer, kept for the destructor to cancel.
  std::vector<HttpClient::RequestId> requests;
  Signal<> changed;

  // Trailing slashes are stripped because Post adds a path that begins with one.
  State(ServerAuthOptions o, HttpClient& h, PreferenceStore& p) : options(std::move(o)), http(h), prefs(p) {
    while (!options.base_url.empty() && options.base_url.back() == '/') options.base_url.pop_back();
  }

  void Restore() {
    // Without a token there is no session to restore, so a user record alone is not loaded.
    const std::string token = prefs.GetString(kRefreshTokenKey);
    if (token.empty()) return;
    // A user that cannot be read is kept under "<key>.unreadable".
    auto loaded = LoadStored<AuthUser>(prefs, kOwner, kUserKey, [](std::string_view text) -> std::optional<AuthUser> {
      auto j = ParseJson(text);
      return j ? UserFromJson(*j) : std::nullopt;
    });
    if (loaded.value) {
      // Only the user and the refresh token come back. The id token is not stored, so the first
      // IdToken call after a restart goes to the server.
      user = std::move(loaded.value);
      refresh_token = token;
      return;
    }
    // The token still names the account (a store cut short, a record lost): it starts signed out,
    // and the next sign-in takes the account back with it instead of making a new guest.
    log::Warn(kOwner, loaded.status == StoredRead::Unreadable
                          ? "the cached user could not be read; starting signed out with the session's token kept"
                          : "a session token without its user; starting signed out with the token kept");
    if (loaded.status == StoredRead::Unreadable) {
      prefs.DeleteKey(kUserKey);
      prefs.Save();
    }
    kept_refresh_token = token;
  }

  void Persist() {
    // The store holds both keys or neither. DropSession relies on the second branch: it clears the
    // fields first and then calls this to erase them.
    if (user && !refresh_token.empty()) {
      prefs.SetString(kUserKey, Dump(UserToJson(*user)));
      prefs.SetString(kRefreshTokenKey, refresh_token);
    } else {
      prefs.DeleteKey(kUserKey);
      prefs.DeleteKey(kRefreshTokenKey);
    }
    // The server replaced the old refresh token as it answered: a session held back with the
    // boot's saves and lost in a crash would send a token the server already revoked.
    const bool saved = prefs.Save();
    if (!saved || !prefs.SaveKeysNow({kUserKey, kRefreshTokenKey}))
      log::Warn(kOwner, "the session could not be written to the preference store");
  }

  void Post(const std::string& path, const Json& body, const std::string& bearer,
            std::function<void(State&, const HttpResponse&)> done) {
    HttpHeaders headers{{"Content-Type", "application/json; charset=UTF-8"}};
    if (!bearer.empty()) headers.emplace_back("Authorization", "Bearer " + bearer);
    HttpOptions opts;
    opts.connect_timeout_seconds = options.connect_timeout_seconds;
    opts.timeout_seconds = options.timeout_seconds;
    // The callback holds State weakly, so a pending request does not keep it alive after the
    // service is destroyed.
    std::weak_ptr<State> weak = weak_from_this();
    // The id is known only once http.Post returns, after the callback has been built, so the two
    // share it through a pointer.
    auto id = std::make_shared<HttpClient::RequestId>(0);
    *id = http.Post(options.base_url + "/auth/v1/" + path, Dump(body), std::move(headers), opts,
                    [weak, id, path, done = std::move(done)](HttpResponse r) {
                      // The lock also keeps State alive while done runs, even if a listener or a
                      // task callback destroys the service.
                      auto self = weak.lock();
                      if (!self) return;
                      // Removed before done runs, so the list names only requests still open.
                      std::erase(self->requests, *id);
                      // An answer that breaks a reader must still settle the caller's task: it is
                      // handed on again as no answer, whose path every reader takes without reading.
                      try {
                        done(*self, r);
                      } catch (const std::exception& e) {
                        log::Error(kOwner, "the answer to " + path + " could not be read: " + e.what());
                        HttpResponse failed;
                        failed.error = std::string("Unreadable answer: ") + e.what();
                        try {
                          done(*self, failed);
                        } catch (const std::exception& again) {
                          log::Error(kOwner, std::string("a failed answer could not be handled: ") + again.what());
                        }
                      }
                    });
    if (*id != 0) requests.push_back(*id);
  }

  // Takes a session answer ({uid, idToken, refreshToken, expiresIn, user}); false when unreadable.
  bool ApplySession(const HttpResponse& r) {
    auto j = ParseJson(r.body);
    if (!j || !j->is_object()) return false;
    auto u = j->contains("user") ? UserFromJson((*j)["user"]) : std::nullopt;
    const auto str = [&](const char* name) {
      auto it = j->find(name);
      return it != j->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string id = str("idToken");
    const std::string refresh = str("refreshToken");
    // A lifetime past a day is no answer this server gives; held so the expiry stays a plain time.
    std::int64_t expires_in = 0;
    // A missing or non-integer lifetime leaves 0, and the next IdToken call then refreshes. 3600
    // is kept, -5 becomes 0 and 100000 becomes 86400.
    if (auto it = j->find("expiresIn"); it != j->end() && it->is_number_integer())
      expires_in = std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 86400);
    // Nothing has been changed up to here, so an incomplete answer leaves the held session as it
    // was.
    if (!u || id.empty() || refresh.empty()) return false;
    // Must be worked out before the new user is moved in. Having had no user counts as a change.
    const bool other_user = !user || user->uid != u->uid;
    user = std::move(u);
    id_token = id;
    refresh_token = refresh;
    id_token_expires = clock::MonotonicSeconds() + static_cast<double>(expires_in);
    Persist();
    // A refresh or a link returns the same uid and leaves the generation alone, so calls waiting
    // on that refresh go on. Listeners are told last, when the new session is complete and has
    // been handed to the store.
    if (other_user) {
      ++generation;
      refresh_in_flight.reset();
      changed.Emit();
    }
    return true;
  }

  // Forgets the session in memory and in the store, the kept token included. The signal needs a
  // user to have been held, so a second drop in a row, as when a refused refresh drops and Reload
  // then drops again, stays silent.
  void DropSession(bool notify) {
    const bool had = user.has_value();
    kept_refresh_token.clear();
    user.reset();
    refresh_token.clear();
    id_token.clear();
    id_token_expires = 0;
    // Raised even when no user was held, so a refresh still on its way is rejected when it
    // answers.
    ++generation;
    refresh_in_flight.reset();
    Persist();
    if (had && notify) changed.Emit();
  }

  AuthTask<AuthUser> SessionCall(const std::string& path, Json body, const std::string& bearer) {
    auto task = AuthTask<AuthUser>::Pending();
    Post(path, body, bearer, [task](State& s, const HttpResponse& r) {
      // ApplySession comes last in the condition because it changes the session; it must run only
      // for a 200. It also emits the change, so listeners hear of the new user before the caller's
      // task resolves.
      if (r.answered && r.status == 200 && s.ApplySession(r)) {
        log::Info(kOwner, "signed in as " + s.user->uid + (s.user->is_anonymous ? " (guest)" : ""));
        task.Resolve(*s.user);
      } else {
        // For a 200 with an unusable body ErrorOf could say little more than "HTTP 200", so that
        // case gets its own message.
        task.Reject(r.answered && r.status == 200 ? AuthError{AuthErrorKind::Failure, "Unreadable answer"} : ErrorOf(r));
      }
    });
    return task;
  }

  AuthTask<std::string> Refresh() {
    if (refresh_in_flight) return *refresh_in_flight;
    auto task = AuthTask<std::string>::Pending();
    // Stored before the request goes out, and every later caller gets a copy that shares this
    // outcome.
    refresh_in_flight = task;
    const std::uint64_t gen = generation;
    Post("token", {{"refreshToken", refresh_token}}, {}, [task, gen](State& s, const HttpResponse& r) {
      // The in-flight slot is left alone here: the change of session has already cleared it, and
      // it may hold the newer session's refresh.
      if (gen != s.generation) return task.Reject({AuthErrorKind::Failure, "The session changed"});
      // Cleared before the task settles, since its callbacks may ask for a token again and would
      // otherwise be handed this finished task.
      s.refresh_in_flight.reset();
      if (r.answered && r.status == 200 && s.ApplySession(r)) return task.Resolve(s.id_token);
      const AuthError e = r.answered && r.status == 200 ? AuthError{AuthErrorKind::Failure, "Unreadable answer"}
                                                        : ErrorOf(r);
      // A session the server no longer honours cannot come back: forget it, as a sign-out.
      if (e.kind == AuthErrorKind::InvalidToken || e.kind == AuthErrorKind::UserNotFound ||
          e.kind == AuthErrorKind::UserDisabled) {
        log::Warn(kOwner, "the session of " + (s.user ? s.user->uid : std::string("?")) +
                              " ended on the server (" + e.message + ")");
        s.DropSession(true);
      }
      task.Reject(e);
    });
    return task;
  }

  AuthTask<std::string> IdToken(bool force) {
    if (!user || refresh_token.empty()) return AuthTask<std::string>::Failed(AuthErrorKind::Failure, "No user");
    // With a margin of 300 and a token good for 3600 seconds, the held token is handed out for the
    // first 3300 seconds; after that a refresh comes first. The clock is monotonic, so changing
    // the device's date does not matter.
    if (!force && !id_token.empty() &&
        clock::MonotonicSeconds() + options.refresh_margin_seconds < id_token_expires)
      return AuthTask<std::string>::Succeeded(id_token);
    return Refresh();
  }

  // A call with the id token, sent once more with a refreshed token after a 401.
  void AuthedPost(const std::string& path, Json body,
                  std::function<void(State&, const HttpResponse&)> done, bool retried = false) {
    const std::uint64_t gen = generation;
    // The retried flag doubles as force: the first attempt may use the held token, while the
    // second must fetch a new one, as the server has just refused the old one.
    IdToken(retried).OnCompleted([weak = weak_from_this(), path, body, done, retried, gen](const AuthTask<std::string>& t) {
      auto self = weak.lock();
      if (!self) return;
      // A failed token is reported before the session check: a refresh the server refused drops
      // the session itself, and its kind (account deleted, disabled) is what the caller needs.
      if (t.IsFaulted()) {
        HttpResponse r;
        // The token error is dressed as an HTTP answer so that done needs one error path. A
        // network failure stays unanswered; UserDisabled becomes a 400 with errorKind 5, which
        // ErrorOf turns back into UserDisabled.
        r.answered = t.Error().kind != AuthErrorKind::NetworkRequestFailed;
        r.error = t.Error().message;
        r.status = r.answered ? 400 : 0;
        r.body = r.answered ? Dump({{"success", false}, {"errorKind", static_cast<int>(t.Error().kind)},
                                    {"message", t.Error().message}})
                            : std::string();
        return done(*self, r);
      }
      // The token now held may belong to another account, and the call was meant for the earlier
      // one, so it is not sent.
      if (gen != self->generation) {
        HttpResponse r;
        r.answered = true;
        r.status = 409;
        r.body = R"({"success":false,"errorKind":1,"message":"The session changed"})";
        return done(*self, r);
      }
      self->Post(path, body, t.Result(), [path, body, done, retried](State& s, const HttpResponse& r) {
        // The retry passes true, so a second 401 goes to done and a call is sent at most twice.
        if (r.answered && r.status == 401 && !retried) return s.AuthedPost(path, body, done, true);
        done(s, r);
      });
    });
  }
};

// State must be owned by a shared_ptr, since Post relies on weak_from_this. Restore runs here, so
// CurrentUser is right as soon as construction ends, and no change is signalled for it.
ServerAuthService::ServerAuthService(ServerAuthOptions options, HttpClient& http, PreferenceStore& prefs)
    : state_(std::make_shared<State>(std::move(options), http, prefs)) {
  state_->Restore();
  if (state_->user) log::Info(kOwner, "restored user " + state_->user->uid);
}

ServerAuthService::~ServerAuthService() {
  for (auto id : state_->requests) state_->http.Cancel(id);
}

// The reference shows the live session and changes with it; copy the user to keep it across a
// sign-in or sign-out.
const std::optional<AuthUser>& ServerAuthService::CurrentUser() const { return state_->user; }

Signal<>& ServerAuthService::StateChanged() { return state_->changed; }

AuthTask<AuthUser> ServerAuthService::Reload() {
  if (!state_->user) return AuthTask<AuthUser>::Failed(AuthErrorKind::UserNotFound, "No user");
  auto task = AuthTask<AuthUser>::Pending();
  state_->AuthedPost("lookup", Json::object(), [task](State& s, const HttpResponse& r) {
    if (r.answered && r.status == 200) {
      auto j = ParseJson(r.body);
      auto u = j && j->is_object() && j->contains("user") ? UserFromJson((*j)["user"]) : std::nullopt;
      // An answer about another uid is not applied, as the account may have changed while the
      // request was out.
      if (u && s.user && u->uid == s.user->uid) {
        // The uid is the same, so the record is updated and saved without raising StateChanged.
        s.user = std::move(u);
        s.Persist();
        return task.Resolve(*s.user);
      }
      return task.Reject({AuthErrorKind::Failure, "Unreadable answer"});
    }
    const AuthError e = ErrorOf(r);
    if (e.kind == AuthErrorKind::UserNotFound || e.kind == AuthErrorKind::UserDisabled) s.DropSession(true);
    task.Reject(e);
  });
  return task;
}

AuthTask<AuthUser> ServerAuthService::SignInAnonymously() {
  // A kept token matters only while nobody is signed in. An e-mail sign-in does not clear it,
  // hence the check on the user.
  if (state_->user || state_->kept_refresh_token.empty())
    return state_->SessionCall("signUpAnonymous", Json::object(), {});
  // The kept token goes first: a new guest would overwrite the only key to the account.
  auto task = AuthTask<AuthUser>::Pending();
  const std::string kept = state_->kept_refresh_token;
  state_->Post("token", {{"refreshToken", kept}}, {}, [task, kept](State& s, const HttpResponse& r) {
    // The token acts as the attempt's identity: if a sign-out or another attempt has cleared it,
    // this answer comes too late.
    if (s.kept_refresh_token != kept) return task.Reject({AuthErrorKind::Failure, "The session changed"});
    if (r.answered && r.status == 200 && s.ApplySession(r)) {
      // ApplySession does not touch the kept token, so it is cleared here once the account is
      // back.
      s.kept_refresh_token.clear();
      log::Info(kOwner, "signed in again as " + s.user->uid + " with the kept session token");
      return task.Resolve(*s.user);
    }
    const AuthError e = r.answered && r.status == 200 ? AuthError{AuthErrorKind::Failure, "Unreadable answer"}
                                                      : ErrorOf(r);
    // Only a token the server no longer honours gives way to a new guest; anything else (no
    // network, a server error) keeps it for the next try.
    if (e.kind != AuthErrorKind::InvalidToken && e.kind != AuthErrorKind::UserNotFound &&
        e.kind != AuthErrorKind::UserDisabled)
      return task.Reject(e);
    log::Warn(kOwner, "the kept session token was refused (" + e.message + "); starting a new guest");
    // Cleared in memory only. The store keeps its copy until the guest's session overwrites it, so
    // if the guest sign-up fails, the next start finds the token again.
    s.kept_refresh_token.clear();
    s.SessionCall("signUpAnonymous", Json::object(), {}).OnCompleted([task](const AuthTask<AuthUser>& t) {
      if (t.IsSucceeded()) task.Resolve(t.Result());
      else task.Reject(t.Error());
    });
  });
  return task;
}

// The current session stays in place until the answer is applied, so a wrong password does not
// sign the player out.
AuthTask<AuthUser> ServerAuthService::SignInWithEmail(const std::string& email, const std::string& password) {
  return state_->SessionCall("signIn", {{"email", email}, {"password", password}}, {});
}

AuthTask<AuthUser> ServerAuthService::CreateUserWithEmail(const std::string& email, const std::string& password) {
  return state_->SessionCall("signUp", {{"email", email}, {"password", password}}, {});
}

AuthTask<AuthUser> ServerAuthService::LinkWithCredential(const EmailCredential& credential) {
  if (!state_->user) return AuthTask<AuthUser>::Failed(AuthErrorKind::Failure, "No user");
  auto task = AuthTask<AuthUser>::Pending();
  const std::string uid = state_->user->uid;
  state_->AuthedPost("link", {{"email", credential.email}, {"password", credential.password}},
                     [task, uid](State& s, const HttpResponse& r) {
                       // The uid is compared before ApplySession runs; otherwise a late answer
                       // would put the old account back over a newer one.
                       if (r.answered && r.status == 200 && s.user && s.user->uid == uid && s.ApplySession(r)) {
                         log::Info(kOwner, "linked an e-mail credential to " + uid);
                         return task.Resolve(*s.user);
                       }
                       task.Reject(r.answered && r.status == 200
                                       ? AuthError{AuthErrorKind::Failure, "The session changed"}
                                       : ErrorOf(r));
                     });
  return task;
}

// Needs no user and leaves the session untouched; success only means that the server answered 200.
AuthTask<Done> ServerAuthService::SendPasswordResetEmail(const std::string& email) {
  auto task = AuthTask<Done>::Pending();
  state_->Post("sendPasswordReset", {{"email", email}}, {}, [task](State&, const HttpResponse& r) {
    if (r.answered && r.status == 200) return task.Resolve({});
    task.Reject(ErrorOf(r));
  });
  return task;
}

// The request copies the refresh token and the log line reads the uid, so both must come before
// DropSession clears them.
void ServerAuthService::SignOut() {
  if (!state_->refresh_token.empty()) {
    // Revoked on the server when it can be reached; the local sign-out does not wait for it.
    state_->Post("signOut", {{"refreshToken", state_->refresh_token}}, {}, [](State&, const HttpResponse&) {});
  }
  if (state_->user) log::Info(kOwner, "signed out " + state_->user->uid);
  state_->DropSession(true);
}

AuthTask<std::string> ServerAuthService::GetIdToken(bool force_refresh) { return state_->IdToken(force_refresh); }

}  // namespace orv::auth
