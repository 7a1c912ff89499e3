// The Dyson mode on the run's switch: entering through the event system replaces the main run by
// the mode's scene, the economy runs inside, and leaving gives back the same planet, credits and
// weapons while the run's economy keeps what it earned.
#include <gtest/gtest.h>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/scene/dyson_mode_session.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

// The fixture's clock starts an hour past this, so the window is already open when a test joins.
constexpr std::int64_t kTuesday = 1800316800;  // a weekday slot start

// Builds a joinable event on top of the driver's main run. Each test starts the driver and then
// installs the session itself, keeping the handles in `held`.
class DysonModeTest : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    // These hooks are static, so what a test assigns would outlast it; TearDown resets them again.
    EventModeHooks::Reset();
    std::string error;
    schedule = *ParseEventsConfig(R"({"lineup": {"weekend": "dyson", "weekday": "dyson"}})", &error);
    server = std::make_unique<ScriptedEventServer>(EventModeId::Dyson);
    DysonEvent::Sources s;
    s.system.functions = &server->functions();
    // Both clocks read the fixture's fields at each call, so changing `now` or `real` later
    // reaches the event already built.
    s.system.clock = {[this] { return now; }, [this] { return real; }};
    s.system.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); },
                         [] { return std::string("DE"); }};
    s.system.planets_completed = [] { return 10; };
    event = std::make_unique<DysonEvent>(schedule, DysonEventConfig(), std::move(s));
    ScriptedEventServer::Bucket bucket;
    bucket.members = 2;
    bucket.own_rank = 1;
    // The bucket is filed under the event's own window, so the event has to exist first.
    server->SetBucket(event->system().Window(), bucket);
    // Create adds one and Destroy takes one away, so a second create without a destroy would show
    // as 2, and a missed destroy as 1 after leaving.
    scene = DysonSceneHooks::Create.Install([this](DysonEvent&) { ++scenes; });
    unscene = DysonSceneHooks::Destroy.Install([this] { --scenes; });
  }
  void TearDown() override {
    // The session was installed on `*event`, so its handles go before the event does.
    held.Clear();
    scene = HookHandle{};
    unscene = HookHandle{};
    event.reset();
    test::DriverTest::TearDown();
    EventModeHooks::Reset();
  }
  EventsConfig schedule;
  std::unique_ptr<ScriptedEventServer> server;
  std::unique_ptr<DysonEvent> event;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  int scenes = 0;
  HookHandle scene, unscene;
  HookHandles held;
};

TEST_F(DysonModeTest, EnteringAndLeavingLeavesTheMainRunAsItWas) {
  run::PlanetMiningSetup* d = StartDriver();
  held = DysonModeSession::Install(*event);
  run::MiningGrid* g = d->Planet()->Grid();
  // Breaks up to 20 solid cells, so that a freshly made planet would not pass for the one left
  // behind. The index runs row by row: with a size of 100, 205 is x 5, y 2.
  for (int i = 0, broken = 0; i < g->Size() * g->Size() && broken < 20; ++i)
    if (g->IsSolid(i % g->Size(), i / g->Size()) && g->ForceDestroy(i % g->Size(), i / g->Size())) ++broken;
  Frames(2);
  const int solid = d->Planet()->Grid()->SolidCount();
  const BigDouble credits = PlayerData::Credits();
  const std::size_t weapons = d->Ship()->Logic().Attacks().size();

  EXPECT_FALSE(event->events().TryEnter()) << "not joined";
  EXPECT_NE(d->Planet(), nullptr);
  bool joined = false;
  event->events().Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  ASSERT_TRUE(event->events().TryEnter());
  EXPECT_TRUE(d->InEventMode(EventModeId::Dyson));
  EXPECT_TRUE(DysonModeSession::Active());
  EXPECT_EQ(scenes, 1);
  EXPECT_EQ(d->Planet(), nullptr);
  EXPECT_FALSE(event->events().TryEnter()) << "one session at a time";
  // 120 steps of half a second are 60 seconds of run time. `now` stands still, so the earnings
  // come from the ticks and not from clock time.
  for (int i = 0; i < 120; ++i) DysonModeSession::Tick(*event, 0.5f);
  const BigDouble earned = event->economy().CreditsThisEvent();
  EXPECT_GT(earned.ToDouble(), 0);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());

  event->events().Leave();
  Frames(2);
  EXPECT_FALSE(d->InEventMode(EventModeId::Dyson));
  EXPECT_FALSE(DysonModeSession::Active());
  EXPECT_EQ(scenes, 0);
  // The planet was gone during the mode, so it is fetched again here instead of going through `g`.
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(d->Ship()->Logic().Attacks().size(), weapons);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), credits.ToDouble());
  EXPECT_TRUE(d->Follow()->enabled());
  EXPECT_TRUE(event->state().Run().Away) << "the closing step began the away store";
  EXPECT_EQ(event->economy().CreditsThisEvent(), earned);
  // Outside the scene the economy does not run.
  DysonModeSession::Tick(*event, 10);
  // Those ten seconds equal 20 of the earlier steps, so an economy still running would show a
  // higher total.
  EXPECT_EQ(event->economy().CreditsThisEvent(), earned);
}

TEST_F(DysonModeTest, NoEntryWhileAnotherModeHoldsTheRunOrWithoutTheEvent) {
  run::PlanetMiningSetup* d = StartDriver();
  held = DysonModeSession::Install(*event);
  bool joined = false;
  event->events().Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  EventModeHooks::HasConfig.Assign(EventModeId::Exoplanet, [] { return true; });
  ASSERT_TRUE(d->EnterEventMode(EventModeId::Exoplanet));
  // The event is installed and joined by now, so what refuses the entry is the other mode holding
  // the run.
  EXPECT_FALSE(event->events().TryEnter());
  EXPECT_EQ(scenes, 0);
  d->ExitEventMode(EventModeId::Exoplanet, false);
  Frames(2);
  // The session's handles are still held here, so the switch is asked for a mode whose event is
  // gone; it must refuse and keep the planet. TearDown's own reset then finds an empty pointer and
  // does nothing.
  event.reset();
  EXPECT_FALSE(d->EnterEventMode(EventModeId::Dyson)) << "the switch needs the event";
  EXPECT_NE(d->Planet(), nullptr);
}

}  // namespace
}  // namespace orv::events
