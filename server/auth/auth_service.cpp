#include "server/auth/auth_service.h"

#include <regex>

#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "engine/platform/utf.h"

namespace orv::server {
namespace {

constexpr const char* kOwner = "Auth";
constexpr std::size_t kMaxEmailBytes = 254;

std::string RandomHex(std::size_t bytes) { return codec::HexLower(codec::RandomBytes(bytes)); }
std::string NewSecretToken() { return Base64UrlEncode(codec::RandomBytes(32)); }
std::string HashToken(const std::string& token) { return codec::Sha256Hex(token); }

// A refresh token names its user in the clear ("<uid>.<secret>"): once the account is deleted
// its rows are gone, and only the uid left in the token can tell a deleted account from a
// session that merely ended.
std::string NewRefreshToken(const std::string& uid) { return uid + "." + NewSecretToken(); }
// The token a refresh hands out is a keyed function of the one it replaces, so a replay inside the
// grace (a lost reply, a refresh fired twice) answers with the very token the first use stored,
// and no one without the signing key can work it out from a token they hold.
std::string SuccessorRefreshToken(const Bytes& key, const std::string& uid, const std::string& presented) {
  static constexpr std::string_view kLabel = "orvantis refresh successor\n";
  std::string message(kLabel);
  message += presented;
  const Bytes mac = codec::HmacSha256(key, std::span(reinterpret_cast<const std::uint8_t*>(message.data()),
                                                     message.size()));
  return uid + "." + Base64UrlEncode(mac);
}
std::string UidOfRefreshToken(const std::string& token) {
  const auto dot = token.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 128) return {};
  return token.substr(0, dot);
}

// Forgets the account's cached record however the change ends: a store that threw may have
// committed it.
struct ForgetOnExit {
  UserCache& users;
  const std::string& uid;
  ~ForgetOnExit() { users.Forget(uid); }
};

}  // namespace

