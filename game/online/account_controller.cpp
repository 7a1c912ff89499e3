/*
 * Runs the account flows (linking an email, signing in and out, deletion, password reset) and
 * settles which save wins when the device and the account's cloud copy differ. SignIn leads
 * through PostSignInCloudFlow and DownloadWithAttempts to Arbitrate, which ends in an upload, a
 * replaced local save, a fresh start or the conflict popup. Tick supplies the clock, fires delayed
 * retries and lets ConflictReraise and PendingSwitch take up decisions still open. Service
 * callbacks that use the controller check alive_ first, and the longer flows also check that the
 * same uid is still signed in.
 */
#include "game/online/account_controller.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/localization/localization.h"
#include "game/online/auth_controller.h"
#include "game/online/cloud_save_controller.h"
#include "game/online/functions_client.h"

namespace orv::online {
namespace {

constexpr const char* kLog = "Account";
using Kind = auth::AuthErrorKind;

// Text of nothing but whitespace gives an empty string: a reaches b, so the second loop doesn't
// run. The cast is needed because isspace is undefined for negative char values, which UTF-8 bytes
// can be.
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Sign-in, sign-out and sync signals are all passed on as AccountStateChanged, so a listener needs
// only that one to know when to redraw. The popup connection is the one that captures this, so the
// destructor has to disconnect it.
AccountController::AccountController(AuthController& auth, CloudSaveController& cloud, FunctionsClient& functions,
                                     Ui ui)
    : auth_(auth), cloud_(cloud), functions_(functions), ui_(std::move(ui)), alive_(std::make_shared<bool>(true)) {
  auto changed = [] { AccountStateChanged.Emit(); };
  connections_.push_back(AuthController::SignedIn.Connect(changed));
  connections_.push_back(AuthController::SignedOut.Connect(changed));
  connections_.push_back(AuthController::LinkedSignInRequired.Connect([](const std::string&) { AccountStateChanged.Emit(); }));
  connections_.push_back(CloudSaveController::SyncCompleted.Connect(changed));
  connections_.push_back(CloudSaveController::SyncFailed.Connect([](const std::string&) { AccountStateChanged.Emit(); }));
  connections_.push_back(CloudSaveController::SyncConflictDetected.Connect([this](const CloudSaveRemote& remote) {
    // A conflict that arrives while its popup is open is dropped here; if it is still pending
    // later, ConflictReraise asks again.
    if (!(ui_.conflict_popup_open && ui_.conflict_popup_open())) ShowConflictPopup(remote, nullptr);
  }));
}

AccountController::~AccountController() {
  *alive_ = false;
  for (auto& c : connections_) c.Disconnect();
}

// The delay counts from the now_ of the last Tick, so timers advance only while Tick is called.
// They live in this object and go with it, so their functions may capture this without an alive
// check.
void AccountController::After(double seconds, std::function<void()> fn) { timers_.push_back({now_ + seconds, std::move(fn)}); }

void AccountController::Warn(const std::string& key) {
  if (ui_.show_warning) ui_.show_warning(Loc::Get(key));
}

void AccountController::Tick(double now) {
  now_ = now;
  if (!timers_.empty()) {
    // Due timers are moved out of timers_ before any runs, because a callback may call After and
    // grow the vector under the iterators. A timer added that way waits for the next Tick, even
    // with a delay of 0. partition doesn't keep order, so timers due in the same Tick may run in
    // any order.
    std::vector<Timer> due;
    auto it = std::partition(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.at > now_; });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(timers_.end()));
    timers_.erase(it, timers_.end());
    for (auto& t : due) t.fn();
  }
  // Both checks run unforced here, so they respect their cooldowns and stay quiet while another
  // popup is up.
  if (now_ >= next_conflict_check_at_) {
    next_conflict_check_at_ = now_ + ConflictReraiseCheckInterval;
    ConflictReraise(false);
    PendingSwitch(false);
  }
}

// --- queries ---

bool AccountController::IsLinked() const { return auth_.IsAuthReady() && auth_.IsSignedIn() && !auth_.IsAnonymous(); }

std::string AccountController::CurrentEmail() const { return IsLinked() ? auth_.Email() : std::string(); }

// True for an install that was linked before but now has only a guest session or none.
bool AccountController::ShouldReconnect() const { return !IsLinked() && cloud_.WasLinkedInstall(); }

