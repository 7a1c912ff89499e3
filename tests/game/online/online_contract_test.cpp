// The online services of two installs against one real server on loopback: sign-up, sign-in on
// a second install, conflicts and their three resolutions, staged replacements and deletion.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/http.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/online/account_controller.h"
#include "game/online/auth_controller.h"
#include "game/online/cloud_save_controller.h"
#include "game/online/functions_client.h"
#include "online_fakes.h"
#include "services/auth/auth_service.h"
#include "tests/server/test_server.h"

namespace orv::online {
namespace {

using server::testing::LogCapture;
using server::testing::TestServer;

// One install of the game: its own store, session and save. `in_gameplay` makes replacements
// wait for a scene reload, which `reloads` holds until the test runs it (or never: a kill).
struct Install {
  // Both installs share the one HttpClient by reference, so it has to outlive them.
  Install(const std::string& base, HttpClient& http) : base_url(base), http(http) { Start(); }
  ~Install() { Stop(); }

  // Builds the objects from the bottom up. They refer to each other in a circle, so the callbacks
  // reach auth, cloud and account through this object at the time of the call and not through
  // pointers taken now.
  void Start() {
    service = std::make_unique<auth::ServerAuthService>(auth::ServerAuthOptions{base_url}, http, prefs);
    FunctionEndpoints ep;
    ep.primary_template = base_url + "/functions/{name}";
    ep.alternate_base = base_url + "/functions";
    AuthController::CloudBinding binding;
    // The auth controller is built before the cloud controller and destroyed after it, so these
    // three may run while cloud is null.
    binding.was_linked_install = [this] { return cloud && cloud->WasLinkedInstall(); };
    binding.last_linked_email = [this] { return cloud ? cloud->LastLinkedEmail() : std::string(); };
    binding.forget_deleted_account = [this] {
      if (cloud) cloud->ForgetDeletedAccount();
    };
    auth = std::make_unique<AuthController>(service.get(), binding);
    functions = std::make_unique<FunctionsClient>(
        ep,
        [this](bool force, std::function<void(std::optional<std::string>)> cb) {
          auth->GetIdTokenAsync(force, std::move(cb));
        },
        [this](HttpRequest r, HttpCallback cb) { this->http.Start(std::move(r), std::move(cb)); });
    CloudSaveController::Session s;
    s.has_user = [this] { return auth->IsSignedIn(); };
    s.is_anonymous = [this] { return auth->IsAnonymous(); };
    s.link_in_progress = [this] { return auth->IsLinkInProgress(); };
    s.is_settled = [this] { return auth->IsAuthSettled(); };
    s.uid = [this] { return auth->Uid(); };
    s.force_token_refresh = [this] { auth->GetIdTokenAsync(true, [](std::optional<std::string>) {}); };
    CloudSaveController::Shell shell;
    shell.in_gameplay_scene = [this] { return in_gameplay; };
    // Both halves are queued as one step; between() runs where the scene would be gone, after()
    // once it is back.
    shell.reload_through_bridge = [this](std::function<void()> between, std::function<void()> after) {
      reloads.push_back([between, after] {
        between();
        after();
      });
    };
    shell.show_conflict = [this](const CloudSaveRemote& r, std::function<void()> done) {
      // The account controller is created last, so the popup must not be requested before Start()
      // has finished.
      account->ShowConflictPopup(r, std::move(done));
    };
    cloud = std::make_unique<CloudSaveController>(prefs, *functions, s, save.Bind(), shell);
    signed_out = AuthController::SignedOut.Connect([this] { cloud->HandleSignedOut(); });
    AccountController::Ui ui;
    ui.show_warning = [this](const std::string& t) { warnings.push_back(t); };
    ui.show_conflict = [this](const ConflictSides& sides, std::function<void(ConflictChoice)> choose,
                              std::function<void()> closed) {
      conflict_sides = sides;
      conflict_choice = std::move(choose);
      conflict_closed = std::move(closed);
    };
    // The popup counts as open for as long as its answer callback is held, which is why Choose()
    // has to empty it.
    ui.conflict_popup_open = [this] { return static_cast<bool>(conflict_choice); };
    ui.in_gameplay_scene = [this] { return in_gameplay; };
    ui.local_summary = [this] { return save.summary; };
    ui.local_is_fresh = [this] { return save.fresh; };
    account = std::make_unique<AccountController>(*auth, *cloud, *functions, ui);
  }
  // The process ends: every object goes, the store stays.
  void Stop() {
    // The sign-out event is class-wide and its handler uses cloud, so it is disconnected first.
    // Then each object goes before the ones it holds references to: account, cloud, functions,
    // auth, service.
    signed_out.Disconnect();
    account.reset();
    cloud.reset();
    functions.reset();
    auth.reset();
    service.reset();
    // These callbacks lead into the destroyed objects. Clearing the reloads is also what makes a
    // stop look like a kill: a staged replacement is left with nothing but the preferences.
    conflict_choice = nullptr;
    conflict_closed = nullptr;
    reloads.clear();
  }
  void Restart() {
    Stop();
    Start();
  }
  void Tick(double t) {
    if (auth) auth->Tick(t);
    if (cloud) cloud->Tick(t);
    if (account) account->Tick(t);
  }
  void Choose(ConflictChoice c) {
    ASSERT_TRUE(conflict_choice) << "no conflict popup is open";
    // Emptied before the call, because the answer may open another popup at once, and clearing
    // afterwards would throw that one away.
    auto choose = std::exchange(conflict_choice, nullptr);
    conflict_closed = nullptr;
    choose(c);
  }
  void RunReloads() {
    // The list is moved out first, since a reload may queue another one while the loop runs.
    auto pending = std::move(reloads);
    reloads.clear();
    for (auto& r : pending) r();
  }

