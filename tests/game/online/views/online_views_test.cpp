/*
 * Opens the online popups on a test popup stack, drives them through their buttons or handlers,
 * and checks the toasts, the reported choices and which popup is on top. No server takes part: the
 * account flows run over a session that is not ready, and the nickname form submits to a callback
 * the test answers itself. Popups are fetched from the top of the stack by dynamic_cast, so a null
 * means something else, or nothing, is there. Frames are run after an action where the stack needs
 * time to settle.
 */
#include <gtest/gtest.h>

#include "engine/platform/prefs.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/canvas.h"
#include "game/localization/localization.h"
#include "game/online/auth_controller.h"
#include "game/online/cloud_save_controller.h"
#include "game/online/functions_client.h"
#include "game/online/views/account_popup.h"
#include "game/online/views/cloud_save_conflict_popup.h"
#include "game/online/views/country_flag_controller.h"
#include "game/ui/warning_ui.h"
#include "game/online/views/nickname_popup.h"
#include "game/online/views/online_popups.h"
#include "game/ui/confirm_popup.h"
#include "tests/game/ui/popup_fixture.h"

namespace orv::online {
namespace {

class OnlineViews : public gameui::testing::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    InstallOnlinePopups();
  }
  // The data goes in through the callback given to Open. Choices and closes are recorded in the
  // fixture, so a test can see which of the two ended the popup.
  CloudSaveConflictPopup* OpenConflict(ConflictSides sides = {}) {
    popups->Open(kCloudSaveConflictPopup, {}, false,
                     [this, sides](gameui::Popup& p) {
                       // A cast to a reference throws on the wrong popup type, so a wrong
                       // registration fails here instead of passing on a null.
                       dynamic_cast<CloudSaveConflictPopup&>(p).SetData(
                           sides, [](std::int64_t) { return std::string("1 h ago"); },
                           [this](ConflictChoice c) { choices.push_back(c); }, [this] { ++closed; });
                     });
    return dynamic_cast<CloudSaveConflictPopup*>(popups->ActivePopup());
  }
  // The text of the toast on screen, or "".
  std::string Toast() {
    Transform* canvas = popups->popupCanvas->transform();
    for (int i = 0; i < canvas->childCount(); ++i) {
      auto* w = canvas->GetChild(i)->gameObject()->GetComponent<gameui::WarningUI>();
      // Hidden toasts may still be children of the canvas, so only an active one with a label
      // counts.
      if (w && w->gameObject()->activeSelf() && w->text) return w->text->text();
    }
    return "";
  }
  // The account flows over a session that is not ready: every submission answers at once.
  struct Flows {
    // Members are built in this order and destroyed in reverse. The cloud controller takes the
    // preferences and functions, and the account controller takes the three before it, so each
    // must be declared after what it refers to.
    MemoryPreferenceStore prefs;
    AuthController auth{nullptr, {}};
    // This sender drops the request and never calls back, so no answer can come from the network.
    FunctionsClient functions{{}, {}, [](HttpRequest, HttpCallback) {}};
    CloudSaveController cloud{prefs, functions, {}};
    AccountController account{auth, cloud, functions, {}};
  };
  AccountPopup* OpenAccount(AccountController* account, bool sign_in) {
    ShowAccountPopup(account, sign_in, "", {});
    return dynamic_cast<AccountPopup*>(popups->ActivePopup());
  }
  std::vector<ConflictChoice> choices;
  int closed = 0;
};

TEST_F(OnlineViews, AccountFormChecksBeforeSending) {
  Flows flows;
  auto* form = OpenAccount(&flows.account, false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->mode(), AccountPopup::Mode::SignUp);
  // The blanks around the address do not stop the form: its first complaint is the password, which
  // has 5 characters where 6 are needed.
  form->EmailInputField->setText("  pilot@example.com ");
  form->PasswordInputField->setText("12345");
  form->OnPrimary();
  EXPECT_EQ(Toast(), Loc::Get("Messages.Account.WeakPassword", 6));
  form->PasswordInputField->setText("123456");
  form->OnPrimary();  // sent: the session is not ready, so the flows answer with the network message
  EXPECT_EQ(Toast(), Loc::Get("Messages.Account.Network"));
  // A failed answer must clear the busy state, or the form could not be submitted again.
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(popups->ActivePopup(), form) << "a failure keeps the form open";

  form->OnSwitchMode();
  EXPECT_EQ(form->mode(), AccountPopup::Mode::SignIn);
  form->EmailInputField->setText("not-an-address");
  form->OnForgotPassword();
  EXPECT_EQ(Toast(), Loc::Get("Messages.Account.EmailFirst"));
}

