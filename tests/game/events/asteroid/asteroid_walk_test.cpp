// The asteroid event walked through the gameplay scene itself (its own feature list, every folder's
// entries as the client links them) over the scripted server of the scenarios: the icon column
// shows the event's button while the window runs and hides it once the window is over; the player
// enters from the entry popup, the fleet breaks cells and earns ACR, the board holds the player's
// rank, leaving gives the main run back as it was, and after the window the result is claimed once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "game/events/asteroid/screens/asteroid_demo.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/online/views/online_popups.h"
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

class AsteroidWalk : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    popups = gameui::GamePopupController::Create();
    demo = std::make_unique<AsteroidDemo>(AsteroidDemo::Options{.own_rank = 0, .player_grants = true});
    EventModeRegistry::Main().Register(demo->system());
    event_hook = AsteroidSceneHooks::Event.Install([this] { return &demo->event(); });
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
    event_hook = HookHandle{};
    demo.reset();
    test::DriverTest::TearDown();
  }
  GameObject* EventButton() const {
    const features::GameplayParts& parts = features->Parts();
    gameui::IconsUI* icons = parts.hud ? parts.hud->Icons.get() : nullptr;
    return icons ? icons->Button(gameui::IconsUI::SlotOf(events::EventModeId::Asteroid)) : nullptr;
  }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }

  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<AsteroidDemo> demo;
  HookHandle event_hook;
  features::GameplayFeatures* features = nullptr;
};

TEST_F(AsteroidWalk, FromTheButtonThroughTheFieldAndBackToTheClaim) {
  ASSERT_NE(features, nullptr);
  run::PlanetMiningSetup* driver = features->Parts().run;
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->Planet(), nullptr);
  EventSystem& sys = demo->system();
  ASSERT_TRUE(sys.Window().IsActive);
  ASSERT_FALSE(sys.IsJoined());

  // The window is open: the column shows the event's button.
  GameObject* button = EventButton();
  ASSERT_NE(button, nullptr) << "the asteroid entry put no button in the icon column";
  EXPECT_TRUE(button->activeSelf());

  const int solid = driver->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::size_t weapons = driver->Ship()->Logic().Attacks().size();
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
  EXPECT_EQ(Open<EventJoinPopup>(), nullptr) << "entering closes every popup";
  AsteroidSceneView* scene = AsteroidModeSession::Active();
  ASSERT_NE(scene, nullptr) << "entering did not start the asteroid scene";
  EXPECT_EQ(driver->Planet(), nullptr);
  EXPECT_NEAR(scene->Session()->Aspect(), Camera::Main()->Aspect(), 1e-3f) << "framed for the screen the camera has";

  // The fleet breaks cells and earns the event's currency; the board places the player.
  AsteroidField* field = scene->Session()->Field();
  ASSERT_NE(field, nullptr);
  const BigDouble earned = demo->event().state().Run().Earned;
  for (int second = 0; second < 30 && field->TotalCells() == field->SolidCount(); ++second) Frames(60);
  Frames(120);
  EXPECT_LT(field->SolidCount(), field->TotalCells());
  EXPECT_GT(demo->event().state().Run().Earned.ToDouble(), earned.ToDouble());
  EXPECT_GT(sys.CurrentRank(), 0);
  auto* hud = GameObject::Find("AsteroidHudRoot") ? GameObject::Find("AsteroidHudRoot")->GetComponentInChildren<AsteroidHudUI>()
                                                  : nullptr;
  ASSERT_NE(hud, nullptr);
  EXPECT_FALSE(hud->Model().rank.value.empty()) << "the panel shows the rank";
  EXPECT_EQ(hud->Model().rank.value, Loc::Get("Events.Asteroid.RankLabel", sys.CurrentRank()));

  // Leaving gives the main run back as it was.
  AsteroidModeSession::Leave();
  Frames(3);
  EXPECT_EQ(AsteroidModeSession::Active(), nullptr);
  ASSERT_NE(driver->Planet(), nullptr);
  EXPECT_EQ(run::SectorProgress::Current(), planet);
  EXPECT_EQ(driver->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(driver->Ship()->Logic().Attacks().size(), weapons);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_TRUE(button->activeSelf());

  // The window is over: the button goes at the column's next look, and the result is claimed once.
  demo->SetNow(sys.Window().EndsAt + 3600);
  Frames(60 * 21);
  EXPECT_FALSE(button->activeSelf());
  const std::int64_t gems = PlayerData::Gems();
  int granted = 0, answered = 0;
  for (int claim = 0; claim < 2; ++claim) {
    sys.Claim([&](const ClaimReply&, bool g) {
      ++answered;
      granted += g ? 1 : 0;
    });
    Frames(3);
  }
  EXPECT_EQ(answered, 2);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(PlayerData::Gems(), gems + 450) << "the result's 450 gems, once";
}

