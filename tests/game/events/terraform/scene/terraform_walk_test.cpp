// The terraform event walked through the gameplay scene itself (its own feature list, every
// folder's entries as the client links them) over the scripted server: the icon column shows the
// event's button while the window runs; the entry popup's join enters the scene (the current
// planet's field, the screen with its minimap) in place of the main run; leaving gives the main
// run back as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/terraform/scene/terraform_mode_session.h"
#include "game/events/terraform/scene/terraform_scene_demo.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/shell/shell_scenes.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

// The walk loads the real gameplay scene with the scripted event registered and plays a player's
// way in and out. Pressing the button opens the join popup, joining swaps the main run for the
// terraform scene, and leaving swaps it back. The test notes the main run's solid cells, credits
// and sector before entering and compares them at the end. Since the switches happen over several
// frames, each step plays some frames before anything is checked.
class TerraformWalk : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    // Texts come from the source tree's assets in a fixed language, so the run does not depend on
    // the machine's own.
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    popups = gameui::GamePopupController::Create();
    std::string error;
    const auto schedule = ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})", &error);
    // Must be fatal: the schedule is dereferenced on the next line.
    ASSERT_TRUE(schedule) << error;
    demo = std::make_unique<TerraformSceneDemo>(*schedule, TerraformEventConfig(), TerraformSceneDemo::Options{});
    // Registered before the scene loads, so the event is already known when the scene's features
    // set up their button.
    EventModeRegistry::Main().Register(demo->event().system());
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    Frames(3);
    auto* f = GameObject::Find("GameplayFeatures");
    // Stays null if the scene made no features; the test asserts on it before use.
    features = f ? f->GetComponent<features::GameplayFeatures>() : nullptr;
  }
  // The features are destroyed and given a frame to go while the event still lives. The event
  // leaves the registry before the demo is freed, or the registry would keep a pointer to a dead
  // system. The check on demo covers a SetUp that stopped before creating it.
  void TearDown() override {
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    if (demo) EventModeRegistry::Main().Unregister(demo->event().system());
    demo.reset();
    test::DriverTest::TearDown();
  }
  // Finds an open popup by its type and returns the first match, or null when none is open.
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }

  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<TerraformSceneDemo> demo;
  features::GameplayFeatures* features = nullptr;
};

TEST_F(TerraformWalk, FromTheButtonOntoThePlanetAndBackToTheMainRun) {
  ASSERT_NE(features, nullptr);
  run::PlanetMiningSetup* driver = features->Parts().run;
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->Planet(), nullptr);
  TerraformEvent& e = demo->event();
  ASSERT_EQ(TerraformEvent::Instance(), &e);
  ASSERT_TRUE(e.system().Window().IsActive);

  EventButtonUI* button = LiveEventButton(EventModeId::Terraform);
  ASSERT_NE(button, nullptr) << "the terraform entry put no button in the icon column";
  EXPECT_TRUE(button->gameObject()->activeSelf()) << "the window runs";
  // Kept as plain values because the planet they are read from does not survive the entry.
  const int solid = driver->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::int32_t planet = run::SectorProgress::Current();

  button->Open();
  Frames(3);
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr) << "the button opens the entry popup";
  entry->OnJoinClicked();
  Frames(12);
  ASSERT_TRUE(e.system().IsJoined());
  ASSERT_TRUE(TerraformModeSession::Active()) << "entering did not switch the run to the terraform mode";
  GameObject* root = GameObject::Find("TerraformEvent");
  ASSERT_NE(root, nullptr) << "the scene was not made";
  auto* session = root->GetComponent<TerraformSession>();
  ASSERT_NE(session, nullptr);
  ASSERT_NE(session->Field(), nullptr);
  EXPECT_EQ(session->Field()->Number(), e.economy().Planet());
  ASSERT_NE(session->Screen(), nullptr);
  EXPECT_EQ(session->Screen()->Session(), session);
  EXPECT_NE(session->Screen()->Minimap()->Texture(), nullptr);
  // Proves that the main run is replaced, not just hidden, which makes the comparison after
  // leaving meaningful.
  EXPECT_EQ(driver->Planet(), nullptr) << "the main run is torn down while inside";

  // The player's stations run inside: POP is earned and their cells come alive.
  TerraformEconomy& eco = e.economy();
  ASSERT_TRUE(eco.TryOpenNext());
  eco.SetLevel(0, eco.StationCap(0) / 2, false);
  // Read after the level change, so the growth below comes from the frames played and not from the
  // change itself.
  const BigDouble earned = e.state().Run().Earned;
  Frames(240);
  EXPECT_GT(e.state().Run().Earned.ToDouble(), earned.ToDouble());
  EXPECT_GT(session->Field()->AliveCount(), 0);

  e.events().Leave();
  Frames(3);
  EXPECT_FALSE(TerraformModeSession::Active());
  EXPECT_EQ(GameObject::Find("TerraformEvent"), nullptr);
  // Asked of the driver again, since the earlier planet is gone; the same solid count shows that
  // the rebuilt one kept what was already mined.
  ASSERT_NE(driver->Planet(), nullptr);
  EXPECT_EQ(driver->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_EQ(run::SectorProgress::Current(), planet);
}

}  // namespace
}  // namespace orv::events
