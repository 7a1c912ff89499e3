/*
 * Holds the player's session on top of the authentication service, with user_ as its copy of the
 * service's current user. Init settles the session once, by a restored credential, a wait for
 * sign-in or a new guest, and later sign-ins announce themselves through SignedIn. Tick supplies
 * the clock for everything timed, which is the queue of token requests and the guest retry loop.
 * Service completions that touch the object first check a weak alive_ flag, because they can
 * arrive after it is destroyed.
 */
#include "game/online/auth_controller.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace orv::online {
namespace {
constexpr const char* kLog = "Auth";
}

AuthController::AuthController(auth::AuthService* service, CloudBinding cloud, Conditions conditions)
    : service_(service), cloud_(std::move(cloud)), conditions_(std::move(conditions)),
      alive_(std::make_shared<bool>(true)) {}

AuthController::~AuthController() {
  *alive_ = false;
  state_conn_.Disconnect();
}

// No user counts as anonymous. The provider list is asked before the flag, so a user who already
// has a "password" provider counts as linked even while the record's is_anonymous is still true.
bool AuthController::IsAnonymous() const {
  if (!user_) return true;
  if (std::find(user_->provider_ids.begin(), user_->provider_ids.end(), "password") != user_->provider_ids.end())
    return false;
  return user_->is_anonymous;
}

void AuthController::Init() {
  if (init_started_) return;
  init_started_ = true;
  if (!service_) {
    log::Error(kLog, "The authentication libraries are unavailable; playing signed out.");
    // Settled means that no first user is being waited for any more. Every way out of the start
    // has to set it, or token requests would sit in the queue for their full 15 seconds.
    settled_ = true;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  state_conn_ = service_->StateChanged().Connect([this, alive] {
    if (auto a = alive.lock(); a && *a) OnAuthStateChanged();
  });
  if (!service_->CurrentUser()) {
    AfterNoSession();
    return;
  }
  // The cached user is held before the reload answers, so Uid and token requests work meanwhile;
  // SignedIn waits for the answer.
  user_ = service_->CurrentUser();
  service_->Reload().OnCompleted([this, alive](const auth::AuthTask<auth::AuthUser>& t) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (t.IsSucceeded()) {
      user_ = service_->CurrentUser() ? service_->CurrentUser() : t.Result();
      log::Info(kLog, "Session restored: " + user_->uid + (IsAnonymous() ? " (guest)" : ""));
    } else {
      const Kind kind = t.Error().kind;
      // Only a disabled or missing account, or a service that has dropped its user, ends the
      // session. Any other error kind keeps the cached credential, so a passing failure doesn't
      // turn the player into a new guest.
      if (kind != Kind::UserDisabled && kind != Kind::UserNotFound && service_->CurrentUser()) {
        user_ = service_->CurrentUser();
        log::Warn(kLog, "Reload failed (" + std::to_string(static_cast<int>(kind)) +
                            "); the cached credential stays in use.");
      } else {
        log::Warn(kLog, "The stored credential is invalid (" + std::to_string(static_cast<int>(kind)) + ").");
        service_->SignOut();
        user_.reset();
        // This has to come before AfterNoSession, which reads the binding to choose between
        // waiting for a sign-in and starting a guest. A disabled account keeps its binding.
        if (kind == Kind::UserNotFound && cloud_.forget_deleted_account) cloud_.forget_deleted_account();
        AfterNoSession();
        return;
      }
    }
    settled_ = true;
    SignedIn.Emit();
  });
}

