// The popup factory: missing templates by group, variant choices, the two orders of Init, the
// offer guard and the confirm dialog's single answer.
#include "engine/ui/events.h"
#include "game/ui/confirm_popup.h"
#include "game/monetisation/views/offer_open.h"
#include "game/weapons/ui/weapon_popups.h"
#include "tests/game/ui/popup_fixture.h"

namespace orv::gameui::testing {
namespace {

// Kinds of each missing group and order, as their owners declare them.
const PopupKind kSettings{"SettingsPopup", {.missing = MissingGroup::Warning}};
// Without options the kind falls into the default group, whose missing template is logged as an
// error, and it runs Init before the popup joins the stack.
const PopupKind kGalaxy{"GalaxyPopup"};
const PopupKind kNickname{"NicknamePopup", {.order = InitOrder::ShowFirst}};
// Combines the silent group with the ShowFirst order: a missing template must leave no line in the
// log at all.
const PopupKind kTournamentRewards{"TournamentRewardsPopup", {.missing = MissingGroup::Silent, .order = InitOrder::ShowFirst}};
const PopupKind kAdBreak{"AdBreakPopup"};
const PopupKind kNoRewards{"PlanetCompletedNoRewardsPopup"};

TEST_F(PopupTest, MissingTemplatesLogTheirFieldAndOpenNothing) {
  // One popup is already open and the cases ask to close the existing one. The missing template
  // has to be noticed before that closing, or the player would lose a popup and get nothing in
  // return.
  popups->ShowPopup(ProbeTemplate("open"), {}, false);
  int called = 0;
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* message;  // empty: silent
  };
  const Case cases[] = {
      {"warning group", [&] { popups->Open(kSettings, [&] { ++called; }, true); },
       "GamePopupController: SettingsPopupPrefab is not assigned."},
      {"error group", [&] { popups->Open(kGalaxy, [&] { ++called; }, true); },
       "GamePopupController.GalaxyPopupPrefab is empty"},
      {"variant warning names the chosen field",
       [&] {
         // The hook reads this flag at the moment of opening, so it is on only around the call and
         // does not leak into the next case.
         in_event_economy = true;
         weapons::OpenAttackSelectPopup(*popups, [&] { ++called; }, true);
         in_event_economy = false;
       },
       "GamePopupController: SolarAttackSelectPopupPrefab is not assigned."},
      {"supernova weapon names the main field", [&] { weapons::OpenWeaponInfoPopup(*popups, AttackKind{13}, {}, true); },
       "GamePopupController: WeaponInfoPopupPrefab is not assigned."},
      {"silent kind", [&] { popups->Open(kTournamentRewards, [&] { ++called; }, true, HandOver(std::int32_t{2})); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that a line from an earlier one cannot satisfy the check.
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
  EXPECT_FALSE(popups->Open(kAdBreak, [&] { ++called; }, false, HandOver(5.0f)));
  EXPECT_FALSE(popups->Open(kNoRewards, {}, false, HandOver(std::int32_t{3})));
  EXPECT_EQ(called, 0);
}

TEST_F(PopupTest, ADestroyedTemplateObjectGivesTheDestroyedError) {
  GameObject* authored = ProbeTemplate("authored")();
  *popups->Field("GalaxyPopup") = TemplateRef::Of(authored);
  EXPECT_TRUE((*popups->Field("GalaxyPopup")).IsLive());
  // Destroys the object at once, without waiting for a frame. The reference then counts as
  // destroyed and not as empty, and each of those states has its own message.
  DestroyImmediate(authored);
  EXPECT_TRUE((*popups->Field("GalaxyPopup")).IsDestroyed());
  popups->Open(kGalaxy, {}, false);
  EXPECT_TRUE(Logged("GalaxyPopupPrefab is assigned but its object is gone"));
  EXPECT_FALSE(Logged("is empty"));
  EXPECT_EQ(popups->ActivePopup(), nullptr);
}

TEST_F(PopupTest, InitFirstKindsInitBeforeThePushShowFirstKindsAfter) {
  *popups->Field("SettingsPopup") = ProbeTemplate("settings");
  *popups->Field("NicknamePopup") = ProbeTemplate("nickname");
  popups->Open(kSettings, {}, false);
  auto* settings = static_cast<ProbePopup*>(popups->ActivePopup());
  ASSERT_NE(settings, nullptr);
  // The probe looks for itself among the open popups during Init. Settings does not find itself
  // there, while a ShowFirst kind such as nickname does.
  EXPECT_FALSE(settings->onStackAtInit);
  popups->Open(kNickname, {}, false);
  auto* nickname = static_cast<ProbePopup*>(popups->ActivePopup());
  ASSERT_NE(nickname, nullptr);
  EXPECT_TRUE(nickname->onStackAtInit);
  EXPECT_EQ(journal, (std::vector<std::string>{"settings init", "nickname init"}));
}

TEST_F(PopupTest, WeaponInfoChoosesItsVariantTemplate) {
  *popups->Field("WeaponInfoPopup") = ProbeTemplate("main");
  *popups->Field("SolarWeaponInfoPopup") = ProbeTemplate("solar");
  *popups->Field("SupernovaWeaponInfoPopup") = ProbeTemplate("supernova");
  // The choice is compared by the address of the field. Exotic is assigned anew for each case, but
  // its field stays in place, so the pointer remains valid.
  const TemplateRef* main = popups->Field("WeaponInfoPopup");
  const TemplateRef* solar = popups->Field("SolarWeaponInfoPopup");
  const TemplateRef* supernova = popups->Field("SupernovaWeaponInfoPopup");
  const TemplateRef* exotic = popups->Field("ExoticWeaponInfoPopup");
  struct Case {
    int weapon;
    bool event_economy;
    bool exotic_set;
    const TemplateRef* expected;
  };
  // The event economy decides first, so weapons 13 and 18 both give solar even with exotic set.
  // Outside it, 13 takes supernova, and 18 takes exotic only if that template is set, otherwise
  // main.
  const Case cases[] = {
      {0, false, false, main},       {13, false, false, supernova}, {18, false, false, main},
      {18, false, true, exotic},     {13, true, true, solar},       {18, true, true, solar},
      {0, true, false, solar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "weapon " << c.weapon << " event " << c.event_economy);
    in_event_economy = c.event_economy;
    *popups->Field("ExoticWeaponInfoPopup") = c.exotic_set ? TemplateRef(ProbeTemplate("exotic")) : TemplateRef();
    EXPECT_EQ(popups->Field(weapons::ChooseWeaponInfo(*popups, AttackKind{c.weapon}).id), c.expected);
  }
}

TEST_F(PopupTest, DataIsHandedOverBeforeInit) {
  *popups->Field("WeaponInfoPopup") = Template([] {
    GameObject* go = ui::CreateUiObject("WeaponInfoPopup");
    go->AddComponent<WeaponProbePopup>();
    return go;
  });
  weapons::OpenWeaponInfoPopup(*popups, AttackKind{5}, {}, false);
  auto* info = dynamic_cast<WeaponProbePopup*>(popups->ActivePopup());
  ASSERT_NE(info, nullptr);
  // The field starts as Basic, so reading 5 shows that the weapon was handed over.
  EXPECT_EQ(static_cast<int>(info->weapon), 5);
}

// The template is assigned, so the popup stays away because of the event mode and not for lack of
// a template. The empty log shows that the refusal is silent.
TEST_F(PopupTest, OffersStayShutDuringAnEventMode) {
  *popups->Field("OfferPopup") = ProbeTemplate("offer");
  away = true;
  monetisation::OpenOfferPopup(*popups, OfferPopupKind::StarterPack, "session", {}, false);
  EXPECT_EQ(popups->ActivePopup(), nullptr);
  EXPECT_TRUE(log_lines.empty());
}

TEST_F(PopupTest, ConfirmDialogAnswersExactlyOnceHoweverItCloses) {
  struct Case {
    const char* name;
    std::function<void(ConfirmPopup&)> close;
    // The answers are collected in a list rather than a single bool, so a dialog that answered
    // twice would fail even if both answers agreed.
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
    // Lets a frame pass so that the closed dialog can go before the next case opens one.
    driver.RunFrames(1);
  }
  std::vector<bool> answers;
  *popups->Field("ConfirmPopupPrefab") = {};
  // Unlike the kinds above, which call nothing back when their template is missing, the confirm
  // dialog must still answer, because its caller waits for a yes or no.
  popups->ShowConfirmPopup("Leave?", "", "Leave", "Stay", [&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(answers, std::vector<bool>{false}) << "a missing dialog counts as a refusal";
}

}  // namespace
}  // namespace orv::gameui::testing
