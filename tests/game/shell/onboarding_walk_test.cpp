// A fresh save on the real gameplay scene, played on the run's tick by a newcomer who does what
// the coach says: each line comes when its moment does, each pointer's button is shown, takes a
// tap at its centre and lies clear of the bars, the tap moves the coach on, and the second weapon
// is bought within the first minutes of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "game/localization/localization.h"
#include "game/items/views/chest_opening_ui.h"
#include "game/progression/onboarding/onboarding_coach.h"
#include "game/progression/prestige_system.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/mining/sector_progress.h"
#include "game/shell/shell_scenes.h"
#include "game/shell/shell_util.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/tab_bar_ui.h"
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

  // A tap on a free spot of a full-screen button (the chest reveal's background): the first point
  // down its middle that the button itself takes (its cards lie over the centre).
  void TapFree(GameObject* button) {
    const Rect box = test_support::WorldBox(button);
    ui::EventSystem* es = ui::EventSystem::current();
    for (float f : {0.5f, 0.9f, 0.1f, 0.75f, 0.25f}) {
      const Vec2 at{box.x + box.width / 2, box.y + box.height * f};
      if (ui::EventSystem::Raycast(at).gameObject != button) continue;
      es->ProcessPointer(3, at, true, true, false);
      Frames(1);
      es->ProcessPointer(3, at, false, false, true);
      Frames(2);
      return;
    }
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

// The HUD's pointers drawn now (their arrow on, their object in the scene).
std::vector<widgets::TutorialUI*> ShownPointers(GameObject* hud_root) {
  std::vector<widgets::TutorialUI*> out;
  for (widgets::TutorialUI* p : FindObjectsOfType<widgets::TutorialUI>())
    if (p->visualsOn() && p->gameObject()->activeInHierarchy() && Under(p->gameObject(), hud_root)) out.push_back(p);
  return out;
}

// A newcomer who taps whatever pointer shows, answers popups and the chest's reveal, and leaves a
// page with nothing pointed at, through planets 1 to 3 and the first prestige: at no frame does
// more than one pointer show, each shown pointer's button takes a tap at its centre, and the walk
// reaches every step the pointers teach.
TEST_P(OnboardingWalk, PointersShowOneAtATimeThroughTheFirstPlanetsAndPrestige) {
  ASSERT_NE(hud, nullptr);
  GameObject* root = hud->gameObject();
  int worst = 0;
  std::string worst_names;
  std::set<std::pair<int, std::string>> covered_steps;
  std::vector<std::string> tapped;
  int chest_frames = 0, chest_pointed = 0;
  std::set<std::string> chest_strays;
  double next_act = 0;
  // One frame of play at four times the speed, with the frame's check; every 0.75 s of play the
  // newcomer acts.
  auto frame = [&] {
    Time::setTimeScale(4);
    Frames(1);
    Time::setTimeScale(1);
    played += 4.0 / 60;
    std::vector<widgets::TutorialUI*> shown = ShownPointers(root);
    // The line never lies over the control its step names, nor over an open page.
    if (LineShown()) {
      const CoachStep st = coach->Step();
      const Rect line = test_support::WorldBox(coach->Banner.get());
      GameObject* named = coach->FocusFor(st);
      const bool over_named = named && named->activeInHierarchy() && !test_support::Apart(line, test_support::WorldBox(named));
      gameui::TabPageBase* page = hud->TabBar->GetActivePage();
      const bool over_page = page && page->gameObject()->activeInHierarchy();
      if (over_named || over_page) covered_steps.insert({static_cast<int>(st), over_named ? "its control" : "an open page"});
    }
    // The chest's line points at the chest: no other pointer takes its turn.
    if (coach->Step() == CoachStep::OpenChest && !popups->IsPopupShowing() && !gameui::GameplayUI::IsRevealPanelActive()) {
      // Under a page the way back to the chest is what is pointed at.
      GameObject* chest = hud->TabBar->GetActivePage() ? hud->TabBar->ElementFor(TabIds::Mine)->gameObject()
                                                       : FindNamed(root, "ChestButton");
      ++chest_frames;
      bool on_chest = false;
      for (widgets::TutorialUI* p : shown) {
        if (chest && Under(p->gameObject(), chest)) on_chest = true;
        else chest_strays.insert(p->transform()->parent()->gameObject()->name());
      }
      if (on_chest) ++chest_pointed;
    }
    if (static_cast<int>(shown.size()) > worst) {
      worst = static_cast<int>(shown.size());
      worst_names.clear();
      for (widgets::TutorialUI* p : shown) worst_names += p->transform()->parent()->gameObject()->name() + " ";
    }
    if (played < next_act) return;
    next_act = played + 0.75;
    if (popups->IsPopupShowing()) {
      // A popup's own pointer first (the weapon upgrades' card and slot).
      if (gameui::Popup* top = popups->ActivePopup())
        for (widgets::TutorialUI* p : ShownPointers(top->gameObject()))
          if (ui::Button* b = widgets::PointedButton(p)) {
            tapped.push_back(b->gameObject()->name());
            return Tap(b->gameObject());
          }
      if (auto* pick = dynamic_cast<weapons::AttackSelectPopup*>(popups->ActivePopup()); pick && !pick->Cards.empty())
        return Tap(pick->Cards.front().Button->gameObject());
      if (GameObject* answer = MainButton()) return Tap(answer);
      return;
    }
    // A newcomer who reads the chest's line a while before tapping: its pointer holds meanwhile.
    if (coach->Step() == CoachStep::OpenChest && chest_frames < 300) return;
    for (items::ChestOpeningUI* c : FindObjectsOfType<items::ChestOpeningUI>())
      if (c->gameObject()->activeInHierarchy() && c->BackgroundButton) return TapFree(c->BackgroundButton->gameObject());
    for (const Ref<GameObject>& p : hud->RevealPanels)
      if (p && p->activeSelf()) return p->SetActive(false);
    // A newcomer leaves the prestige tab alone until prestige is what the coach speaks of: its
    // first-visit pointer stays up meanwhile, beside the next features' pointers.
    const CoachStep step = coach->Step();
    const bool prestige_time = step == CoachStep::Prestige || step == CoachStep::ChainReveal ||
                               step == CoachStep::ChainBuy || step == CoachStep::ChainWeapon || step == CoachStep::ChainSlot;
    GameObject* prestige_tab = hud->TabBar->ElementFor(TabIds::Prestige)->gameObject();
    std::erase_if(shown, [&](widgets::TutorialUI* p) { return !prestige_time && Under(p->gameObject(), prestige_tab); });
    if (!shown.empty()) {
      ui::Button* b = widgets::PointedButton(shown.front());
      ASSERT_NE(b, nullptr) << "the pointer on " << shown.front()->transform()->parent()->gameObject()->name()
                            << " points at a button";
      tapped.push_back(b->gameObject()->name());
      ExpectTappable(b->gameObject(), "the pointed button " + b->gameObject()->name());
      return Tap(b->gameObject());
    }
    if (!hud->TabBar->IsOnMainTab()) hud->TabBar->ClosePageAndActivateMain();
  };
  auto play_until = [&](const std::function<bool()>& done, double seconds) {
    const double end = played + seconds;
    while (!done() && played < end) frame();
    return done();
  };
  auto run = [] { return FindObjectOfType<run::PlanetMiningSetup>(); };
  auto clear_planet = [&] {
    const std::int32_t planet = run::SectorProgress::Current();
    BreakAllBut(run(), 0);
    // Until the next planet stands (the travel builds it after the count moves on).
    return play_until([&] {
      return run::SectorProgress::Current() > planet && !popups->IsPopupShowing() && run()->Planet() &&
             run()->Planet()->Grid() && run()->Planet()->Grid()->SolidCount() > 0 && OnboardingController::MinedFraction() == 0;
    }, 60);
  };
  // Breaks cells of the live planet until `fraction` of it is mined.
  auto mine_to = [&](double fraction) {
    run::MiningGrid* g = run()->Planet()->Grid();
    const int total = g->SolidCount();
    BreakAllBut(run(), static_cast<int>(total * (1 - fraction)) - 1);
  };

  // Planet 1: the upgrade and the second weapon, then its clear.
  ASSERT_TRUE(play_until([] { return PlayerData::GetOwnedAttacksOrdered().size() >= 2; }, 300)) << "a second weapon";
  mine_to(0.75);
  ASSERT_TRUE(play_until([] { return OnboardingController::CurrentStage() >= Stage::PrestigeRevealed; }, 10));
  play_until([] { return false; }, 10);
  ASSERT_TRUE(clear_planet()) << "planet 1 cleared";

  // Planet 2: the skills open at half of it; the roll, its equip and its first use.
  mine_to(0.55);
  ASSERT_TRUE(play_until([] { return PlayerData::OnboardingSkillActivated(); }, 120))
      << "the skill rolled, equipped and fired by following the pointers; stage "
      << static_cast<int>(OnboardingController::CurrentStage()) << ", equipped " << PlayerData::OnboardingSkillEquipDone();
  ASSERT_TRUE(clear_planet()) << "planet 2 cleared";

  // Planet 3: the chest of the second clear, its gear equipped.
  ASSERT_TRUE(play_until([] { return PlayerData::OnboardingInvEquipBestDone(); }, 120))
      << "the chest opened and its gear equipped; chest opened " << PlayerData::OnboardingInvChestOpened();
  mine_to(0.2);
  ASSERT_TRUE(play_until([] { return OnboardingController::CurrentStage() == Stage::Completed; }, 10));

  // The first prestige (its page's own button and confirmation are the prestige page's to test),
  // then the chain the pointers lead through on the Prestige tab.
  ASSERT_TRUE(PrestigeSystem::CanPrestige());
  PrestigeSystem::PerformPrestige(1);
  // This walk reaches prestige in minutes of play, not the first run's quarter hour: the points
  // of a full first run, so each chain step's button is affordable when pointed at.
  PlayerData::AwardPrestige(1000, "test");
  Frames(2);
  std::vector<CoachStep> chain_steps;
  EXPECT_TRUE(play_until([&] {
    const CoachStep st = coach->Step();
    if (chain_steps.empty() || chain_steps.back() != st) chain_steps.push_back(st);
    return PlayerData::OnboardingPrestigeChainDone();
  }, 180)) << "the prestige chain followed to its end; at step " << static_cast<int>(OnboardingController::CurrentPrestigeChainStep())
           << ", points " << PlayerData::Prestige();
  EXPECT_EQ(chain_steps.front(), CoachStep::ChainReveal);
  for (CoachStep st : {CoachStep::ChainBuy, CoachStep::ChainWeapon, CoachStep::ChainSlot})
    EXPECT_NE(std::find(chain_steps.begin(), chain_steps.end(), st), chain_steps.end()) << "the coach said " << static_cast<int>(st);

  EXPECT_LE(worst, 1) << "at one frame these pointers showed together: " << worst_names;
  EXPECT_GT(chest_frames, 0) << "the walk met the chest's line";
  EXPECT_GT(chest_pointed, 0) << "the chest's line had its pointer on the chest button";
  for (const std::string& name : chest_strays) ADD_FAILURE() << "during the chest's line a pointer showed on " << name;
  for (const auto& [st, what] : covered_steps) ADD_FAILURE() << "the line of step " << st << " lay over " << what;
  std::string all;
  for (const std::string& t : tapped) all += t + " ";
  RecordProperty("pointed_and_tapped", all);
}

// The chest's line names the chest button: when its pointer cannot show (the button hidden a
// moment), no other pointer (the unvisited Prestige tab's) stands in for it, and it takes the turn
// back when the button shows again.
TEST_P(OnboardingWalk, TheChestsLinePointsAtTheChestButtonOnly) {
  PlayerData::SetOnboardingStage(static_cast<std::int32_t>(Stage::InventoryRevealed));
  PlayerData::MarkTabOpened(static_cast<std::int32_t>(TabIds::Inventory));
  PlayerData::SetOnboardingFreeSummonUsed();
  PlayerData::SetOnboardingSkillEquipDone();
  PlayerData::SetOnboardingSkillActivated();
  ASSERT_FALSE(PlayerData::HasOpenedTab(static_cast<std::int32_t>(TabIds::Prestige))) << "its first-visit pointer is wanted";
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  Frames(10);
  ASSERT_EQ(coach->Step(), CoachStep::OpenChest);
  GameObject* chest = FindNamed(hud->gameObject(), "ChestButton");
  ASSERT_NE(chest, nullptr);
  auto shown_on = [&] {
    std::string names;
    for (widgets::TutorialUI* p : ShownPointers(hud->gameObject())) names += p->transform()->parent()->gameObject()->name() + " ";
    return names;
  };
  EXPECT_EQ(shown_on(), "ChestButton ");
  chest->SetActive(false);
  Frames(5);
  EXPECT_EQ(coach->Step(), CoachStep::OpenChest);
  EXPECT_EQ(shown_on(), "") << "another control pointed at under the chest's line";
  chest->SetActive(true);
  Frames(5);
  EXPECT_EQ(shown_on(), "ChestButton ");
  // What hides it in play: a page open when the chest comes (the skills page of the step before).
  // The icon column is the run screen's, so the button goes with it; the line waits, the way back
  // to the run's screen (the bar's run tab) is pointed at alone, and the pointer is back on the
  // button once the player taps it.
  GameObject* back = hud->TabBar->ElementFor(TabIds::Mine)->gameObject();
  for (const TabIds page : {TabIds::Inventory, TabIds::Prestige}) {
    hud->TabBar->OpenTabByTabId(page);
    Frames(5);
    EXPECT_FALSE(chest->activeInHierarchy()) << "the icon column hides under a page";
    EXPECT_FALSE(LineShown());
    EXPECT_EQ(coach->Step(), CoachStep::OpenChest);
    EXPECT_EQ(shown_on(), back->name() + " ") << "the way back to the chest is pointed at, and only it";
    const std::vector<widgets::TutorialUI*> shown = ShownPointers(hud->gameObject());
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(widgets::PointedButton(shown.front()), nullptr);
    Tap(back);
    Frames(5);
    EXPECT_TRUE(hud->TabBar->IsOnMainTab()) << "the pointed tab takes the player back";
    EXPECT_TRUE(chest->activeInHierarchy());
    EXPECT_TRUE(LineShown());
    EXPECT_EQ(shown_on(), "ChestButton ");
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OnboardingWalk, ::testing::Values(Shape{720, 1280}, Shape{1280, 720}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return ShapeName(info.param); });

}  // namespace
}  // namespace orv
