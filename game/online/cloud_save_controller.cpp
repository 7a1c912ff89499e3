/*
 * Keeps the local save and the account's cloud save in step. Start-up runs behind a gate: wait for
 * the session, download the cloud save, let CloudSaveDecisions choose, then keep, push, replace,
 * wipe or ask. Uploads from the periodic check, purchases, leaving and callers all pass through
 * FlushAsync, which lets one run at a time. A replacement of the local save is first staged in the
 * preferences and then carried out by RunStagedReplacement, so a restart can finish it. Account
 * changes raise sync_generation_, and replies that carry an older value are treated as stale.
 */
#include "game/online/cloud_save_controller.h"

#include <charconv>
#include <exception>

#include "engine/platform/format.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/localization/localization.h"
#include "game/online/functions_client.h"
#include "game/seams/cloud_boot_hooks.h"
#include "game/state/local_save.h"

namespace orv::online {
namespace {

constexpr const char* kLog = "CloudSave";

std::string& AppVersionForSchema() {
  static std::string v = "1";
  return v;
}

// Accepts only a whole, positive decimal number: "", "12x", "0", "-5" and a value too large for 64
// bits all give none, so a damaged preference reads as no time at all.
std::optional<std::int64_t> ParseMs(const std::string& s) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
  return v;
}

std::string NewDeviceId() {
  std::string g = NewGuid();
  std::string out;
  for (char c : g)
    if (c != '-') out += c;
  return out;
}

}  // namespace

CloudSaveController::SaveAccess CloudSaveController::SaveAccess::Local() {
  SaveAccess a;
  a.capture = [](bool live) { return LocalSave::Capture(live); };
  a.hash = [](const LocalSaveSnapshot& s) { return LocalSave::Hash(s); };
  // Freeze is evaluated here, on the caller's side, before the asynchronous work begins. Changes
  // made while the save is being encoded are therefore in neither the payload nor its hash.
  a.prepare_async = [](std::string unchanged_if, std::function<void(LocalSave::Prepared)> done) {
    LocalSave::PrepareAsync(LocalSave::Freeze(true), std::move(unchanged_if), std::move(done));
  };
  a.hash_async = [](std::function<void(std::string)> done) {
    LocalSave::HashAsync(LocalSave::Freeze(false), std::move(done));
  };
  a.decode = [](std::string_view p) { return LocalSave::Decode(p); };
  a.apply = [](const LocalSaveSnapshot& s) { LocalSave::Apply(s); };
  a.wipe = [] { LocalSave::Wipe(); };
  a.is_definitely_fresh = [] { return LocalSave::IsDefinitelyFresh(); };
  a.current_summary = [] { return LocalSave::CurrentSummary(); };
  return a;
}

CloudSaveController::CloudSaveController(PreferenceStore& prefs, FunctionsClient& functions, Session session,
                                         SaveAccess save, Shell shell)
    : prefs_(prefs),
      functions_(functions),
      session_(std::move(session)),
      save_(std::move(save)),
      shell_(std::move(shell)),
      alive_(std::make_shared<bool>(true)) {
  // The version floor and both pending flags survive a restart, so a switch or conflict left open
  // in the last session still holds back uploads in this one.
  last_uploaded_version_ = prefs_.GetInt(VersionKey, 0);
  switch_pending_ = prefs_.GetInt(SwitchPendingKey, 0) == 1;
  conflict_pending_ = prefs_.GetInt(ConflictPendingKey, 0) == 1;
  last_sync_ms_ = ParseMs(prefs_.GetString(LastSyncMsKey));
  last_upload_ms_ = ParseMs(prefs_.GetString(LastUploadMsKey));
}

CloudSaveController::~CloudSaveController() {
  *alive_ = false;
  // The hooks capture a raw this, so they have to be removed together with the object.
  boot_hooks_.Clear();
}

void CloudSaveController::InstallBootHooks() {
  boot_hooks_.Clear();
  auto& h = CloudSaveBoot::Installed;
  boot_hooks_ += h.prepare_boot.Install([this] { PrepareBoot(); });
  boot_hooks_ += h.begin_boot_reconcile.Install([this](CloudSaveBoot::Callback decided, CloudSaveBoot::Callback choice) {
    BeginBootReconcile(std::move(decided), std::move(choice));
  });
  boot_hooks_ += h.abandon_boot_reconcile.Install([this] { AbandonBootReconcile(); });
}

std::int32_t CloudSaveController::SchemaVersion() {
  // Computed once, at the first call. SetAppVersionForSchema has to run before that; a later
  // change has no effect on the value used in uploads.
  static const std::int32_t v = [] {
    const std::int32_t n = CloudSaveDecisions::SchemaVersionOf(AppVersionForSchema());
    if (n == 0)
      log::Error(kLog, "The app version '" + AppVersionForSchema() +
                           "' is not a build number — cloud saves can't tell this build's age.");
    return n;
  }();
  return v;
}

void CloudSaveController::SetAppVersionForSchema(std::string version) { AppVersionForSchema() = std::move(version); }

void CloudSaveController::Flush() { prefs_.Save(); }

// --- state ---

bool CloudSaveController::IsEligibleToSync() const {
  // A missing has_user counts as no user, while a missing is_anonymous or link_in_progress doesn't
  // block. Guests are never eligible, and an account being linked has to wait until the link is
  // over.
  return session_.has_user && session_.has_user() && !(session_.is_anonymous && session_.is_anonymous()) &&
         !(session_.link_in_progress && session_.link_in_progress());
}

bool CloudSaveController::IsGated() const {
  // Any one of these stops the periodic check. The earlier ones fall when the decision or
  // replacement they stand for is finished; HandleSignedOut clears the last three.
  return boot_decision_pending_ || switch_pending_ || conflict_pending_ || replacing_ || schema_blocked_ ||
         sync_suspended_ || account_gone_;
}

std::string CloudSaveController::SyncedHash() const { return prefs_.GetString(SyncedHashKey); }

