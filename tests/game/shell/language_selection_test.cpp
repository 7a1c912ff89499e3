// The language list and the switch: rows, selection, closing, the guarded switch, and the scene
// reload after which every text is written in the new language.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"
#include "game/seams/game_tracking.h"
#include "game/seams/run_hooks.h"
#include "game/shell/language_select_popup.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

class LanguageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    prefs->SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    Loc::EnsureLoaded();
    prefs->saves = 0;
    GameTracking::Installed.language_changed = [this](const std::string& from, const std::string& to) {
      events.emplace_back(from, to);
    };
    LiveRunHooks::CaptureRunStateHandler = [this] { ++captures; };
    // The reloaded scene writes its title through the tables, as every screen does.
    SceneManager::Register(LanguageSwitch::kSceneName, [this](Scene&) {
      ++builds;
      auto* label = ui::CreateUiObject("Title")->AddComponent<ui::Label>();
      Loc::Set(*label, "Popups.Language.Title");
      title = label;
    });
    *gameui::GamePopupController::Create()->Field("LanguageSelectPopup") = LanguageSelectPopup::MakeTemplate();
  }
  void TearDown() override {
    GameTracking::Installed = {};
    LiveRunHooks::CaptureRunStateHandler = nullptr;
    ShellTest::TearDown();
    Loc::ForceInvariantCulture();
  }
  LanguageSelectPopup* OpenList(int* closed = nullptr) {
    LanguageSelectPopup::Open([closed] {
      if (closed) ++*closed;
    });
    driver.RunFrames(1);
    auto popups = FindObjectsOfType<LanguageSelectPopup>();
    return popups.empty() ? nullptr : popups.front();
  }
  LanguageItemUI* Row(LanguageSelectPopup* popup, std::string_view code) {
    for (const auto& item : popup->items())
      if (item && item->Code() == code) return item.get();
    return nullptr;
  }

  std::vector<std::pair<std::string, std::string>> events;
  int captures = 0, builds = 0;
  Ref<ui::Label> title;
};

TEST_F(LanguageTest, SwitchToAnUnsupportedOrTheCurrentLanguageDoesNothingAtAll) {
  for (const char* code : {"xx", "", "en", "EN"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(LanguageSwitch::Apply(code));
    driver.RunFrames(2);
  }
  EXPECT_EQ(Loc::Language(), "en");
  EXPECT_EQ(prefs->saves, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(captures, 0);
  EXPECT_EQ(builds, 0);
}

TEST_F(LanguageTest, SwitchStoresTheChoiceClearsPopupsAndReloadsIntoTheNewLanguage) {
  OpenList();
  ASSERT_TRUE(PopupFactory::IsPopupActive());
  EXPECT_TRUE(LanguageSwitch::Apply("AR"));  // any case of a listed code
  EXPECT_EQ(Loc::Language(), "ar");
  EXPECT_EQ(prefs->GetString("loc_language"), "ar");
  EXPECT_GE(prefs->saves, 1) << "the choice is flushed before the reload";
  EXPECT_EQ(captures, 1) << "the live run is kept before the scene goes";
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"en", "ar"}}));
  EXPECT_FALSE(PopupFactory::IsPopupActive());
  driver.RunFrames(3);
  ASSERT_EQ(builds, 1);
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->isRightToLeft());
  EXPECT_EQ(title->text(), LocArabic::Prepare("اللغة"));
}

