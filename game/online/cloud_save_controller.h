#pragma once
// The client side of the cloud save: uploads the local save through "saveCloudSave" when its
// fingerprint differs from the last sync (every 120 s, on leaving, after a purchase), downloads
// through "loadCloudSave", keeps the sync state in the preference store bound to the signed-in
// account, decides once at start-up which save to play, settles uploads the server refused and
// carries out every replacement of the local save, staged first so that it survives a kill.
//
// A plain object of the service root: its owner calls Tick every frame with the unscaled time.
// Only an e-mail account syncs; a guest never uploads or downloads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/online/cloud_save_decisions.h"
#include "game/online/cloud_save_records.h"
#include "game/state/local_save.h"
#include "wire/save/save_payload.h"

namespace orv {
class PreferenceStore;
}

namespace orv::online {

class FunctionsClient;

class CloudSaveController {
 public:
  using Callback = std::function<void(bool ok, std::optional<std::string> message)>;
  using DownloadCallback =
      std::function<void(bool ok, std::optional<CloudSaveRemote> remote, std::optional<std::string> message)>;

  static constexpr const char* VersionKey = "cloudsave.version";
  static constexpr const char* SyncedHashKey = "cloudsave.synced_hash";
  static constexpr const char* SyncedBuildKey = "cloudsave.synced_build";
  static constexpr const char* LastSyncMsKey = "cloudsave.last_sync_ms";
  static constexpr const char* LastUploadMsKey = "cloudsave.last_upload_ms";
  static constexpr const char* DeviceIdKey = "cloudsave.device_id";
  static constexpr const char* DeviceFingerprintKey = "cloudsave.device_fp";
  static constexpr const char* SyncUidKey = "cloudsave.sync_uid";
  static constexpr const char* SwitchPendingKey = "cloudsave.switch_pending";
  static constexpr const char* ConflictPendingKey = "cloudsave.conflict_pending";
  static constexpr const char* SwitchSameAccountKey = "cloudsave.switch_same_account";
  static constexpr const char* LocalOwnerUidKey = "cloudsave.local_owner_uid";
  static constexpr const char* LastLinkedEmailKey = "cloudsave.last_linked_email";
  static constexpr const char* StagedKindKey = "cloudsave.staged_kind";
  static constexpr const char* StagedPayloadKey = "cloudsave.staged_payload";
  static constexpr const char* StagedVersionKey = "cloudsave.staged_version";
  static constexpr const char* StagedSyncMsKey = "cloudsave.staged_sync_ms";
  static constexpr const char* StagedApply = "apply";
  static constexpr const char* StagedWipe = "wipe";

  static constexpr double AutoSyncIntervalSeconds = 120;
  static constexpr double MinRetrySeconds = 60;
  static constexpr double MaxRetrySeconds = 300;
  static constexpr double BootAuthWaitSeconds = 7;
  static constexpr int RequestTimeoutSeconds = 30;
  static constexpr std::size_t MaxPayloadChars = 819200;
  static constexpr const char* GameplaySceneName = "GameplayScene";

  // What the cloud save reads of the authentication session.
  struct Session {
    std::function<bool()> has_user;
    std::function<bool()> is_anonymous;
    std::function<bool()> link_in_progress;
    std::function<bool()> is_settled;
    std::function<std::string()> uid;
    std::function<void()> force_token_refresh;  // not awaited
  };
  // The local save (LocalSave by default; tests give their own).
  struct SaveAccess {
    std::function<LocalSaveSnapshot(bool capture_live_run)> capture;
    std::function<std::string(const LocalSaveSnapshot&)> hash;
    // The save with the live run as it stands now, read, hashed and (unless the hash equals the
    // given one) encoded off the main thread.
    std::function<void(std::string unchanged_if, std::function<void(LocalSave::Prepared)>)> prepare_async;
    // The save as it stands now (no live run), frozen here, hashed off the main thread; the hash
    // ("" when that failed) comes back on the main thread. Without it, captured and hashed at once.
    std::function<void(std::function<void(std::string hash)>)> hash_async;
    std::function<LocalSaveSnapshot(std::string_view)> decode;  // throws on unreadable payloads
    std::function<void(const LocalSaveSnapshot&)> apply;
    std::function<void()> wipe;
    std::function<bool()> is_definitely_fresh;
    std::function<CloudSaveSummary()> current_summary;
    static SaveAccess Local();
  };
  // Scenes and popups the replacement and the conflict question need.
  struct Shell {
    std::function<bool()> in_gameplay_scene;
    // Reloads the gameplay scene through the bridge; `between` runs with no gameplay scene loaded.
    std::function<void(std::function<void()> between, std::function<void()> after)> reload_through_bridge;
    std::function<void()> reset_popups;
    // Puts the conflict question; `resolved` must run once the choice was carried out.
    std::function<void(const CloudSaveRemote&, std::function<void()> resolved)> show_conflict;
    // Tells the player a text (already in their language).
    std::function<void(const std::string& text)> show_warning;
  };

