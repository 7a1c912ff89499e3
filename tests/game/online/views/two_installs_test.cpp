// Two installs of the game, each on its own data directory, against one real server on loopback,
// driven through the real screens: the account form is filled in and its buttons tapped, the
// conflict question is answered by tapping one of its three buttons. Each run of an install is
// one "process": its preference store is opened from its directory, the online services are built
// and booted as the shell boots them, and at the end the store is flushed and everything goes.
// The checks read the server's stored save and each directory's local save after a fresh start.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/http.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/online/auth_controller.h"
#include "game/online/cloud_save_controller.h"
#include "game/online/online_services.h"
#include "game/online/profile_client.h"
#include "game/online/views/account_popup.h"
#include "game/online/views/cloud_save_conflict_popup.h"
#include "game/online/views/nickname_popup.h"
#include "game/online/views/online_popups.h"
#include "game/seams/cloud_boot_hooks.h"
#include "game/state/local_save.h"
#include "game/ui/confirm_popup.h"
#include "tests/game/ui/popup_fixture.h"
#include "tests/server/test_server.h"

namespace orv::online {
namespace {

using server::testing::TempDir;
using server::testing::TestServer;

constexpr const char* kEmail = "pilot@example.com";
constexpr const char* kPassword = "secret-12";

class TwoInstalls : public gameui::testing::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    InstallOnlinePopups();
    ui::EventSystem::Ensure()->readInput = true;
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& l : log_lines) std::fprintf(stderr, "%s\n", l.c_str());
    EndRun();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    PopupTest::TearDown();
  }

  // Frames of game time until `done` holds; false after 20 s of wall time.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      driver.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // A fixed span of game time, frame by frame (answers land between frames), then until no
  // request is pending: what comes next does not depend on how many frames a loaded machine ran.
  void Settle(double game_seconds) {
    const int frames = static_cast<int>(std::ceil(game_seconds / driver.dt()));
    for (int i = 0; i < frames; ++i) {
      driver.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(PumpUntil([&] { return http_idle(); }));
  }

  // A press and a release at the centre of a control, through the input layer and the event
  // system's raycast, as a finger would: a control that is hidden or covered is not hit.
  void Tap(Component* control) {
    ASSERT_NE(control, nullptr);
    auto* rt = control->GetComponent<ui::RectTransform>();
    ASSERT_NE(rt, nullptr);
    driver.RunFrames(1);  // layout
    Vec3 c[4];
    rt->GetWorldCorners(c);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = static_cast<int>((c[0].x + c[2].x) / 2);
    down.button.y = Input::ScreenHeight() - static_cast<int>((c[0].y + c[2].y) / 2);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Input::BeginFrame();
    Input::HandleEvent(down);
    driver.RunFrames(1);
    Input::BeginFrame();
    Input::HandleEvent(up);
    driver.RunFrames(2);
  }
  void Type(ui::InputField* field, const std::string& text) {
    Tap(field);
    ASSERT_TRUE(field->isFocused()) << "the tap did not reach the field";
    ui::InputField::FeedText(text);
    driver.RunFrames(1);
    EXPECT_EQ(field->text(), text);
  }

  // One start of an install: its store, the online services booted as the shell boots them
  // (the cloud decision prepared, the session started, the decision taken). A question at
  // start-up leaves `asked` set with the conflict popup open.
  void StartRun(const TempDir& dir) {
    auto store = SqlitePreferenceStore::Open(dir.File("prefs.db"));
    ASSERT_TRUE(store);
    SetPrefs(std::move(store));
    LocalSave::DropCaches();
    holder = GameObject::Create("OnlineServices");
    services = holder->AddComponent<OnlineServices>();
    services->serverAddress = server.base_url();
    WireAccountScreens(*services);
    services->cloudShell.in_gameplay_scene = [] { return true; };
    // The shell reloads the gameplay scene between the two steps; nothing else here holds state.
    services->cloudShell.reload_through_bridge = [](std::function<void()> between, std::function<void()> after) {
      between();
      after();
    };
    services->cloudShell.reset_popups = [] { PopupFactory::CloseAllPopups(); };
    services->Build();
    CloudSaveBoot::PrepareBoot();
    services->Init();
    ASSERT_TRUE(PumpUntil([&] { return services->auth()->IsAuthSettled(); }));
    decided = asked = false;
    CloudSaveBoot::BeginBootReconcile([this] { decided = true; }, [this] { asked = true; });
    ASSERT_TRUE(PumpUntil([&] { return decided || asked; }));
    Settle(2.0);
  }
  // The process ends: the store is flushed, the objects go.
  void EndRun() {
    if (!holder) return;
    if (services && services->cloud()) services->cloud()->OnLeave();
    PopupFactory::CloseAllPopups();
    driver.RunFrames(2);
    Destroy(holder);
    holder = nullptr;
    services = nullptr;
    driver.RunFrames(2);
    Prefs().Save();
  }

  // Progress as the run stores it: the planets cleared in the first galaxy.
  static void Progress(int planets) {
    Prefs().SetInt("orvantis.sector.best", planets);
    Prefs().SetInt("orvantis.sector", planets + 1);
    LocalSave::DropCaches();
  }
  static int Planets() { return LocalSave::CurrentSummary().planetsCleared; }

  AccountPopup* OpenAccountForm(bool sign_in) {
    ShowAccountPopup(services->account(), sign_in, "", {});
    driver.RunFrames(2);
    return dynamic_cast<AccountPopup*>(popups->ActivePopup());
  }
  // Opens the form, fills it in and taps its button, until the account is linked.
  void SubmitForm(bool sign_in) {
    AccountPopup* form = OpenAccountForm(false);
    ASSERT_NE(form, nullptr);
    if (sign_in) {
      Tap(form->SwitchModeButton.get());
      ASSERT_EQ(form->mode(), AccountPopup::Mode::SignIn) << "the mode switch was not tapped";
    }
    Type(form->EmailInputField.get(), kEmail);
    Type(form->PasswordInputField.get(), kPassword);
    Tap(form->PrimaryButton.get());
    ASSERT_TRUE(PumpUntil([&] { return popups->ActivePopup() != form || !form->busy(); }));
    ASSERT_TRUE(PumpUntil([&] { return services->account()->IsLinked() && http_idle(); }));
    Settle(5.0);
  }
  bool http_idle() { return Http().pending() == 0; }

  CloudSaveConflictPopup* Conflict() { return dynamic_cast<CloudSaveConflictPopup*>(popups->ActivePopup()); }

  // The account's save as the server holds it.
  LoadCloudSaveResponseDTO Stored() {
    if (reader_token.empty())
      reader_token = TestServer::ToSession(server.Post("/auth/v1/signIn", Json{{"email", kEmail}, {"password", kPassword}})).id_token;
    const auto answer = server.Post("/functions/loadCloudSave", Json::object(), reader_token);
    return FromJsonText<LoadCloudSaveResponseDTO>(answer.text).value_or(LoadCloudSaveResponseDTO{});
  }
  static int PlanetsIn(const LoadCloudSaveResponseDTO& stored) {
    for (const auto& e : LocalSave::Decode(stored.payload).Entries)
      if (e.Key == "orvantis.sector.best") return e.IntValue;
    return -1;
  }

  // A signs up with 3 planets; B, a fresh install, signs in and takes the account's save, plays
  // on to 10 and syncs; A plays on to 5 offline and starts again: the cloud moved past what A
  // last synced and A's save changed too, so A is asked at start-up.
  void TwoInstallsInConflict() {
    StartRun(a_dir);
    EXPECT_TRUE(decided);
    Progress(3);
    SubmitForm(false);
    const int signed_up = services->cloud()->LastUploadedSaveVersion();
    // One upload: reading the summary stores the day's metrics record, which must not make the
    // save just sent look changed and go up again as the next version.
    EXPECT_EQ(signed_up, 1);
    a_uid = services->auth()->Uid();
    EndRun();
    ASSERT_EQ(Stored().saveVersion, signed_up);
    EXPECT_EQ(PlanetsIn(Stored()), 3);

    StartRun(b_dir);
    EXPECT_EQ(Planets(), 0);
    SubmitForm(true);
    ASSERT_TRUE(PumpUntil([&] { return Planets() == 3; })) << "B took the account's save";
    EXPECT_EQ(services->auth()->Uid(), a_uid);
    Progress(10);
    bool synced = false;
    services->account()->SyncNow([&](bool ok, std::optional<std::string>) { synced = ok; });
    ASSERT_TRUE(PumpUntil([&] { return synced; }));
    b_version = services->cloud()->LastUploadedSaveVersion();
    EXPECT_EQ(b_version, signed_up + 1);
    EndRun();
    ASSERT_EQ(Stored().saveVersion, b_version);

    // A played on without a connection.
    {
      auto store = SqlitePreferenceStore::Open(a_dir.File("prefs.db"));
      ASSERT_TRUE(store);
      SetPrefs(std::move(store));
      Progress(5);
      ASSERT_TRUE(Prefs().Save());
    }
    StartRun(a_dir);
    ASSERT_TRUE(asked) << "A was not asked at start-up";
    ASSERT_NE(Conflict(), nullptr);
    EXPECT_EQ(Planets(), 5);
  }

  TestServer server;
  TempDir a_dir, b_dir;
  GameObject* holder = nullptr;
  OnlineServices* services = nullptr;
  bool decided = false, asked = false;
  std::string a_uid;
  std::string reader_token;
  int b_version = 0;  // the version B synced with 10 planets
};