std::int32_t CloudSaveController::SyncedBuild() const {
  // The build only means something together with a hash, as SetSyncedHash writes and deletes the
  // two as a pair.
  return SyncedHash().empty() ? 0 : prefs_.GetInt(SyncedBuildKey, 0);
}

bool CloudSaveController::HasUnsyncedChanges() const {
  // Without a synced hash there is nothing to compare with, so the save counts as changed.
  // Otherwise the save is captured and hashed right here on the calling thread, unlike in
  // HashSave.
  const std::string synced = SyncedHash();
  if (synced.empty()) return true;
  return save_.hash(save_.capture(false)) != synced;
}

void CloudSaveController::HashSave(std::function<void(std::string)> done) {
  // Without hash_async the callback runs before this method returns, so callers must set their
  // flags and counters before calling it.
  if (save_.hash_async) return save_.hash_async(std::move(done));
  done(save_.hash(save_.capture(false)));
}

bool CloudSaveController::IsLocalFresh() const { return save_.is_definitely_fresh && save_.is_definitely_fresh(); }

void CloudSaveController::SetSyncedHash(const std::string& hash) {
  if (hash.empty()) {
    prefs_.DeleteKey(SyncedHashKey);
    prefs_.DeleteKey(SyncedBuildKey);
  } else {
    prefs_.SetString(SyncedHashKey, hash);
    prefs_.SetInt(SyncedBuildKey, SchemaVersion());
  }
  // Counts every write, including a clearing one, so that HashAppliedSave can tell whether someone
  // else stored a hash while its own was being computed.
  ++synced_hash_writes_;
  Flush();
}

void CloudSaveController::SetTime(const char* key, std::optional<std::int64_t>& field,
                                  std::optional<std::int64_t> value) {
  // Zero and negative times become none, so ParseMs can read back whatever is stored. Nothing is
  // flushed here; that is left to the caller.
  field = value && *value > 0 ? value : std::nullopt;
  if (field) prefs_.SetString(key, std::to_string(*field));
  else prefs_.DeleteKey(key);
}

std::string CloudSaveController::GetOrCreateDeviceId() {
  if (!device_id_.empty()) return device_id_;
  std::string id = prefs_.GetString(DeviceIdKey);
  if (id.empty()) {
    id = NewDeviceId();
    prefs_.SetString(DeviceIdKey, id);
    // Stored at once, because the cloud save records its last writer's id and the decisions
    // compare it with this one. An id lost before it reached the disk would make this device look
    // like another.
    Flush();
  }
  device_id_ = id;
  return device_id_;
}

// --- ticking ---

void CloudSaveController::Tick(double now) {
  // The first call counts as zero elapsed time; otherwise the whole clock reading would be added
  // to the wait for the session.
  const double dt = last_tick_ < 0 ? 0 : now - last_tick_;
  last_tick_ = now;
  now_ = now;
  if (boot_step_ == BootStep::WaitingAuth) {
    boot_auth_waited_ += dt;
    StepBootDecision();
  }
  // OnPurchaseGranted sets the counter to 1. The next Tick lowers it to 0 and the one after that
  // uploads, then parks it at -1. If syncing is blocked at that moment the request is dropped, and
  // the change is left to the periodic check.
  if (purchase_flush_frames_ >= 0 && purchase_flush_frames_-- == 0) {
    purchase_flush_frames_ = -1;
    if (IsEligibleToSync() && !IsGated()) {
      next_allowed_retry_at_ = 0;
      FlushAsync(nullptr, false);
    }
  }
  if (uploading_ || applied_hash_jobs_ > 0 || IsGated() || !IsEligibleToSync()) return;
  // Only the periodic work obeys the retry time; FlushAsync itself doesn't look at it, so an
  // explicit request can go out during a backoff.
  if (now < next_allowed_retry_at_ || now < next_auto_check_at_) return;
  next_auto_check_at_ = now + AutoSyncIntervalSeconds;
  // After a failed start-up download the periodic slot is used to retry the decision instead of
  // uploading, so the check can't overwrite a cloud save nobody has looked at. boot_retrying_
  // keeps a second download from starting beside the first.
  if (boot_download_failed_) {
    if (!boot_retrying_) RetryBootDecision();
    return;
  }
  // Whether anything changed is judged by the worker that would encode it: the main thread only
  // captures, once.
  FlushAsync(nullptr, false, /*only_if_changed=*/true);
}

void CloudSaveController::OnLeave() {
  // As the periodic check: the worker that would encode the save judges whether it changed.
  if (!uploading_ && !IsGated() && IsEligibleToSync()) FlushAsync(nullptr, false, /*only_if_changed=*/true);
}

void CloudSaveController::OnPurchaseGranted() {
  if (boot_decision_pending_) boot_local_state_ = LocalSaveState::Dirty;
  purchase_flush_frames_ = 1;  // one frame later
}

// --- upload ---

void CloudSaveController::FlushAsync(Callback callback, bool decided_push, bool only_if_changed) {
  auto refuse = [&](const char* reason) {
    if (callback) callback(false, std::string(reason));
  };
  if (!IsEligibleToSync()) return refuse("Not signed in");
  if (replacing_) return refuse("Replacing save");
  if (schema_blocked_) return refuse("SCHEMA_TOO_OLD");
  if (sync_suspended_ || account_gone_) return refuse("Account unavailable");
  // An open switch or conflict means it isn't known which save should win. A decided push passes
  // because that choice has just been made in favour of the local save.
  if ((switch_pending_ || conflict_pending_) && !decided_push)
    return refuse(conflict_pending_ ? "Sync conflict unresolved" : "Account switch unresolved");
  // The running upload may have frozen the save before the latest change. The request is therefore
  // noted for another pass, and its callback waits for FinishUpload.
  if (uploading_) {
    if (callback) queued_callbacks_.push_back(std::move(callback));
    flush_again_after_upload_ = true;
    return;
  }
  // An applied cloud save is still being hashed, and until that ends every save looks unsynced.
  // Requests are merged into one: a single decided push makes the whole decided, and a single
  // unconditional request makes it unconditional.
  if (applied_hash_jobs_ > 0) {
    if (!held_flush_) held_flush_ = HeldFlush{};
    HeldFlush& held = *held_flush_;
    if (callback) held.callbacks.push_back(std::move(callback));
    held.decided_push = held.decided_push || decided_push;
    held.only_if_changed = held.only_if_changed && only_if_changed;
    return;
  }
  StartUpload(std::move(callback), only_if_changed);
}

