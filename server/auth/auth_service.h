#pragma once
// Accounts and sessions: anonymous and e-mail users, linking, rotating refresh tokens, id
// tokens, password reset by mail, sign-out, disabling and deletion. Transport-free: the HTTP
// front turns requests into these calls and outcomes into answers.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <cstdint>
#include <optional>
#include <string>

#include "server/auth/auth_errors.h"
#include "server/auth/jwt.h"
#include "server/auth/verified_tokens.h"
#include "server/mail/mailer.h"
#include "server/auth/password.h"
#include "server/auth/user_cache.h"
#include "server/core/rate_limiter.h"
#include "server/core/server_clock.h"
#include "server/settings/settings.h"
#include "server/auth/account_store.h"

namespace orv::server {

struct AuthFailure {
  AuthErrorKind kind = AuthErrorKind::Failure;
  std::string message;
  std::int64_t retry_after_ms = 0;
};

template <typename T>
struct Outcome {
  std::optional<T> value;
  AuthFailure error;

  bool ok() const { return value.has_value(); }
  static Outcome Ok(T v) { return Outcome{std::move(v), {}}; }
  static Outcome Fail(AuthErrorKind kind, std::string message, std::int64_t retry_after_ms = 0) {
    return Outcome{std::nullopt, AuthFailure{kind, std::move(message), retry_after_ms}};
  }
};

struct Done {};

struct AuthSession {
  UserRecord user;
  std::string id_token;
  std::string refresh_token;  // secret: handed to the client once, stored only hashed
  std::int64_t expires_in = 0;
};

// What a bearer id token stands for, checked against the store.
struct VerifiedCaller {
  enum class Status { Valid, BadToken, Deleted, Disabled, UnknownUser };
  Status status = Status::BadToken;
  IdTokenClaims claims;
  UserRecord user;  // when Valid or Disabled
};

// Lower-case ASCII, surrounding blanks removed; nullopt when it is no plausible address.
std::optional<std::string> NormaliseEmail(const std::string& email);

class AuthService {
 public:
  static constexpr std::size_t kMinPasswordChars = 6;
  static constexpr std::size_t kMaxPasswordBytes = 1024;

  AuthService(AccountStore& accounts, const ServerSettings& settings, RateLimiter& limiter, Mailer& mailer, NowMs now);
  ~AuthService();
  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;

  Outcome<AuthSession> SignUpAnonymous();
  Outcome<AuthSession> SignUpWithEmail(const std::string& email, const std::string& password);
  // `client`: the caller's address group (see AddressGroup); failed attempts count per e-mail
  // and group, so failures from elsewhere never lock the account's owner out.
  Outcome<AuthSession> SignInWithEmail(const std::string& email, const std::string& password,
                                       const std::string& client = {});
  // Whether the e-mail signed in from this address group lately: such sign-ins take the hashing
  // pool's reserved share, so a flood of hashing from elsewhere cannot keep its owner out.
  bool SignedInLately(const std::string& email, const std::string& client) const;
  // Adds an e-mail credential to the (anonymous) caller; the uid stays.
  Outcome<AuthSession> LinkEmail(const std::string& uid, const std::string& email, const std::string& password);
  Outcome<AuthSession> Refresh(const std::string& refresh_token);
  Outcome<UserRecord> Lookup(const std::string& uid);
  // Answers success for unknown addresses too, so the answer tells nobody who has an account.
  // Counted per e-mail and address group, and more loosely per e-mail alone (the mailbox). The
  // account is looked up, and its token and mail written, after the answer on a thread of its
  // own: a registered and an unknown address take the same time to answer.
  Outcome<Done> SendPasswordReset(const std::string& email, const std::string& client = {});
  // Waits until every reset asked for so far has been handled.
  void FlushResets();
  Outcome<Done> ResetPassword(const std::string& reset_token, const std::string& new_password);
  Outcome<Done> SignOut(const std::string& refresh_token);
  Outcome<Done> DeleteAccount(const std::string& uid);
  Outcome<Done> SetDisabled(const std::string& uid, bool disabled);

  // The caller's account is read from the store at most once per kUserCacheMs (see UserCache);
  // `user` comes without its password hash.
  VerifiedCaller Verify(const std::string& id_token);
  // For a path outside this class that deletes or disables an account: called before it answers.
  void ForgetUser(const std::string& uid) { users_.Forget(uid); }

  // How long a change of an account made by another process may go unseen by Verify.
  static constexpr std::int64_t kUserCacheMs = 1000;

  std::int64_t NowMillis() const { return now_(); }

 private:
  // A new session, or with `family` the next token of that one; `refresh_token` empty draws a new
  // random token.
  Outcome<AuthSession> IssueSession(const UserRecord& user, const std::string& family,
                                    const std::string& refresh_token = {});
  std::optional<AuthFailure> CheckPassword(const std::string& password) const;

  static constexpr std::int64_t kLatelyMs = 30LL * 24 * 3600 * 1000;
  static constexpr std::size_t kMaxLately = 100000;
  mutable std::mutex lately_mu_;
  std::unordered_map<std::string, std::int64_t> lately_;  // "email|group" -> last sign-in

  AccountStore& accounts_;
  const ServerSettings& settings_;
  RateLimiter& limiter_;
  Mailer& mailer_;
  NowMs now_;
  JwtSigner signer_;
  VerifiedTokens verified_{signer_};
  PasswordHasher hasher_;
  UserCache users_{kUserCacheMs, 65536};

  void RunResets();
  void SendResetMail(const std::string& email);
  static constexpr std::size_t kMaxQueuedResets = 1024;
  std::mutex resets_mu_;
  std::condition_variable resets_cv_;
  std::deque<std::string> resets_;
  std::size_t resets_running_ = 0;
  bool resets_stopping_ = false;
  std::thread resets_thread_;  // last: started when everything it uses exists
};

}  // namespace orv::server