  std::string base_url;
  HttpClient& http;
  // The store and the save stay in place through Stop() and Start(); they are all that a restart
  // carries over.
  MemoryPreferenceStore prefs;
  testing::MemorySave save;
  std::unique_ptr<auth::ServerAuthService> service;
  std::unique_ptr<AuthController> auth;
  std::unique_ptr<FunctionsClient> functions;
  std::unique_ptr<CloudSaveController> cloud;
  std::unique_ptr<AccountController> account;
  Connection signed_out;
  bool in_gameplay = false;
  std::vector<std::function<void()>> reloads;
  std::vector<std::string> warnings;
  ConflictSides conflict_sides;
  std::function<void(ConflictChoice)> conflict_choice;
  std::function<void()> conflict_closed;
};

class OnlineContract : public ::testing::Test {
 protected:
  OnlineContract() { log::SetEnabled(true); }
  // Frames of 50 ms of game time until `done` holds (at most 20 s of wall time).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Callbacks posted to the main thread are delivered here, and both installs then tick on the
      // same clock, whichever of them the test waits for.
      PumpMainThread();
      t += 0.05;
      a.Tick(t);
      b.Tick(t);
      // Game time runs faster than wall time: a 120 s check interval takes 2400 frames, so at
      // least 2.4 s of the 20 s limit.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Pump(double seconds) {
    const double until = t + seconds;
    // Also waits for open requests, so work started by a callback has its answer before the test
    // goes on.
    PumpUntil([&] { return t >= until && http.pending() == 0; });
  }
  struct Result {
    bool done = false, ok = false;
    std::optional<std::string> message;
  };
  // Keeps a reference to the result, so the Result must live until the callback has run; the
  // helpers below pump until done before they return.
  AccountController::Callback Into(Result& r) {
    return [&r](bool ok, std::optional<std::string> m) {
      r.done = true;
      r.ok = ok;
      r.message = std::move(m);
    };
  }
  // A failed ASSERT in this and the other helpers leaves only the helper, not the test that called
  // it.
  void Boot(Install& i) {
    i.auth->Init();
    ASSERT_TRUE(PumpUntil([&] { return i.auth->IsAuthSettled(); }));
  }
  void SignUp(Install& i, const std::string& email) {
    Result r;
    i.account->SignUp(email, "secret-12", Into(r));
    ASSERT_TRUE(PumpUntil([&] { return r.done; }));
    ASSERT_TRUE(r.ok) << r.message.value_or("");
    // A successful sign-up can still carry a message when the upload after it failed, so success
    // alone is not enough here.
    EXPECT_FALSE(r.message) << *r.message;  // the first upload went through
  }
  void SignIn(Install& i, const std::string& email) {
    Result r;
    i.account->SignIn(email, "secret-12", Into(r));
    ASSERT_TRUE(PumpUntil([&] { return r.done; }));
    ASSERT_TRUE(r.ok) << r.message.value_or("");
    // The sign-in reports back before the work that follows it is over, so one more second is
    // pumped.
    Pump(1);
  }
  void Sync(Install& i) {
    Result r;
    i.account->SyncNow(Into(r));
    ASSERT_TRUE(PumpUntil([&] { return r.done; }));
    ASSERT_TRUE(r.ok) << r.message.value_or("");
  }
  // The account's cloud save as the server holds it.
  LoadCloudSaveResponseDTO Stored(const std::string& id_token) {
    auto answer = server.Post("/functions/loadCloudSave", Json::object(), id_token);
    return FromJsonText<LoadCloudSaveResponseDTO>(answer.text).value_or(LoadCloudSaveResponseDTO{});
  }
  // Does not force a renewal. The result is empty when no token arrives in time, and the server
  // call made with it then fails.
  std::string Token(Install& i) {
    std::optional<std::string> token;
    bool done = false;
    i.auth->GetIdTokenAsync(false, [&](std::optional<std::string> tk) {
      token = std::move(tk);
      done = true;
    });
    PumpUntil([&] { return done; });
    return token.value_or("");
  }
  // A signs up with 3 planets; B (a guest with 7 planets of its own) signs in to the account and
  // takes the cloud save; B then plays on to 10 and syncs version 2; A plays on to 5 and its upload
  // is refused: A is left with the conflict popup.
  void TwoInstallsInConflict() {
    Boot(a);
    a.save.Progress(3);
    SignUp(a, "pilot@example.com");
    ASSERT_EQ(a.cloud->LastUploadedSaveVersion(), 1);
    Boot(b);
    b.save.Progress(7);
    EXPECT_TRUE(b.account->ShouldWarnForeignSignIn("pilot@example.com"));
    SignIn(b, "pilot@example.com");
    // The applied count is waited for, because the cloud save may be put in place after the
    // sign-in has called back.
    ASSERT_TRUE(PumpUntil([&] { return b.save.applied == 1; }));
    EXPECT_EQ(b.save.Planets(), 3);  // the account's save replaced the guest's progress
    EXPECT_EQ(b.auth->Uid(), a.auth->Uid());
    b.save.Progress(10);
    Sync(b);
    EXPECT_EQ(b.cloud->LastUploadedSaveVersion(), 2);
    // A's floor is still 1, so it uploads 2, which B has already stored. The cloud is just one
    // above the floor, but the writer is B, so this is a conflict and not a lost answer.
    a.save.Progress(5);
    Result r;
    a.account->SyncNow(Into(r));
    ASSERT_TRUE(PumpUntil([&] { return r.done && static_cast<bool>(a.conflict_choice); }));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(a.cloud->IsSyncConflictPending());
    EXPECT_EQ(a.conflict_sides.cloud.planetsCleared, 10);
    EXPECT_EQ(a.conflict_sides.local.planetsCleared, 5);
  }