// Once the gameplay scene is built, every popup kind declared by any folder linked into the client
// has a live template to open (the kinds of modes not built yet are not declared by anyone). The
// account flows' popups are installed by the services root, as the client does before any scene.
// The tournament's come with its feature entry even though this scene runs without its services.
// Inside the mode the main run's bars, strip, icon column and weapon list are gone and the camera
// draws over the whole screen, so nothing of the run shows through; leaving gives them back.
TEST_F(AsteroidWalk, InsideTheRunsPartsAreGoneAndTheCameraFillsTheScreen) {
  ASSERT_NE(features, nullptr);
  gameui::GameplayUI* hud = features->Parts().hud;
  ASSERT_NE(hud, nullptr);
  Transform* top = hud->transform()->Find("TopBar");
  Transform* strip = hud->transform()->Find("RunStrip");
  ASSERT_TRUE(top && strip && hud->Icons && features->Parts().weapon_list);
  const std::vector<std::pair<const char*, GameObject*>> parts{
      {"top bar", top->gameObject()},
      {"run strip", strip->gameObject()},
      {"icon column", hud->Icons->gameObject()},
      {"weapon list", features->Parts().weapon_list->gameObject()}};
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  Frames(2);
  const Rect run_view = cam->rect;
  EventButton()->GetComponent<EventButtonUI>()->Open();
  Frames(3);
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  entry->OnJoinClicked();
  Frames(12);
  ASSERT_NE(AsteroidModeSession::Active(), nullptr);
  for (const auto& [name, object] : parts) EXPECT_FALSE(object->activeInHierarchy()) << name << " shows through the mode";
  EXPECT_EQ(cam->rect.x, 0.0f);
  EXPECT_EQ(cam->rect.y, 0.0f);
  EXPECT_EQ(cam->rect.width, 1.0f);
  EXPECT_EQ(cam->rect.height, 1.0f);
  AsteroidModeSession::Leave();
  Frames(3);
  ASSERT_EQ(AsteroidModeSession::Active(), nullptr);
  for (const auto& [name, object] : parts) EXPECT_TRUE(object->activeInHierarchy()) << name << " back on the main run";
  EXPECT_EQ(cam->rect.height, run_view.height);
}

TEST_F(AsteroidWalk, EveryDeclaredPopupKindHasALiveTemplateOnceTheSceneIsBuilt) {
  online::InstallOnlinePopups();
  const auto& declared = gameui::PopupKind::Declared();
  ASSERT_FALSE(declared.empty());
  std::vector<std::string> missing;
  for (const gameui::PopupKind* kind : declared)
    if (!popups->IsLive(kind->id())) missing.push_back(kind->id());
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// A feature's popups come and go with its entry: none outlives the scene's features, and the next
// build installs them again (a template the last scene left behind would refuse the new install),
// with no slot refused or assigned over one the last scene left.
TEST_F(AsteroidWalk, FeaturePopupTemplatesEndWithTheSceneAndComeBackWithTheNext) {
  static constexpr std::string_view kOwnedByEntries[] = {
      "AsteroidEventEntryPopup", "AsteroidShopPopup",  "TournamentJoinPopup",     "TournamentRewardsPopup",
      "BattlePassPopup",         "DailyQuestPopup",    "PrestigeInfoPopup",       "WeaponUpgradePopup",
      "WeaponUpgradeInfoPopup",  "OfflineEarningsPopup", "ChestRatesInfoPopup",   "BlueprintInfoPopup",
      "SatelliteInfoPopup",      "ObservatoryPopup",   "SupernovaInfoPopup",      "SupernovaWeaponUpgradePopup",
      "ExoticWeaponsPopup",      "ExoticCalendarPopup", "OfferPopup"};
  auto live = [this] {
    std::vector<std::string> ids;
    for (std::string_view id : kOwnedByEntries)
      if (popups->IsLive(id)) ids.emplace_back(id);
    return ids;
  };
  std::vector<std::string> all(std::begin(kOwnedByEntries), std::end(kOwnedByEntries));
  EXPECT_EQ(live(), all) << "while the scene runs";

  Destroy(GameObject::Find("GameplayFeatures"));
  Frames(1);
  EXPECT_TRUE(live().empty()) << "outlived their features: " << ::testing::PrintToString(live());

  log_lines.clear();
  SceneManager::LoadScene("GameplayScene");
  Frames(3);
  EXPECT_EQ(live(), all) << "in the next scene";
  std::vector<std::string> clashes;
  for (const std::string& line : log_lines)
    if (line.find("held already") != std::string::npos || line.find("by assignment") != std::string::npos)
      clashes.push_back(line);
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

}  // namespace
}  // namespace orv::events