void CloudSaveController::ResumeHeldFlushes() {
  if (!held_flush_) return;
  HeldFlush held = std::move(*held_flush_);
  // Emptied before the call below, which may have to hold the request again. Going back through
  // FlushAsync also checks all the gates anew, as they may have closed meanwhile.
  held_flush_.reset();
  Callback combined;
  if (!held.callbacks.empty())
    combined = [callbacks = std::move(held.callbacks)](bool ok, std::optional<std::string> m) {
      for (const auto& cb : callbacks) cb(ok, m);
    };
  FlushAsync(std::move(combined), held.decided_push, held.only_if_changed);
}

void CloudSaveController::StartUpload(Callback callback, bool only_if_changed) {
  // Stays set through encoding, sending and the handling of a refused version. Each way out clears
  // it before reporting the result, because FinishUpload may start the next upload from inside
  // that report.
  uploading_ = true;
  flush_again_after_upload_ = false;
  const std::uint64_t gen = sync_generation_;
  std::weak_ptr<bool> alive = alive_;
  Callback wrapped = [this, alive, callback](bool ok, std::optional<std::string> message) {
    if (callback) callback(ok, message);
    // The caller's callback runs first and may destroy the controller, so alive_ is checked again
    // before it is used.
    if (auto a = alive.lock(); a && *a) FinishUpload(ok, message);
  };
  // The summary first: reading it may store a record of its own (the metrics roll over to a new
  // day), which the snapshot must then hold, or the stored hash would never match the save.
  const CloudSaveSummary summary = save_.current_summary ? save_.current_summary() : CloudSaveSummary{};
  // For a conditional flush the worker compares the frozen save with this hash; a match ends the
  // flush as a success without sending anything.
  const std::string unchanged_if = only_if_changed ? SyncedHash() : std::string();
  save_.prepare_async(unchanged_if, [this, alive, gen, summary, wrapped](LocalSave::Prepared prepared) {
    if (auto a = alive.lock(); !a || !*a) return;
    // The account changed while the save was being encoded. Sending it now would put one account's
    // save into another's cloud.
    if (gen != sync_generation_) {
      uploading_ = false;
      wrapped(false, std::string("Stale (account changed)"));
      return;
    }
    if (prepared.unchanged) {
      uploading_ = false;
      wrapped(true, std::nullopt);
      return;
    }
    const std::string hash = std::move(prepared.hash);
    std::optional<std::string>& payload = prepared.payload;
    if (!payload || payload->empty() || hash.empty()) {
      uploading_ = false;
      log::Error(kLog, "Encoding the save failed: the payload could not be built");
      FailWithBackoff(wrapped, "ENCODE_FAILED");
      return;
    }
    // Checked before the request is built, so an oversized save costs no network call. It fails
    // with a backoff like any other error and can pass later if the save shrinks.
    if (payload->size() > MaxPayloadChars) {
      uploading_ = false;
      log::Error(kLog, "Save is too large to upload (" + std::to_string(payload->size()) + " chars).");
      FailWithBackoff(wrapped, "PAYLOAD_TOO_LARGE");
      return;
    }
    const std::optional<std::int32_t> next_version = CloudSaveDecisions::NextSaveVersion(last_uploaded_version_);
    if (!next_version) {
      uploading_ = false;
      log::Error(kLog, "No later cloud-save version can follow " + std::to_string(last_uploaded_version_));
      FailWithBackoff(wrapped, "VERSION_EXHAUSTED");
      return;
    }
    SaveCloudSaveRequestDTO req;
    req.payload = std::move(*payload);
    req.saveVersion = *next_version;
    req.schemaVersion = SchemaVersion();
    req.syncedBuild = SyncedBuild();
    req.knownKeys = LocalSave::KnownKeys();
    req.knownKeyPrefixes = LocalSave::KnownKeyPrefixes();
    req.deviceId = GetOrCreateDeviceId();
    req.summary = summary;
    // The hash travels with the request, and is stored as synced only when the server accepts
    // exactly this snapshot.
    functions_.SendAuthedPost(
        "saveCloudSave", ToJsonText(req),
        [this, alive, hash, gen, wrapped](bool ok, std::optional<std::string> body) {
          if (auto a = alive.lock(); !a || !*a) return;
          OnSaveResponse(ok, body, hash, gen, wrapped);
        },
        RequestTimeoutSeconds);
  });
}