  LogCapture logs;
  // The order matters: the installs below take the server's address and the client when they are
  // built, and being declared last they are destroyed first, while both still exist.
  TestServer server;
  HttpClient http;
  double t = 1;
  Install a{server.base_url(), http};
  Install b{server.base_url(), http};
};

TEST_F(OnlineContract, GuestSignsUpKeepingItsUid) {
  Boot(a);
  ASSERT_TRUE(a.auth->IsSignedIn());
  EXPECT_TRUE(a.auth->IsAnonymous());
  const std::string guest = a.auth->Uid();
  a.save.Progress(4);
  SignUp(a, "first@example.com");
  // The guest account itself is turned into the linked one, so its uid stays and the progress
  // needs no move.
  EXPECT_EQ(a.auth->Uid(), guest);
  EXPECT_FALSE(a.auth->IsAnonymous());
  EXPECT_TRUE(a.account->IsLinked());
  const auto stored = Stored(Token(a));
  EXPECT_TRUE(stored.exists);
  EXPECT_EQ(stored.saveVersion, 1);
  EXPECT_EQ(stored.lastWriterDeviceId, a.cloud->GetOrCreateDeviceId());
  EXPECT_EQ(SavePayload::Decode(stored.payload), a.save.live);
  // The next start restores the account session and keeps the local save (nothing newer).
  a.Restart();
  Boot(a);
  bool decided = false;
  a.cloud->BeginBootReconcile([&] { decided = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return decided; }));
  EXPECT_EQ(a.auth->Uid(), guest);
  // The cloud holds 1 and the floor is 1, so there is nothing newer to apply.
  EXPECT_EQ(a.save.applied, 0);
}

