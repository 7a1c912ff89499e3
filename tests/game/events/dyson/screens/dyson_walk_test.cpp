// The Dyson event walked through the gameplay scene itself (its own feature list, every folder's
// entries as the client links them) over the scripted server of the scenarios: the icon column
// shows the event's button while the window runs; entering from the entry popup makes the scene
// and puts the event's tab bar where the main one stood; the bar's tabs open nothing over another
// popup; leaving gives the main run back as it was, with its own tab bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "game/events/dyson/scene/dyson_mode_session.h"
#include "game/events/dyson/scene/dyson_session.h"
#include "game/events/dyson/screens/dyson_demo.h"
#include "game/events/dyson/screens/dyson_hud.h"
#include "game/events/dyson/screens/dyson_screens.h"
#include "game/events/dyson/screens/dyson_star_icons.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/shell/shell_scenes.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

class DysonWalk : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    popups = gameui::GamePopupController::Create();
    demo = std::make_unique<DysonDemo>(DysonDemo::Options{.own_rank = 0, .player_wallet = true});
    EventModeRegistry::Main().Register(demo->system());
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    Frames(3);
    auto* f = GameObject::Find("GameplayFeatures");
    features = f ? f->GetComponent<features::GameplayFeatures>() : nullptr;
  }
  void TearDown() override {
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    EventModeRegistry::Main().Unregister(demo->system());
    demo.reset();
    test::DriverTest::TearDown();
  }
  gameui::GameplayUI* Hud() const { return features->Parts().hud; }
  GameObject* EventButton() const {
    gameui::IconsUI* icons = Hud() ? Hud()->Icons.get() : nullptr;
    return icons ? icons->Button(gameui::IconsUI::SlotOf(EventModeId::Dyson)) : nullptr;
  }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }

  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<DysonDemo> demo;
  features::GameplayFeatures* features = nullptr;
};