void CloudSaveController::OnSaveResponse(bool ok, const std::optional<std::string>& body, const std::string& hash,
                                         std::uint64_t gen, Callback callback) {
  // uploading_ isn't touched here: the account change that made the reply stale has cleared it
  // already, and it may now belong to a newer upload.
  if (gen != sync_generation_) {
    callback(false, std::string("Stale (account changed)"));
    return;
  }
  std::optional<SaveCloudSaveResponseDTO> r;
  if (body && !body->empty()) r = FromJsonText<SaveCloudSaveResponseDTO>(*body);
  // Needs both a successful call and a body that says success; a body that can't be read leaves r
  // empty and ends in the general failure at the bottom.
  if (r && ok && r->success) {
    uploading_ = false;
    next_allowed_retry_at_ = 0;
    current_retry_backoff_ = MinRetrySeconds;
    SetSwitchPending(false);
    last_uploaded_version_ = r->saveVersion;
    prefs_.SetInt(VersionKey, last_uploaded_version_);
    // This is the hash of the snapshot that was sent, not of the save as it is now. Progress made
    // during the upload still differs from it and goes up with a later check.
    SetSyncedHash(hash);
    SetTime(LastSyncMsKey, last_sync_ms_, r->serverUpdatedAtMs);
    SetTime(LastUploadMsKey, last_upload_ms_, r->serverUpdatedAtMs);
    Flush();
    StampLocalOwner();
    log::Info(kLog, "Uploaded — version " + std::to_string(last_uploaded_version_) + ".");
    SyncCompleted.Emit();
    callback(true, std::nullopt);
    return;
  }
  const std::string code = r ? r->error : std::string();
  // uploading_ stays true for these three, so no other upload starts while ResolveRefusedPush
  // looks at the cloud save.
  if (code == "VERSION_NOT_ADVANCING" || code == "FRESH_OVER_RICH" || code == "VERSION_TOO_FAR") {
    ResolveRefusedPush(std::move(callback), code == "FRESH_OVER_RICH", code == "VERSION_TOO_FAR");
    return;
  }
  uploading_ = false;
  if (code == "RATE_LIMITED") {
    // The server's own wait replaces the growing backoff, and resetting the check time lets Tick
    // try again as soon as that wait is over.
    next_allowed_retry_at_ = now_ + CloudSaveDecisions::RateLimitWaitSeconds(r->retryAfterMs);
    next_auto_check_at_ = 0;
    callback(false, code);
    return;
  }
  if (code == "SCHEMA_TOO_OLD") {
    schema_blocked_ = true;
    log::Warn(kLog, "The cloud save was written by a newer build — sync paused until the game is updated.");
    SyncFailed.Emit(code);
    callback(false, code);
    return;
  }
  if (code == "ACCOUNT_DELETED") {
    account_gone_ = true;
    log::Warn(kLog, "The account was deleted — sync stopped.");
    SyncFailed.Emit(code);
    callback(false, code);
    return;
  }
  if (code == "ANONYMOUS_NOT_ALLOWED") {
    // The server still took the sender for a guest. A new token is requested and the upload is
    // left to the backoff, giving the token time to arrive.
    if (session_.force_token_refresh) session_.force_token_refresh();
    FailWithBackoff(callback, code);
    return;
  }
  // The most precise reason available is used: the server's code, then the raw body, then a
  // general text.
  FailWithBackoff(callback, !code.empty() ? code : (body && !body->empty() ? *body : std::string("Upload failed")));
}

void CloudSaveController::FailWithBackoff(const Callback& callback, const std::string& reason) {
  // The wait is raised before it is used, so repeated failures are spaced further apart by
  // NextBackoff's rule; an accepted upload puts it back to the minimum.
  current_retry_backoff_ = CloudSaveDecisions::NextBackoff(current_retry_backoff_);
  next_allowed_retry_at_ = now_ + current_retry_backoff_;
  log::Warn(kLog, "Upload failed (" + reason + "); retrying in " +
                      std::to_string(static_cast<long long>(current_retry_backoff_ + 0.5)) + "s.");
  SyncFailed.Emit(reason);
  if (callback) callback(false, reason);
}

void CloudSaveController::FinishUpload(bool ok, const std::optional<std::string>& message) {
  const bool again = std::exchange(flush_again_after_upload_, false);
  if (!queued_callbacks_.empty()) {
    // Moved out first, because the flush below may queue new callbacks of its own.
    auto queued = std::move(queued_callbacks_);
    queued_callbacks_.clear();
    Callback combined = [queued](bool o, std::optional<std::string> m) {
      for (const auto& cb : queued) cb(o, m);
    };
    // Queued callers asked after the first snapshot may have been taken, so they are answered by a
    // second upload. If the first one failed or syncing is now blocked, they get the first result
    // instead.
    if (again && ok && IsEligibleToSync() && !IsGated()) FlushAsync(combined, false);
    else combined(ok, message);
    return;
  }
  // Nobody is waiting for an answer, so it is enough to let the next Tick look for changes.
  if (again && ok) next_auto_check_at_ = 0;
}

// --- download ---

void CloudSaveController::DownloadRemoteAsync(DownloadCallback callback) {
  if (!IsEligibleToSync()) {
    callback(false, std::nullopt, std::string("Not signed in"));
    return;
  }
  const std::uint64_t gen = sync_generation_;
  std::weak_ptr<bool> alive = alive_;
  functions_.SendAuthedPost(
      "loadCloudSave", std::string("{}"),
      [this, alive, gen, callback](bool ok, std::optional<std::string> body) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (gen != sync_generation_) {
          // A stale reply is reported as a failure rather than swallowed, so callers can still
          // clear their own busy flags.
          callback(false, std::nullopt, std::string("Stale (account changed)"));
          return;
        }
        std::optional<LoadCloudSaveResponseDTO> r;
        if (body && !body->empty()) r = FromJsonText<LoadCloudSaveResponseDTO>(*body);
        if (r && ok && r->success) {
          // No cloud save is a success without a remote, which callers must keep apart from a
          // failed download: the first permits decisions about an empty cloud, the second permits
          // none.
          if (!r->exists || r->payload.empty()) {
            callback(true, std::nullopt, std::nullopt);
            return;
          }
          CloudSaveRemote remote{r->payload, r->saveVersion, r->schemaVersion, r->serverUpdatedAtMs,
                                 r->lastWriterDeviceId, r->summary};
          callback(true, std::move(remote), std::nullopt);
          return;
        }
        callback(false, std::nullopt, r ? std::optional<std::string>(r->error) : std::string("Download failed"));
      },
      RequestTimeoutSeconds);
}

// --- account binding ---

bool CloudSaveController::WasLinkedInstall() const {
  // Either trace is enough: a remembered e-mail, or a version above 0, which is left by an
  // accepted upload or an applied cloud save.
  return !prefs_.GetString(LastLinkedEmailKey).empty() || prefs_.GetInt(VersionKey, 0) > 0;
}

std::string CloudSaveController::LastLinkedEmail() const { return prefs_.GetString(LastLinkedEmailKey); }

void CloudSaveController::SaveLinkedEmail(const std::string& email) {
  // An account without an e-mail must not erase the one remembered for the sign-in prompt.
  if (email.empty()) return;
  prefs_.SetString(LastLinkedEmailKey, email);
  Flush();
}

