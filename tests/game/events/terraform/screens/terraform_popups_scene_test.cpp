// The planet-completed popup in the terraform scene's completion sequence: a planet levelled to its
// caps is booked, the popup opens with that planet's record, the old planet stays on screen until
// it closes, and its Terra Gems land on the screen's readout once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/camera.h"
#include "game/events/framework/scene_mode_session.h"
#include "game/events/terraform/screens/terraform_planet_completed_popup.h"
#include "game/events/terraform/screens/terraform_rank_popups.h"
#include "game/events/terraform/scene/terraform_scene_demo.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "tests/game/events/terraform/screens/terraform_popups_fixture.h"

namespace orv::events {
namespace {

constexpr float kFrame = 1.0f / 30;

// Runs on the event of `scene_demo` and never calls Start, so the base's `demo` stays null. Use
// event() here: the base's Event() would dereference that null pointer.
class TerraformPopupsSceneTest : public TerraformPopupsTest {
 protected:
  void SetUp() override {
    TerraformPopupsTest::SetUp();
    std::string error;
    auto schedule = ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})", &error);
    ASSERT_TRUE(schedule) << error;
    scene_demo = std::make_unique<TerraformSceneDemo>(*schedule, TerraformEventConfig(), TerraformSceneDemo::Options{});
    ASSERT_TRUE(scene_demo->Enter());
    // Does for the scene demo's event what Start does in the base, with the controller the base
    // SetUp made.
    TerraformRankPopups::Install(scene_demo->event(), popups);
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    camera = go->AddComponent<Camera>();
    camera->SetAspect(720.0f / 1280);
  }
  void TearDown() override {
    // The installed hook captures this fixture and calls through `screen`, so it is removed before
    // the engine is reset. The session and the screen were built from the demo's event, so the
    // demo is released after that reset, and the base teardown comes last.
    hooks.Clear();
    TerraformRankPopups::Uninstall();
    Engine::Reset();
    scene_demo.reset();
    TerraformPopupsTest::TearDown();
  }
  TerraformEvent& event() { return scene_demo->event(); }
  TerraformSession* Make() {
    GameObject* root = GameObject::Create("TerraformEvent");
    screen = TerraformScreenUI::Build(root->transform(), event());
    // Counters stand in for the readout. They sum amounts and not calls, so gems landing twice
    // would show as double the reward in `released`.
    screen->SetGemReadout({.hold = [this](std::int64_t n) { held += n; },
                           .release = [this](std::int64_t n) { released += n; },
                           .clear = [this] { held = released = 0; }});
    auto* s = root->AddComponent<TerraformSession>();
    s->popup_showing = [this] { return popups->ActivePopup() != nullptr; };
    s->completed_popup = &TerraformRankPopups::ShowForScene;
    s->Init(event(), camera, {}, screen);
    // As the popups' feature installs it: the held gems fly to the screen's readout.
    hooks += TerraformPlanetCompletedPopup::FlyGems.Install(
        [this](std::int64_t gems, Vec2 from) { screen->FlyGems(from, gems, true); });
    return s;
  }
  // Hides the base's Frames. Each step moves the demo's time first, then the event, then the
  // engine, so the scene's objects update against an event already brought up to this frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_demo->Advance(kFrame);
      SceneModeSession<TerraformEvent>::Tick(event(), kFrame);
      Engine::Tick(kFrame);
    }
  }
  TerraformPlanetCompletedPopup* Completed() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<TerraformPlanetCompletedPopup*>(p)) return t;
    return nullptr;
  }

  std::unique_ptr<TerraformSceneDemo> scene_demo;
  Camera* camera = nullptr;
  TerraformScreenUI* screen = nullptr;
  HookHandles hooks;
  std::int64_t held = 0, released = 0;
};

TEST_F(TerraformPopupsSceneTest, TheBookedPlanetsPopupHoldsTheNextPlanetUntilItClosesAndItsGemsLandOnce) {
  TerraformSession* s = Make();
  scene_demo->LevelTo(1);
  TerraformPlanetCompletedPopup* p = nullptr;
  // Waits at most 120 frames, four seconds, and stops on the first frame that shows the popup, so
  // the checks below read the state at its opening.
  for (int i = 0; i < 120 && !p; ++i) {
    Frames(1);
    p = Completed();
  }
  ASSERT_TRUE(p) << "the sequence opens the popup";
  const std::int64_t gems = event().config().PlanetGemReward(1);
  EXPECT_EQ(p->Completion.CompletedPlanet, 1);
  EXPECT_EQ(p->Completion.NextPlanetName, event().config().PlanetName(2));
  EXPECT_EQ(p->Completion.GemsAwarded, gems);
  EXPECT_EQ(held, gems) << "held on the readout before the popup";
  // A third of a second with the popup open: time in which the sequence could move on if it did
  // not wait.
  Frames(10);
  EXPECT_EQ(s->Field()->Number(), 1) << "the old planet stays while the popup is open";
  p->Continue();
  // Three seconds for the popup to close, the next planet to be built and the gems to land. The
  // popup is looked up afresh afterwards, since `p` may no longer point to a live object.
  Frames(90);
  EXPECT_EQ(Completed(), nullptr);
  EXPECT_EQ(s->Field()->Number(), 2) << "closed: the next planet is built";
  EXPECT_EQ(released, gems) << "the held gems land once";
  EXPECT_FALSE(s->IsCompleting());
}

// A planet other than the one the event booked last opens nothing: the scene flies the gems itself.
TEST_F(TerraformPopupsSceneTest, AnotherPlanetsRecordOpensNoPopup) {
  // Nothing has been levelled in this test, so planet 7 is not the last one booked. The false
  // result tells the caller that no popup took over.
  EXPECT_FALSE(TerraformRankPopups::ShowForScene({.planet = 7, .gems = 3}, [] {}));
  EXPECT_EQ(Completed(), nullptr);
}

}  // namespace
}  // namespace orv::events
