/*
 * Builds the online services, wires them together through callbacks, steps them each frame and
 * takes them down. Build goes from the authentication service up to the events extension, and
 * OnDestroy goes the other way, because later services hold references or pointers to earlier
 * ones. The callbacks look up the members when they run, which lets an earlier service reach one
 * that is built later.
 */
#include "game/online/online_services.h"

#include "engine/core/time.h"
#include "engine/platform/http.h"
#include "engine/platform/prefs.h"
#include "game/online/auth_controller.h"
#include "game/online/functions_client.h"
#include "game/state/local_save.h"
#include "services/auth/auth_service.h"

namespace orv::online {

// Defaulted here because the header only forward-declares some types held by unique_ptr, and
// deleting them needs the complete types.
OnlineServices::OnlineServices() = default;
OnlineServices::~OnlineServices() = default;

void OnlineServices::Build() {
  if (service_) return;
  service_ = std::make_unique<auth::ServerAuthService>(auth::ServerAuthOptions{serverAddress}, Http(), Prefs());
  AuthController::CloudBinding binding;
  // cloud_ is built after auth_ and dropped before it, so these callbacks must cope with a null
  // one.
  binding.was_linked_install = [this] { return cloud_ && cloud_->WasLinkedInstall(); };
  binding.last_linked_email = [this] { return cloud_ ? cloud_->LastLinkedEmail() : std::string(); };
  binding.forget_deleted_account = [this] {
    if (cloud_) cloud_->ForgetDeletedAccount();
  };
  // An unset hook means the account can be kept.
  binding.can_keep_account = [this] { return !canKeepAccount || canKeepAccount(); };
  AuthController::Conditions conditions;
  auth_ = std::make_unique<AuthController>(service_.get(), binding, conditions);

  FunctionEndpoints endpoints;
  endpoints.primary_template = serverAddress + "/functions/{name}";
  endpoints.alternate_base = serverAddress + "/functions";
  functions_ = std::make_unique<FunctionsClient>(
      endpoints, [this](bool force, std::function<void(std::optional<std::string>)> done) {
        if (auth_) auth_->GetIdTokenAsync(force, std::move(done));
        else done(std::nullopt);
      });

  CloudSaveController::Session session;
  // These callbacks use auth_ without a null check, so the cloud save must not outlive it.
  session.has_user = [this] { return auth_->IsSignedIn(); };
  session.is_anonymous = [this] { return auth_->IsAnonymous(); };
  session.link_in_progress = [this] { return auth_->IsLinkInProgress(); };
  session.is_settled = [this] { return auth_->IsAuthSettled(); };
  session.uid = [this] { return auth_->Uid(); };
  session.force_token_refresh = [this] { auth_->GetIdTokenAsync(true, [](std::optional<std::string>) {}); };
  // A copy: hooks set on cloudShell after Build do not reach the cloud save.
  CloudSaveController::Shell shell = cloudShell;
  if (!shell.show_conflict) {
    shell.show_conflict = [this](const CloudSaveRemote& remote, std::function<void()> done) {
      // Without an account controller, done is still called so that whoever waits on the popup can
      // go on.
      if (account_) account_->ShowConflictPopup(remote, std::move(done));
      else done();
    };
  }
  if (!shell.show_warning) {
    shell.show_warning = [this](const std::string& text) {
      if (accountUi.show_warning) accountUi.show_warning(text);
    };
  }
  cloud_ = std::make_unique<CloudSaveController>(Prefs(), *functions_, session, CloudSaveController::SaveAccess::Local(),
                                                 shell);
  cloud_->InstallBootHooks();
  // The signal is static and the handler captures this, so the connection must end before this
  // object does.
  signed_out_ = AuthController::SignedOut.Connect([this] {
    if (cloud_) cloud_->HandleSignedOut();
  });

  AccountController::Ui ui = accountUi;
  if (!ui.local_summary) ui.local_summary = [] { return LocalSave::CurrentSummary(); };
  if (!ui.local_is_fresh) ui.local_is_fresh = [] { return LocalSave::IsDefinitelyFresh(); };
  if (!ui.in_gameplay_scene) ui.in_gameplay_scene = shell.in_gameplay_scene;
  account_ = std::make_unique<AccountController>(*auth_, *cloud_, *functions_, ui);
  // Comes last so that the extension finds the service accessors filled.
  if (makeEvents) events_ = makeEvents(*this);
}

void OnlineServices::Init() {
  Build();
  auth_->Init();
}

void OnlineServices::Update() {
  // Nothing to step before Build; after it, auth_ stands for all three, which are made and dropped
  // together.
  if (!auth_) return;
  const double now = Time::unscaledTimeAsDouble();
  auth_->Tick(now);
  cloud_->Tick(now);
  account_->Tick(now);
}

void OnlineServices::OnApplicationPause(bool paused) {
  if (paused && events_) events_->OnLeave();
  if (paused && cloud_) cloud_->OnLeave();
}

void OnlineServices::OnApplicationQuit() {
  if (events_) events_->OnLeave();
  if (cloud_) cloud_->OnLeave();
}

void OnlineServices::OnDestroy() {
  // Goes first, so that a sign-out during the teardown no longer reaches the handler.
  signed_out_.Disconnect();
  events_.reset();
  account_.reset();
  cloud_.reset();
  functions_.reset();
  auth_.reset();
  service_.reset();
}

}  // namespace orv::online
