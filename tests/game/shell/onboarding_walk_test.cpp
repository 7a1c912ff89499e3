// A fresh save on the real gameplay scene, played on the run's tick by a newcomer who does what
// the coach says: each line comes when its moment does, each pointer's button is shown, takes a
// tap at its centre and lies clear of the bars, the tap moves the coach on, and the second weapon
// is bought within the first minutes of play.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "game/localization/localization.h"
#include "game/progression/onboarding/onboarding_coach.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/run/sector_progress.h"
#include "game/shell/shell_scenes.h"
#include "game/shell/shell_util.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/ui/hud/tab_bar_ui.h"
#include "game/ui/popup.h"
#include "game/ui/widgets/pointers.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv {
namespace {

using gameui::TabIds;
using progression::CoachStep;
using progression::OnboardingCoachUI;
using progression::OnboardingController;
using progression::Stage;

struct Shape {
  int w, h;
};
std::string ShapeName(Shape s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool Under(const GameObject* hit, const GameObject* root) {
  for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

GameObject* FindNamed(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (int i = 0; i < root->transform()->childCount(); ++i)
    if (GameObject* g = FindNamed(root->transform()->GetChild(i)->gameObject(), name)) return g;
  return nullptr;
}

class OnboardingWalk : public test::DriverTest, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Input::SetScreenSize(GetParam().w, GetParam().h);
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    // The controller's links to the run's events live for the process; the fixture's run drops
    // them, so each walk starts the controller afresh.
    OnboardingController::Reset();
    popups = gameui::GamePopupController::Create();
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    Frames(3);
    hud = gameui::GameplayUI::Instance;
    coach = FindObjectOfType<OnboardingCoachUI>();
  }
  void TearDown() override {
    Time::setTimeScale(1);
    if (popups) popups->CloseAllPopups({});
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    test::DriverTest::TearDown();
  }

  // Plays on the run's tick at four times the speed (the first-hour pace) until `done` holds or
  // `seconds` of play pass; popups the walk does not look at are closed as a player would.
  bool PlayUntil(const std::function<bool()>& done, double seconds, bool close_popups = true) {
    Time::setTimeScale(4);
    const double end = played + seconds;
    bool met = done();
    while (!met && played < end) {
      Frames(1);
      played += 4.0 / 60;
      // A popup or a reveal panel (the chest of a clear) the walk does not look at is answered
      // after half a second, as a player taps it away (closing it from outside would leave the
      // run waiting on it).
      const bool covering = popups->IsPopupShowing() || gameui::GameplayUI::IsRevealPanelActive();
      if (close_popups && covering && ++popup_frames > 30) {
        popup_frames = 0;
        if (GameObject* answer = MainButton()) {
          Tap(answer);
          continue;
        }
        for (const Ref<GameObject>& p : hud->RevealPanels)
          if (p && p->activeSelf()) p->SetActive(false);
      }
      met = done();
    }
    Time::setTimeScale(1);
    return met;
  }

  // The widest button of the popup on top: its own answer (collect, continue), not a corner.
  GameObject* MainButton() const {
    gameui::Popup* top = popups->ActivePopup();
    GameObject* best = nullptr;
    float best_w = 0;
    if (top)
      for (ui::Button* b : top->gameObject()->GetComponentsInChildren<ui::Button>())
        if (b->interactable() && test_support::WorldBox(b->gameObject()).width > best_w) {
          best = b->gameObject();
          best_w = test_support::WorldBox(best).width;
        }
    return best;
  }

  // The pointer's button shows whole inside the frame, clear of the bars it does not belong to,
  // and takes a tap at its centre.
  void ExpectTappable(GameObject* button, const std::string& what) {
    ASSERT_NE(button, nullptr) << what;
    EXPECT_TRUE(button->activeInHierarchy()) << what;
    const Rect box = test_support::WorldBox(button);
    const Rect frame = Rect::MinMaxRect(0, 0, static_cast<float>(GetParam().w), static_cast<float>(GetParam().h));
    EXPECT_TRUE(test_support::Inside(box, frame)) << what << " leaves the frame";
    GameObject* root = hud->gameObject();
    for (GameObject* bar : {FindNamed(root, "TopBar"), FindNamed(root, "RunStrip"), hud->TabBar->gameObject()}) {
      ASSERT_NE(bar, nullptr);
      if (!bar->activeInHierarchy() || Under(button, bar)) continue;
      EXPECT_TRUE(test_support::Apart(box, test_support::WorldBox(bar))) << what << " lies under " << bar->name();
    }
    const Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
    EXPECT_TRUE(Under(ui::EventSystem::Raycast(centre).gameObject, button)) << what << " does not take a tap at its centre";
  }

  // A finger's press and release at the button's centre, through the event system.
  void Tap(GameObject* button) {
    const Rect box = test_support::WorldBox(button);
    const Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
    ui::EventSystem* es = ui::EventSystem::current();
    ASSERT_NE(es, nullptr);
    es->ProcessPointer(3, centre, true, true, false);
    Frames(1);
    es->ProcessPointer(3, centre, false, false, true);
    Frames(2);
  }

  std::string Line() const { return coach && coach->Text ? coach->Text->text() : std::string(); }
  bool LineShown() const { return coach && coach->Banner && coach->Banner->activeInHierarchy(); }
  weapons::WeaponRowView* BasicRow() const {
    auto* list = FindObjectOfType<weapons::WeaponListPage>();
    for (const Ref<weapons::WeaponRowView>& r : list ? list->Rows() : std::vector<Ref<weapons::WeaponRowView>>{})
      if (r && r->Kind() == AttackKind::Basic) return r.get();
    return nullptr;
  }
  weapons::UnlockRowView* UnlockRow() const {
    auto* list = FindObjectOfType<weapons::WeaponListPage>();
    return list ? list->UnlockRow() : nullptr;
  }
  // Clears the live planet and plays until the next one is built.
  void ClearPlanet() {
    auto* run = FindObjectOfType<run::PlanetMiningSetup>();
    ASSERT_NE(run, nullptr);
    const std::int32_t planet = run::SectorProgress::Current();
    BreakAllBut(run, 0);
    ASSERT_TRUE(PlayUntil([&] { return run::SectorProgress::Current() > planet && !popups->IsPopupShowing(); }, 60))
        << "planet " << planet << " cleared; covered " << gameui::GameplayUI::IsMainScreenCovered() << ", popup "
        << popups->IsPopupShowing();
  }

  gameui::GamePopupController* popups = nullptr;
  gameui::GameplayUI* hud = nullptr;
  OnboardingCoachUI* coach = nullptr;
  double played = 0;
  int popup_frames = 0;
};

TEST_P(OnboardingWalk, AFreshSaveIsToldWhatToDoAndEachPointerTakesItsTap) {
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(coach, nullptr) << "the gameplay scene builds the coach";
  ASSERT_EQ(OnboardingController::CurrentStage(), Stage::Fresh);

  // The first line: what the ship does, before anything is affordable.
  Frames(2);
  EXPECT_EQ(coach->Step(), CoachStep::Ship);
  EXPECT_TRUE(LineShown());
  EXPECT_EQ(Line(), Loc::Get("UI.Coach.Ship"));

  // The first upgrade: its line, then the row's pointer at the price; the tap buys the level.
  weapons::WeaponRowView* basic = BasicRow();
  ASSERT_NE(basic, nullptr);
  ASSERT_TRUE(PlayUntil([&] { return basic->UpgradeTutorial->visualsOn(); }, 60)) << "the upgrade pointer comes";
  EXPECT_EQ(coach->Step(), CoachStep::Upgrade);
  EXPECT_EQ(Line(), Loc::Get("UI.Coach.Upgrade"));
  ExpectTappable(basic->UpgradeButton->gameObject(), "the laser's upgrade button");
  Tap(basic->UpgradeButton->gameObject());
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, 2) << "the tap bought a level";
  EXPECT_FALSE(basic->UpgradeTutorial->wantsPlay()) << "the pointer goes once the step is done";
  EXPECT_EQ(coach->Step(), CoachStep::SaveUp);
  EXPECT_EQ(Line(), Loc::Get("UI.Coach.SaveUp", GameUtilities::FormatCost(PlayerData::UnlockCost())));