namespace {

// Characters that look like nothing or like a plain space: two addresses differing only by one
// would be two accounts the owner cannot tell apart. Also false for text that is not UTF-8.
bool HasInvisibleCharacters(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const int len = b >= 0xf0 && b < 0xf8 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 && b < 0xe0 ? 2 : 0;
    if (len == 0 || (b >= 0xe0 && len == 4 && b >= 0xf8) || i + static_cast<std::size_t>(len) > s.size()) return true;
    char32_t cp = len == 2 ? b & 0x1f : len == 3 ? b & 0x0f : b & 0x07;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xc0) != 0x80) return true;
      cp = (cp << 6) | (c & 0x3f);
    }
    i += static_cast<std::size_t>(len);
    const bool invisible = (cp >= 0x80 && cp <= 0xa0) || cp == 0xad || cp == 0x34f || cp == 0x61c ||
                           cp == 0x115f || cp == 0x1160 || cp == 0x17b4 || cp == 0x17b5 ||
                           (cp >= 0x180b && cp <= 0x180e) || (cp >= 0x2000 && cp <= 0x200f) ||
                           (cp >= 0x2028 && cp <= 0x202f) || (cp >= 0x205f && cp <= 0x206f) || cp == 0x3000 ||
                           cp == 0x3164 || (cp >= 0xfe00 && cp <= 0xfe0f) || cp == 0xfeff || cp == 0xffa0 ||
                           (cp >= 0xfff0 && cp <= 0xfff8) || (cp >= 0xe0000 && cp <= 0xe0fff) ||
                           (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff;
    if (invisible) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> NormaliseEmail(const std::string& email) {
  const auto b = email.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::nullopt;
  const auto e = email.find_last_not_of(" \t\r\n");
  std::string out = email.substr(b, e - b + 1);
  if (out.size() > kMaxEmailBytes) return std::nullopt;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters (line breaks above all) never reach a mail header or a log line.
    if (u < 0x20 || u == 0x7f) return std::nullopt;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (HasInvisibleCharacters(out)) return std::nullopt;
  // The client's own rule: something, one "@", something, a dot, something; no blanks.
  static const std::regex kPattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  if (!std::regex_match(out, kPattern)) return std::nullopt;
  return out;
}

AuthService::AuthService(AccountStore& accounts, const ServerSettings& settings, RateLimiter& limiter, Mailer& mailer,
                         NowMs now)
    : accounts_(accounts),
      settings_(settings),
      limiter_(limiter),
      mailer_(mailer),
      now_(std::move(now)),
      signer_(settings.token_key),
      hasher_(settings.password_cost),
      resets_thread_([this] { RunResets(); }) {}

AuthService::~AuthService() {
  {
    std::lock_guard lock(resets_mu_);
    resets_stopping_ = true;
  }
  resets_cv_.notify_all();
  resets_thread_.join();
}

void AuthService::RunResets() {
  std::unique_lock lock(resets_mu_);
  for (;;) {
    resets_cv_.wait(lock, [this] { return resets_stopping_ || !resets_.empty(); });
    if (resets_.empty()) return;  // stopping and drained
    const std::string email = std::move(resets_.front());
    resets_.pop_front();
    ++resets_running_;
    lock.unlock();
    try {
      SendResetMail(email);
    } catch (const StorageError& e) {
      log::Warn(kOwner, std::string("a reset mail could not be prepared: ") + e.what());
    }
    lock.lock();
    --resets_running_;
    resets_cv_.notify_all();
  }
}

void AuthService::FlushResets() {
  std::unique_lock lock(resets_mu_);
  resets_cv_.wait(lock, [this] { return resets_.empty() && resets_running_ == 0; });
}

std::optional<AuthFailure> AuthService::CheckPassword(const std::string& password) const {
  if (password.size() > kMaxPasswordBytes) return AuthFailure{AuthErrorKind::Failure, "Password is too long"};
  // Characters as the client's account form counts them: UTF-16 units.
  if (utf::Utf16Length(password) < kMinPasswordChars)
    return AuthFailure{AuthErrorKind::WeakPassword,
                       "Password must be at least " + std::to_string(kMinPasswordChars) + " characters"};
  return std::nullopt;
}

Outcome<AuthSession> AuthService::IssueSession(const UserRecord& user, const std::string& family,
                                                const std::string& refresh_token) {
  const std::int64_t now = now_();
  const std::int64_t now_s = now / 1000;
  AuthSession s;
  s.user = user;
  s.expires_in = settings_.id_token_ttl_seconds;
  const std::string session_family = family.empty() ? RandomHex(16) : family;
  // The token names its sign-in by a hash of the family, so claims can be stamped with it.
  s.id_token = signer_.Sign({user.uid, user.anonymous() ? "anonymous" : "password", now_s,
                             now_s + settings_.id_token_ttl_seconds, codec::Sha256Hex(session_family).substr(0, 32)});
  s.refresh_token = refresh_token.empty() ? NewRefreshToken(user.uid) : refresh_token;
  RefreshTokenRecord r;
  r.token_hash = HashToken(s.refresh_token);
  r.uid = user.uid;
  r.family = session_family;
  r.created_ms = now;
  r.expires_ms = now + settings_.refresh_token_ttl_seconds * 1000;
  accounts_.InsertRefreshToken(r);
  return Outcome<AuthSession>::Ok(std::move(s));
}

Outcome<AuthSession> AuthService::SignUpAnonymous() {
  UserRecord u;
  u.created_ms = now_();
  for (int attempt = 0; attempt < 4; ++attempt) {
    u.uid = RandomHex(16);
    if (accounts_.TombstoneOf(u.uid)) continue;
    if (accounts_.CreateUser(u)) {
      log::Info(kOwner, "anonymous user " + u.uid + " created");
      return IssueSession(u, {});
    }
  }
  return Outcome<AuthSession>::Fail(AuthErrorKind::Failure, "Could not create a user");
}

Outcome<AuthSession> AuthService::SignUpWithEmail(const std::string& email, const std::string& password) {
  const auto normalised = NormaliseEmail(email);
  if (!normalised) return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidEmail, "The e-mail address is not valid");
  if (auto f = CheckPassword(password)) return Outcome<AuthSession>::Fail(f->kind, f->message);
  if (accounts_.FindUserByEmail(*normalised))
    return Outcome<AuthSession>::Fail(AuthErrorKind::EmailAlreadyInUse, "The e-mail address is already in use");
  UserRecord u;
  u.uid = RandomHex(16);
  u.created_ms = now_();
  u.email = *normalised;
  u.password_hash = hasher_.Hash(password);
  if (u.password_hash.empty()) return Outcome<AuthSession>::Fail(AuthErrorKind::Failure, "Could not hash the password");
  switch (accounts_.CreateUserWithEmail(u)) {
    case CredentialResult::Ok:
      log::Info(kOwner, "e-mail user " + u.uid + " created");
      return IssueSession(u, {});
    case CredentialResult::EmailTaken:
      return Outcome<AuthSession>::Fail(AuthErrorKind::EmailAlreadyInUse, "The e-mail address is already in use");
    default:
      return Outcome<AuthSession>::Fail(AuthErrorKind::Failure, "Could not create a user");
  }
}

