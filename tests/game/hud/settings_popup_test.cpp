// The settings popup against its hooks: on/off words, the particles mark, the nickname, the
// account block in each state with its busy guard, and the community link's web fallback.
#include "tests/game/hud/hud_fixture.h"

#include "game/hud/settings_popup.h"

namespace orv::gameui::testing {
namespace {

using H = SettingsPopupHooks;

// Fixture that wires the popup's static hooks to its own fields. A test changes a field to set
// what the popup reads, and reads the field back to see what the popup wrote. Opened links and
// toasts go to the journal in call order.
class SettingsPopupTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    H::Reset();
    H::MusicVolume = [this] { return music; };
    H::SetMusicVolume = [this](float v) { music = v; };
    H::ParticlesEnabled = [this] { return particles; };
    H::SetParticlesEnabled = [this](bool on) { particles = on; };
    H::DisplayName = [this] { return name; };
    H::IsLinked = [this] { return linked; };
    H::ShouldReconnect = [this] { return reconnect; };
    H::CurrentEmail = [] { return std::string("pilot@example.org"); };
    H::LastLinkedEmail = [] { return std::string("old@example.org"); };
    H::FormatLastSync = [] { return std::string("2m"); };
    H::OpenUrl = [this](const std::string& u) { journal.push_back("open " + u); };
    H::ShowWarning = [this](const std::string& m) { journal.push_back("toast " + m); };
    // Answers yes within the call itself, so an action that asks first goes straight on and no
    // test has to press a dialog button.
    H::Confirm = [](const std::string&, const std::string&, const std::string&, std::function<void(bool)> a) { a(true); };
    // The completion is kept, not called, so the operation stays running until the test calls it.
    // Sync and sign-out share this one slot: take the first completion out before starting
    // another.
    H::SyncNow = [this](H::Done done) { pending = std::move(done); };
    H::SignOut = [this](H::Done done) { pending = std::move(done); };
  }
  void TearDown() override {
    // The hooks hold lambdas that capture this fixture, so they are dropped before it is
    // destroyed.
    H::Reset();
    HudTest::TearDown();
  }
  // MakeTemplate returns a factory, hence the second pair of parentheses. The popup shows the
  // hooks' values once Init has run, so set the fields first or signal the change afterwards.
  SettingsPopup* Open() {
    GameObject* go = SettingsPopup::MakeTemplate()();
    auto* p = go->GetComponent<SettingsPopup>();
    p->Init({});
    return p;
  }
  float music = 0.6f;
  bool particles = true, linked = false, reconnect = false;
  std::string name;
  H::Done pending;
};

TEST_F(SettingsPopupTest, VolumeWordsParticlesAndTheNickname) {
  SettingsPopup* p = Open();
  EXPECT_FLOAT_EQ(p->MusicSlider->value(), 0.6f);
  // 0.01 guards the boundary: any volume above zero reads as on, however quiet.
  for (float v : {0.f, 0.01f, 1.f}) {
    p->MusicSlider->setValue(v);
    EXPECT_FLOAT_EQ(music, v);
    EXPECT_EQ(p->MusicStateLabel->text(), Loc::Get(v > 0 ? "Common.On" : "Common.Off")) << v;
  }
  EXPECT_TRUE(p->ParticlesCheckMark->activeSelf());
  p->OnParticlesClicked();
  EXPECT_FALSE(particles);
  EXPECT_FALSE(p->ParticlesCheckMark->activeSelf());
  EXPECT_EQ(p->CurrentNameText->text(), "-") << "an empty nickname";
  name = "<b>Ace</b>";
  // Assigning the field signals nothing, so the popup is told to read the name again.
  p->RefreshName();
  EXPECT_EQ(p->CurrentNameText->text(), "<b>Ace</b>");
  EXPECT_TRUE(p->CurrentNameText->plainText()) << "a player's name is never markup";
}

TEST_F(SettingsPopupTest, AccountBlockInEachState) {
  struct Case {
    bool linked, reconnect;
    std::string value, button, status;
    bool sync;
  };
  const Case cases[] = {
      {true, false, "pilot@example.org", Loc::Get("Popups.Settings.SignOut"), Loc::Get("Popups.Settings.LastSync", "2m"), true},
      {false, true, "old@example.org", Loc::Get("Popups.Settings.SignIn"), Loc::Get("Popups.Settings.SignedOutStatus"), false},
      {false, false, Loc::Get("Popups.Settings.Guest"), Loc::Get("Popups.Settings.SignIn"),
       Loc::Get("Popups.Settings.GuestStatus"), false},
  };
  SettingsPopup* p = Open();
  // One popup goes through all the states, so each must also undo what the one before it showed:
  // the sync and delete buttons of the linked row have to go again.
  for (const Case& c : cases) {
    linked = c.linked;
    reconnect = c.reconnect;
    H::AccountStateChanged.Emit();
    EXPECT_EQ(p->AccountValueText->text(), c.value);
    EXPECT_EQ(p->AccountButtonText->text(), c.button);
    EXPECT_EQ(p->CloudStatusText->text(), c.status);
    EXPECT_EQ(p->SyncButton->activeSelf(), c.sync);
    EXPECT_EQ(p->DeleteAccountButton->activeSelf(), c.sync);
  }
}

TEST_F(SettingsPopupTest, AccountActionsWaitForARunningOne) {
  linked = true;
  SettingsPopup* p = Open();
  p->OnSyncClicked();
  EXPECT_TRUE(p->AccountBusy());
  EXPECT_FALSE(p->AccountButton->activeSelf());
  EXPECT_TRUE(p->AccountLoadingImage->activeSelf());
  // Taken out of the shared slot, so a completion found there after the next click would mean that
  // a second operation had started.
  H::Done sync = std::move(pending);
  p->OnAccountClicked();  // ignored during the sync
  EXPECT_FALSE(pending);
  sync("Synced.");
  EXPECT_FALSE(p->AccountBusy());
  EXPECT_TRUE(p->AccountButton->activeSelf());
  // An operation that ends after the popup is gone still shows its toast.
  p->OnAccountClicked();
  ASSERT_TRUE(pending);
  Destroy(p->gameObject());
  Frame();
  pending("Signed out.");
  EXPECT_EQ(journal, (J{"toast Synced.", "toast Signed out."}));
}

TEST_F(SettingsPopupTest, CommunityWebLinkOnlyWhenTheAppDidNotTakeOver) {
  SettingsPopup* p = Open();
  p->OnCommunityClicked();
  // At 0.1 s only the app link has been tried; by 0.2 s in total the web link has followed.
  driver.RunSeconds(0.1);
  EXPECT_EQ(journal, (J{"open " + SettingsPopup::CommunityAppUrl}));
  driver.RunSeconds(0.1);
  EXPECT_EQ(journal, (J{"open " + SettingsPopup::CommunityAppUrl, "open " + SettingsPopup::CommunityWebUrl}));
  journal.clear();
  p->OnCommunityClicked();
  // The pause stands for another app coming to the front. It arrives before the fallback is due,
  // and the 0.5 s run then goes well past that moment.
  p->OnApplicationPause(true);
  driver.RunSeconds(0.5);
  EXPECT_EQ(journal, (J{"open " + SettingsPopup::CommunityAppUrl})) << "the chat app opened";
}

}  // namespace
}  // namespace orv::gameui::testing
