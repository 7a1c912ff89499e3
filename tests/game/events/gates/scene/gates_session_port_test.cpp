// The event system's hold on the run scene: levels prepared with the player's upgrades, the
// waiting and running answers through a run, and the result popup's amounts from the rewards.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/events/gates/scene/gates_level_result_popup.h"
#include "game/events/gates/scene/gates_session_port.h"
#include "game/localization/localization.h"

namespace orv::gates {
namespace {

class GatesSessionPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Input::Reset();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    scene_ = GameObject::Create("GatesEvent")->AddComponent<GatesRunScene>();
    scene_->Init(GatesConfig{}, cam);
    port_ = GatesRunPort(scene_, [this] { ++lobbies_; });
  }
  void TearDown() override { Engine::Reset(); }
  GatesRunScene* scene_ = nullptr;
  events::GatesSessionPort port_;
  int lobbies_ = 0;
};

TEST_F(GatesSessionPortTest, ARunThroughThePort) {
  EXPECT_EQ(port_.waiting_level(), 0);
  EXPECT_FALSE(port_.running());
  port_.prepare(4, GatesUpgradeLevels{3, 1, 0, 2});
  EXPECT_EQ(port_.waiting_level(), 4);
  EXPECT_EQ(scene_->Session().World()->Upgrades(), (GatesUpgradeLevels{3, 1, 0, 2}));
  int ended = 0;
  port_.begin([&ended](const events::GatesRunOutcome&) { ++ended; });
  EXPECT_TRUE(port_.running());
  EXPECT_EQ(port_.waiting_level(), 0);
  scene_->Step({.dt = 1.0f / 60, .unscaled_dt = 1.0f / 60, .drag = 0.5f, .held = true});
  scene_->Session().World()->End(GatesOutcome::LostTime);
  for (int i = 0; i < 80; ++i) scene_->Step({.dt = 1.0f / 60, .unscaled_dt = 1.0f / 60});
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(port_.running());
  EXPECT_FALSE(port_.popup_open());
  // Without the game's popups the lobby comes back at once.
  port_.show_result({});
  EXPECT_EQ(lobbies_, 1);
  // A scene that is gone reads as nothing running and nothing waiting.
  Destroy(scene_->gameObject());
  Engine::Tick(1.0 / 60);
  EXPECT_FALSE(port_.running());
  EXPECT_EQ(port_.waiting_level(), 0);
  port_.prepare(5, {});
}

TEST_F(GatesSessionPortTest, ResultPopupAmountsFromTheRewards) {
  events::GatesRunOutcome o;
  o.Level = 9;
  o.Outcome = GatesOutcome::Won;
  o.GateGems = 14;
  o.Rewards = {{"Gem", 20}, {"ChestSmall", 1}, {"Gem", 5}, {"SatelliteCurrency", 7}};
  GameObject* go = GatesResultPopupFor(o)();
  auto* p = go->GetComponent<GatesLevelResultPopup>();
  ASSERT_NE(p, nullptr);
  p->Init(nullptr);
  EXPECT_EQ(p->Gems, 25);
  EXPECT_TRUE(p->Shown().won);
  EXPECT_EQ(p->Shown().result, "Level 9 cleared");
  EXPECT_EQ(p->Shown().gate_gems, "x14");
  EXPECT_EQ(p->Shown().gems, "x25");
  // Repeated continues close it once.
  int closed = 0;
  p->Init([&closed] { ++closed; });
  p->OnContinueClicked();
  p->OnContinueClicked();
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace orv::gates
