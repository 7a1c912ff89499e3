// The asteroid event over the framework with a scripted server: join in a variant, enter, play,
// report the earned ACR, leave, and after the window the result claimed once with its rewards.
#include "game/events/asteroid/asteroid_event.h"

#include <gtest/gtest.h>

#include "engine/platform/prefs.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/framework/event_mode_registry.h"
#include "tests/game/online/online_fakes.h"
#include "wire/events/event_wire.h"

namespace orv::events {
namespace {

using online::testing::FakeTokens;
using online::testing::FakeTransport;

// The scripted answers are written with the mode's own descriptor, so the client parses them as it
// would real ones.
const ModeDescriptor& D() { return ModeDescriptors::Of(EventModeId::Asteroid); }

// Builds a successful answer for the user id the fixture's identity gives. It carries no owed
// result, so a test that needs one adds it afterwards.
BoardAnswer Ok(const EventWindow& w, bool joined, EventScore best = {}) {
  BoardAnswer a;
  a.success = true;
  a.window = w;
  PlayerRecord p;
  p.user_id = "me";
  p.joined = joined;
  p.best = best;
  a.player = p;
  return a;
}

// Time passes only when a test changes `now` or `real`, and a reply arrives only when a test calls
// `Answer` or `net.Answer`. The sources capture `this` and read the fields at each call, so a test
// can change the clock or the planet count after setup. `event` is declared last and so destroyed
// first, while the client and transport it uses still exist.
class AsteroidEventTest : public ::testing::Test {
 protected:
  AsteroidEventTest() : functions_({}, tokens_.Bind(), net.Bind()) {}
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    AsteroidEvent::Sources s;
    s.functions = &functions_;
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
    s.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    s.planets_completed = [this] { return planets; };
    // The shipped schedule, which both the server and the client read.
    std::string error;
    // A fatal failure here keeps the test body from running, so tests can use `event` without
    // checking it.
    auto schedule = LoadEventsConfig(std::string(ORV_SOURCE_DIR) + "/assets/server/events.json", &error);
    ASSERT_TRUE(schedule) << error;
    event = std::make_unique<AsteroidEvent>(*schedule, AsteroidEventConfig(AsteroidEventConfigData{}), s);
    // Into the next running window of the mode's schedule.
    for (int i = 0; i < 60 && !event->system().Window().IsActive; ++i) {
      const EventWindow w0 = event->system().Window();
      now = (w0.StartsAt > now ? w0.StartsAt : w0.NextStartsAt) + 60;
    }
  }
  // The called function's name is the part of the URL after the last slash. At least one request
  // must have been sent, as `back()` is undefined on an empty list.
  std::string Last() const {
    const std::string& url = net.sent.back().url;
    return url.substr(url.rfind('/') + 1);
  }
  Json LastBody() const { return *ParseJson(net.sent.back().body); }
  void Answer(const BoardAnswer& a) { net.Answer(200, EventWire::WriteBoard(D(), a).dump()); }