void AuthController::AfterNoSession() {
  if (!CanKeepAccount()) {
    log::Warn(kLog, "Nothing can be stored on this device; playing signed out instead of starting a guest.");
    settled_ = true;
    return;
  }
  // A guest is not created here, because the install's progress belongs to an account the player
  // can still sign into. The session settles without a user and the listener gets the last known
  // e-mail, or an empty one.
  if (cloud_.was_linked_install && cloud_.was_linked_install()) {
    log::Warn(kLog, "A formerly linked install waits for sign-in instead of starting a guest.");
    settled_ = true;
    LinkedSignInRequired.Emit(cloud_.last_linked_email ? cloud_.last_linked_email() : std::string());
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Shared with AttemptAnonSignIn, so that the two paths can't ask for two guests at once.
  anon_in_flight_ = true;
  service_->SignInAnonymously().OnCompleted([this, alive](const auth::AuthTask<auth::AuthUser>& t) {
    if (auto a = alive.lock(); !a || !*a) return;
    anon_in_flight_ = false;
    // Set on failure too: waiting token requests then get none on the next Tick, while the retry
    // loop goes on trying for a guest.
    settled_ = true;
    if (!t.IsSucceeded()) {
      log::Error(kLog, "Anonymous sign-in failed: " + t.Error().message);
      StartReanonRetryLoop();
      return;
    }
    user_ = t.Result();
    log::Info(kLog, "Guest session started: " + user_->uid);
    SignedIn.Emit();
  });
}

void AuthController::OnAuthStateChanged() {
  const auto& current = service_->CurrentUser();
  if (current == user_) return;
  // Another user (or a change of the same user's record) is taken over; a drop to none raises
  // nothing here: a local sign-out announces itself.
  const bool other = !current || !user_ || current->uid != user_->uid;
  // Replaced before the signal, so listeners read the new user through Uid and Email. A changed
  // record with the same uid, such as a new provider, is taken over silently.
  user_ = current;
  if (current && other) SignedIn.Emit();
}

void AuthController::Tick(double now) {
  const double dt = std::max(0.0, now - now_);
  now_ = now;
  if (!token_waiters_.empty()) {
    // The queue is moved out before the loop, because a callback may ask for another token and so
    // append to token_waiters_ while it is being walked.
    auto waiters = std::move(token_waiters_);
    token_waiters_.clear();
    for (auto& w : waiters) {
      w.waited += dt;
      if (user_) {
        GetIdTokenAsync(w.force, std::move(w.done));
      } else if (settled_ || w.waited >= TokenWaitMaxSeconds) {
        w.done(std::nullopt);
      } else {
        token_waiters_.push_back(std::move(w));
      }
    }
  }
  if (retry_running_ && !retry_attempting_ && now_ >= retry_at_) RetryStep();
}

// Answers at once when there is a user, or when the session settled without one; otherwise the
// request is queued and Tick answers it. A failed token fetch gives none, the same as having no
// user.
void AuthController::GetIdTokenAsync(bool force_refresh, std::function<void(std::optional<std::string>)> done) {
  if (service_ && user_) {
    service_->GetIdToken(force_refresh).OnCompleted([done](const auth::AuthTask<std::string>& t) {
      done(t.IsSucceeded() ? std::optional<std::string>(t.Result()) : std::nullopt);
    });
    return;
  }
  if (settled_ && !user_) {
    done(std::nullopt);
    return;
  }
  token_waiters_.push_back({force_refresh, 0, 0, std::move(done)});
}

void AuthController::LinkWithEmail(const std::string& email, const std::string& password, Result done) {
  if (!service_ || !user_) return done(false, Kind::Failure, std::string("Auth not ready"));
  if (!IsAnonymous()) return done(false, Kind::ProviderAlreadyLinked, std::string("Already linked"));
  // Stays true until the forced token refresh below has finished, so that the link isn't treated
  // as complete while the old token is still in use. The refresh result is ignored: the account is
  // linked even if the refresh fails.
  link_in_progress_ = true;
  std::weak_ptr<bool> alive = alive_;
  service_->LinkWithCredential(auth::AuthService::MakeEmailCredential(email, password))
      .OnCompleted([this, alive, done](const auth::AuthTask<auth::AuthUser>& t) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (!t.IsSucceeded()) {
          link_in_progress_ = false;
          return done(false, t.Error().kind, t.Error().message);
        }
        user_ = t.Result();
        service_->GetIdToken(true).OnCompleted([this, alive, done](const auth::AuthTask<std::string>&) {
          if (auto a = alive.lock(); !a || !*a) return;
          link_in_progress_ = false;
          log::Info(kLog, "E-mail linked: " + Uid());
          done(true, Kind::None, std::nullopt);
        });
      });
}

void AuthController::SignInWithEmail(const std::string& email, const std::string& password, Result done) {
  if (!service_) return done(false, Kind::Failure, std::string("Auth not ready"));
  // Stopped first, so that a scheduled guest attempt doesn't compete with the account sign-in.
  StopReanonRetryLoop();
  std::weak_ptr<bool> alive = alive_;
  service_->SignInWithEmail(email, password).OnCompleted([this, alive, done](const auth::AuthTask<auth::AuthUser>& t) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (!t.IsSucceeded()) {
      // The loop resumes only if the failure leaves no user at all, and not on a formerly linked
      // install, which waits for its account instead.
      if (!service_->CurrentUser() && !(cloud_.was_linked_install && cloud_.was_linked_install()))
        StartReanonRetryLoop();
      return done(false, t.Error().kind, t.Error().message);
    }
    // SignedIn comes from the state-change handler, which sees the new uid.
    if (!user_ || user_->uid != t.Result().uid) {
      // Reached only if the state change has not been handled yet. Clearing user_ makes the
      // handler see a different user and emit SignedIn; if it ran earlier the uids match and this
      // is skipped, so the signal isn't sent twice.
      user_.reset();
      OnAuthStateChanged();
    }
    user_ = t.Result();
    log::Info(kLog, "Signed in to account: " + Uid());
    done(true, Kind::None, std::nullopt);
  });
}

