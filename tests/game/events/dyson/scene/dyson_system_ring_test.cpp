// The scene's ring source over the live event system and a scripted server: the board's members
// with their seats, the player's seat, claims and cells, the star's energy, and a revision that
// moves with the system's announcements.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/platform/prefs.h"
#include "game/events/dyson/scene/dyson_system_ring.h"
#include "game/events/framework/scripted_event_server.h"
#include "tests/support/memory_event_state.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // a weekday slot start

class DysonSystemRingTest : public ::testing::Test {
 protected:
  DysonSystemRingTest() : server(EventModeId::Dyson) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    std::string error;
    config = *ParseEventsConfig(R"({"lineup": {"weekend": "dyson", "weekday": "dyson"}})", &error);
    DysonEventSystem::Sources s;
    s.functions = &server.functions();
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 10; };
    DysonEconomyPort e;
    e.score = [] { return EventScore::FromValue(5); };
    e.drained = [this] { return drained; };
    e.rate = [] { return 7.0; };
    e.cells = [this] { return static_cast<std::int32_t>(cells); };
    DysonHost h;
    h.in_scene = [this] { return in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] { in_scene = false; };
    dyson = std::make_unique<DysonEventSystem>(config, state, s, e, h);
    server.SetBucket(dyson->system().Window(), {.members = 3, .own_rank = 1,
                                                .score = [](std::int32_t r) { return EventScore::FromValue(10.0 * (4 - r)); }});
    server.decorate = [this](const std::string&, Json& answer) {
      if (answer.contains("player")) DysonWire::PutSeat(answer["player"], own_seat);
      if (auto b = answer.find("bucket"); b != answer.end())
        for (Json& row : *b) DysonWire::PutSeat(row, row["userId"] == "me" ? own_seat : other_seat);
    };
  }
  ~DysonSystemRingTest() override { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }

  EventsConfig config;
  ScriptedEventServer server;
  MemoryState state;
  std::unique_ptr<DysonEventSystem> dyson;
  std::int64_t now = kTuesday + 3600;
  double real = 1000, drained = 0;
  std::int64_t cells = 26;
  bool in_scene = false;
  DysonSeatRecord own_seat{3, 0, 7, kTuesday + 3600, 1, 2}, other_seat{4, 0, 2, kTuesday + 3600, 0, 5};
};

TEST_F(DysonSystemRingTest, MembersSeatsAndTheStarFromTheLiveEvent) {
  DysonSystemRing ring(*dyson, {.cells = [this] { return cells; }, .rate = [] { return 7.0; }});
  // Before any answer: no seat, no members, a fresh star.
  EXPECT_EQ(ring.Own().seat, -1);
  EXPECT_TRUE(ring.Others().empty());
  EXPECT_FLOAT_EQ(ring.EnergyLeft01(), 1);
  EXPECT_EQ(ring.Layout(), (DysonRingLayout{100, 6, 2}));
  EXPECT_EQ(ring.Height(), 4);

  const std::uint64_t r0 = ring.Revision();
  bool joined = false;
  dyson->Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  ASSERT_TRUE(dyson->TryEnter());
  real += 2;
  dyson->Tick(0.1f);
  ASSERT_TRUE(dyson->system().BoardLoaded());
  EXPECT_GT(ring.Revision(), r0);

  const DysonMemberView own = ring.Own();
  EXPECT_EQ(own.uid, "me");
  EXPECT_EQ(own.seat, 3);
  EXPECT_EQ(own.claim_l, 1);
  EXPECT_EQ(own.claim_r, 2);
  EXPECT_EQ(own.cells, 26);
  EXPECT_DOUBLE_EQ(own.rate, 7);
  ASSERT_EQ(ring.Others().size(), 2u);
  for (const DysonMemberView& m : ring.Others()) {
    EXPECT_NE(m.uid, "me");
    EXPECT_EQ(m.seat, 4);
    EXPECT_EQ(m.claim_r, 5);
    EXPECT_DOUBLE_EQ(m.rate, 2);
  }
  EXPECT_EQ(ring.ClaimROf(3), 2);  // the player's own
  EXPECT_EQ(ring.ClaimROf(4), 5);  // a row's
  EXPECT_EQ(ring.ClaimROf(9), 0);  // no row
  EXPECT_EQ(ring.ClaimROf(-1), 0);

  // A quarter of the first star drained by the player: three quarters left.
  drained = 8'500'000 / 4.0;
  EXPECT_NEAR(ring.EnergyLeft01(), 0.75f, 1e-4);
  // Past it: the next star, full again in its own energy.
  drained = 8'500'000;
  EXPECT_EQ(ring.CurrentPlanet(), 2);
  EXPECT_EQ(ring.Layout().gap_columns, 3);
  EXPECT_NEAR(ring.EnergyLeft01(), 1.0f, 1e-4);
}