bool AccountController::IsValidEmail(const std::string& text) {
  static const std::regex pattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return !text.empty() && std::regex_match(text, pattern);
}

bool AccountController::IsValidPassword(const std::string& text) {
  // Counted in UTF-16 units, as the input field counts characters.
  int n = 0;
  // Continuation bytes (10xxxxxx) are skipped and each lead byte counts for its character. A lead
  // byte of 0xF0 or more starts a character beyond U+FFFF, which takes two UTF-16 units: a
  // two-byte "é" adds 1, a four-byte emoji adds 2.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  return n >= PasswordMinLength;
}

// A fresh local save has nothing to lose, so there is no warning. With no remembered email the
// owner can't be compared, so the answer is to warn. Otherwise letter case and outer spaces are
// ignored in the comparison.
bool AccountController::ShouldWarnForeignSignIn(const std::string& email) const {
  if (ui_.local_is_fresh && ui_.local_is_fresh()) return false;
  const std::string last = cloud_.LastLinkedEmail();
  if (last.empty()) return true;
  return LowerAscii(Trim(email)) != LowerAscii(Trim(last));
}

// Takes ms in milliseconds while server_now is in seconds. With now = 1000 and ms = 910000 the age
// is (1000000 - 910000) / 1000 = 90 seconds. A stamp ahead of the server clock is clamped to age 0
// and reads as just now; a zero stamp or an unknown server time falls through to the last text.
std::string AccountController::FormatAgo(std::int64_t ms) const {
  const std::int64_t now = ui_.server_now ? ui_.server_now() : 0;
  if (ms > 0 && now > 0) {
    const std::int64_t age = std::max<std::int64_t>(0, (now * 1000 - ms) / 1000);
    if (age < 60) return Loc::Get("Popups.Account.JustNow");
    return Loc::Get("Popups.Account.Ago", Loc::Duration(static_cast<double>(age), 1, false, true));
  }
  return Loc::Get("Popups.Account.NeverSynced");
}

std::string AccountController::FormatLastSync() const { return FormatAgo(cloud_.LastSyncUtcMs().value_or(0)); }

// --- wording ---

std::string AccountController::SignUpError(Kind kind, const std::string& raw) {
  switch (kind) {
    case Kind::EmailAlreadyInUse:
    case Kind::CredentialAlreadyInUse: return Loc::Get("Messages.Account.EmailInUse");
    case Kind::InvalidEmail: return Loc::Get("Messages.Account.InvalidEmail");
    case Kind::TooManyRequests: return Loc::Get("Messages.Account.TooMany");
    case Kind::NetworkRequestFailed: return Loc::Get("Messages.Account.Network");
    case Kind::WeakPassword: return Loc::Get("Messages.Account.WeakPassword", PasswordMinLength);
    default:
      // The raw message goes to the log only; the player gets the general text.
      log::Warn(kLog, "Unmapped sign-up error " + std::to_string(static_cast<int>(kind)) + ": " + raw);
      return Loc::Get("Messages.Account.SignUpFailed");
  }
}

std::string AccountController::SignInError(Kind kind, const std::string& raw) {
  switch (kind) {
    // A wrong password and an unknown account share one text, so the player isn't told which of
    // the two it was.
    case Kind::InvalidEmail:
    case Kind::Failure:
    case Kind::InvalidCredential:
    case Kind::WrongPassword:
    case Kind::UserNotFound: return Loc::Get("Messages.Account.BadCredentials");
    case Kind::UserDisabled: return Loc::Get("Messages.Account.Disabled");
    case Kind::TooManyRequests: return Loc::Get("Messages.Account.TooMany");
    case Kind::NetworkRequestFailed: return Loc::Get("Messages.Account.Network");
    default:
      log::Warn(kLog, "Unmapped sign-in error " + std::to_string(static_cast<int>(kind)) + ": " + raw);
      return Loc::Get("Messages.Account.SignInFailed");
  }
}

std::string AccountController::ResetError(Kind kind, const std::string& raw) {
  switch (kind) {
    case Kind::InvalidEmail: return Loc::Get("Messages.Account.InvalidEmail");
    case Kind::TooManyRequests: return Loc::Get("Messages.Account.TooMany");
    case Kind::NetworkRequestFailed: return Loc::Get("Messages.Account.Network");
    default:
      log::Warn(kLog, "Unmapped reset error " + std::to_string(static_cast<int>(kind)) + ": " + raw);
      return Loc::Get("Messages.Account.ResetFailed");
  }
}