bool AuthService::SignedInLately(const std::string& email, const std::string& client) const {
  const auto normalised = NormaliseEmail(email);
  if (!normalised) return false;
  std::lock_guard lock(lately_mu_);
  const auto it = lately_.find(*normalised + "|" + client);
  return it != lately_.end() && now_() - it->second < kLatelyMs;
}

Outcome<AuthSession> AuthService::SignInWithEmail(const std::string& email, const std::string& password,
                                                  const std::string& client) {
  const auto normalised = NormaliseEmail(email);
  if (!normalised) return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidEmail, "The e-mail address is not valid");
  if (password.size() > kMaxPasswordBytes)
    return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidCredential, "Wrong e-mail or password");
  // Failed attempts are counted per account and address group; once they run out even the right
  // password waits there, while the owner elsewhere is unaffected.
  const std::string bucket = "signin:" + *normalised + "|" + client;
  const std::int64_t now = now_();
  if (const auto d = limiter_.Peek(bucket, settings_.rates.signin_per_account, now); !d.allowed)
    return Outcome<AuthSession>::Fail(AuthErrorKind::TooManyRequests, "Too many attempts; try again later",
                                      d.retry_after_ms);
  auto user = accounts_.FindUserByEmail(*normalised);
  bool good = false;
  if (user) {
    good = hasher_.Verify(user->password_hash, password);
  } else {
    hasher_.VerifyDummy(password);
  }
  if (!good) {
    limiter_.Take(bucket, settings_.rates.signin_per_account, now);
    // One answer for an unknown address and a wrong password: sign-in tells nobody who has an account.
    return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidCredential, "Wrong e-mail or password");
  }
  if (user->disabled) return Outcome<AuthSession>::Fail(AuthErrorKind::UserDisabled, "The account is disabled");
  if (hasher_.NeedsRehash(user->password_hash)) {
    const std::string rehashed = hasher_.Hash(password);
    if (!rehashed.empty() && accounts_.SetPasswordHash(user->uid, rehashed)) user->password_hash = rehashed;
  }
  accounts_.TouchSignIn(user->uid, now);
  {
    std::lock_guard lock(lately_mu_);
    if (lately_.size() >= kMaxLately) {
      for (auto it = lately_.begin(); it != lately_.end();) it = now - it->second >= kLatelyMs ? lately_.erase(it) : std::next(it);
      // Still full: the map is bounded; a forgotten device only loses its head start.
      if (lately_.size() >= kMaxLately) lately_.erase(lately_.begin());
    }
    lately_[*normalised + "|" + client] = now;
  }
  log::Info(kOwner, "user " + user->uid + " signed in");
  return IssueSession(*user, {});
}

Outcome<AuthSession> AuthService::LinkEmail(const std::string& uid, const std::string& email,
                                            const std::string& password) {
  const auto normalised = NormaliseEmail(email);
  if (!normalised) return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidEmail, "The e-mail address is not valid");
  if (auto f = CheckPassword(password)) return Outcome<AuthSession>::Fail(f->kind, f->message);
  auto user = accounts_.GetUser(uid);
  if (!user) return Outcome<AuthSession>::Fail(AuthErrorKind::UserNotFound, "No such user");
  if (user->disabled) return Outcome<AuthSession>::Fail(AuthErrorKind::UserDisabled, "The account is disabled");
  if (!user->anonymous())
    return Outcome<AuthSession>::Fail(AuthErrorKind::ProviderAlreadyLinked, "The user already has an e-mail credential");
  // Hashed before the address is judged: an address in use answers no sooner than a free one.
  const std::string hash = hasher_.Hash(password);
  if (hash.empty()) return Outcome<AuthSession>::Fail(AuthErrorKind::Failure, "Could not hash the password");
  const ForgetOnExit forget{users_, uid};  // no longer a guest
  switch (accounts_.LinkEmail(uid, *normalised, hash)) {
    case CredentialResult::Ok:
      break;
    case CredentialResult::EmailTaken:
      return Outcome<AuthSession>::Fail(AuthErrorKind::CredentialAlreadyInUse,
                                        "The e-mail address belongs to another account");
    case CredentialResult::AlreadyLinked:
      return Outcome<AuthSession>::Fail(AuthErrorKind::ProviderAlreadyLinked, "The user already has an e-mail credential");
    case CredentialResult::NoSuchUser:
      return Outcome<AuthSession>::Fail(AuthErrorKind::UserNotFound, "No such user");
  }
  user->email = *normalised;
  user->password_hash = hash;
  // The guest's sessions end with the guest: the linked account starts a session of its own.
  accounts_.RevokeUserRefreshTokens(uid);
  log::Info(kOwner, "user " + uid + " linked an e-mail credential");
  return IssueSession(*user, {});
}