  FakeTransport net;
  FakeTokens tokens_;
  online::FunctionsClient functions_;
  std::int64_t now = 1798502400 + 3600;
  double real = 1000;
  std::int32_t planets = 12;
  std::int64_t gems = 0;
  std::unique_ptr<AsteroidEvent> event;
};

// One player's whole path, where each step needs the one before: the join's answer creates the
// run, entering starts it, and the result can be owed only once the window is over.
TEST_F(AsteroidEventTest, JoinEnterPlayReportAndClaimOnce) {
  EventSystem& sys = event->system();
  const EventWindow w = sys.Window();
  ASSERT_TRUE(w.IsActive);
  EXPECT_TRUE(sys.Enabled());
  EXPECT_FALSE(event->TryEnter()) << "not joined";

  event->Join(true);
  EXPECT_EQ(Last(), "joinasteroidevent");
  EXPECT_EQ(LastBody()["variant"], "solo");
  Answer(Ok(w, true));
  EXPECT_EQ(event->state().RunKey(), w.Key);
  EXPECT_TRUE(event->state().Solo());
  EXPECT_EQ(event->run().economy.ShipCount(), 1);

  ASSERT_TRUE(event->TryEnter());
  EXPECT_TRUE(event->run().collector.Started());
  EXPECT_EQ(event->state().Run().Entries, 1);

  // Play: the field pays ACR; the first report after the start is not held back.
  AsteroidField field(event->run(), event->state().Field());
  // The field pays the run by itself, but the report to the server starts from this call. Without
  // it no submit would be pending below.
  field.on_cell_destroyed = [this] { event->OnCellDestroyed(); };
  std::vector<std::int32_t> cells;
  field.RockCells(0, cells);
  for (std::int32_t k : cells) field.Hit(k % field.Size(), k / field.Size(), 1e300);
  const BigDouble earned = event->state().Run().Earned;
  ASSERT_GT(earned.ToDouble(), 0);
  ASSERT_FALSE(net.pending.empty());
  EXPECT_EQ(Last(), "submitasteroidscore");
  EXPECT_EQ(LastBody()["field"], 1);
  // The answer names the full earned amount, and the client's best must follow that answer rather
  // than its own running total.
  Answer(Ok(w, true, EventScore::From(earned)));
  EXPECT_EQ(sys.state().Best(), EventScore::From(earned)) << "the best is what the server accepted";

  // A cleared field pays its gems once and advances.
  EXPECT_EQ(event->CompleteField(), 10);
  EXPECT_EQ(event->state().Field(), 2);
  EXPECT_EQ(event->run().gems.Balance(), 10);

  event->Leave();

  // After the window: the result is found and claimed once.
  now = w.EndsAt + 60;
  real += 100;
  EventModeRegistry registry;
  // Nothing asks for the board directly. The registry's tick makes the system notice the ended
  // window and send the open request.
  registry.Register(sys);
  registry.TickAll();
  ASSERT_FALSE(net.pending.empty());
  EXPECT_EQ(Last(), "openasteroidevent");
  // The answer describes the window at the new time, which the player has not joined, while the
  // owed result carries the old window's key.
  BoardAnswer open = Ok(sys.Window(), false);
  ResultRecord r;
  r.key = w.Key;
  r.final_rank = 2;
  r.member_count = 30;
  // The 650 gems reach the `gems` grant, the asteroid gems must not be added to them, and a reward
  // type the client does not know must not stop the claim.
  r.rewards = {{"Gem", 650}, {"AsteroidGem", 5}, {"Unknown", 3}};
  open.pending_result = r;
  Answer(open);
  bool granted = false;
  sys.Claim([&](const ClaimReply&, bool g) { granted = g; });
  ClaimAnswer c;
  c.success = true;
  c.result = r;
  net.Answer(200, EventWire::WriteClaim(D(), c).dump());
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 650);
  sys.Claim([&](const ClaimReply&, bool g) { granted = g; });
  // The second claim may send nothing at all. If it does send, the server here repeats the same
  // successful answer, so it is the client that has to avoid granting twice.
  if (!net.pending.empty()) net.Answer(200, EventWire::WriteClaim(D(), c).dump());
  EXPECT_EQ(gems, 650) << "granted once";
}

// Ten completed planets open the event and nine do not. The count is read anew at each call, so no
// new event object is needed.
TEST_F(AsteroidEventTest, LockedUntilEnoughPlanets) {
  planets = 9;
  EXPECT_FALSE(event->system().Enabled());
  planets = 10;
  EXPECT_TRUE(event->system().Enabled());
}

// The leftover run holds 5e9 ACR under another key. Joining replaces it with an empty run for the
// current window, so the old amount is never offered as a live score.
TEST_F(AsteroidEventTest, AnOldRunsAcrNeverScoresANewWindow) {
  event->state().EnsureRunFor("some-old-window", &event->config(), false);
  event->state().AddAcr(BigDouble(5e9));
  const EventWindow w = event->system().Window();
  event->Join(false);
  Answer(Ok(w, true));
  EXPECT_EQ(event->state().RunKey(), w.Key);
  EXPECT_TRUE(event->state().Run().Earned.IsZero());
  EXPECT_FALSE(event->system().LiveScore().HasScore());
}

}  // namespace
}  // namespace orv::events