// --- sign-up and sign-in ---

void AccountController::SignUp(const std::string& email, const std::string& password, Callback done) {
  // LinkWithEmail works on the current session, so a signed-in user, normally the guest, must
  // already exist.
  if (!auth_.IsAuthReady() || !auth_.IsSignedIn()) return done(false, Loc::Get("Messages.Account.Network"));
  const std::string owner = cloud_.GetLocalOwnerUid();
  // Linking is followed by an upload, so a save owned by another uid would end up in this account.
  // A save with no recorded owner passes, and so does a fresh one.
  if (!owner.empty() && owner != auth_.Uid() && !(ui_.local_is_fresh && ui_.local_is_fresh())) {
    log::Warn(kLog, "Sign-up refused: the local save belongs to " + owner + ".");
    return done(false, Loc::Get("Messages.Account.ForeignLocal"));
  }
  std::weak_ptr<bool> alive = alive_;
  auth_.LinkWithEmail(email, password, [this, alive, email, done](bool ok, Kind kind, std::optional<std::string> msg) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (!ok) return done(false, SignUpError(kind, msg.value_or("")));
    cloud_.SaveLinkedEmail(email);
    cloud_.EnsureSyncStateMatchesAccount();
    AccountStateChanged.Emit();
    cloud_.FlushAsync(
        [alive, done](bool uploaded, std::optional<std::string>) {
          if (auto a = alive.lock(); !a || !*a) return;
          AccountStateChanged.Emit();
          // The link has already taken effect at this point, so a failed first upload is still
          // reported as success, with a message added.
          done(true, uploaded ? std::nullopt : std::optional<std::string>(Loc::Get("Messages.Account.FirstSyncFailed")));
        },
        false);
  });
}

void AccountController::SignIn(const std::string& email, const std::string& password, Callback done) {
  if (!auth_.IsAuthReady()) return done(false, Loc::Get("Messages.Account.Network"));
  if (IsLinked()) return done(false, Loc::Get("Messages.Account.SignOutFirst"));
  // Read before the sign-in changes the session; PostSignInCloudFlow compares it with the new uid.
  const std::string uid_before = auth_.Uid();
  std::weak_ptr<bool> alive = alive_;
  auth_.SignInWithEmail(email, password,
                        [this, alive, email, uid_before, done](bool ok, Kind kind, std::optional<std::string> msg) {
                          if (auto a = alive.lock(); !a || !*a) return;
                          if (!ok) return done(false, SignInError(kind, msg.value_or("")));
                          cloud_.SaveLinkedEmail(email);
                          AccountStateChanged.Emit();
                          // The caller hears of the success before the cloud work starts. Later
                          // trouble reaches the player through Warn or the conflict popup, not
                          // through done.
                          done(true, std::nullopt);
                          PostSignInCloudFlow(uid_before);
                        });
}

void AccountController::PostSignInCloudFlow(const std::string& uid_before) {
  const std::string flow_uid = auth_.Uid();
  // own means the device's save may count as this account's: the account is known to this install,
  // or the uid didn't change. Arbitrate uploads the local save only when it is true.
  const bool own = cloud_.IsKnownSyncAccount(flow_uid) || flow_uid == uid_before;
  cloud_.EnsureSyncStateMatchesAccount();
  // Recorded before the download, so that PendingSwitch can resume the decision if the download
  // fails or the flow is cut short.
  cloud_.MarkSwitchPendingForSignIn(own);
  // Keeps PendingSwitch from starting a second download and decision meanwhile. Each way out of
  // the download has to clear it, or pending switches would stay blocked.
  arbitration_busy_ = true;
  DownloadWithAttempts(flow_uid, 1, [this, own, flow_uid](bool ok, std::optional<CloudSaveRemote> remote) {
    arbitration_busy_ = false;
    next_switch_retry_at_ = now_ + SwitchRetrySeconds;
    if (ok) Arbitrate(remote, own, flow_uid);
    else Warn("Messages.Account.CloudLoadFailed");
  });
}