// Removes only the records that tie this install to the account; the save data itself stays, so
// the player goes on with the same progress.
void CloudSaveController::ForgetDeletedAccount() {
  for (const char* k : {LastLinkedEmailKey, VersionKey, SyncedHashKey, LastSyncMsKey, LastUploadMsKey, SyncUidKey,
                        SwitchPendingKey, ConflictPendingKey, LocalOwnerUidKey})
    prefs_.DeleteKey(k);
  last_uploaded_version_ = 0;
  switch_pending_ = conflict_pending_ = false;
  last_sync_ms_.reset();
  last_upload_ms_.reset();
  Flush();
}

void CloudSaveController::EnsureSyncStateMatchesAccount() {
  if (!IsEligibleToSync()) return;
  const std::string uid = session_.uid ? session_.uid() : std::string();
  if (uid.empty()) return;
  const std::string bound = prefs_.GetString(SyncUidKey);
  if (bound == uid) return;
  // The first account on this install is simply recorded. Only a change from one account to
  // another resets the sync state, since version and hash describe the old account's cloud save.
  if (!bound.empty()) {
    account_switched_ = true;
    SetSwitchPending(true);
    // It isn't known here whose progress the local save is. With the key gone,
    // LocalBelongsElsewhere falls back on the stamped owner.
    prefs_.DeleteKey(SwitchSameAccountKey);
    // Cleared together with the raised generation below: the old upload's reply will be stale and
    // won't clear the flag, which would otherwise block uploads for the new account.
    uploading_ = false;
    last_uploaded_version_ = 0;
    SetTime(LastSyncMsKey, last_sync_ms_, std::nullopt);
    SetTime(LastUploadMsKey, last_upload_ms_, std::nullopt);
    ++sync_generation_;
    for (const char* k : {VersionKey, SyncedHashKey, LastSyncMsKey, LastUploadMsKey}) prefs_.DeleteKey(k);
    SetConflictPending(false);
  }
  // Written after the pending switch has been flushed. If the game stops in between, the next
  // start still finds the old uid and goes through the switch again.
  prefs_.SetString(SyncUidKey, uid);
  Flush();
}

bool CloudSaveController::IsKnownSyncAccount(const std::string& uid) const {
  return !uid.empty() && uid == prefs_.GetString(SyncUidKey);
}

void CloudSaveController::MarkSwitchPendingForSignIn(bool own) {
  SetSwitchPending(true);
  prefs_.SetInt(SwitchSameAccountKey, own ? 1 : 0);
  Flush();
}

std::optional<bool> CloudSaveController::PendingSwitchIsSameAccount() const {
  // None means there is no switch pending or that it was never recorded whose account it is; that
  // differs from a recorded "no".
  if (!switch_pending_ || !prefs_.HasKey(SwitchSameAccountKey)) return std::nullopt;
  return prefs_.GetInt(SwitchSameAccountKey, 0) == 1;
}

bool CloudSaveController::LocalBelongsElsewhere() const {
  // A recorded answer from the sign-in comes first, then the owner stamp. A save without an owner,
  // such as a guest's, doesn't count as belonging elsewhere.
  if (auto same = PendingSwitchIsSameAccount()) return !*same;
  const std::string owner = GetLocalOwnerUid();
  return !owner.empty() && session_.uid && owner != session_.uid();
}

std::string CloudSaveController::GetLocalOwnerUid() const { return prefs_.GetString(LocalOwnerUidKey); }

// Called once the local save and the account's cloud save agree, after an accepted upload or an
// applied cloud save. Guests aren't eligible, so they never become owners.
void CloudSaveController::StampLocalOwner() {
  if (!IsEligibleToSync()) return;
  const std::string uid = session_.uid ? session_.uid() : std::string();
  if (uid.empty() || uid == GetLocalOwnerUid()) return;
  prefs_.SetString(LocalOwnerUidKey, uid);
  Flush();
}

void CloudSaveController::SetSwitchPending(bool pending) {
  switch_pending_ = pending;
  if (pending) {
    prefs_.SetInt(SwitchPendingKey, 1);
  } else {
    prefs_.DeleteKey(SwitchPendingKey);
    // The answer belongs to this one switch; left behind, it would be taken for the answer to the
    // next.
    prefs_.DeleteKey(SwitchSameAccountKey);
  }
  Flush();
}

void CloudSaveController::SetConflictPending(bool pending) {
  conflict_pending_ = pending;
  if (pending) prefs_.SetInt(ConflictPendingKey, 1);
  else prefs_.DeleteKey(ConflictPendingKey);
  Flush();
}

void CloudSaveController::MarkFreshAccountStart() {
  SetSwitchPending(false);
  SetConflictPending(false);
  // With no synced hash, the next periodic check sends the new save even though the player hasn't
  // changed anything yet.
  SetSyncedHash("");
  next_auto_check_at_ = 0;
  next_allowed_retry_at_ = 0;
}

void CloudSaveController::HandleSignedOut() {
  // Makes replies still on their way stale, so they can't write the old account's version or hash
  // back after the keys below are deleted.
  ++sync_generation_;
  uploading_ = false;
  flush_again_after_upload_ = false;
  queued_callbacks_.clear();
  schema_blocked_ = sync_suspended_ = account_gone_ = false;
  last_sync_ms_.reset();
  last_upload_ms_.reset();
  next_allowed_retry_at_ = 0;
  current_retry_backoff_ = MinRetrySeconds;
  last_uploaded_version_ = 0;
  for (const char* k : {VersionKey, SyncedHashKey, LastSyncMsKey, LastUploadMsKey, SyncUidKey, LocalOwnerUidKey,
                        LastLinkedEmailKey})
    prefs_.DeleteKey(k);
  SetSwitchPending(false);
  SetConflictPending(false);
}

// --- start-up decision ---