TEST_F(TwoInstalls, UsingTheCloudTakesTheOtherInstallsSave) {
  ASSERT_NO_FATAL_FAILURE(TwoInstallsInConflict());
  Tap(Conflict()->useCloudButton.get());
  // Ended before the applied save's hash arrives, the next start would upload the same save again.
  ASSERT_TRUE(PumpUntil([&] { return decided && Planets() == 10 && !services->cloud()->IsAppliedHashPending(); }));
  EndRun();
  EXPECT_EQ(Stored().saveVersion, b_version);
  EXPECT_EQ(PlanetsIn(Stored()), 10);
  for (const TempDir* dir : {&a_dir, &b_dir}) {
    StartRun(*dir);
    EXPECT_TRUE(decided && !asked);
    EXPECT_EQ(Planets(), 10);
    EXPECT_EQ(services->auth()->Uid(), a_uid);
    EndRun();
  }
  EXPECT_EQ(Stored().saveVersion, b_version);
}

TEST_F(TwoInstalls, KeepingThisDeviceOverwritesTheCloudAfterAConfirmation) {
  ASSERT_NO_FATAL_FAILURE(TwoInstallsInConflict());
  Tap(Conflict()->keepButton.get());
  auto* confirm = dynamic_cast<gameui::ConfirmPopup*>(popups->ActivePopup());
  ASSERT_NE(confirm, nullptr) << "keeping this device asks first";
  Tap(confirm->confirmButton.get());
  ASSERT_TRUE(PumpUntil([&] { return services->cloud()->LastUploadedSaveVersion() > b_version && http_idle(); }));
  const int kept = services->cloud()->LastUploadedSaveVersion();
  EXPECT_EQ(Planets(), 5);
  EndRun();
  EXPECT_EQ(Stored().saveVersion, kept);
  EXPECT_EQ(PlanetsIn(Stored()), 5);
  // A keeps its own; B, clean against version 2, takes version 3 at its next start.
  for (const TempDir* dir : {&a_dir, &b_dir}) {
    StartRun(*dir);
    EXPECT_TRUE(decided && !asked);
    ASSERT_TRUE(PumpUntil([&] { return Planets() == 5; }));
    EndRun();
  }
  EXPECT_EQ(Stored().saveVersion, kept);
}