void AccountController::DownloadWithAttempts(const std::string& flow_uid, int attempt,
                                             std::function<void(bool, std::optional<CloudSaveRemote>)> done) {
  std::weak_ptr<bool> alive = alive_;
  cloud_.DownloadRemoteAsync([this, alive, flow_uid, attempt, done](bool ok, std::optional<CloudSaveRemote> remote,
                                                                    std::optional<std::string> message) {
    if (auto a = alive.lock(); !a || !*a) return;
    // The session changed during the download, so its result belongs to another account. done
    // isn't called on this path, so the busy flag it would have cleared is cleared here.
    if (!IsLinked() || auth_.Uid() != flow_uid) {
      arbitration_busy_ = false;
      return;
    }
    if (ok) return done(true, std::move(remote));
    // attempt starts at 1, so SignInCloudAttempts is the total number of downloads, not of
    // retries.
    if (attempt < SignInCloudAttempts) {
      log::Info(kLog, "Sign-in cloud load failed (" + message.value_or("") + ") — retrying.");
      After(SignInCloudRetrySeconds, [this, flow_uid, attempt, done] { DownloadWithAttempts(flow_uid, attempt + 1, done); });
      return;
    }
    done(false, std::nullopt);
  });
}

// An empty remote means the download worked but the account has no cloud save. For an account that
// isn't own, the local save is never uploaded: the cloud save replaces it, or the device starts
// fresh. For an own account, the local save goes up unless the cloud holds something newer.
void AccountController::Arbitrate(const std::optional<CloudSaveRemote>& remote, bool own, const std::string& flow_uid) {
  if (remote) {
    if (!own) return ReplaceWithCloud(*remote, nullptr);
    // Newer means another upload came after this device's last one. With 7 as the last uploaded
    // version, a remote 9 makes the player choose unless the local save is fresh, while a remote 7
    // lets the local save go up.
    const bool newer = remote->SaveVersion > cloud_.LastUploadedSaveVersion();
    if (newer && ui_.local_is_fresh && ui_.local_is_fresh()) return ReplaceWithCloud(*remote, nullptr);
    if (newer) return ShowConflictPopup(remote, nullptr);
    return DecidedUpload(flow_uid, 1);
  }
  if (!own) {
    log::Info(kLog, "Signed in to an empty account — fresh start.");
    return FreshStart();
  }
  DecidedUpload(flow_uid, 1);
}

void AccountController::FreshStart() {
  cloud_.MarkFreshAccountStart();
  cloud_.ReplaceLocalSave(std::nullopt, nullptr);
}

// Uploads once the local save has been chosen, trying up to SignInCloudAttempts times. A changed
// session ends the chain silently, since the decision was made for flow_uid.
void AccountController::DecidedUpload(const std::string& flow_uid, int attempt) {
  std::weak_ptr<bool> alive = alive_;
  cloud_.FlushAsync(
      [this, alive, flow_uid, attempt](bool ok, std::optional<std::string> message) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (ok || !IsLinked() || auth_.Uid() != flow_uid) return;
        // Repeating the upload can't settle a conflict; the player has to choose, so neither a
        // retry nor a warning follows.
        if (message && message->find("Sync conflict") != std::string::npos) return;
        if (attempt < SignInCloudAttempts) {
          After(SignInCloudRetrySeconds, [this, flow_uid, attempt] { DecidedUpload(flow_uid, attempt + 1); });
          return;
        }
        Warn("Messages.Account.CloudLoadFailed");
      },
      true);
}

void AccountController::ReplaceWithCloud(const CloudSaveRemote& remote, std::function<void()> on_done) {
  if (!cloud_.ReplaceLocalSave(remote, std::move(on_done))) {
    // A refused save would be refused again on each retry, so this stops PendingSwitch from
    // downloading it and warning over and over.
    switch_retry_off_ = true;
    Warn("Messages.Account.UpdateRequired");
  }
}

// --- conflict ---

