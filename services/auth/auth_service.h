#pragma once
// The client's authentication service: the user it holds (cached across restarts), a
// state-change notification, anonymous and e-mail sign-in, linking an e-mail credential to the
// guest, password-reset mail, sign-out, reload and id tokens with forced refresh. Operations
// answer with tasks that complete on the main thread and that callers poll once per frame or
// give a completion callback; a failed task carries an error kind of the list below.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"

namespace orv {
class HttpClient;
class PreferenceStore;
}  // namespace orv

namespace orv::auth {

// The numbers are the service's error codes; the game's account flows word them.
enum class AuthErrorKind : int {
  None = 0,
  Failure = 1,
  InvalidToken = 2,  // the stored session is no longer valid (revoked, expired)
  InvalidCredential = 4,
  UserDisabled = 5,
  EmailAlreadyInUse = 8,
  CredentialAlreadyInUse = 10,
  InvalidEmail = 11,
  WrongPassword = 12,
  TooManyRequests = 13,
  UserNotFound = 14,
  ProviderAlreadyLinked = 15,
  NetworkRequestFailed = 19,
  WeakPassword = 23,
};

struct AuthError {
  AuthErrorKind kind = AuthErrorKind::Failure;
  std::string message;
};

struct AuthUser {
  std::string uid;
  std::string email;  // empty for a guest
  bool is_anonymous = true;
  std::vector<std::string> provider_ids;  // "password" once an e-mail credential is linked
  bool disabled = false;

  friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

// An e-mail-and-password credential, made to be linked to the guest.
struct EmailCredential {
  std::string email;
  std::string password;
};

struct Done {};

// One asynchronous result. Copies share the outcome; it changes only on the main thread.
template <class T>
class AuthTask {
 public:
  using Callback = std::function<void(const AuthTask&)>;

  static AuthTask Pending() {
    AuthTask t;
    t.state_ = std::make_shared<State>();
    return t;
  }
  static AuthTask Succeeded(T value) {
    auto t = Pending();
    t.Resolve(std::move(value));
    return t;
  }
  static AuthTask Failed(AuthErrorKind kind, std::string message) {
    auto t = Pending();
    t.Reject({kind, std::move(message)});
    return t;
  }

  bool valid() const { return state_ != nullptr; }
  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return IsCompleted() && !state_->value; }
  bool IsSucceeded() const { return IsCompleted() && state_->value.has_value(); }
  // Only when IsSucceeded().
  const T& Result() const { return *state_->value; }
  // Only when IsFaulted().
  const AuthError& Error() const { return state_->error; }

  // Runs at once when already completed, else on completion (main thread).
  void OnCompleted(Callback cb) const {
    if (!state_ || !cb) return;
    if (state_->done) cb(*this);
    else state_->callbacks.push_back(std::move(cb));
  }

  // Producer side; the first completion wins.
  void Resolve(T value) const {
    if (!state_ || state_->done) return;
    state_->value = std::move(value);
    Finish();
  }
  void Reject(AuthError error) const {
    if (!state_ || state_->done) return;
    state_->error = std::move(error);
    Finish();
  }

 private:
  struct State {
    bool done = false;
    std::optional<T> value;
    AuthError error;
    std::vector<Callback> callbacks;
  };
  void Finish() const {
    state_->done = true;
    auto callbacks = std::move(state_->callbacks);
    for (auto& cb : callbacks) cb(*this);
  }
  std::shared_ptr<State> state_;
};

// The interface the game's authentication controller calls.
class AuthService {
 public:
  virtual ~AuthService() = default;

  // The held user (restored from the preference store at start), or none.
  virtual const std::optional<AuthUser>& CurrentUser() const = 0;
  // Raised on the main thread when the current user changes: another uid, or none.
  virtual Signal<>& StateChanged() = 0;

  // Reads the current user anew from the server. Fails with UserNotFound for a deleted account
  // and UserDisabled for a disabled one; both, like a session the server no longer honours,
  // also drop the current user.
  virtual AuthTask<AuthUser> Reload() = 0;
  virtual AuthTask<AuthUser> SignInAnonymously() = 0;
  virtual AuthTask<AuthUser> SignInWithEmail(const std::string& email, const std::string& password) = 0;
  // A new e-mail account of its own (not a link of the guest).
  virtual AuthTask<AuthUser> CreateUserWithEmail(const std::string& email, const std::string& password) = 0;
  // Adds the credential to the current user; the uid stays.
  virtual AuthTask<AuthUser> LinkWithCredential(const EmailCredential& credential) = 0;
  virtual AuthTask<Done> SendPasswordResetEmail(const std::string& email) = 0;
  // Local sign-out: the held session is forgotten at once (and revoked on the server).
  virtual void SignOut() = 0;
  // The current user's id token; a fresh one when forced or when the held one is (nearly) expired.
  virtual AuthTask<std::string> GetIdToken(bool force_refresh) = 0;

  static EmailCredential MakeEmailCredential(std::string email, std::string password) {
    return {std::move(email), std::move(password)};
  }
};

struct ServerAuthOptions {
  std::string base_url;  // "http://127.0.0.1:8787"; the API lives under /auth/v1
  double connect_timeout_seconds = 10;
  double timeout_seconds = 30;
  // A held id token this close to its expiry is refreshed before it is handed out.
  double refresh_margin_seconds = 300;
};

// The service over the game server's /auth/v1 API. The user record and the refresh token are
// kept in the preference store (the password never is; tokens never reach a log line).
class ServerAuthService : public AuthService {
 public:
  static constexpr const char* kUserKey = "auth.session.user";
  static constexpr const char* kRefreshTokenKey = "auth.session.refresh";

  ServerAuthService(ServerAuthOptions options, HttpClient& http, PreferenceStore& prefs);
  ~ServerAuthService() override;

  const std::optional<AuthUser>& CurrentUser() const override;
  Signal<>& StateChanged() override;
  AuthTask<AuthUser> Reload() override;
  AuthTask<AuthUser> SignInAnonymously() override;
  AuthTask<AuthUser> SignInWithEmail(const std::string& email, const std::string& password) override;
  AuthTask<AuthUser> CreateUserWithEmail(const std::string& email, const std::string& password) override;
  AuthTask<AuthUser> LinkWithCredential(const EmailCredential& credential) override;
  AuthTask<Done> SendPasswordResetEmail(const std::string& email) override;
  void SignOut() override;
  AuthTask<std::string> GetIdToken(bool force_refresh) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orv::auth