  CloudSaveController(PreferenceStore& prefs, FunctionsClient& functions, Session session,
                      SaveAccess save = SaveAccess::Local(), Shell shell = {});
  ~CloudSaveController();
  CloudSaveController(const CloudSaveController&) = delete;
  CloudSaveController& operator=(const CloudSaveController&) = delete;

  // This build's schema version; the app version is the build number.
  static std::int32_t SchemaVersion();
  static void SetAppVersionForSchema(std::string version);  // before the first read

  // Every frame, with the unscaled time in seconds.
  void Tick(double now);
  // The app goes to the background or quits.
  void OnLeave();
  // After a bought product's contents were granted.
  void OnPurchaseGranted();

  bool IsEligibleToSync() const;
  bool IsGated() const;
  bool IsUploading() const { return uploading_; }
  bool IsReplacingSave() const { return replacing_; }
  bool IsBootDecisionPending() const { return boot_decision_pending_; }
  bool IsAccountSwitchPending() const { return switch_pending_; }
  bool IsSyncConflictPending() const { return conflict_pending_; }
  // An applied cloud save's hash is still being made: until it arrives nothing counts as synced,
  // so an app ended meanwhile judges the applied save changed at its next start.
  bool IsAppliedHashPending() const { return applied_hash_jobs_ > 0; }
  bool IsSchemaBlocked() const { return schema_blocked_; }
  bool IsAccountGone() const { return account_gone_; }
  std::optional<std::int64_t> LastSyncUtcMs() const { return last_sync_ms_; }
  std::optional<std::int64_t> LastUploadUtcMs() const { return last_upload_ms_; }
  std::int32_t LastUploadedSaveVersion() const { return last_uploaded_version_; }
  std::string SyncedHash() const;
  std::int32_t SyncedBuild() const;
  bool HasUnsyncedChanges() const;
  double nextAllowedRetryAt() const { return next_allowed_retry_at_; }
  double currentRetryBackoff() const { return current_retry_backoff_; }
  LocalSaveState bootLocalState() const { return boot_local_state_; }

  // `only_if_changed`: nothing is sent (and the callback hears success) when the save's hash is the
  // one last synced.
  void FlushAsync(Callback callback, bool decided_push, bool only_if_changed = false);
  void DownloadRemoteAsync(DownloadCallback callback);
  std::string GetOrCreateDeviceId();
  void SetSyncedHash(const std::string& hash);

  // Account binding.
  bool WasLinkedInstall() const;
  std::string LastLinkedEmail() const;
  void SaveLinkedEmail(const std::string& email);
  void ForgetDeletedAccount();
  void EnsureSyncStateMatchesAccount();
  bool IsKnownSyncAccount(const std::string& uid) const;
  void MarkSwitchPendingForSignIn(bool local_is_accounts_own);
  std::optional<bool> PendingSwitchIsSameAccount() const;
  bool LocalBelongsElsewhere() const;
  std::string GetLocalOwnerUid() const;
  void StampLocalOwner();
  void SetSwitchPending(bool pending);
  void SetConflictPending(bool pending);
  void SetSyncSuspended(bool suspended) { sync_suspended_ = suspended; }
  void MarkFreshAccountStart();
  void HandleSignedOut();