TEST_F(OnlineContract, KeepingThisDeviceStoresTheNextVersion) {
  TwoInstallsInConflict();
  a.Choose(ConflictChoice::KeepThisDevice);
  // The cloud stands at 2 from B, so keeping A's save has to store 3; another 2 would be refused
  // again.
  ASSERT_TRUE(PumpUntil([&] { return a.cloud->LastUploadedSaveVersion() == 3; }));
  EXPECT_FALSE(a.cloud->IsSyncConflictPending());
  const auto stored = Stored(Token(a));
  EXPECT_EQ(stored.saveVersion, 3);
  EXPECT_EQ(SavePayload::Decode(stored.payload), a.save.live);
  // B restarts: the cloud moved on past its floor, and its local save is clean: it takes it.
  b.Restart();
  Boot(b);
  bool decided = false;
  b.cloud->PrepareBoot();
  b.cloud->BeginBootReconcile([&] { decided = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return decided; }));
  // B's floor is 2 and its save has not changed since that sync, so version 3 from A is applied
  // without a question.
  EXPECT_EQ(b.save.Planets(), 5);
  EXPECT_EQ(b.cloud->LastUploadedSaveVersion(), 3);
}

TEST_F(OnlineContract, UsingTheCloudAppliesTheSaveAfterTheReload) {
  TwoInstallsInConflict();
  // Set before the choice, since it decides whether the cloud save is applied at once or staged
  // for a reload.
  a.in_gameplay = true;
  a.Choose(ConflictChoice::UseCloud);
  EXPECT_TRUE(a.cloud->IsReplacingSave());
  EXPECT_EQ(a.save.Planets(), 5);  // nothing changes until the scene is reloaded
  ASSERT_EQ(a.reloads.size(), 1u);
  a.RunReloads();
  EXPECT_EQ(a.save.Planets(), 10);
  EXPECT_FALSE(a.cloud->IsReplacingSave());
  EXPECT_FALSE(a.cloud->IsSyncConflictPending());
  // The floor becomes the version of the applied save, so the next upload does not collide with
  // it.
  EXPECT_EQ(a.cloud->LastUploadedSaveVersion(), 2);
  // Clean against the cloud now: the next change uploads version 3.
  a.save.Progress(11);
  Sync(a);
  EXPECT_EQ(Stored(Token(a)).saveVersion, 3);
}