void CloudSaveController::PrepareBoot() {
  if (boot_prepared_) return;
  boot_prepared_ = true;
  const int applied_before = applied_hash_jobs_;
  RunStagedReplacement();
  const std::string synced = SyncedHash();
  // A raised count means a staged cloud save was applied and its hash is still being computed.
  // This must come before the test for an empty hash, because HashAppliedSave has just cleared it
  // and the state would end up Unknown.
  if (applied_hash_jobs_ > applied_before) {
    boot_local_state_ = LocalSaveState::Clean;  // the local save is the cloud's, applied just now
    return;
  }
  if (synced.empty()) {
    boot_local_state_ = LocalSaveState::Unknown;
    return;
  }
  // The save is judged as frozen now; the decision waits for the hash if the download comes first.
  boot_local_state_ = LocalSaveState::Unknown;
  // Set before HashSave, which may answer before it returns; set afterwards, the flag would stay
  // up and hold back the decision for good.
  boot_hash_pending_ = true;
  std::weak_ptr<bool> alive = alive_;
  HashSave([this, alive, synced](std::string hash) {
    if (auto a = alive.lock(); !a || !*a) return;
    boot_hash_pending_ = false;
    // A purchase made since the freeze has marked it dirty already; an unknown hash is not clean.
    if (boot_local_state_ != LocalSaveState::Dirty)
      boot_local_state_ = !hash.empty() && hash == synced ? LocalSaveState::Clean : LocalSaveState::Dirty;
    // The download came first and parked its result here. Now that the local state is known, the
    // decision can run, unless start-up was abandoned in the meantime.
    if (!boot_remote_waiting_) return;
    const std::optional<CloudSaveRemote> remote = std::move(*boot_remote_waiting_);
    boot_remote_waiting_.reset();
    if (boot_reconcile_abandoned_) ReleaseBootGate();
    else RunBootDecision(remote);
  });
}

void CloudSaveController::BeginBootReconcile(std::function<void()> on_decided, std::function<void()> on_need_user_choice) {
  // Does nothing if the boot hook has already prepared; otherwise a staged replacement would still
  // be open when the decision is made.
  PrepareBoot();
  if (boot_reconcile_tried_) {
    if (on_decided) on_decided();
    return;
  }
  boot_reconcile_tried_ = true;
  boot_decision_pending_ = true;
  // Shared by all copies of the closure, so the gate opens once and on_decided runs once, however
  // many paths release it.
  auto used = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = alive_;
  release_boot_gate_ = [this, alive, used, on_decided = std::move(on_decided)] {
    if (*used) return;
    *used = true;
    if (auto a = alive.lock(); a && *a) {
      // Lowered before on_decided runs, so whatever it starts already finds syncing open unless
      // another gate is closed.
      boot_decision_pending_ = false;
      next_auto_check_at_ = 0;
    }
    if (on_decided) on_decided();
    BootReconcileFinished.Emit();
  };
  on_need_user_choice_ = std::move(on_need_user_choice);
  boot_step_ = BootStep::WaitingAuth;
  boot_auth_waited_ = 0;
  StepBootDecision();
}

void CloudSaveController::ReleaseBootGate() {
  boot_step_ = BootStep::Idle;
  if (release_boot_gate_) {
    auto release = release_boot_gate_;  // stays set: a second call is a no-op inside
    release();
  }
}

void CloudSaveController::StepBootDecision() {
  const bool settled = session_.is_settled ? session_.is_settled() : true;
  // Called on every Tick while waiting. After BootAuthWaitSeconds it goes on without a settled
  // session, so a silent service can't hold up the start; without an eligible account that means
  // no download at all.
  if (!settled && boot_auth_waited_ < BootAuthWaitSeconds && !boot_reconcile_abandoned_) return;
  if (boot_reconcile_abandoned_ || !IsEligibleToSync()) {
    ReleaseBootGate();
    return;
  }
  boot_step_ = BootStep::Downloading;
  // Has to precede the download: an account change raises the generation, and a request sent
  // earlier would come back stale.
  EnsureSyncStateMatchesAccount();
  DownloadRemoteAsync([this](bool ok, std::optional<CloudSaveRemote> remote, std::optional<std::string>) {
    if (!ok && !boot_reconcile_abandoned_) {
      log::Warn(kLog, "Boot: the cloud save could not be downloaded; the decision is tried again before any upload");
      boot_download_failed_ = true;
      ReleaseBootGate();
      // Set after the release, because opening the gate resets the check time to 0 and would bring
      // the retry on at once.
      next_auto_check_at_ = now_ + CloudSaveDecisions::MinRetrySeconds;
      if (shell_.show_warning) shell_.show_warning(Loc::Get("Messages.Account.CloudLoadFailed"));
      return;
    }
    if (boot_reconcile_abandoned_) {
      ReleaseBootGate();
      return;
    }
    // Without the hash it isn't known whether the local save has changed, so the result is kept
    // until PrepareBoot's callback picks it up.
    if (boot_hash_pending_) {
      boot_remote_waiting_ = std::move(remote);
      return;
    }
    RunBootDecision(remote);
  });
}

// The start-up decision after a failed boot download. The game has been played since, so the
// local save counts as changed: a newer cloud save is asked about, never applied over it.
void CloudSaveController::RetryBootDecision() {
  const std::uint64_t gen = sync_generation_;
  boot_retrying_ = true;
  DownloadRemoteAsync([this, gen](bool ok, std::optional<CloudSaveRemote> remote, std::optional<std::string>) {
    boot_retrying_ = false;
    // The account changed during the download. boot_download_failed_ stays set, so Tick asks again
    // for the present account.
    if (gen != sync_generation_) return;
    if (!ok) {
      next_auto_check_at_ = now_ + CloudSaveDecisions::MinRetrySeconds;
      return;
    }
    boot_download_failed_ = false;
    boot_local_state_ = LocalSaveState::Dirty;
    RunBootDecision(remote);
    if (!IsGated()) next_auto_check_at_ = 0;
  });
}

void CloudSaveController::AbandonBootReconcile() {
  // Set before the release, so that a download still on its way sees it and leaves the local save
  // alone.
  boot_reconcile_abandoned_ = true;
  ReleaseBootGate();
}