void AccountController::ShowConflictPopup(const std::optional<CloudSaveRemote>& remote, std::function<void()> on_resolved) {
  // resolve is handed to the popup both inside the choice handler and as its own callback, and
  // some branches may reach it twice. The shared flag makes all copies count as one, so
  // on_resolved runs at most once.
  auto used = std::make_shared<bool>(false);
  auto resolve = [used, on_resolved] {
    if (*used) return;
    *used = true;
    if (on_resolved) on_resolved();
  };
  // With no popup to show or nothing to compare, the caller is released at once and no choice is
  // made.
  if (!ui_.show_conflict || !remote) return resolve();
  ConflictSides sides;
  sides.local = ui_.local_summary ? ui_.local_summary() : CloudSaveSummary{};
  sides.local_saved_ms = cloud_.LastUploadUtcMs().value_or(0);
  sides.cloud = remote->Summary;
  sides.cloud_saved_ms = remote->ServerUpdatedAtMs;
  // The answer may come much later. Comparing uids then keeps a choice made for one account from
  // being applied to another.
  const std::string popup_uid = auth_.Uid();
  std::weak_ptr<bool> alive = alive_;
  // Copied because the popup outlives the caller's reference.
  const CloudSaveRemote r = *remote;
  ui_.show_conflict(
      sides,
      [this, alive, popup_uid, r, resolve](ConflictChoice choice) {
        // Even when the controller is gone the caller still gets its answer, since resolve doesn't
        // touch any member.
        if (auto a = alive.lock(); !a || !*a) return resolve();
        if (!IsLinked() || auth_.Uid() != popup_uid) {
          log::Info(kLog, "Conflict answered after the session changed — choice ignored.");
          return resolve();
        }
        switch (choice) {
          case ConflictChoice::LogOut:
            SignOutDiscardingLocal([resolve](bool, std::optional<std::string>) { resolve(); });
            break;
          case ConflictChoice::UseCloud:
            // On success resolve is left to ReplaceLocalSave; a false return means the replacement
            // didn't start, so it is called here instead.
            if (!cloud_.ReplaceLocalSave(r, resolve)) {
              Warn("Messages.Account.CloudLoadFailed");
              resolve();
            }
            break;
          case ConflictChoice::KeepThisDevice:
            cloud_.SetConflictPending(false);
            // Passes the version the player was shown, which is the one they chose to overwrite.
            cloud_.OverwriteCloudWithLocal(r.SaveVersion, [this, alive, resolve](bool ok, std::optional<std::string>) {
              if (auto a = alive.lock(); a && *a && !ok) Warn("Messages.Account.SyncFailed");
              resolve();
            });
            break;
        }
      },
      resolve);
}

void AccountController::AskPendingConflict() {
  next_conflict_reraise_at_ = 0;
  ConflictReraise(true);
}

// Downloads the cloud save again and asks about a conflict still pending. forced skips the
// cooldown and the check for other popups, but not the rest: it still needs the gameplay scene, no
// conflict popup already open, and no boot decision or save replacement under way.
void AccountController::ConflictReraise(bool forced) {
  const bool popup_open = ui_.conflict_popup_open && ui_.conflict_popup_open();
  const bool other_popup = ui_.any_popup_active && ui_.any_popup_active();
  if (!cloud_.IsSyncConflictPending() || cloud_.IsBootDecisionPending() || cloud_.IsReplacingSave()) return;
  if (!(ui_.in_gameplay_scene && ui_.in_gameplay_scene()) || conflict_reraise_busy_) return;
  if (!forced && now_ < next_conflict_reraise_at_) return;
  if (!ui_.show_conflict || popup_open || (!forced && other_popup)) return;
  conflict_reraise_busy_ = true;
  // The cooldown starts with the download, not the popup, so a failed download waits it out too.
  next_conflict_reraise_at_ = now_ + ConflictReraiseCooldown;
  std::weak_ptr<bool> alive = alive_;
  cloud_.DownloadRemoteAsync([this, alive](bool ok, std::optional<CloudSaveRemote> remote, std::optional<std::string>) {
    if (auto a = alive.lock(); !a || !*a) return;
    conflict_reraise_busy_ = false;
    // Checked again because the conflict may have been settled, or its popup opened, while the
    // download ran.
    if (ok && remote && cloud_.IsSyncConflictPending() && !(ui_.conflict_popup_open && ui_.conflict_popup_open()))
      ShowConflictPopup(remote, nullptr);
  });
}