Outcome<AuthSession> AuthService::Refresh(const std::string& refresh_token) {
  if (refresh_token.empty() || refresh_token.size() > 512)
    return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidToken, "The refresh token is not valid");
  const std::string hash = HashToken(refresh_token);
  const std::int64_t now = now_();
  auto record = accounts_.ConsumeRefreshToken(hash, now);
  bool replayed = false;
  if (!record) {
    auto seen = accounts_.GetRefreshToken(hash);
    if (!seen) {
      // Deletion removed the user's tokens with the user; the client must hear that the
      // account is gone, as a reload would tell it.
      if (const auto uid = UidOfRefreshToken(refresh_token); !uid.empty() && accounts_.TombstoneOf(uid))
        return Outcome<AuthSession>::Fail(AuthErrorKind::UserNotFound, "No such user");
      return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidToken, "The refresh token is not valid");
    }
    if (seen->revoked || seen->expires_ms <= now)
      return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidToken, "The refresh token is not valid");
    // Within the grace window the replies to the first use and to earlier replays may all have
    // been lost: the replay is honoured, with the same successor, until that successor (or a later
    // token) is used, which shows that an answer arrived.
    record = accounts_.ClaimRefreshReplay(
        hash, HashToken(SuccessorRefreshToken(settings_.token_key, seen->uid, refresh_token)), now,
        settings_.refresh_reuse_grace_seconds * 1000);
    if (!record) {
      // Any other reuse of a rotated token means someone besides its owner holds this family's
      // tokens. End the family; the owner signs in again.
      accounts_.RevokeRefreshFamily(seen->family);
      log::Warn(kOwner, "refresh token reuse for user " + seen->uid + "; its session was revoked");
      return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidToken, "The refresh token is not valid");
    }
    replayed = true;
  }
  auto user = accounts_.GetUser(record->uid);
  if (!user) return Outcome<AuthSession>::Fail(AuthErrorKind::UserNotFound, "No such user");
  if (user->disabled) return Outcome<AuthSession>::Fail(AuthErrorKind::UserDisabled, "The account is disabled");
  // The first use stores the successor and a replay finds it there (or, racing the first use,
  // stores it itself): both answers carry the same refresh token.
  auto session = IssueSession(*user, record->family, SuccessorRefreshToken(settings_.token_key, user->uid, refresh_token));
  if (replayed) {
    // A refused replay may have revoked the family before the new token was stored, which the
    // revocation then missed. Looking after the insert closes that gap: either the revocation
    // saw the new token, or this sees the revocation.
    const auto again = accounts_.GetRefreshToken(hash);
    if (!again || again->revoked) {
      accounts_.RevokeRefreshFamily(record->family);
      return Outcome<AuthSession>::Fail(AuthErrorKind::InvalidToken, "The refresh token is not valid");
    }
  }
  return session;
}

Outcome<UserRecord> AuthService::Lookup(const std::string& uid) {
  auto user = accounts_.GetUser(uid);
  if (!user) return Outcome<UserRecord>::Fail(AuthErrorKind::UserNotFound, "No such user");
  if (user->disabled) return Outcome<UserRecord>::Fail(AuthErrorKind::UserDisabled, "The account is disabled");
  return Outcome<UserRecord>::Ok(*user);
}

Outcome<Done> AuthService::SendPasswordReset(const std::string& email, const std::string& client) {
  const auto normalised = NormaliseEmail(email);
  if (!normalised) return Outcome<Done>::Fail(AuthErrorKind::InvalidEmail, "The e-mail address is not valid");
  const std::int64_t now = now_();
  // Requests from elsewhere cannot use up the owner's own: each address group has its bucket,
  // and the mailbox a looser one of its own.
  for (const auto& [key, rule] : {std::pair{"reset:" + *normalised + "|" + client, &settings_.rates.reset_per_account},
                                  std::pair{"reset-mail:" + *normalised, &settings_.rates.reset_mails_per_account}})
    if (const auto d = limiter_.Peek(key, *rule, now); !d.allowed)
      return Outcome<Done>::Fail(AuthErrorKind::TooManyRequests, "Too many reset mails; try again later",
                                 d.retry_after_ms);
  {
    std::lock_guard lock(resets_mu_);
    if (resets_.size() >= kMaxQueuedResets)
      return Outcome<Done>::Fail(AuthErrorKind::TooManyRequests, "Too many reset mails; try again later", 1000);
    resets_.push_back(*normalised);
  }
  resets_cv_.notify_all();
  limiter_.Take("reset:" + *normalised + "|" + client, settings_.rates.reset_per_account, now);
  limiter_.Take("reset-mail:" + *normalised, settings_.rates.reset_mails_per_account, now);
  return Outcome<Done>::Ok({});
}

