// The asteroid event's client against the real server (in-process, loopback, the event engine with
// the asteroid descriptor): join (the line-up's variant, not the request's), play with reports of
// the ACR earned, the window's end reached by setting the server's clock, the owed result claimed
// once, and a second claim that gets nothing. The score the board holds is what the server took.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/state/balance.h"
#include "tests/support/event_contract_fixture.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kFriday = 1800316800 + 3 * 86400;  // 2027-01-22 00:00 UTC: the weekend's line-up
constexpr std::int64_t kWindowEnd = kFriday + 72 * 3600;

// Fridays run the line-up's "asteroid1" (the solo variant) for 72 hours, in buckets of 10.
constexpr const char* kSchedule = R"({"lineup": {"weekend": "asteroid1", "weekday": "dyson"},
  "asteroid": {"bucketSize": 10, "graceSeconds": 20, "submitSpacingSeconds": 5, "rankRewards": [
    {"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 40}, {"type": "AsteroidGem", "amount": 7}]},
    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}]}})";

struct Device {
  Device(TestServer& server, HttpClient& http, TestServer::Session s, const EventsConfig& config, double& real)
      : session(std::move(s)) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Balance::ResetToDefaults();
    functions = testing::ServerFunctions(server, http, [this] { return this->session.id_token; });
    AsteroidEvent::Sources src;
    src.functions = functions.get();
    src.clock = testing::ServerClock(server, real);
    src.identity = {[this] { return session.uid; }, [] { return std::string(); }, [] { return std::string("DE"); }};
    src.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    src.planets_completed = [] { return 1000; };
    event = std::make_unique<AsteroidEvent>(config, AsteroidEventConfig(AsteroidEventConfigData{}), src);
  }
  EventSystem& sys() { return event->system(); }

  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  std::unique_ptr<AsteroidEvent> event;
  std::int64_t gems = 0;
};

class AsteroidContract : public testing::EventContractTest {
 protected:
  AsteroidContract() : EventContractTest(kSchedule, kFriday + 3600) {}

  void Join(Device& d) {
    bool joined = false;
    d.event->Join(false, [&](const BoardReply& r) {
      EXPECT_TRUE(r.answer.success) << r.answer.message << r.answer.error;
      joined = true;
    });
    ASSERT_TRUE(Until([&] { return joined; }));
  }
  // Breaks every cell of the field's first rock: the field pays ACR and the report loop sends it.
  static void Play(Device& d) {
    AsteroidField field(d.event->run(), d.event->state().Field());
    field.on_cell_destroyed = [&d] { d.event->OnCellDestroyed(); };
    std::vector<std::int32_t> cells;
    field.RockCells(0, cells);
    for (std::int32_t k : cells) field.Hit(k % field.Size(), k / field.Size(), 1e300);
  }
  static void Claim(Device& d, bool& granted, ClaimReply& reply) { EventContractTest::Claim(d.sys(), granted, reply); }
};

TEST_F(AsteroidContract, JoinPlayEndClaimOnce) {
  Device a(server, http, server.Anonymous(), config, real);
  Device b(server, http, server.Anonymous(), config, real);
  ASSERT_TRUE(a.sys().Window().IsActive);
  EXPECT_EQ(a.sys().Window().Key, "2027-01-22");
  Join(a);
  Join(b);
  ASSERT_TRUE(a.sys().IsJoined());
  EXPECT_EQ(a.event->state().RunKey(), "2027-01-22");
  EXPECT_TRUE(a.event->state().Solo()) << "the line-up's variant, though the fleet was asked for";
  EXPECT_EQ(a.event->run().economy.ShipCount(), 1);

  // Play: the earned ACR is reported; the best the client holds is the one the server accepted.
  ASSERT_TRUE(a.event->TryEnter());
  Play(a);
  const BigDouble earned = a.event->state().Run().Earned;
  ASSERT_GT(earned.ToDouble(), 0);
  ASSERT_TRUE(Until([&] { return !a.sys().SubmitInFlight(); }));
  // The first cell's report went at once; leaving reports the rest after the server's spacing.
  Pass(6, 10);
  a.event->Leave();
  ASSERT_TRUE(Until([&] { return !a.sys().SubmitInFlight(); }));
  EXPECT_EQ(a.sys().state().Best(), EventScore::From(earned));
  EXPECT_FALSE(a.sys().state().HasPendingSubmit());

  // The other member scores less; the board the server sends ranks a first.
  b.event->run().economy.AwardAcr(BigDouble(3));
  Pass(6, 10);
  b.sys().FlushLiveScore();
  ASSERT_TRUE(Until([&] { return !b.sys().SubmitInFlight(); }));
  bool opened = false;
  a.sys().OpenBoard([&](const BoardReply& r) {
    EXPECT_TRUE(r.answer.success);
    opened = true;
  }, true);
  ASSERT_TRUE(Until([&] { return opened; }));
  EXPECT_EQ(a.sys().MemberCount(), 2);
  EXPECT_EQ(a.sys().CurrentRank(), 1);

  // The window ends; past the grace and the settlement delay the owed result is found.
  SetServerSeconds(kWindowEnd + 60);
  AwaitResult(a.sys(), 6);
  ASSERT_TRUE(a.sys().PendingResult());
  EXPECT_EQ(a.sys().PendingResult()->final_rank, 1);
  EXPECT_EQ(a.sys().PendingResult()->best, EventScore::From(earned)) << "the score is what the server holds";

  bool granted = false;
  ClaimReply reply;
  Claim(a, granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(a.gems, 40);
  PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);  // the acknowledgement

  // A second claim grants nothing.
  Claim(a, granted, reply);
  EXPECT_FALSE(granted);
  EXPECT_EQ(a.gems, 40);
}

}  // namespace
}  // namespace orv::events
