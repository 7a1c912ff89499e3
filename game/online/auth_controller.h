#pragma once
// The player's session with the authentication service: every install plays as a guest unless it
// was linked to an e-mail account; the guest can be linked, an account can be signed into, a
// reset mail requested, and a local sign-out is followed by a new guest. Hands out the id token
// for the cloud-function client and announces sessions. A plain object of the service root: its
// owner calls Tick every frame with the real time; every callback runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "services/auth/auth_service.h"

namespace orv::online {

class AuthController {
 public:
  using Kind = auth::AuthErrorKind;
  using Result = std::function<void(bool ok, Kind error, std::optional<std::string> message)>;
  using Simple = std::function<void(bool ok, std::optional<std::string> message)>;

  static constexpr double ReanonRetryMinSeconds = 5;
  static constexpr double ReanonRetryMaxSeconds = 30;
  static constexpr double TokenWaitStepSeconds = 0.2;
  static constexpr double TokenWaitMaxSeconds = 15;

  // The cloud save's account binding the session reads and clears.
  struct CloudBinding {
    std::function<bool()> was_linked_install;
    std::function<std::string()> last_linked_email;
    std::function<void()> forget_deleted_account;
    // Whether the install can keep an account it makes (its store is on disk); none: it can. A
    // guest made where nothing is kept would be a new account on the server at every launch.
    std::function<bool()> can_keep_account;
  };
  // Device conditions for the guest retry loop.
  struct Conditions {
    std::function<bool()> internet_reachable;
    std::function<bool()> account_popup_open;
  };

  AuthController(auth::AuthService* service, CloudBinding cloud, Conditions conditions = {});
  ~AuthController();
  AuthController(const AuthController&) = delete;
  AuthController& operator=(const AuthController&) = delete;

  // Starts the session once: restore the cached user, or wait for a sign-in on a formerly linked
  // install, or create a guest.
  void Init();
  void Tick(double now);

  bool IsSignedIn() const { return user_.has_value(); }
  bool IsAnonymous() const;
  bool IsAuthReady() const { return service_ != nullptr; }
  bool IsAuthSettled() const { return settled_; }
  bool IsLinkInProgress() const { return link_in_progress_; }
  std::string Email() const { return user_ ? user_->email : std::string(); }
  std::string Uid() const { return user_ ? user_->uid : std::string(); }
  bool IsReanonRetryRunning() const { return retry_running_; }

  // The held user's id token; none when it cannot be had (waits up to 15 s for a first user).
  void GetIdTokenAsync(bool force_refresh, std::function<void(std::optional<std::string>)> done);
  void LinkWithEmail(const std::string& email, const std::string& password, Result done);
  void SignInWithEmail(const std::string& email, const std::string& password, Result done);
  void SendPasswordReset(const std::string& email, Result done);
  void SignOutLocal();
  void ReanonAsync(Simple done);
  void AttemptAnonSignIn(Simple done);
  void TryRefreshLinkedSession(std::function<void(bool)> done);
  void StartReanonRetryLoop();
  void StopReanonRetryLoop();

  static inline Signal<> SignedIn;
  static inline Signal<> SignedOut;
  static inline Signal<const std::string&> LinkedSignInRequired;

 private:
  void OnAuthStateChanged();
  void AfterNoSession();
  void RetryStep();
  bool CanKeepAccount() const { return !cloud_.can_keep_account || cloud_.can_keep_account(); }

  auth::AuthService* service_;
  CloudBinding cloud_;
  Conditions conditions_;
  std::shared_ptr<bool> alive_;
  Connection state_conn_;
  std::optional<auth::AuthUser> user_;
  bool init_started_ = false;
  bool settled_ = false;
  bool anon_in_flight_ = false;
  bool link_in_progress_ = false;
  double now_ = 0;

  struct TokenWaiter {
    bool force;
    double waited;
    double next_check;
    std::function<void(std::optional<std::string>)> done;
  };
  std::vector<TokenWaiter> token_waiters_;

  bool retry_running_ = false;
  bool retry_attempting_ = false;
  double retry_wait_ = ReanonRetryMinSeconds;
  double retry_at_ = 0;
};

}  // namespace orv::online