TEST_F(LanguageTest, ListShowsEveryLanguageWithATableInItsOwnNameWithTheCurrentOneSelected) {
  LanguageSelectPopup* popup = OpenList();
  ASSERT_NE(popup, nullptr);
  // The shipped tables: a language without one would silently show English, so it is not offered.
  std::vector<std::string> codes, shipped;
  for (const auto& item : popup->items()) codes.push_back(item->Code());
  for (const Loc::LanguageInfo& l : Loc::Languages())
    if (Loc::HasTable(l.Code)) shipped.emplace_back(l.Code);
  EXPECT_EQ(codes, shipped);
  EXPECT_GE(shipped.size(), 2u);
  EXPECT_EQ(codes.front(), "en");
  for (const auto& item : popup->items()) {
    const Loc::LanguageInfo& lang = Loc::Languages()[static_cast<std::size_t>(Loc::IndexOf(item->Code()))];
    LanguageItemUI* row = item.get();
    SCOPED_TRACE(std::string(lang.Code));
    EXPECT_EQ(row->selected(), lang.Code == "en");
    EXPECT_EQ(row->BackgroundImage->sprite(), row->selected() ? row->SelectedSprite : row->UnselectedSprite);
    EXPECT_TRUE(row->FlagImage->gameObject()->activeSelf());
    // Arabic shaped and right to left while the game is in English; the others as they stand.
    EXPECT_EQ(row->NameText->isRightToLeft(), lang.IsRightToLeft);
    EXPECT_EQ(row->NameText->text(),
              lang.IsRightToLeft ? LocArabic::Prepare(lang.NativeName) : std::string(lang.NativeName));
  }
  EXPECT_EQ(popup->TitleText->text(), "Language");

  // A language without a flag shows none, and its row still works.
  std::erase_if(popup->Flags, [](const auto& f) { return f.Code == "ar"; });
  popup->Init({});
  driver.RunFrames(1);
  LanguageItemUI* ar = Row(popup, "ar");
  ASSERT_NE(ar, nullptr);
  EXPECT_FALSE(ar->FlagImage->gameObject()->activeSelf());
  EXPECT_EQ(popup->items().size(), shipped.size()) << "rows are rebuilt, not added";
  ar->Button->onClick.Emit();
  EXPECT_EQ(Loc::Language(), "ar");
}

// The list follows the interface's direction: in Arabic every row is mirrored, the flag at its
// right end and the name aligned right; in English the flag leads on the left.
TEST_F(LanguageTest, TheListIsMirroredInARightToLeftLanguage) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    Loc::SetLanguage(code);
    const bool rtl = Loc::CurrentLanguage().IsRightToLeft;
    LanguageSelectPopup* popup = OpenList();
    ASSERT_NE(popup, nullptr);
    driver.RunFrames(2);
    for (const auto& item : popup->items()) {
      SCOPED_TRACE(item->Code());
      Vec3 flag[4], name[4];
      ui::RectTransform::On(item->FlagImage->gameObject())->GetWorldCorners(flag);
      ui::RectTransform::On(item->NameText->gameObject())->GetWorldCorners(name);
      EXPECT_EQ(flag[0].x > name[0].x, rtl) << "the flag on the " << (rtl ? "right" : "left");
      EXPECT_EQ(item->NameText->horizontalAlignment(), rtl ? ui::HAlign::Right : ui::HAlign::Left);
    }
    gameui::GamePopupController::Instance()->CloseAllPopups({});
    driver.RunFrames(30);
  }
}

TEST_F(LanguageTest, CurrentLanguageClosesTheListWithoutAReload) {
  int closed = 0;
  LanguageSelectPopup* popup = OpenList(&closed);
  ASSERT_NE(popup, nullptr);
  Row(popup, "en")->Button->onClick.Emit();
  driver.RunFrames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(PopupFactory::IsPopupActive());
  EXPECT_EQ(builds, 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(LanguageTest, OnceASwitchStartedFurtherClicksAndTheCloseButtonDoNothing) {
  int closed = 0;
  LanguageSelectPopup* popup = OpenList(&closed);
  ASSERT_NE(popup, nullptr);
  // The reset removes the list at the end of the frame; until then its rows still take clicks.
  Row(popup, "ar")->Button->onClick.Emit();
  EXPECT_TRUE(popup->applying());
  for (const auto& item : popup->items()) EXPECT_EQ(item->selected(), item->Code() == "ar");
  Row(popup, "en")->Button->onClick.Emit();
  popup->CloseButton->onClick.Emit();
  EXPECT_FALSE(popup->OnDarkImageClicked());
  EXPECT_EQ(Loc::Language(), "ar");
  EXPECT_EQ(events.size(), 1u);
  driver.RunFrames(2);
  EXPECT_EQ(closed, 0) << "a reset runs no completion";
  EXPECT_TRUE(FindObjectsOfType<LanguageSelectPopup>().empty());
}

}  // namespace
}  // namespace orv::testing