void AuthService::SendResetMail(const std::string& email) {
  const std::int64_t now = now_();
  auto user = accounts_.FindUserByEmail(email);
  if (!user || user->disabled) return;
  const std::string token = NewSecretToken();
  accounts_.InsertResetToken(HashToken(token), user->uid, now, now + settings_.reset_token_ttl_seconds * 1000);
  const std::string link = settings_.public_url + "/auth/v1/resetPassword?token=" + token;
  const std::string body =
      "Someone asked to reset the password of your Orvantis account.\n\n"
      "To choose a new password, open this link:\n" +
      link + "\n\nThe link works once and expires in " + std::to_string(settings_.reset_token_ttl_seconds / 60) +
      " minutes. If you did not ask for this, ignore this mail: your password stays as it is.\n";
  mailer_.Send(user->uid, user->email, "Reset your Orvantis password", body);
}

Outcome<Done> AuthService::ResetPassword(const std::string& reset_token, const std::string& new_password) {
  if (auto f = CheckPassword(new_password)) return Outcome<Done>::Fail(f->kind, f->message);
  if (reset_token.empty() || reset_token.size() > 512)
    return Outcome<Done>::Fail(AuthErrorKind::InvalidToken, "The reset link is not valid");
  auto uid = accounts_.ConsumeResetToken(HashToken(reset_token), now_());
  if (!uid) return Outcome<Done>::Fail(AuthErrorKind::InvalidToken, "The reset link is not valid or was used");
  const std::string hash = hasher_.Hash(new_password);
  if (hash.empty() || !accounts_.SetPasswordHash(*uid, hash))
    return Outcome<Done>::Fail(AuthErrorKind::Failure, "Could not set the password");
  // Whoever knew the old password is signed out everywhere.
  accounts_.RevokeUserRefreshTokens(*uid);
  log::Info(kOwner, "user " + *uid + " reset the password");
  return Outcome<Done>::Ok({});
}

Outcome<Done> AuthService::SignOut(const std::string& refresh_token) {
  if (!refresh_token.empty() && refresh_token.size() <= 512)
    if (auto r = accounts_.GetRefreshToken(HashToken(refresh_token))) accounts_.RevokeRefreshFamily(r->family);
  return Outcome<Done>::Ok({});
}

Outcome<Done> AuthService::DeleteAccount(const std::string& uid) {
  const ForgetOnExit forget{users_, uid};
  if (accounts_.DeleteUser(uid, now_())) {
    log::Info(kOwner, "user " + uid + " deleted");
    return Outcome<Done>::Ok({});
  }
  return Outcome<Done>::Fail(AuthErrorKind::UserNotFound, "No such user");
}

Outcome<Done> AuthService::SetDisabled(const std::string& uid, bool disabled) {
  // Sessions are kept: every refresh and every call checks the flag, so enabling the account
  // again gives a guest its sessions back (a guest has no other way in).
  const ForgetOnExit forget{users_, uid};
  if (!accounts_.SetDisabled(uid, disabled)) return Outcome<Done>::Fail(AuthErrorKind::UserNotFound, "No such user");
  log::Info(kOwner, "user " + uid + (disabled ? " disabled" : " enabled"));
  return Outcome<Done>::Ok({});
}

VerifiedCaller AuthService::Verify(const std::string& id_token) {
  VerifiedCaller v;
  const std::int64_t now = now_();
  if (verified_.Verify(id_token, now / 1000, &v.claims) != TokenCheck::Valid) return v;
  if (auto cached = users_.Find(v.claims.uid, now)) {
    v.user = std::move(*cached);
  } else {
    const auto ticket = users_.Ticket();
    auto user = accounts_.GetUser(v.claims.uid);
    if (!user) {
      v.status = accounts_.TombstoneOf(v.claims.uid) ? VerifiedCaller::Status::Deleted
                                                     : VerifiedCaller::Status::UnknownUser;
      return v;
    }
    // No bearer call needs the hash; it is neither cached nor handed on.
    user->password_hash.clear();
    users_.Put(*user, ticket, now);
    v.user = std::move(*user);
  }
  v.status = v.user.disabled ? VerifiedCaller::Status::Disabled : VerifiedCaller::Status::Valid;
  return v;
}

}  // namespace orv::server