TEST_F(DysonWalk, FromTheButtonIntoTheRingAndBackToTheMainRun) {
  ASSERT_NE(features, nullptr);
  run::PlanetMiningSetup* driver = features->Parts().run;
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->Planet(), nullptr);
  ASSERT_NE(Hud(), nullptr);
  EventSystem& sys = demo->system();
  ASSERT_TRUE(sys.Window().IsActive);

  GameObject* button = EventButton();
  ASSERT_NE(button, nullptr) << "the Dyson entry put no button in the icon column";
  EXPECT_TRUE(button->activeSelf()) << "the window runs";
  GameObject* bar = Hud()->Layout(EventModeId::Dyson).TabBar.get();
  ASSERT_NE(bar, nullptr) << "the Dyson layout has no tab bar";
  EXPECT_FALSE(bar->activeSelf());
  ASSERT_TRUE(Hud()->TabBar);
  EXPECT_TRUE(Hud()->TabBar->gameObject()->activeSelf());

  const int solid = driver->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::int32_t planet = run::SectorProgress::Current();

  // The button opens the entry popup: one tap joins and enters.
  auto* ui = button->GetComponent<EventButtonUI>();
  ASSERT_NE(ui, nullptr);
  ui->Open();
  Frames(3);
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  entry->OnJoinClicked();
  Frames(12);
  ASSERT_TRUE(sys.IsJoined());
  ASSERT_TRUE(DysonModeSession::Active()) << "entering did not switch the run to the Dyson mode";
  GameObject* root = GameObject::Find("DysonEvent");
  ASSERT_NE(root, nullptr) << "the scene was not made";
  EXPECT_NE(root->GetComponent<DysonSession>(), nullptr);
  EXPECT_EQ(driver->Planet(), nullptr) << "the main run is torn down while inside";
  EXPECT_TRUE(bar->activeSelf()) << "the event's tab bar takes the main one's place";
  EXPECT_FALSE(Hud()->TabBar->gameObject()->activeSelf());
  EXPECT_TRUE(button->activeSelf()) << "the button stays while the player is inside";

  // The HUD on the scene's screen: the rank, no booster running, and no home button while the
  // camera rests at the seat after the entry.
  auto* hud = root->GetComponentInChildren<DysonEventHudUI>();
  ASSERT_NE(hud, nullptr);
  Frames(30);
  ASSERT_TRUE(hud->RankText && hud->HomeButton && hud->BoostX2Text && hud->EnergyText);
  const std::int32_t rank = sys.CurrentRank();
  EXPECT_EQ(hud->RankText->text(), Loc::Get("Common.RankLabel", rank > 0 ? std::to_string(rank) : std::string("-")));
  EXPECT_FALSE(hud->HomeButton->gameObject()->activeSelf());
  EXPECT_FALSE(hud->BoostX2Text->gameObject()->activeSelf());
  demo->event().state().AddBoostSeconds(false, 0.4f);
  hud->Refresh();
  EXPECT_TRUE(hud->BoostX2Text->gameObject()->activeSelf());
  EXPECT_EQ(hud->BoostX2Text->text(), "x2  0:01");
  EXPECT_EQ(hud->EnergyText->text().back(), '%');

  // A drained star's notice waits while another popup is open and shows once it has closed.
  ui->Open();
  Frames(2);
  gameui::Popup* covering = popups->ActivePopup();
  ASSERT_NE(covering, nullptr);
  ASSERT_TRUE(DysonScreens::OpenPlanetCompleted(DysonPlanetCompletion{1, 2, 5}));
  Frames(2);
  EXPECT_EQ(popups->ActivePopup(), covering);
  popups->CloseAllPopups({});
  for (int i = 0; i < 120 && !Open<DysonPlanetCompletedPopup>(); ++i) Frames(1);
  auto* notice = Open<DysonPlanetCompletedPopup>();
  ASSERT_NE(notice, nullptr) << "the queued notice never showed";
  EXPECT_EQ(notice->Completion.NextPlanet, 2);
  // The star the ring moves to, in its own picture.
  ASSERT_TRUE(notice->StarIcon && DysonEvent::Instance());
  EXPECT_TRUE(notice->StarIcon->gameObject()->activeSelf());
  EXPECT_EQ(notice->StarIcon->sprite(), DysonStarIcons::Get(DysonEvent::Instance()->config(), 2));
  popups->CloseAllPopups({});
  Frames(3);

  // The bar's tabs open nothing while another popup is open.
  auto* tabs = bar->GetComponent<DysonEventTabBar>();
  ASSERT_NE(tabs, nullptr);
  ui->Open();
  Frames(2);
  ASSERT_NE(popups->ActivePopup(), nullptr);
  gameui::Popup* top = popups->ActivePopup();
  tabs->OpenUpgrades();
  tabs->OpenShop();
  tabs->OpenPrestige();
  Frames(2);
  EXPECT_EQ(popups->ActivePopup(), top);
  popups->CloseAllPopups({});
  Frames(3);

  // The prestige badge comes on once a prestige would at least double the points, and opening the
  // prestige tab while it is due puts it out for the rest of the run.
  tabs->RefreshBadge();
  EXPECT_FALSE(tabs->BadgeShown()) << "a fresh run has nothing to prestige";
  DysonEconomy& eco = demo->event().economy();
  eco.EarnCredits(BigDouble(1e12));
  tabs->RefreshBadge();
  EXPECT_TRUE(tabs->BadgeShown());
  ASSERT_EQ(popups->ActivePopup(), nullptr);
  tabs->OpenPrestige();
  popups->CloseAllPopups({});
  Frames(3);
  eco.EarnCredits(BigDouble(1e15));
  tabs->RefreshBadge();
  EXPECT_FALSE(tabs->BadgeShown()) << "seen for this run";
  EXPECT_TRUE(demo->event().state().Run().PrestigeBadgeSeen);

  // The exit tab leaves: the main run comes back as it was, with its own tab bar.
  ASSERT_TRUE(tabs->ExitButton);
  tabs->ExitButton->onClick.Emit();
  Frames(6);
  EXPECT_FALSE(DysonModeSession::Active());
  EXPECT_EQ(GameObject::Find("DysonEvent"), nullptr) << "the scene outlived the mode";
  ASSERT_NE(driver->Planet(), nullptr);
  EXPECT_EQ(run::SectorProgress::Current(), planet);
  EXPECT_EQ(driver->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_TRUE(Hud()->TabBar->gameObject()->activeSelf());
  EXPECT_TRUE(button->activeSelf());
}