  // Saving up: the unlock pointer waits until the weapon is affordable, then points at the row.
  weapons::UnlockRowView* unlock = UnlockRow();
  ASSERT_NE(unlock, nullptr);
  EXPECT_FALSE(coach->UnlockPointer && coach->UnlockPointer->wantsPlay()) << "not affordable yet";
  ASSERT_TRUE(PlayUntil([&] { return coach->UnlockPointer && coach->UnlockPointer->visualsOn(); }, 300))
      << "the second weapon became affordable and pointed at within five minutes of play";
  EXPECT_EQ(coach->Step(), CoachStep::BuyWeapon);
  GameObject* unlock_button = unlock->UnlockButton->gameObject();
  ExpectTappable(unlock_button, "the unlock row's button");
  EXPECT_TRUE(Under(coach->UnlockPointer->gameObject(), unlock_button)) << "the pointer sits on the unlock button";

  // The tap opens the weapon pick: the pointer and the line wait under it; a card buys the weapon.
  Tap(unlock_button);
  auto* pick = dynamic_cast<weapons::AttackSelectPopup*>(popups->ActivePopup());
  ASSERT_NE(pick, nullptr) << "the unlock row opens the weapon pick";
  Frames(20);
  EXPECT_FALSE(coach->UnlockPointer->visualsOn()) << "a popup covers the button";
  EXPECT_FALSE(basic->UpgradeTutorial->visualsOn());
  EXPECT_FALSE(LineShown());
  ASSERT_FALSE(pick->Cards.empty());
  GameObject* card = pick->Cards.front().Button->gameObject();
  Tap(card);
  ASSERT_TRUE(PlayUntil([] { return PlayerData::GetOwnedAttacksOrdered().size() >= 2; }, 5, false));
  EXPECT_LE(played, 5 * 60) << "the second weapon is bought within the first five minutes";
  std::printf("second weapon bought after %.0f s of play\n", played);
  PlayUntil([&] { return !popups->IsPopupShowing(); }, 5);
  Frames(2);
  EXPECT_EQ(coach->Step(), CoachStep::ClearGoal) << "next: what clearing the planet takes";
  EXPECT_EQ(Line(), Loc::Get("UI.Coach.ClearGoal"));
  EXPECT_FALSE(coach->UnlockPointer->wantsPlay()) << "the pointer goes once the weapon is bought";
  // The new weapon's row shows what it deals as soon as the run fires it.
  const AttackKind second = PlayerData::GetOwnedAttacksOrdered().back().Kind;
  auto* list = FindObjectOfType<weapons::WeaponListPage>();
  weapons::WeaponRowView* second_row = nullptr;
  for (const Ref<weapons::WeaponRowView>& r : list->Rows())
    if (r && r->Kind() == second) second_row = r.get();
  ASSERT_NE(second_row, nullptr) << "the new weapon has its row";
  EXPECT_NE(second_row->DmgText->text(), Loc::Get("UI.Main.WeaponDpsNone")) << "its DPS";