// Finishes an account switch whose decision was never completed, for example after a failed
// sign-in download. It also waits for a running upload to end, and forced skips only the retry
// delay and the check for other popups.
void AccountController::PendingSwitch(bool forced) {
  if (arbitration_busy_ || switch_retry_off_ || !IsLinked() || !cloud_.IsAccountSwitchPending()) return;
  if (cloud_.IsBootDecisionPending() || cloud_.IsReplacingSave() || cloud_.IsUploading()) return;
  if (!(ui_.in_gameplay_scene && ui_.in_gameplay_scene())) return;
  if (!forced && now_ < next_switch_retry_at_) return;
  if (!ui_.show_conflict || (ui_.conflict_popup_open && ui_.conflict_popup_open())) return;
  if (!forced && ui_.any_popup_active && ui_.any_popup_active()) return;
  next_switch_retry_at_ = now_ + SwitchRetrySeconds;
  arbitration_busy_ = true;
  const std::string flow_uid = auth_.Uid();
  std::weak_ptr<bool> alive = alive_;
  cloud_.DownloadRemoteAsync([this, alive, forced, flow_uid](bool ok, std::optional<CloudSaveRemote> remote,
                                                             std::optional<std::string>) {
    if (auto a = alive.lock(); !a || !*a) return;
    arbitration_busy_ = false;
    if (!IsLinked() || auth_.Uid() != flow_uid || !cloud_.IsAccountSwitchPending()) return;
    if (!ok) {
      // Only a player who asked for the sync hears of the failure; background tries stay silent
      // and come round again after SwitchRetrySeconds.
      if (forced) Warn("Messages.Account.CloudLoadFailed");
      return;
    }
    // When the sign-in recorded whether the account was the same, the usual rules apply. Without
    // that record, a local save that isn't fresh is not replaced by a cloud save unasked: the
    // popup decides.
    if (auto same = cloud_.PendingSwitchIsSameAccount()) return Arbitrate(remote, *same, flow_uid);
    const bool fresh = ui_.local_is_fresh && ui_.local_is_fresh();
    if (remote) {
      if (fresh) ReplaceWithCloud(*remote, nullptr);
      else ShowConflictPopup(remote, nullptr);
      return;
    }
    // With no cloud save, the local one goes up unless it belongs to another account; a fresh save
    // can go up either way.
    if (!cloud_.LocalBelongsElsewhere() || fresh) DecidedUpload(flow_uid, 1);
    else FreshStart();
  });
}

// --- sync, sign-out, deletion, reset, reconnect ---

void AccountController::SyncNow(Callback done) {
  if (!IsLinked()) return done(false, Loc::Get("Messages.Account.NotSignedIn"));
  // An open conflict or switch comes before an upload, because it decides which save should be
  // uploaded at all. The result is false with no message, as the popup or warning that may follow
  // speaks for itself.
  if (cloud_.IsSyncConflictPending()) {
    AskPendingConflict();
    return done(false, std::nullopt);
  }
  if (cloud_.IsAccountSwitchPending()) {
    PendingSwitch(true);
    return done(false, std::nullopt);
  }
  if (!cloud_.HasUnsyncedChanges()) return done(true, Loc::Get("Messages.Account.Synced"));
  cloud_.FlushAsync(
      [done](bool ok, std::optional<std::string> m) {
        if (ok) return done(true, Loc::Get("Messages.Account.Synced"));
        const std::string msg = m.value_or("");
        // Failures are told apart by the text of the message, so these strings must stay in step
        // with those FlushAsync reports.
        if (msg == "RATE_LIMITED") return done(false, Loc::Get("Messages.Account.SyncedRecently"));
        if (msg == "SCHEMA_TOO_OLD") return done(false, Loc::Get("Messages.Account.UpdateRequired"));
        if (msg.find("Sync conflict") != std::string::npos) return done(false, std::nullopt);
        done(false, Loc::Get("Messages.Account.SyncFailed"));
      },
      false);
}

void AccountController::SignOut(Callback done) {
  if (!IsLinked()) return done(false, std::nullopt);
  // Signing out drops the local save, so unsynced changes are uploaded first. If that fails, the
  // player must confirm losing them; with no confirm dialog available the sign-out is cancelled.
  if (!cloud_.HasUnsyncedChanges()) return SignOutDiscardingLocal(std::move(done));
  std::weak_ptr<bool> alive = alive_;
  cloud_.FlushAsync(
      [this, alive, done](bool ok, std::optional<std::string>) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (ok) return SignOutDiscardingLocal(done);
        if (!ui_.show_confirm) return done(false, Loc::Get("Messages.Account.SignOutCancelled"));
        ui_.show_confirm(
            Loc::Get("Popups.Confirm.SignOutUnsaved.Title"), Loc::Get("Popups.Confirm.SignOutUnsaved.Body"),
            Loc::Get("Popups.Confirm.SignOutUnsaved.Confirm"), Loc::Get("Common.Cancel"),
            [this, alive, done] {
              if (auto a = alive.lock(); a && *a) SignOutDiscardingLocal(done);
            },
            [done] { done(false, Loc::Get("Messages.Account.SignOutCancelled")); });
      },
      false);
}