TEST_F(TwoInstalls, LoggingOutLeavesTheCloudToTheOtherInstall) {
  ASSERT_NO_FATAL_FAILURE(TwoInstallsInConflict());
  Tap(Conflict()->logOutButton.get());
  ASSERT_TRUE(PumpUntil([&] {
    return services->auth()->IsSignedIn() && services->auth()->IsAnonymous() && http_idle();
  }));
  EXPECT_NE(services->auth()->Uid(), a_uid);
  EXPECT_EQ(Planets(), 0) << "this device's progress is given up";
  EndRun();
  EXPECT_EQ(Stored().saveVersion, b_version);
  EXPECT_EQ(PlanetsIn(Stored()), 10);
  StartRun(a_dir);
  EXPECT_TRUE(services->auth()->IsAnonymous());
  EXPECT_EQ(Planets(), 0);
  EndRun();
  StartRun(b_dir);
  EXPECT_TRUE(decided && !asked);
  EXPECT_EQ(Planets(), 10);
  EndRun();
}

// The nickname form sends the name to the server, which stores it trimmed; a name sent past the
// form is judged by the server with the same rules and refused in the form's words.
TEST_F(TwoInstalls, TheNicknameFormStoresTheNameOnTheServer) {
  StartRun(a_dir);
  const std::string uid = services->auth()->Uid();
  popups->Open(kNicknamePopup, {}, false);
  driver.RunFrames(2);
  auto* form = dynamic_cast<NicknamePopup*>(popups->ActivePopup());
  ASSERT_NE(form, nullptr);
  Type(form->NicknameInputField.get(), "Star Miner ");
  Tap(form->EnterButton.get());
  ASSERT_TRUE(PumpUntil([&] { return popups->ActivePopup() != form; })) << "the accepted name closes the form";
  const auto stored = server.server().profile_store().GetPlayerProfile(uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->player_name, "Star Miner");

  struct Case {
    const char* name;
    std::string message;
  };
  const Case refused[] = {
      {"sh1t head", Loc::Get("Messages.Nickname.Profanity")},
      {"no_underscores", Loc::Get("Messages.Nickname.InvalidCharacters")},
      {"xy", Loc::Get("Messages.Nickname.Length", NicknameRules::MinLength, NicknameRules::MaxLength)},
  };
  for (const auto& c : refused) {
    ASSERT_TRUE(NicknamePopup::Validate(c.name)) << "the form refuses " << c.name;
    bool done = false, ok = true;
    std::string message;
    ProfileClient::UpdateName(*services->functions(), c.name, "", [&](bool accepted, std::string m) {
      done = true;
      ok = accepted;
      message = std::move(m);
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
  EXPECT_EQ(server.server().profile_store().GetPlayerProfile(uid)->player_name, "Star Miner");
}

}  // namespace
}  // namespace orv::online
