// The popup factory: missing templates by group, variant choices, the two orders of Init, the
// offer guard and the confirm dialog's single answer.
#include "engine/ui/events.h"
#include "game/ui/confirm_popup.h"
#include "tests/game/ui/popup_fixture.h"

namespace orv::gameui::testing {
namespace {

TEST_F(PopupTest, MissingTemplatesLogTheirFieldAndOpenNothing) {
  popups->ShowPopup(ProbeTemplate("open"), {}, false);
  int called = 0;
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* message;  // empty: silent
  };
  const Case cases[] = {
      {"warning group", [&] { popups->ShowSettingsPopup([&] { ++called; }, true); },
       "GamePopupController: SettingsPopupPrefab is not assigned."},
      {"error group", [&] { popups->ShowGalaxyPopup([&] { ++called; }, true); },
       "GamePopupController.GalaxyPopupPrefab is empty"},
      {"variant warning names the chosen field",
       [&] {
         in_event_economy = true;
         popups->ShowAttackSelectPopup([&] { ++called; }, true);
         in_event_economy = false;
       },
       "GamePopupController: SolarAttackSelectPopupPrefab is not assigned."},
      {"supernova weapon names the main field", [&] { popups->ShowWeaponInfoPopup(AttackKind{13}, {}, true); },
       "GamePopupController: WeaponInfoPopupPrefab is not assigned."},
      {"silent kind", [&] { popups->ShowTournamentRewardsPopup(2, [&] { ++called; }, true); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_lines.clear();
    c.show();
    if (*c.message) {
      EXPECT_TRUE(Logged(c.message));
    } else {
      EXPECT_TRUE(log_lines.empty());
    }
    EXPECT_EQ(popups->OpenPopups().size(), 1u) << "close existing closed nothing";
  }
  EXPECT_EQ(called, 0) << "nothing is called back";
  EXPECT_FALSE(popups->ShowAdBreakPopup(5, [&] { ++called; }));
  EXPECT_FALSE(popups->ShowPlanetCompletedNoRewardsPopup(3, {}));
  EXPECT_EQ(called, 0);
}

TEST_F(PopupTest, ADestroyedTemplateObjectGivesTheDestroyedError) {
  GameObject* authored = ProbeTemplate("authored")();
  popups->GalaxyPopupPrefab = TemplateRef::Of(authored);
  EXPECT_TRUE(popups->GalaxyPopupPrefab.IsLive());
  DestroyImmediate(authored);
  EXPECT_TRUE(popups->GalaxyPopupPrefab.IsDestroyed());
  popups->ShowGalaxyPopup({}, false);
  EXPECT_TRUE(Logged("GalaxyPopupPrefab is assigned but its object is gone"));
  EXPECT_FALSE(Logged("is empty"));
  EXPECT_EQ(popups->ActivePopup(), nullptr);
}

TEST_F(PopupTest, InitFirstKindsInitBeforeThePushShowFirstKindsAfter) {
  popups->SettingsPopupPrefab = ProbeTemplate("settings");
  popups->NicknamePopupPrefab = ProbeTemplate("nickname");
  popups->ShowSettingsPopup({}, false);
  auto* settings = static_cast<ProbePopup*>(popups->ActivePopup());
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->onStackAtInit);
  popups->ShowNicknamePopup({}, false);
  auto* nickname = static_cast<ProbePopup*>(popups->ActivePopup());
  ASSERT_NE(nickname, nullptr);
  EXPECT_TRUE(nickname->onStackAtInit);
  EXPECT_EQ(journal, (std::vector<std::string>{"settings init", "nickname init"}));
}

TEST_F(PopupTest, WeaponInfoChoosesItsVariantTemplate) {
  popups->WeaponInfoPopupPrefab = ProbeTemplate("main");
  popups->SolarWeaponInfoPopupPrefab = ProbeTemplate("solar");
  popups->SupernovaWeaponInfoPopupPrefab = ProbeTemplate("supernova");
  const TemplateRef* main = &popups->WeaponInfoPopupPrefab;
  const TemplateRef* solar = &popups->SolarWeaponInfoPopupPrefab;
  const TemplateRef* supernova = &popups->SupernovaWeaponInfoPopupPrefab;
  const TemplateRef* exotic = &popups->ExoticWeaponInfoPopupPrefab;
  struct Case {
    int weapon;
    bool event_economy;
    bool exotic_set;
    const TemplateRef* expected;
  };
  const Case cases[] = {
      {0, false, false, main},       {13, false, false, supernova}, {18, false, false, main},
      {18, false, true, exotic},     {13, true, true, solar},       {18, true, true, solar},
      {0, true, false, solar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "weapon " << c.weapon << " event " << c.event_economy);
    in_event_economy = c.event_economy;
    popups->ExoticWeaponInfoPopupPrefab = c.exotic_set ? TemplateRef(ProbeTemplate("exotic")) : TemplateRef();
    EXPECT_EQ(popups->ChooseWeaponInfo(AttackKind{c.weapon}).templ, c.expected);
  }
}

TEST_F(PopupTest, DataIsHandedOverBeforeInit) {
  popups->WeaponInfoPopupPrefab = Template([] {
    GameObject* go = ui::CreateUiObject("WeaponInfoPopup");
    go->AddComponent<WeaponProbePopup>();
    return go;
  });
  popups->ShowWeaponInfoPopup(AttackKind{5}, {}, false);
  auto* info = dynamic_cast<WeaponProbePopup*>(popups->ActivePopup());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(static_cast<int>(info->weapon), 5);
}

TEST_F(PopupTest, OffersStayShutDuringAnEventMode) {
  popups->OfferPopupPrefab = ProbeTemplate("offer");
  away = true;
  popups->ShowOfferPopup(OfferPopupKind::StarterPack, "session", {}, false);
  EXPECT_EQ(popups->ActivePopup(), nullptr);
  EXPECT_TRUE(log_lines.empty());
}

TEST_F(PopupTest, ConfirmDialogAnswersExactlyOnceHoweverItCloses) {
  struct Case {
    const char* name;
    std::function<void(ConfirmPopup&)> close;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {"confirm", [](ConfirmPopup& d) { d.confirmButton->onClick.Emit(); }, {true}},
      {"cancel", [](ConfirmPopup& d) { d.cancelButton->onClick.Emit(); }, {false}},
      {"backdrop",
       [this](ConfirmPopup&) {
         ui::PointerEventData e;
         popups->darkImage->GetComponent<ui::PointerListener>()->OnPointerClick(e);
       },
       {false}},
      {"close all", [this](ConfirmPopup&) { popups->CloseAllPopups({}); }, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> answers;
    popups->ShowConfirmPopup("Leave?", "Your run is saved.", "Leave", "Stay", [&](bool yes) { answers.push_back(yes); });
    auto* dialog = dynamic_cast<ConfirmPopup*>(popups->ActivePopup());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleText->text(), "Leave?");
    c.close(*dialog);
    EXPECT_EQ(answers, c.expected);
    EXPECT_EQ(popups->ActivePopup(), nullptr);
    driver.RunFrames(1);
  }
  std::vector<bool> answers;
  *popups->Field("ConfirmPopupPrefab") = {};
  popups->ShowConfirmPopup("Leave?", "", "Leave", "Stay", [&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(answers, std::vector<bool>{false}) << "a missing dialog counts as a refusal";
}

}  // namespace
}  // namespace orv::gameui::testing