TEST_F(OnlineContract, AKillAfterStagingAppliesTheStagedSaveAtTheNextStart) {
  TwoInstallsInConflict();
  a.in_gameplay = true;
  a.Choose(ConflictChoice::UseCloud);
  ASSERT_EQ(a.reloads.size(), 1u);
  // Restart clears the queued reload, so only the staged keys in the store can bring the cloud
  // save back.
  a.Restart();  // killed before the reload ran
  a.in_gameplay = false;
  // Applies the stage before any sign-in, so the download that follows meets a clean save with
  // floor 2 and the same version 2, and no popup is needed.
  a.cloud->PrepareBoot();
  EXPECT_EQ(a.save.Planets(), 10);
  EXPECT_EQ(a.cloud->LastUploadedSaveVersion(), 2);
  EXPECT_EQ(a.cloud->bootLocalState(), LocalSaveState::Clean);
  Boot(a);
  bool decided = false;
  a.cloud->BeginBootReconcile([&] { decided = true; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return decided; }));
  EXPECT_FALSE(a.conflict_choice);
  EXPECT_EQ(a.save.Planets(), 10);
}

TEST_F(OnlineContract, LoggingOutWipesTheLocalSaveAndStartsAGuest) {
  TwoInstallsInConflict();
  const std::string account_uid = a.auth->Uid();
  a.Choose(ConflictChoice::LogOut);
  // Signed in alone would already hold for the old account; the changed uid shows that the new
  // guest has arrived.
  ASSERT_TRUE(PumpUntil([&] { return a.auth->IsSignedIn() && a.auth->Uid() != account_uid; }));
  EXPECT_TRUE(a.auth->IsAnonymous());
  EXPECT_EQ(a.save.wiped, 1);
  EXPECT_EQ(a.save.Planets(), 0);
  EXPECT_FALSE(a.cloud->WasLinkedInstall());
  // Read with B's token, because A's session now belongs to a guest without that save.
  EXPECT_EQ(Stored(Token(b)).saveVersion, 2);  // the account keeps B's save
}

TEST_F(OnlineContract, TheConflictAtStartUpIsAskedAndAnswered) {
  TwoInstallsInConflict();
  // A quits without answering; at the next start the cloud is newer and A's save is dirty.
  a.Restart();
  a.cloud->PrepareBoot();
  // The synced hash still belongs to the 3 planets of A's first upload, while the save holds 5.
  EXPECT_EQ(a.cloud->bootLocalState(), LocalSaveState::Dirty);
  Boot(a);
  bool decided = false, asked = false;
  a.cloud->BeginBootReconcile([&] { decided = true; }, [&] { asked = true; });
  ASSERT_TRUE(PumpUntil([&] { return asked && static_cast<bool>(a.conflict_choice); }));
  // The popup is open but the boot is still held: releasing it now would let the game start on a
  // save that may be replaced.
  EXPECT_FALSE(decided);
  a.Choose(ConflictChoice::UseCloud);
  ASSERT_TRUE(PumpUntil([&] { return decided; }));
  EXPECT_EQ(a.save.Planets(), 10);
}

TEST_F(OnlineContract, DeletionRefusesOldTokensAndWipesTheLocalSave) {
  Boot(a);
  a.save.Progress(6);
  SignUp(a, "gone@example.com");
  // Taken before the deletion, so that the last request shows the server turning away a token
  // issued while the account existed.
  const std::string old_token = Token(a);
  const std::string uid = a.auth->Uid();
  Result r;
  a.account->DeleteAccount(Into(r));
  ASSERT_TRUE(PumpUntil([&] { return r.done; }));
  EXPECT_TRUE(r.ok);
  // Deleting ends in a new guest session, which arrives after the deletion itself has called back.
  ASSERT_TRUE(PumpUntil([&] { return a.auth->IsSignedIn() && a.auth->Uid() != uid; }));
  EXPECT_TRUE(a.auth->IsAnonymous());
  EXPECT_EQ(a.save.wiped, 1);
  EXPECT_FALSE(a.cloud->WasLinkedInstall());
  const auto answer = server.Post("/functions/loadCloudSave", Json::object(), old_token);
  // Status 410 with a code of its own lets a client tell a deleted account from a token that
  // merely needs renewal, which is 401.
  EXPECT_EQ(answer.status, 410);
  EXPECT_NE(answer.text.find("ACCOUNT_DELETED"), std::string::npos);
}

}  // namespace
}  // namespace orv::online
