#pragma once
// The account actions the player starts: sign-up (links the guest and uploads), sign-in with the
// arbitration between the local save and the account's cloud save, manual sync, sign-out (wipes
// the local save and starts a new guest), deletion, password reset; in the background it asks a
// pending conflict again and finishes a pending account switch. Messages handed to callers are
// already localised. A plain object of the service root; its owner calls Tick every frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/online/cloud_save_records.h"
#include "services/auth/auth_service.h"

namespace orv::online {

class AuthController;
class CloudSaveController;
class FunctionsClient;

// What the player chose in the conflict popup. KeepThisDevice overwrites the cloud with the local
// save (the popup confirms first); the other two give up this device's progress.
enum class ConflictChoice { LogOut, UseCloud, KeepThisDevice };

struct ConflictSides {
  CloudSaveSummary local;
  std::int64_t local_saved_ms = 0;
  CloudSaveSummary cloud;
  std::int64_t cloud_saved_ms = 0;
};

class AccountController {
 public:
  using Callback = std::function<void(bool ok, std::optional<std::string> message)>;

  static constexpr int SignInCloudAttempts = 3;
  static constexpr double SignInCloudRetrySeconds = 3.0;
  static constexpr double ConflictReraiseCooldown = 30.0;
  static constexpr double ConflictReraiseCheckInterval = 5.0;
  static constexpr double SwitchRetrySeconds = 30.0;
  static constexpr int PasswordMinLength = 6;
  static constexpr double DeleteWaitForUploadSeconds = 30.0;

  // The screens the flows use; each may be empty (no popup can be shown).
  struct Ui {
    std::function<void(const std::string& text)> show_warning;
    // (title, body, confirm, cancel, on_confirm, on_cancel), all texts localised.
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                       std::function<void()>, std::function<void()>)>
        show_confirm;
    // Opens the conflict popup; exactly one of on_choice or on_closed runs.
    std::function<void(const ConflictSides&, std::function<void(ConflictChoice)> on_choice,
                       std::function<void()> on_closed)>
        show_conflict;
    std::function<bool()> conflict_popup_open;
    std::function<bool()> any_popup_active;
    std::function<bool()> in_gameplay_scene;
    // The server clock's current Unix seconds; 0 before it was fetched.
    std::function<std::int64_t()> server_now;
    std::function<CloudSaveSummary()> local_summary;
    std::function<bool()> local_is_fresh;
  };

  AccountController(AuthController& auth, CloudSaveController& cloud, FunctionsClient& functions, Ui ui);
  ~AccountController();
  AccountController(const AccountController&) = delete;
  AccountController& operator=(const AccountController&) = delete;

  // Every frame, with the unscaled time (also used for the real-time retry waits).
  void Tick(double now);

  bool IsLinked() const;
  std::string CurrentEmail() const;
  bool ShouldReconnect() const;
  static bool IsValidEmail(const std::string& text);
  static bool IsValidPassword(const std::string& text);
  static int MinPasswordLength() { return PasswordMinLength; }
  bool ShouldWarnForeignSignIn(const std::string& email) const;
  std::string FormatLastSync() const;
  std::string FormatAgo(std::int64_t unix_ms) const;

  void SignUp(const std::string& email, const std::string& password, Callback done);
  void SignIn(const std::string& email, const std::string& password, Callback done);
  void SendPasswordReset(const std::string& email, Callback done);
  void SyncNow(Callback done);
  void SignOut(Callback done);
  void SignOutDiscardingLocal(Callback done);
  void DeleteAccount(Callback done);
  void Reconnect(std::function<void()> done, std::function<void(const std::string& email)> open_sign_in = {});
  void AskPendingConflict();
  void ShowConflictPopup(const std::optional<CloudSaveRemote>& remote, std::function<void()> on_resolved);

  // Wording of the service's error kinds.
  static std::string SignUpError(auth::AuthErrorKind kind, const std::string& raw);
  static std::string SignInError(auth::AuthErrorKind kind, const std::string& raw);
  static std::string ResetError(auth::AuthErrorKind kind, const std::string& raw);
  // A deletion counts only when the answer is a JSON object whose top-level "success" is true.
  static bool IsDeleteConfirmed(bool ok, const std::optional<std::string>& body);

  static inline Signal<> AccountStateChanged;

 private:
  void After(double seconds, std::function<void()> fn);
  void PostSignInCloudFlow(const std::string& uid_before);
  void DownloadWithAttempts(const std::string& flow_uid, int attempt,
                            std::function<void(bool, std::optional<CloudSaveRemote>)> done);
  void Arbitrate(const std::optional<CloudSaveRemote>& remote, bool own, const std::string& flow_uid);
  void DecidedUpload(const std::string& flow_uid, int attempt);
  void ReplaceWithCloud(const CloudSaveRemote& remote, std::function<void()> on_done);
  void FreshStart();
  void ConflictReraise(bool forced);
  void PendingSwitch(bool forced);
  void Warn(const std::string& key);

  AuthController& auth_;
  CloudSaveController& cloud_;
  FunctionsClient& functions_;
  Ui ui_;
  std::shared_ptr<bool> alive_;
  std::vector<Connection> connections_;
  double now_ = 0;
  struct Timer {
    double at;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  double next_conflict_check_at_ = 0;
  double next_conflict_reraise_at_ = 0;
  bool conflict_reraise_busy_ = false;
  bool arbitration_busy_ = false;
  double next_switch_retry_at_ = 0;
  bool switch_retry_off_ = false;
};

}  // namespace orv::online