  // The first clear: its line comes once the clear's popup is gone, and stays a while.
  ClearPlanet();
  ASSERT_EQ(OnboardingController::CurrentStage(), Stage::FirstPlanetDone);
  Frames(2);
  EXPECT_EQ(coach->Step(), CoachStep::PlanetClear);
  EXPECT_TRUE(LineShown());
  EXPECT_EQ(Line(), Loc::Get("UI.Coach.PlanetClear", std::to_string(PlayerData::GemsPerPlanetComplete)));
  // The line is read in real time: at four times the speed it lasts four times its seconds of play.
  ASSERT_TRUE(PlayUntil([&] { return coach->Step() != CoachStep::PlanetClear; }, 5 * 4 * progression::kCoachClearSeconds));

  // Prestige opens on planet 3: its line, and the pointer at the prestige tab, whose tap opens it.
  ClearPlanet();
  ASSERT_EQ(run::SectorProgress::Current(), 3);
  Frames(2);
  EXPECT_EQ(coach->Step(), CoachStep::Prestige);
  EXPECT_TRUE(LineShown());
  EXPECT_EQ(Line(), Loc::Get("UI.Coach.Prestige"));
  gameui::TabBarElementUI* tab = hud->TabBar->ElementFor(TabIds::Prestige);
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(PlayUntil([&] { return tab->IsTutorialShown(); }, 2));
  ExpectTappable(tab->gameObject(), "the prestige tab");
  Tap(tab->gameObject());
  EXPECT_EQ(hud->TabBar->ActiveTab(), TabIds::Prestige);
  EXPECT_TRUE(PlayerData::PrestigeBadgeDismissed());
  hud->TabBar->ClosePageAndActivateMain();
  Frames(2);
  EXPECT_NE(coach->Step(), CoachStep::Prestige) << "a visit while prestige was open ends the step";
}

INSTANTIATE_TEST_SUITE_P(Shapes, OnboardingWalk, ::testing::Values(Shape{720, 1280}, Shape{1280, 720}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return ShapeName(info.param); });

}  // namespace
}  // namespace orv