void CloudSaveController::RunBootDecision(const std::optional<CloudSaveRemote>& remote) {
  try {
    const bool switch_unresolved = account_switched_ || switch_pending_;
    account_switched_ = false;
    // -1 stands for no cloud save, which keeps it apart from any real version, 0 included.
    const std::int32_t cloud_version = remote ? remote->SaveVersion : -1;
    const BootChoice choice = CloudSaveDecisions::DecideBoot(
        cloud_version, last_uploaded_version_, switch_unresolved, remote ? remote->LastWriterDeviceId : "",
        GetOrCreateDeviceId(), boot_local_state_, [this] { return IsLocalFresh(); }, LocalBelongsElsewhere());
    log::Info(kLog, "Boot: cloud v" + std::to_string(cloud_version) + ", floor v" +
                        std::to_string(last_uploaded_version_) + ", switch=" + (switch_unresolved ? "True" : "False") +
                        ", local=" + ToString(boot_local_state_) + " -> " + ToString(choice) + ".");
    switch (choice) {
      case BootChoice::KeepLocal:
        SetSwitchPending(false);
        SetConflictPending(false);
        ReleaseBootGate();
        break;
      case BootChoice::ApplyCloud:
        ReplaceLocalSave(remote, nullptr);
        ReleaseBootGate();
        break;
      case BootChoice::PushLocal:
        OverwriteCloudWithLocal(remote->SaveVersion);
        ReleaseBootGate();
        break;
      case BootChoice::StartFresh:
        MarkFreshAccountStart();
        ReplaceLocalSave(std::nullopt, nullptr);
        ReleaseBootGate();
        break;
      case BootChoice::Ask:
        if (on_need_user_choice_) on_need_user_choice_();
        if (shell_.show_conflict) {
          // The gate stays closed until the popup's callback, so nothing is uploaded over the
          // cloud save the player is being asked about. Without a popup it opens at once, or the
          // start would never finish.
          shell_.show_conflict(*remote, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (auto a = alive.lock(); a && *a) ReleaseBootGate();
          });
        } else {
          ReleaseBootGate();
        }
        break;
    }
  } catch (const std::exception& e) {
    // The gate is opened even after an exception; the game then starts with the local save rather
    // than waiting forever.
    log::Error(kLog, std::string("Boot decision failed, keeping local: ") + e.what());
    ReleaseBootGate();
  }
}

void CloudSaveController::OverwriteCloudWithLocal(std::int32_t cloud_version, Callback callback) {
  SetSwitchPending(false);
  // The floor takes in the cloud's version, so that the next number from NextSaveVersion is an
  // advance over the save being replaced and isn't refused as old.
  last_uploaded_version_ = CloudSaveDecisions::UploadFloor(cloud_version, last_uploaded_version_);
  prefs_.SetInt(VersionKey, last_uploaded_version_);
  Flush();
  next_auto_check_at_ = 0;
  next_allowed_retry_at_ = 0;
  FlushAsync(std::move(callback), true);
}

void CloudSaveController::ResolveRefusedPush(Callback callback, bool fresh_over_rich, bool too_far) {
  // Holds off the periodic check while the refusal is looked into; a repeated push sets it back to
  // 0, and FailWithBackoff replaces it with its own wait.
  next_allowed_retry_at_ = now_ + 60;
  const std::uint64_t gen = sync_generation_;
  DownloadRemoteAsync([this, gen, callback, fresh_over_rich, too_far](bool ok, std::optional<CloudSaveRemote> remote,
                                                                      std::optional<std::string>) {
    if (gen != sync_generation_) {
      callback(false, std::string("Stale (account changed)"));
      return;
    }
    // Cleared only after the stale check, because after an account change the flag may belong to
    // the new account's upload. It must be down before FlushAsync below, which would otherwise
    // only queue the push.
    uploading_ = false;
    const auto re_push = [this, &callback, too_far](std::int32_t cloud_version) {
      const std::int32_t floor = CloudSaveDecisions::UploadFloor(cloud_version, last_uploaded_version_);
      // A far version the step does not explain (the server's step differs from ours) would be
      // refused again at once: back off rather than loop.
      if (too_far && floor == last_uploaded_version_) {
        FailWithBackoff(callback, "VERSION_TOO_FAR");
        return;
      }
      last_uploaded_version_ = floor;
      prefs_.SetInt(VersionKey, last_uploaded_version_);
      Flush();
      next_allowed_retry_at_ = 0;
      // Goes out as an ordinary flush, so a conflict or switch that has opened since still stops
      // it.
      FlushAsync(callback, false);
    };
    // Refused as too far with no cloud save at all: nothing there to lose, count from the start.
    if (ok && !remote && too_far) {
      log::Warn(kLog, "The cloud refused version " + std::to_string(last_uploaded_version_) +
                          " as too far above an empty cloud; counting from the start.");
      re_push(-1);
      return;
    }
    // Without sight of the cloud save it can't be told who would lose progress, so nothing is
    // pushed or replaced.
    if (!ok || !remote) {
      FailWithBackoff(callback, "Refused push; could not load cloud");
      return;
    }
    const RefusedPushChoice choice = CloudSaveDecisions::DecideRefusedPush(
        fresh_over_rich, remote->SaveVersion, last_uploaded_version_, remote->LastWriterDeviceId, GetOrCreateDeviceId(),
        IsLocalFresh(), too_far);
    switch (choice) {
      case RefusedPushChoice::RePush:
        re_push(remote->SaveVersion);
        break;
      case RefusedPushChoice::Conflict:
        log::Warn(kLog, "Sync conflict: the cloud was advanced by another device.");
        // Raised and stored before the signal: listeners already find syncing blocked, and the
        // question survives a restart.
        SetConflictPending(true);
        SyncConflictDetected.Emit(*remote);
        callback(false, std::string("Sync conflict"));
        break;
      case RefusedPushChoice::ApplyCloud:
        if (ReplaceLocalSave(remote, nullptr)) {
          log::Info(kLog, "Refused push with a fresh local — taking the cloud save.");
          // Reported as false although the devices now agree, because the upload the caller asked
          // for didn't take place; the message tells the two cases apart.
          callback(false, std::string("Synced down from cloud"));
        } else {
          // The only way ReplaceLocalSave fails is an unreadable payload. It is treated as written
          // by a newer build, and syncing stops so that this build doesn't overwrite it.
          schema_blocked_ = true;
          SyncFailed.Emit("SCHEMA_TOO_OLD");
          callback(false, std::string("SCHEMA_TOO_OLD"));
        }
        break;
    }
  });
}

