// The exoplanet mode on the run's switch: entering through the event system replaces the main run
// by the galaxy scene over the live event (the bucket's systems in rank order), the economy runs
// inside and its payouts reach the scene, and leaving gives back the same planet, credits and
// weapons while the run's economy keeps what it earned.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/scene/exoplanet_event_galaxy.h"
#include "game/events/exoplanet/scene/exoplanet_mode_session.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/events/framework/scene_mode_session.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "tests/game/run/driver_fixture.h"
#include "wire/events/exoplanet_wire.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // a weekday slot start

class ExoplanetModeTest : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    EventModeHooks::Reset();
    std::string error;
    schedule = *ParseEventsConfig(R"({"lineup": {"weekend": "exoplanet", "weekday": "exoplanet"}})", &error);
    server = std::make_unique<ScriptedEventServer>(EventModeId::Exoplanet);
    ExoplanetEvent::Sources s;
    s.system.functions = &server->functions();
    s.system.clock = {[this] { return now; }, [this] { return real; }};
    s.system.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); },
                         [] { return std::string("DE"); }};
    s.system.planets_completed = [] { return 10; };
    event = std::make_unique<ExoplanetEvent>(schedule, ExoplanetEventConfig(), std::move(s));
    server->SetBucket(event->system().Window(),
                      {.members = 5, .own_rank = 3, .score = [](std::int32_t r) { return EventScore::FromValue(100.0 * (6 - r)); }});
    server->decorate = [](const std::string&, Json& answer) {
      if (answer.contains("player") && answer["player"].is_object()) ExoplanetWire::PutSeat(answer["player"], {2, 1});
      if (auto b = answer.find("bucket"); b != answer.end() && b->is_array())
        for (Json& row : *b) ExoplanetWire::PutSeat(row, {row["rank"].get<int>(), 2});
    };
    // The scene as the game makes it: the galaxy over the live event.
    scene = ExoplanetSceneHooks::Create.Install([this](ExoplanetEvent& e) {
      galaxy = std::make_unique<ExoplanetEventGalaxy>(e);
      GameObject* root = GameObject::Create("ExoplanetEvent");
      session = root->AddComponent<ExoplanetSession>();
      session->Init(&e.config(), galaxy.get(), Camera::Main(), {0, 0, 0, 1}, false);
      paid = e.economy().Paid.Connect([this](std::int32_t i, const BigDouble& a) {
        ++payouts;
        if (ExoplanetSession* s = session.get()) s->OnPaid(i, a.ToDouble());
      });
    });
    unscene = ExoplanetSceneHooks::Destroy.Install([this] {
      paid.Disconnect();
      if (ExoplanetSession* s = session.get()) {
        // Off at once, as the game releases it: its source goes with it.
        s->gameObject()->SetActive(false);
        Destroy(s->gameObject());
      }
      session.reset();
      galaxy.reset();
    });
  }
  void TearDown() override {
    held.Clear();
    scene = HookHandle{};
    unscene = HookHandle{};
    paid.Disconnect();
    galaxy.reset();
    event.reset();
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  EventsConfig schedule;
  std::unique_ptr<ScriptedEventServer> server;
  std::unique_ptr<ExoplanetEvent> event;
  std::unique_ptr<ExoplanetEventGalaxy> galaxy;
  Ref<ExoplanetSession> session;
  Connection paid;
  int payouts = 0;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  HookHandle scene, unscene;
  HookHandles held;
};

TEST_F(ExoplanetModeTest, EnteringShowsTheBucketsGalaxyAndLeavingLeavesTheMainRunAsItWas) {
  run::PlanetMiningSetup* d = StartDriver();
  held = ExoplanetModeSession::Install(*event);
  Frames(2);
  const int solid = d->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::size_t weapons = d->Ship()->Logic().Attacks().size();

  EXPECT_FALSE(event->events().TryEnter()) << "not joined";
  bool joined = false;
  event->events().Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_TRUE(d->InEventMode(EventModeId::Exoplanet));
  EXPECT_TRUE(ExoplanetModeSession::Active());
  ASSERT_NE(session.get(), nullptr);
  EXPECT_EQ(d->Planet(), nullptr);

  // Every member's system, on the arm slot of its rank. The player's stands at its live points (a
  // fresh run has none), not at the server's word of it: last.
  const ExoplanetSceneModel& m = session->Model();
  ASSERT_EQ(m.Systems().size(), 5u);
  for (const ExoplanetSystem& s : m.Systems()) {
    EXPECT_EQ(s.placed, s.rank - 1) << s.key;
    if (!s.mine) { EXPECT_EQ(s.score, 100.0 * (6 - (s.rank < 3 ? s.rank : s.rank + 1))) << s.key; }
  }
  ASSERT_NE(m.Own(), nullptr);
  EXPECT_EQ(m.Own()->key, "me");
  EXPECT_EQ(session->ShownRank(), 5);

  for (int i = 0; i < 120; ++i) {
    SceneModeSession<ExoplanetEvent>::Tick(*event, 0.5f);
    real += 0.5;
    session->StepWith(ExoplanetInputFrame{}, 0.5f, static_cast<float>(real));
  }
  const BigDouble earned = event->economy().CreditsThisEvent();
  EXPECT_GT(earned.ToDouble(), 0);
  EXPECT_GT(payouts, 0);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());

  event->events().Leave();
  Frames(2);
  EXPECT_FALSE(d->InEventMode(EventModeId::Exoplanet));
  EXPECT_FALSE(ExoplanetModeSession::Active());
  EXPECT_EQ(session.get(), nullptr);
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(d->Ship()->Logic().Attacks().size(), weapons);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_EQ(event->economy().CreditsThisEvent(), earned);
  // Outside the scene the economy does not run.
  SceneModeSession<ExoplanetEvent>::Tick(*event, 10);
  EXPECT_EQ(event->economy().CreditsThisEvent(), earned);
}

}  // namespace
}  // namespace orv::events