  // Start-up decision and replacement.
  void PrepareBoot();
  void BeginBootReconcile(std::function<void()> on_decided, std::function<void()> on_need_user_choice);
  void AbandonBootReconcile();
  void OverwriteCloudWithLocal(std::int32_t cloud_version, Callback callback = nullptr);
  bool ReplaceLocalSave(const std::optional<CloudSaveRemote>& remote, std::function<void()> on_done);
  void RunStagedReplacement();
  void StageWipe();

  // Installs this controller behind the boot gate's hooks; undone by the destructor.
  void InstallBootHooks();

  static inline Signal<> SyncCompleted;
  static inline Signal<const std::string&> SyncFailed;
  static inline Signal<const CloudSaveRemote&> SyncConflictDetected;
  static inline Signal<> BootReconcileFinished;

 private:
  void StartUpload(Callback callback, bool only_if_changed);
  void OnSaveResponse(bool ok, const std::optional<std::string>& body, const std::string& hash, std::uint64_t gen,
                      Callback callback);
  void FailWithBackoff(const Callback& callback, const std::string& reason);
  void FinishUpload(bool ok, const std::optional<std::string>& message);
  void ResolveRefusedPush(Callback callback, bool fresh_over_rich, bool too_far);
  void RunBootDecision(const std::optional<CloudSaveRemote>& remote);
  void ReleaseBootGate();
  void StepBootDecision();
  void RetryBootDecision();
  void Flush();
  void HashSave(std::function<void(std::string hash)> done);
  void HashAppliedSave();
  void ResumeHeldFlushes();
  void SetTime(const char* key, std::optional<std::int64_t>& field, std::optional<std::int64_t> value);
  bool IsLocalFresh() const;

  PreferenceStore& prefs_;
  FunctionsClient& functions_;
  Session session_;
  SaveAccess save_;
  Shell shell_;
  std::shared_ptr<bool> alive_;

  bool uploading_ = false;
  bool flush_again_after_upload_ = false;
  std::vector<Callback> queued_callbacks_;
  bool replacing_ = false;
  bool schema_blocked_ = false;
  bool sync_suspended_ = false;
  bool account_gone_ = false;
  double now_ = 0;
  double next_auto_check_at_ = 0;
  double next_allowed_retry_at_ = 0;
  double current_retry_backoff_ = MinRetrySeconds;
  std::uint64_t sync_generation_ = 0;
  std::uint64_t synced_hash_writes_ = 0;  // SetSyncedHash calls, so a late hash never overwrites a newer one
  // Hashes of applied cloud saves still on a worker; uploads wait for them (the synced hash is
  // unknown meanwhile), held as one flush with what the requests asked.
  int applied_hash_jobs_ = 0;
  struct HeldFlush {
    std::vector<Callback> callbacks;
    bool decided_push = false;
    bool only_if_changed = true;
  };
  std::optional<HeldFlush> held_flush_;
  std::string device_id_;

  LocalSaveState boot_local_state_ = LocalSaveState::Unknown;
  bool boot_prepared_ = false;
  bool boot_reconcile_tried_ = false;
  bool boot_reconcile_abandoned_ = false;
  // The boot's download failed: the start-up decision is tried again before any upload, which
  // could otherwise be taken for this device's choice.
  bool boot_download_failed_ = false;
  bool boot_retrying_ = false;
  bool boot_decision_pending_ = false;
  bool boot_hash_pending_ = false;
  std::optional<std::optional<CloudSaveRemote>> boot_remote_waiting_;  // downloaded before the boot's hash came
  bool account_switched_ = false;
  std::function<void()> release_boot_gate_;
  std::function<void()> on_need_user_choice_;
  enum class BootStep { Idle, WaitingAuth, Downloading } boot_step_ = BootStep::Idle;
  double boot_auth_waited_ = 0;
  double last_tick_ = -1;
  int purchase_flush_frames_ = -1;

  bool switch_pending_ = false;
  bool conflict_pending_ = false;
  std::optional<std::int64_t> last_sync_ms_;
  std::optional<std::int64_t> last_upload_ms_;
  std::int32_t last_uploaded_version_ = 0;
  HookHandles boot_hooks_;  // the boot gate's calls, while this controller lives
};

}  // namespace orv::online
