// The terraform mode on the run's switch: entering through the event system replaces the main run
// by the scene of the current planet, the economy runs inside and its cells come alive on the
// field, and leaving gives back the same planet, credits and weapons while the event keeps what it
// earned.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/events/framework/scene_mode_session.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/terraform/scene/terraform_mode_session.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/events/terraform/terraform_event.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // a weekday slot start

class TerraformModeTest : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    EventModeHooks::Reset();
    std::string error;
    schedule = *ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})", &error);
    server = std::make_unique<ScriptedEventServer>(EventModeId::Terraform);
    TerraformEvent::Sources s;
    s.system.functions = &server->functions();
    s.system.clock = {[this] { return now; }, [this] { return real; }};
    s.system.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); },
                         [] { return std::string("DE"); }};
    s.system.planets_completed = [] { return 10; };
    event = std::make_unique<TerraformEvent>(schedule, TerraformEventConfig(), std::move(s));
    server->SetBucket(event->system().Window(),
                      {.members = 5, .own_rank = 3, .score = [](std::int32_t r) { return EventScore::FromValue(100.0 * (6 - r)); }});
    // The scene as the game makes it: the session over the live event with its screen.
    scene = TerraformSceneHooks::Create.Install([this](TerraformEvent& e) {
      GameObject* root = GameObject::Create("TerraformEvent");
      TerraformScreenUI* screen = TerraformScreenUI::Build(root->transform(), e);
      session = root->AddComponent<TerraformSession>();
      session->Init(e, Camera::Main(), {}, screen);
    });
    unscene = TerraformSceneHooks::Destroy.Install([this] {
      if (TerraformSession* s = session.get()) {
        s->gameObject()->SetActive(false);
        Destroy(s->gameObject());
      }
      session.reset();
    });
  }
  void TearDown() override {
    held.Clear();
    scene = HookHandle{};
    unscene = HookHandle{};
    event.reset();
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  EventsConfig schedule;
  std::unique_ptr<ScriptedEventServer> server;
  std::unique_ptr<TerraformEvent> event;
  Ref<TerraformSession> session;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  HookHandle scene, unscene;
  HookHandles held;
};

TEST_F(TerraformModeTest, EnteringShowsTheCurrentPlanetAndLeavingLeavesTheMainRunAsItWas) {
  run::PlanetMiningSetup* d = StartDriver();
  held = TerraformModeSession::Install(*event);
  Frames(2);
  const int solid = d->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::size_t weapons = d->Ship()->Logic().Attacks().size();

  EXPECT_FALSE(event->events().TryEnter()) << "not joined";
  bool joined = false;
  event->events().Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_TRUE(d->InEventMode(EventModeId::Terraform));
  EXPECT_TRUE(TerraformModeSession::Active());
  ASSERT_NE(session.get(), nullptr);
  EXPECT_EQ(d->Planet(), nullptr);
  ASSERT_NE(session->Field(), nullptr);
  EXPECT_EQ(session->Field()->Number(), event->economy().Planet());

  // The player opens the first station and levels it: POP is earned and its cells come alive.
  TerraformEconomy& e = event->economy();
  ASSERT_TRUE(e.TryOpenNext());
  e.Earn(1e9);
  for (int i = 0; i < 30; ++i) e.TryLevelUp(0);
  for (int i = 0; i < 120; ++i) {
    SceneModeSession<TerraformEvent>::Tick(*event, 0.5f);
    real += 0.5;
    Frames(1);
  }
  EXPECT_GT(session->Field()->AliveCount(), 0);
  const BigDouble earned = event->state().Run().Earned;
  EXPECT_GT(earned.ToDouble(), 1e9);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());

  event->events().Leave();
  Frames(2);
  EXPECT_FALSE(d->InEventMode(EventModeId::Terraform));
  EXPECT_FALSE(TerraformModeSession::Active());
  EXPECT_EQ(session.get(), nullptr);
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(d->Ship()->Logic().Attacks().size(), weapons);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_EQ(event->state().Run().Earned, earned);
  // Outside the scene the economy does not run.
  SceneModeSession<TerraformEvent>::Tick(*event, 10);
  EXPECT_EQ(event->state().Run().Earned, earned);
}

}  // namespace
}  // namespace orv::events