void AuthController::SendPasswordReset(const std::string& email, Result done) {
  if (!service_) return done(false, Kind::Failure, std::string("Auth not ready"));
  service_->SendPasswordResetEmail(email).OnCompleted([done](const auth::AuthTask<auth::Done>& t) {
    if (t.IsSucceeded()) done(true, Kind::None, std::nullopt);
    else done(false, t.Error().kind, t.Error().message);
  });
}

// Leaves the player without any user; ReanonAsync is the separate step that starts the next guest.
// SignedOut goes out after user_ is cleared, so listeners already see no session.
void AuthController::SignOutLocal() {
  if (!service_) return;
  service_->SignOut();
  user_.reset();
  SignedOut.Emit();
}

void AuthController::ReanonAsync(Simple done) {
  if (!service_) return done(false, std::string("Auth not ready"));
  AttemptAnonSignIn([this, done](bool ok, std::optional<std::string> message) {
    // The caller hears of the failure once, while the loop keeps trying behind it; a later success
    // shows only as SignedIn.
    if (!ok) StartReanonRetryLoop();
    done(ok, std::move(message));
  });
}

void AuthController::AttemptAnonSignIn(Simple done) {
  // An existing user counts as success and SignedIn isn't emitted, since no session was started.
  if (service_->CurrentUser()) {
    user_ = service_->CurrentUser();
    return done(true, std::nullopt);
  }
  if (!CanKeepAccount()) return done(false, std::string("Nothing can be stored on this device"));
  if (anon_in_flight_) return done(false, std::string("Anonymous sign-in already in flight"));
  anon_in_flight_ = true;
  std::weak_ptr<bool> alive = alive_;
  service_->SignInAnonymously().OnCompleted([this, alive, done](const auth::AuthTask<auth::AuthUser>& t) {
    if (auto a = alive.lock(); !a || !*a) return;
    anon_in_flight_ = false;
    if (!t.IsSucceeded()) {
      return done(false, t.Error().message.empty() ? std::string("Anonymous sign-in failed") : t.Error().message);
    }
    user_ = t.Result();
    log::Info(kLog, "Signed in anonymously: " + user_->uid);
    SignedIn.Emit();
    done(true, std::nullopt);
  });
}

// Works only for a user whose record isn't anonymous. The forced refresh must return a non-empty
// token, and the service must still hold a user afterwards, before the session is announced again.
void AuthController::TryRefreshLinkedSession(std::function<void(bool)> done) {
  const auto& current = service_ ? service_->CurrentUser() : std::optional<auth::AuthUser>{};
  if (!current || current->is_anonymous) return done(false);
  std::weak_ptr<bool> alive = alive_;
  service_->GetIdToken(true).OnCompleted([this, alive, done](const auth::AuthTask<std::string>& t) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (!t.IsSucceeded() || t.Result().empty() || !service_->CurrentUser()) return done(false);
    user_ = service_->CurrentUser();
    SignedIn.Emit();
    done(true);
  });
}

void AuthController::StartReanonRetryLoop() {
  if (retry_running_ || !CanKeepAccount()) return;
  retry_running_ = true;
  retry_wait_ = ReanonRetryMinSeconds;
  retry_at_ = now_ + retry_wait_;
}

void AuthController::StopReanonRetryLoop() {
  retry_running_ = false;
  retry_attempting_ = false;
}

void AuthController::RetryStep() {
  // A user got in some other way, such as an e-mail sign-in, ends the loop, so no guest is made
  // over it.
  if (!service_ || service_->CurrentUser()) {
    StopReanonRetryLoop();
    return;
  }
  const bool offline = conditions_.internet_reachable && !conditions_.internet_reachable();
  const bool popup = conditions_.account_popup_open && conditions_.account_popup_open();
  if (offline || popup) {
    retry_at_ = now_ + retry_wait_;  // no attempt, same wait
    return;
  }
  retry_attempting_ = true;
  AttemptAnonSignIn([this](bool ok, std::optional<std::string>) {
    retry_attempting_ = false;
    // The loop may have been stopped while the attempt was in flight; its result must not schedule
    // another one.
    if (!retry_running_) return;
    if (ok) {
      StopReanonRetryLoop();
      return;
    }
    // Failed attempts wait 5, 10, 20 and then 30 seconds, where doubling 20 to 40 meets the cap.
    retry_wait_ = std::min(retry_wait_ * 2, ReanonRetryMaxSeconds);
    retry_at_ = now_ + retry_wait_;
  });
}

}  // namespace orv::online
