// The exoplanet event walked through the gameplay scene itself (its own feature list, every
// folder's entries as the client links them) over the scripted server: after entering, the scene
// has its own dust, and a finger that taps a built planet of the own system through the engine's
// input opens that planet's figures; a tap that moves too far is a drag and opens nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "game/events/exoplanet/scene/exoplanet_dust.h"
#include "game/events/exoplanet/scene/exoplanet_mode_session.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/events/exoplanet/screens/exoplanet_live_demo.h"
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/shell/shell_scenes.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

constexpr int kWidth = 720, kHeight = 1280;

class ExoplanetWalk : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    Input::SetScreenSize(kWidth, kHeight);
    popups = gameui::GamePopupController::Create();
    demo = std::make_unique<ExoplanetLiveDemo>();
    EventModeRegistry::Main().Register(demo->event().system());
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    Frames(3);
  }
  void TearDown() override {
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    EventModeRegistry::Main().Unregister(demo->event().system());
    demo.reset();
    Input::Reset();
    test::DriverTest::TearDown();
  }
  // One frame of the engine with these finger events fed through its input first.
  void Step(std::initializer_list<SDL_Event> events) {
    Input::BeginFrame();
    for (const SDL_Event& e : events) Input::HandleEvent(e);
    Frames(1);
  }
  // A finger event at a pixel of the screen (bottom-left origin, as the engine counts).
  static SDL_Event Finger(Uint32 type, Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 1;
    e.tfinger.x = pixel.x / (kWidth - 1);
    e.tfinger.y = 1 - pixel.y / (kHeight - 1);
    e.tfinger.pressure = 1;
    return e;
  }
  // Where the scene draws the own system's planet on the screen now.
  static Vec2 PixelOfPlanet(const ExoplanetSession& s, std::int32_t planet) {
    const ExoplanetSceneModel& m = s.Model();
    const ExoplanetView& v = m.view();
    const Vec2 at = m.PlanetPosition(*m.Own(), planet, m.MyTurn(planet));
    const Vec2 d = v.ToScreenAxes(at - v.focus()) * (1 / v.PixelWorld());
    return {d.x + kWidth / 2.0f, d.y + v.BandMiddle() * kHeight};
  }
  ExoplanetGeneratorInfoPopup* InfoPopup() const {
    return popups ? dynamic_cast<ExoplanetGeneratorInfoPopup*>(popups->ActivePopup()) : nullptr;
  }
  // Joins, enters and waits at home with planets 0 and 1 built.
  ExoplanetSession* Enter() {
    ExoplanetEvent& e = demo->event();
    bool joined = false;
    e.events().Join([&](const BoardReply& r) { joined = r.answer.success; });
    Frames(2);
    if (!joined || !e.events().TryEnter()) return nullptr;
    // Two orbits open, a planet on each.
    e.state().SetUpgradeLevel(static_cast<std::int32_t>(ExoplanetUpgradeKind::NewOrbit), 1);
    e.economy().UpgradesChanged.Emit();
    e.economy().EarnCredits(BigDouble(1e9));
    for (std::int32_t p : {0, 1}) e.economy().TryBuy(p, 1);
    Frames(150);  // the entry flight ends at home
    GameObject* root = GameObject::Find("ExoplanetEvent");
    return root ? root->GetComponent<ExoplanetSession>() : nullptr;
  }

  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<ExoplanetLiveDemo> demo;
};

TEST_F(ExoplanetWalk, ATapOnABuiltPlanetOpensItsFiguresAndADragDoesNot) {
  ExoplanetSession* s = Enter();
  ASSERT_TRUE(s && s->Ready()) << "entering made no scene";
  ASSERT_TRUE(ExoplanetModeSession::Active());
  ASSERT_TRUE(demo->event().economy().IsBuilt(1));
  ASSERT_TRUE(s->IsHome());
  ASSERT_GT(s->Model().PlanetsAlpha(), 0.3f);
  ASSERT_EQ(popups->ActivePopup(), nullptr);
  // The scene's own dust, from the run's template, scaled to the scene's zoom.
  ExoplanetDust* dust = s->gameObject()->GetComponentInChildren<ExoplanetDust>();
  ASSERT_TRUE(dust && dust->System());
  EXPECT_GT(dust->System()->ParticleCount(), 0);
  EXPECT_NEAR(dust->transform()->localScale().x, Camera::Main()->orthographicSize / dust->ReferenceZoom(), 1e-4f);

  // A drag from the planet: the press moved beyond the tap's reach, so nothing opens.
  Vec2 at = PixelOfPlanet(*s, 1);
  Step({Finger(SDL_FINGERDOWN, at)});
  Step({Finger(SDL_FINGERMOTION, at + Vec2{60, 0})});
  Step({Finger(SDL_FINGERUP, at + Vec2{60, 0})});
  Step({});
  EXPECT_EQ(popups->ActivePopup(), nullptr) << "a drag opened a popup";
  s->GoHome();
  Frames(150);

  // A tap on the second planet where it is drawn now: its figures open.
  at = PixelOfPlanet(*s, 1);
  Step({Finger(SDL_FINGERDOWN, at)});
  Step({Finger(SDL_FINGERUP, at)});
  Frames(3);
  ExoplanetGeneratorInfoPopup* info = InfoPopup();
  ASSERT_NE(info, nullptr) << "the tap at (" << at.x << ", " << at.y << ") opened no planet popup";
  EXPECT_EQ(info->Generator, 1);
}

}  // namespace
}  // namespace orv::events