// The ring has as many seats as the server's bucket, told by its configuration, whatever the
// bundled schedule says: an answer's, then the one cached from an earlier answer after a restart;
// a size the ring cannot hold leaves the bundled one.
TEST_F(DysonSystemRingTest, TheRingTakesTheServersBucketSize) {
  {
    DysonSystemRing ring(*dyson, {.cells = [this] { return cells; }, .rate = [] { return 7.0; }});
    EXPECT_EQ(ring.Layout().bucket_size, 100) << "the bundled schedule's before any answer";
    struct Case {
      Json size;
      std::int32_t seats;
    };
    for (const Case& c : {Case{8, 8}, Case{1, 8}, Case{"12", 8}, Case{2'000'000, 8}, Case{30, 30}}) {
      SCOPED_TRACE(c.size.dump());
      server.decorate = [size = c.size](const std::string&, Json& answer) {
        answer["config"] = Json{{"bucketSize", size}};
        answer["contentVersion"] = "v" + size.dump();
      };
      dyson->system().OpenBoard(nullptr, false);
      EXPECT_EQ(ring.Layout().bucket_size, c.seats);
      EXPECT_EQ(dyson->BucketSize(), c.seats);
    }
  }
  // A restart reads the configuration the state cached.
  DysonEventSystem::Sources s;
  s.functions = &server.functions();
  s.clock = {[this] { return now; }, [this] { return real; }};
  s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
  dyson.reset();
  dyson = std::make_unique<DysonEventSystem>(config, state, s);
  EXPECT_EQ(dyson->BucketSize(), 30);
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

TEST(DysonSceneLookOf, TheConfigurationsLookHeldToWhatCanBeDrawn) {
  DysonEventConfigData c;
  const DysonSceneLook built = DysonSceneLookOf(c);
  EXPECT_EQ(built.stars.size(), c.Stars.size());
  EXPECT_EQ(built.Star(1)->body, (Color{0.19f, 0.05f, 0.05f, 1}));
  EXPECT_EQ(built.Star(99)->glow, (Color{1, 0.90f, 0.50f, 1}));  // beyond the list: the last star
  EXPECT_EQ(built.other_cells.size(), c.OtherCellColors.size());
  c.Stars.clear();
  c.OtherCellColors.clear();
  c.MyCellColor = {std::nanf(""), 2, -1, 1};
  c.VisibleColumns = std::numeric_limits<float>::infinity();
  c.DefaultZoomOut = -3;
  c.PlanetSurfaceScreenY = 5;
  const DysonSceneLook l = DysonSceneLookOf(c);
  EXPECT_EQ(l.stars.size(), DysonSceneLook::DefaultStars().size());  // none configured: the scene's own
  EXPECT_TRUE(l.other_cells.empty());  // drawn in the one fall-back colour
  EXPECT_EQ(l.my_cell, (Color{1, 1, 0, 1}));
  EXPECT_FLOAT_EQ(l.visible_columns, DysonSceneLook{}.visible_columns);
  EXPECT_FLOAT_EQ(l.default_zoom_out, 1);
  EXPECT_FLOAT_EQ(l.planet_surface_screen_y, 0.9f);
}

}  // namespace
}  // namespace orv::events