TEST_F(OnlineViews, AReconnectingInstallCanOnlySignIn) {
  Flows flows;
  // The saved address is what turns the form to sign-in, even though OpenAccount asks for sign-up.
  flows.cloud.SaveLinkedEmail("pilot@example.com");
  auto* form = OpenAccount(&flows.account, false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->mode(), AccountPopup::Mode::SignIn);
  EXPECT_FALSE(form->SwitchModeButton->gameObject()->activeSelf());
  // Calls the handler directly, since hiding the button alone would not stop the mode from
  // changing.
  form->OnSwitchMode();
  EXPECT_EQ(form->mode(), AccountPopup::Mode::SignIn);
}

TEST_F(OnlineViews, ConflictSidesAreDescribedAsPlainText) {
  CloudSaveSummary s;
  s.nickname = "<color=#ff0000>Ace</color>";
  s.gems = 1234567;
  // A save time of 0 gives the "unknown" line, so the null time formatter is not needed. The gems
  // appear as plain digits, 1234567.
  const std::string text = CloudSaveConflictPopup::Describe(s, 0, nullptr);
  EXPECT_EQ(text, s.nickname + "\n" + Loc::Get("Popups.CloudConflict.Progress", 1, 1) + "\n" +
                      Loc::Get("Popups.CloudConflict.Prestiges", 0) + "\n" +
                      Loc::Get("Popups.CloudConflict.Gems", "1234567") + "\n" +
                      Loc::Get("Popups.CloudConflict.SavedUnknown"));
  ConflictSides sides;
  sides.cloud = s;
  sides.cloud_saved_ms = 5;
  auto* popup = OpenConflict(sides);
  ASSERT_NE(popup, nullptr);
  // The nickname keeps its colour tag in the text, so the label must be in plain-text mode to show
  // the tag as typed and not apply it.
  EXPECT_TRUE(popup->CloudInfoText->plainText());
  EXPECT_NE(popup->CloudInfoText->text().find("1 h ago"), std::string::npos);
}

TEST_F(OnlineViews, ConflictReportsOneChoiceAndIgnoresTheBackdrop) {
  auto* popup = OpenConflict();
  ASSERT_NE(popup, nullptr);
  ui::PointerEventData e;
  popups->darkImage->GetComponent<ui::PointerListener>()->OnPointerClick(e);
  EXPECT_EQ(popups->ActivePopup(), popup);
  // Both clicks come before a frame runs, so the popup itself has to ignore the second one.
  popup->useCloudButton->onClick.Emit();
  popup->useCloudButton->onClick.Emit();
  driver.RunFrames(2);
  EXPECT_EQ(choices, std::vector<ConflictChoice>{ConflictChoice::UseCloud});
  // A choice and the close action exclude each other: closing after a choice must not run the
  // close action too.
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(popups->ActivePopup(), nullptr);

  // Closed by the stack with no choice: the close action runs instead.
  OpenConflict();
  popups->CloseAllPopups({});
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(choices.size(), 1u);
}

TEST_F(OnlineViews, KeepingThisDeviceAsksFirst) {
  auto* popup = OpenConflict();
  popup->keepButton->onClick.Emit();
  auto* confirm = dynamic_cast<gameui::ConfirmPopup*>(popups->ActivePopup());
  ASSERT_NE(confirm, nullptr);
  confirm->cancelButton->onClick.Emit();
  // Cancelling returns to the same conflict popup with nothing reported, so the question can still
  // be answered.
  driver.RunFrames(1);
  EXPECT_TRUE(choices.empty());
  EXPECT_EQ(popups->ActivePopup(), popup);
  popup->keepButton->onClick.Emit();
  dynamic_cast<gameui::ConfirmPopup*>(popups->ActivePopup())->confirmButton->onClick.Emit();
  driver.RunFrames(2);
  EXPECT_EQ(choices, std::vector<ConflictChoice>{ConflictChoice::KeepThisDevice});
}