// Inside the mode the main run's parts are gone and the camera draws over the whole screen, so no
// part of the run (its bars, strip, icon column, weapon list) shows through the mode's screen; the
// HUD's wallet row shows the mode's credits. Leaving gives all of it back.
TEST_F(DysonWalk, InsideTheRunsPartsAreGoneAndTheCameraFillsTheScreen) {
  ASSERT_NE(features, nullptr);
  ASSERT_NE(Hud(), nullptr);
  GameObject* hud = Hud()->gameObject();
  struct Part {
    const char* name;
    GameObject* object;
  };
  Transform* top = hud->transform()->Find("TopBar");
  Transform* strip = hud->transform()->Find("RunStrip");
  weapons::WeaponListPage* list = features->Parts().weapon_list;
  ASSERT_TRUE(top && strip && list && Hud()->Icons);
  const std::vector<Part> parts{{"top bar", top->gameObject()},
                                {"run strip", strip->gameObject()},
                                {"icon column", Hud()->Icons->gameObject()},
                                {"weapon list", list->gameObject()}};
  Frames(2);
  for (const Part& p : parts) EXPECT_TRUE(p.object->activeInHierarchy()) << p.name << " on the main run";
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  const Rect run_view = cam->rect;
  ASSERT_LT(run_view.height, 1.0f) << "the run's camera keeps clear of the bars";

  EventButton()->GetComponent<EventButtonUI>()->Open();
  Frames(3);
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  entry->OnJoinClicked();
  Frames(12);
  ASSERT_TRUE(DysonModeSession::Active());
  for (const Part& p : parts) EXPECT_FALSE(p.object->activeInHierarchy()) << p.name << " shows through the mode";
  EXPECT_EQ(cam->rect.x, 0.0f);
  EXPECT_EQ(cam->rect.y, 0.0f);
  EXPECT_EQ(cam->rect.width, 1.0f);
  EXPECT_EQ(cam->rect.height, 1.0f);
  ASSERT_TRUE(Hud()->ModeWalletRow);
  EXPECT_TRUE(Hud()->ModeWalletRow->gameObject()->activeInHierarchy());
  ASSERT_EQ(Hud()->ModeWalletTexts().size(), 1u);
  const std::string dcr = DysonEconomy::FormatCredits(demo->event().economy().Credits());
  EXPECT_NE(Hud()->ModeWalletTexts()[0]->text().find(dcr), std::string::npos) << Hud()->ModeWalletTexts()[0]->text();

  auto* tabs = Hud()->Layout(EventModeId::Dyson).TabBar->GetComponent<DysonEventTabBar>();
  ASSERT_TRUE(tabs && tabs->ExitButton);
  tabs->ExitButton->onClick.Emit();
  Frames(6);
  ASSERT_FALSE(DysonModeSession::Active());
  for (const Part& p : parts) EXPECT_TRUE(p.object->activeInHierarchy()) << p.name << " back on the main run";
  EXPECT_FALSE(Hud()->ModeWalletRow->gameObject()->activeSelf());
  EXPECT_EQ(cam->rect.height, run_view.height);
  EXPECT_EQ(cam->rect.y, run_view.y);
}

// The button follows the window: once it is over (and the player outside), the column's next look
// hides it.
TEST_F(DysonWalk, TheButtonGoesWithTheWindow) {
  // Weekends belong to another mode here, so a weekday window ends in a gap.
  EventModeRegistry::Main().Unregister(demo->system());
  if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
  Frames(1);
  demo = std::make_unique<DysonDemo>(DysonDemo::Options{.own_rank = 0, .weekends = false});
  EventModeRegistry::Main().Register(demo->system());
  SceneManager::LoadScene("GameplayScene");
  Frames(3);
  features = GameObject::Find("GameplayFeatures")->GetComponent<features::GameplayFeatures>();
  GameObject* button = EventButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeSelf());
  demo->SetNow(demo->system().Window().EndsAt + 60);
  ASSERT_FALSE(demo->system().Window().IsActive);
  Frames(60 * 21);
  EXPECT_FALSE(button->activeSelf());
}

}  // namespace
}  // namespace orv::events