// --- replacement ---

bool CloudSaveController::ReplaceLocalSave(const std::optional<CloudSaveRemote>& remote, std::function<void()> on_done) {
  if (remote) {
    // A trial decode before anything is staged: an unreadable payload returns false with the local
    // save and the preferences untouched.
    try {
      (void)save_.decode(remote->Payload);
    } catch (const std::exception& e) {
      log::Error(kLog, std::string("Cloud payload unreadable, keeping local: ") + e.what());
      return false;
    }
    prefs_.SetString(StagedKindKey, StagedApply);
    prefs_.SetString(StagedPayloadKey, remote->Payload);
    prefs_.SetInt(StagedVersionKey, remote->SaveVersion);
    prefs_.SetString(StagedSyncMsKey, std::to_string(remote->ServerUpdatedAtMs));
  } else {
    prefs_.SetString(StagedKindKey, StagedWipe);
    prefs_.DeleteKey(StagedPayloadKey);
  }
  // The staged data must be on disk before the local save is changed. If the game stops halfway,
  // PrepareBoot finds it at the next start and carries the replacement out.
  Flush();
  const bool in_gameplay = shell_.in_gameplay_scene && shell_.in_gameplay_scene();
  // Outside gameplay, or without a bridge, the swap happens right here and on_done runs before the
  // return. In gameplay it waits for the scene reload, so true then means staged, not yet applied.
  if (!in_gameplay || !shell_.reload_through_bridge) {
    RunStagedReplacement();
    if (on_done) on_done();
    return true;
  }
  // Blocks uploads until the bridge's second callback, so a save caught in the middle of the swap
  // isn't sent.
  replacing_ = true;
  if (shell_.reset_popups) shell_.reset_popups();
  std::weak_ptr<bool> alive = alive_;
  shell_.reload_through_bridge(
      [this, alive] {
        if (auto a = alive.lock(); a && *a) RunStagedReplacement();
      },
      [this, alive, on_done] {
        if (auto a = alive.lock(); a && *a) replacing_ = false;
        if (on_done) on_done();
      });
  return true;
}

void CloudSaveController::HashAppliedSave() {
  SetSyncedHash("");  // nothing is synced until the applied save's hash is known
  // Raised before HashSave, whose callback lowers it and may run at once. While it is above 0,
  // FlushAsync holds requests back.
  ++applied_hash_jobs_;
  const std::uint64_t gen = sync_generation_;
  // Read after the clearing write above, so only writes by others count. If an account change or
  // another hash came in between, this result is dropped.
  const std::uint64_t writes = synced_hash_writes_;
  std::weak_ptr<bool> alive = alive_;
  HashSave([this, alive, gen, writes](std::string hash) {
    if (auto a = alive.lock(); !a || !*a) return;
    // The hash is the save as frozen right after the apply: a change since then differs from it.
    if (gen == sync_generation_ && writes == synced_hash_writes_) SetSyncedHash(hash);
    // Held requests continue after the last job, whether or not its hash was stored; otherwise
    // their callers would never get an answer.
    if (--applied_hash_jobs_ == 0) ResumeHeldFlushes();
  });
}

// Only records the wipe. The local save stays as it is until RunStagedReplacement runs, at the
// next PrepareBoot at the latest.
void CloudSaveController::StageWipe() {
  prefs_.SetString(StagedKindKey, StagedWipe);
  prefs_.DeleteKey(StagedPayloadKey);
  Flush();
}

void CloudSaveController::RunStagedReplacement() {
  const std::string kind = prefs_.GetString(StagedKindKey);
  if (kind.empty()) return;
  if (kind == StagedApply) {
    std::optional<LocalSaveSnapshot> snapshot;
    try {
      snapshot = save_.decode(prefs_.GetString(StagedPayloadKey));
    } catch (const std::exception& e) {
      // The snapshot stays empty and the local save is kept. The staged keys are still deleted
      // below, so the same bad payload isn't tried at every start.
      log::Error(kLog, std::string("Staged payload unreadable, keeping local: ") + e.what());
    }
    if (snapshot) {
      save_.apply(*snapshot);
      // The cloud save's version becomes the floor, so the next upload counts on from the save
      // just applied.
      if (prefs_.HasKey(StagedVersionKey)) last_uploaded_version_ = prefs_.GetInt(StagedVersionKey, last_uploaded_version_);
      prefs_.SetInt(VersionKey, last_uploaded_version_);
      if (auto ms = ParseMs(prefs_.GetString(StagedSyncMsKey, "0"))) SetTime(LastSyncMsKey, last_sync_ms_, ms);
      SetSwitchPending(false);
      SetConflictPending(false);
      StampLocalOwner();
      // Comes after the apply, since the save is frozen inside this call and the hash must be that
      // of the applied data.
      HashAppliedSave();
      log::Info(kLog, "Applied cloud save — version " + std::to_string(last_uploaded_version_) + ".");
    }
  } else if (kind == StagedWipe) {
    save_.wipe();
    last_uploaded_version_ = 0;
    prefs_.DeleteKey(VersionKey);
    prefs_.DeleteKey(SyncedHashKey);
    SetTime(LastSyncMsKey, last_sync_ms_, std::nullopt);
    SetTime(LastUploadMsKey, last_upload_ms_, std::nullopt);
    log::Info(kLog, "Local save wiped.");
  }
  // Deleted only after the replacement is done. A stop before this point repeats the same apply or
  // wipe at the next start, instead of leaving it half finished.
  for (const char* k : {StagedKindKey, StagedPayloadKey, StagedVersionKey, StagedSyncMsKey}) prefs_.DeleteKey(k);
  Flush();
  // The save has just been replaced, so the first check waits a full interval.
  next_auto_check_at_ = now_ + AutoSyncIntervalSeconds;
  SyncCompleted.Emit();
}

}  // namespace orv::online