TEST_F(OnlineViews, TheKeepChoiceStaysInViewHoweverLongTheRowsRun) {
  // A long language's rows outgrow the authored panel: on a tall screen the panel grows with them,
  // so the main choice at their foot stays whole above the footer instead of being cut.
  ConflictSides sides;
  sides.local.nickname = "Ein sehr langer Spielername";
  sides.cloud.nickname = "Noch ein sehr langer Spielername";
  auto* popup = OpenConflict(sides);
  ASSERT_NE(popup, nullptr);
  const std::string long_text =
      "Dieses Ger\u00e4t und der Cloud-Spielstand deines Kontos haben sich beide weiterentwickelt, und zwar "
      "so weit, dass dieser Satz mehrere Zeilen braucht, um alles zu sagen, was zu sagen ist.";
  Loc::SetText(*popup->descriptionText, long_text);
  Loc::SetText(*popup->warningText, long_text);
  driver.RunFrames(3);
  // Brings the layout up to date after the text changes, so the corners read below are the final
  // ones.
  ui::Canvas::ForceUpdateCanvases();
  // Corners 0 and 2 are the bottom-left and top-right, enough to make a rectangle. Y grows
  // upwards, so yMin is the lower edge.
  auto world = [](const Component* c) {
    Vec3 k[4];
    ui::RectTransform::On(c->gameObject())->GetWorldCorners(k);
    return Rect::MinMaxRect(k[0].x, k[0].y, k[2].x, k[2].y);
  };
  const std::vector<ui::ScrollView*> lists = popup->gameObject()->GetComponentsInChildren<ui::ScrollView>();
  ASSERT_FALSE(lists.empty());
  const Rect rows = world(lists.front());
  const Rect keep = world(popup->keepButton.get());
  const Rect foot = world(popup->useCloudButton.get());
  const Rect panel = world(popup->keepButton->transform()->parent()->gameObject()->GetComponent<ui::RectTransform>());
  EXPECT_GE(keep.xMin(), panel.xMin());
  EXPECT_LE(keep.xMax(), panel.xMax());
  // The half unit of slack here and below allows for rounding in the layout.
  EXPECT_GE(keep.yMin(), rows.yMin() - 0.5f) << "cut at the foot of the rows";
  EXPECT_LE(keep.yMax(), rows.yMax() + 0.5f);
  EXPECT_GE(keep.yMin(), foot.yMax() - 0.5f) << "over the footer's buttons";
  EXPECT_GE(panel.yMin(), 0.f) << "the grown panel leaves the screen";
}

TEST_F(OnlineViews, NicknameIsCheckedThenSentOnce) {
  std::vector<std::string> sent;
  std::function<void(bool, std::string)> answer;
  // Keeps the name and the callback, so the test decides when the answer arrives and what it says.
  NicknamePopup::Submit = [&](const std::string& name, std::function<void(bool, std::string)> done) {
    sent.push_back(name);
    answer = std::move(done);
  };
  popups->Open(kNicknamePopup, {}, false);
  driver.RunFrames(1);
  auto* popup = dynamic_cast<NicknamePopup*>(popups->ActivePopup());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->NicknameInputField->characterLimit(), 15);
  // Trimmed, this is 2 characters, one short of the minimum of 3. The next name is long enough but
  // fails the profanity check, so neither is sent.
  popup->NicknameInputField->setText("  ab ");
  popup->OnEnter();
  popup->NicknameInputField->setText("sh1t");
  popup->OnEnter();
  EXPECT_TRUE(sent.empty());
  popup->NicknameInputField->setText("  Star Miner ");
  popup->OnEnter();
  popup->OnEnter();  // a second tap while sending
  EXPECT_EQ(sent, std::vector<std::string>{"Star Miner"});
  answer(false, "taken");
  EXPECT_EQ(popups->ActivePopup(), popup);  // a refusal keeps the form open
  // The refusal ended the sending state, so the same name goes out again. That makes two
  // submissions in all, and the second one stores a new callback for the answer below.
  popup->OnEnter();
  answer(true, "");
  driver.RunFrames(2);
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(popups->ActivePopup(), nullptr);
}

TEST_F(OnlineViews, FlagsByExactCountryCode) {
  auto* flags = GameObject::Create("Flags")->AddComponent<CountryFlagController>();
  driver.RunFrames(1);
  ASSERT_TRUE(flags->UnknownFlag);
  ASSERT_TRUE(flags->HasCountry("DE"));
  EXPECT_EQ(flags->GetCountryFlag("DE")->name, "DE");
  // Two known codes must give different images, which rules out one shared picture for all of
  // them.
  EXPECT_NE(flags->GetCountryFlag("DE")->GetTexture(), flags->GetCountryFlag("FR")->GetTexture());
  // Codes are matched by exact case, so "de" gets the unknown flag and is not turned into "DE".
  EXPECT_EQ(flags->GetCountryFlag("de"), flags->UnknownFlag);
  EXPECT_EQ(flags->GetCountryFlag(""), flags->UnknownFlag);
  EXPECT_EQ(flags->GetCountryFlag("XX"), flags->UnknownFlag);
  EXPECT_FALSE(flags->HasCountry("XX"));
}

TEST(NicknameMessages, FirstBrokenRuleOnly) {
  // "a_" breaks two rules, being 2 characters long and holding an underscore. The length message
  // wins, so length is checked before characters.
  EXPECT_EQ(NicknamePopup::Validate("a_"), Loc::Get("Messages.Nickname.Length", 3, 15));
  EXPECT_EQ(NicknamePopup::Validate("ab_c"), Loc::Get("Messages.Nickname.InvalidCharacters"));
  // A digit standing in for a letter does not get a word past the profanity check.
  EXPECT_EQ(NicknamePopup::Validate("b1tch"), Loc::Get("Messages.Nickname.Profanity"));
  // An accepted name gives no message; a blank and a digit are both allowed.
  EXPECT_FALSE(NicknamePopup::Validate("Pilot 7"));
}

}  // namespace
}  // namespace orv::online