// Nothing is uploaded here, so callers must deal with unsynced progress first. done waits for the
// local save to be replaced but not for the new guest session, whose failure is only logged.
void AccountController::SignOutDiscardingLocal(Callback done) {
  if (!auth_.IsAuthReady()) return done(false, Loc::Get("Messages.Account.Network"));
  cloud_.StageWipe();
  auth_.SignOutLocal();
  AccountStateChanged.Emit();
  auth_.ReanonAsync([](bool ok, std::optional<std::string> message) {
    if (!ok)
      log::Warn(kLog, "Guest session after sign-out failed (" + message.value_or("") + "); retrying in the background.");
  });
  cloud_.ReplaceLocalSave(std::nullopt, [done] { done(true, Loc::Get("Messages.Account.SignedOut")); });
}

// Success must be the JSON boolean true: {"success":"true"}, {"success":1}, a missing key or an
// unreadable body all count as failure. Being strict matters because a confirmed deletion goes on
// to wipe the local save.
bool AccountController::IsDeleteConfirmed(bool ok, const std::optional<std::string>& body) {
  if (!ok || !body) return false;
  const auto json = ParseJson(*body);
  if (!json || !json->is_object()) return false;
  const auto it = json->find("success");
  return it != json->end() && it->is_boolean() && it->get<bool>();
}

void AccountController::DeleteAccount(Callback done) {
  if (!IsLinked()) return done(false, std::nullopt);
  // Set before the wait so that syncing doesn't go on while the account is being deleted; a failed
  // deletion switches it back on below.
  cloud_.SetSyncSuspended(true);
  const double deadline = now_ + DeleteWaitForUploadSeconds;
  std::weak_ptr<bool> alive = alive_;
  auto send = std::make_shared<std::function<void()>>();
  *send = [this, alive, deadline, done, send] {
    if (auto a = alive.lock(); !a || !*a) return;
    // Checks once per Tick until the running upload ends. After DeleteWaitForUploadSeconds the
    // request is sent anyway, so a stuck upload can't block the deletion for good.
    if (cloud_.IsUploading() && now_ < deadline) {
      After(0, *send);  // next frame
      return;
    }
    functions_.SendAuthedPost(
        "deleteAccount", std::string("{}"),
        [this, alive, done](bool ok, std::optional<std::string> body) {
          if (auto a = alive.lock(); !a || !*a) return;
          if (IsDeleteConfirmed(ok, body)) {
            log::Info(kLog, "Account deleted.");
            SignOutDiscardingLocal([done](bool signed_out, std::optional<std::string>) {
              done(signed_out, Loc::Get("Messages.Account.Deleted"));
            });
            return;
          }
          cloud_.SetSyncSuspended(false);
          done(false, Loc::Get("Messages.Account.DeleteFailed"));
        },
        30);
    *send = nullptr;  // break the cycle once sent
  };
  (*send)();
}

void AccountController::SendPasswordReset(const std::string& email, Callback done) {
  if (!auth_.IsAuthReady()) return done(false, Loc::Get("Messages.Account.Network"));
  auth_.SendPasswordReset(email, [done](bool ok, Kind kind, std::optional<std::string> msg) {
    // An unknown email is answered like a sent one, so the form doesn't show whether an account
    // exists.
    if (ok || kind == Kind::UserNotFound) return done(true, std::nullopt);
    done(false, ResetError(kind, msg.value_or("")));
  });
}

// Tries to revive the linked session without a password, and opens the sign-in form with the last
// email only if that fails. done isn't called when the form opens, so the form's owner has to
// carry on from there.
void AccountController::Reconnect(std::function<void()> done, std::function<void(const std::string&)> open_sign_in) {
  if (IsLinked()) {
    if (done) done();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  auth_.TryRefreshLinkedSession([this, alive, done, open_sign_in](bool revived) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (revived) {
      AccountStateChanged.Emit();
      if (done) done();
      return;
    }
    if (open_sign_in) open_sign_in(cloud_.LastLinkedEmail());
    else if (done) done();
  });
}

}  // namespace orv::online
