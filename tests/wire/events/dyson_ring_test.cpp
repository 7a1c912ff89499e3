// The Dyson ring's shared arithmetic, the Dyson and exoplanet records beyond every mode's, and the
// shipped schedule's entries of both modes.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "wire/events/dyson_ring.h"
#include "wire/events/dyson_wire.h"
#include "wire/events/events_config.h"
#include "wire/events/exoplanet_wire.h"
#include "wire/events/utc_day.h"

namespace orv::events {
namespace {

TEST(DysonRing, StarsAndTheirEnergy) {
  const DysonPlanetsParams p;
  const double before[] = {0, 8'500'000, 34'000'000, 76'500'000, 136'000'000};
  for (int star = 1; star <= 5; ++star) EXPECT_DOUBLE_EQ(DysonRing::EnergyBefore(p, star), before[star - 1]) << star;
  struct Case {
    double total;
    int star;
  };
  const Case cases[] = {{0, 1},          {-5, 1},         {std::nan(""), 1}, {8'499'999, 1},
                        {8'500'000, 2},  {33'999'999, 2}, {34'000'000, 3},   {std::numeric_limits<double>::infinity(), DysonRing::kMaxPlanet},
                        {136'000'001, 5}};
  for (const Case& c : cases) EXPECT_EQ(DysonRing::PlanetAt(p, c.total), c.star) << c.total;
}

TEST(DysonRing, HeightsColumnsCapacityAndGapRoom) {
  DysonPlanetsParams p;
  p.heights = {4, 5};
  p.height_step_after = 2;
  EXPECT_EQ(DysonRing::HeightOf(p, 1), 4);
  EXPECT_EQ(DysonRing::HeightOf(p, 2), 5);
  EXPECT_EQ(DysonRing::HeightOf(p, 4), 9);
  EXPECT_EQ(DysonRing::HeightOf(p, 0), 4);
  p.height_step_after = -3;
  EXPECT_EQ(DysonRing::HeightOf(p, 4), 5);
  p.heights.clear();
  EXPECT_EQ(DysonRing::HeightOf(p, 7), 4);

  const DysonRingParams r;
  EXPECT_EQ(DysonRing::HomeColumnsAt(r, 1), 6);
  EXPECT_EQ(DysonRing::HomeColumnsAt(r, 9), 6);
  EXPECT_EQ(DysonRing::GapColumnsAt(r, 1), 2);
  EXPECT_EQ(DysonRing::GapColumnsAt(r, 3), 4);  // one column wider per later star
  DysonRingParams third = r;
  third.gap_per_planet = 0.5f;
  EXPECT_EQ(DysonRing::GapColumnsAt(third, 2), 2);
  EXPECT_EQ(DysonRing::GapColumnsAt(third, 3), 3);

  // Columns as received from anywhere stay within a ring that can be drawn.
  DysonRingParams wide;
  wide.home_columns = std::numeric_limits<std::int32_t>::max();
  wide.home_per_planet = 1e30f;
  EXPECT_EQ(DysonRing::HomeColumnsAt(wide, 5), 1'000'000);
  wide.gap_per_planet = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(DysonRing::GapColumnsAt(wide, 5), 2);

  EXPECT_EQ(DysonRing::Capacity(0, 0, 6, 4), 24);
  EXPECT_EQ(DysonRing::Capacity(5, 3, 6, 4), 32);
  // Two columns of four: the left seat's 5 and the right seat's 3 fill the gap.
  EXPECT_EQ(DysonRing::GapFree(5, 3, 2, 4), 0);
  EXPECT_EQ(DysonRing::GapFree(4, 0, 2, 4), 4);
  EXPECT_EQ(DysonRing::GapFree(9, 3, 2, 4), 0);  // never below none
}

TEST(DysonRingLayout, ColumnsSeatsAndAnchors) {
  const DysonRingLayout l = DysonRingLayout::At(DysonRingParams{}, 100, 1);
  EXPECT_EQ(l, (DysonRingLayout{100, 6, 2}));
  struct Case {
    const char* what;
    double got, want;
  };
  const Case cases[] = {
      {"sector", static_cast<double>(l.SectorColumns()), 8},  {"total", static_cast<double>(l.TotalColumns()), 800},
      {"home 99", static_cast<double>(l.HomeStart(99)), 792}, {"left gap of 0", static_cast<double>(l.LeftGapOf(0)), 99},
      {"right gap of 7", static_cast<double>(l.RightGapOf(7)), 7},
      {"anchor 1", l.SeatAnchor(1), 10.5},                    {"capacity", static_cast<double>(l.Capacity(0, 0, 4)), 24},
      {"gap 99 index 1", static_cast<double>(l.GapColumn(99, 1)), 799},
      {"star 3 gap", static_cast<double>(DysonRingLayout::At(DysonRingParams{}, 100, 3).gap_columns), 4},
      {"bucket of one", static_cast<double>(DysonRingLayout::At(DysonRingParams{}, 1, 1).bucket_size), 2},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
  // An even home block anchors on the left of its two middle columns, an odd one on its middle.
  EXPECT_FLOAT_EQ((DysonRingLayout{10, 5, 0}).SeatAnchor(0), 2.5f);
  // A ring too wide to draw keeps its seats and is cut to what can be drawn.
  DysonRingParams wide;
  wide.home_columns = 900'000;
  const DysonRingLayout cut = DysonRingLayout::At(wide, 100, 1);
  EXPECT_LE(std::int64_t{cut.bucket_size} * cut.SectorColumns(), DysonRing::kMaxColumns);
  EXPECT_EQ(cut.TotalColumns(), DysonRing::kMaxColumns);
}

TEST(DysonRingLayout, HomeOrderGrowsOutwardFromTheMiddleColumn) {
  const std::vector<DysonCell> want = {{2, 0}, {3, 0}, {1, 0}, {2, 1}, {3, 1}, {1, 1}, {4, 0}, {0, 0},
                                       {4, 1}, {0, 1}, {2, 2}, {3, 2}, {1, 2}, {5, 0}, {4, 2}, {0, 2},
                                       {5, 1}, {2, 3}, {3, 3}, {1, 3}, {5, 2}, {4, 3}, {0, 3}, {5, 3}};
  EXPECT_EQ(DysonHomeOrder(6, 4), want);
  EXPECT_EQ(DysonHomeOrder(3, 1), (std::vector<DysonCell>{{1, 0}, {2, 0}, {0, 0}}));
  EXPECT_EQ(DysonHomeOrder(6, 4), want);  // the cache follows the size asked for
  EXPECT_TRUE(DysonHomeOrder(1 << 20, 8).empty());
}

TEST(DysonRingLayout, GapClaimsStackWithoutOverlapAndCellsFillInOrder) {
  const DysonRingLayout l{100, 6, 2};
  // Seat 0 claims five cells of gap 0 from its start, seat 1 three from its end.
  std::vector<DysonCell> left, right;
  for (int i = 0; i < 5; ++i) left.push_back(l.GapCell(0, true, i, 4, 0));
  for (int i = 0; i < 3; ++i) right.push_back(l.GapCell(0, false, i, 4, 5));
  EXPECT_EQ(left, (std::vector<DysonCell>{{6, 0}, {6, 1}, {6, 2}, {6, 3}, {7, 0}}));
  EXPECT_EQ(right, (std::vector<DysonCell>{{7, 1}, {7, 2}, {7, 3}}));
  EXPECT_EQ(l.GapFree(5, 3, 4), 0);
  // The last gap wraps past the ring's end onto column 799 and before it.
  EXPECT_EQ(l.GapCell(99, true, 4, 4, 0), (DysonCell{799, 0}));

  struct Case {
    const char* what;
    std::int32_t seat;
    std::int64_t claim_l, claim_r, cells, left_claim_r;
    std::size_t count;
    std::vector<DysonCell> tail;  // the cells after the home block
  };
  const Case cases[] = {
      {"home then right then left", 3, 1, 3, 26, 0, 26, {{30, 0}, {23, 0}}},
      {"left stacks over the neighbour's part column", 3, 2, 0, 26, 5, 26, {{23, 1}, {23, 2}}},
      {"cells past the capacity are not listed", 3, 1, 3, 500, 0, 28, {{30, 0}, {23, 0}, {30, 1}, {30, 2}}},
      {"seat 0 fills the last gap", 0, 1, 0, 25, 0, 25, {{799, 0}}},
      {"claims beyond a gap are held to it", 3, 1'000'000'000'000, 0, 40, 0, 32,
       {{23, 0}, {23, 1}, {23, 2}, {23, 3}, {22, 0}, {22, 1}, {22, 2}, {22, 3}}},
      {"a few home cells", 2, 5, 5, 3, 0, 3, {}},
      {"no seat", -1, 0, 0, 24, 0, 0, {}},
      {"a seat beyond the bucket", 100, 0, 0, 24, 0, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<DysonCell> got;
    l.FillCells(c.seat, c.claim_l, c.claim_r, c.cells, 4, c.left_claim_r, got);
    ASSERT_EQ(got.size(), c.count) << c.what;
    const std::size_t home = std::min<std::size_t>(got.size(), 24);
    for (std::size_t i = 0; i < home; ++i) {
      EXPECT_EQ(got[i].column, c.seat * 8 + DysonHomeOrder(6, 4)[i].column) << c.what << " " << i;
    }
    const std::vector<DysonCell> tail(got.begin() + static_cast<std::ptrdiff_t>(home), got.end());
    EXPECT_EQ(tail, c.tail) << c.what;
  }
}

TEST(DysonWire, SeatsClaimsAndConfigurationRoundTrip) {
  const DysonSeatRecord seat{7, 1000, 3, 1'800'000'000, 5, 4};
  Json row = {{"userId", "u1"}};
  DysonWire::PutSeat(row, seat);
  EXPECT_EQ(DysonWire::ReadSeat(row, nullptr), seat);
  // The drain at a time, frozen at the window's end.
  EXPECT_DOUBLE_EQ(seat.DrainedAt(seat.at + 10, seat.at + 5), 1015);
  EXPECT_DOUBLE_EQ(seat.DrainedAt(seat.at + 10, 0), 1030);
  EXPECT_DOUBLE_EQ(seat.DrainedAt(seat.at - 10, 0), 1000);
  // A row without ring members has no seat.
  EXPECT_EQ(DysonWire::ReadSeat(Json::object(), nullptr)->seat, -1);
  std::string bad;
  EXPECT_FALSE(DysonWire::ReadSeat(Json{{"seat", "3"}}, &bad));
  EXPECT_EQ(bad, "seat");

  const DysonClaimOutcome claim{"left", true, false, false, 3};
  EXPECT_EQ(DysonWire::ReadClaim(DysonWire::ClaimJson(claim), nullptr), claim);
  Json board = {{"success", true}};
  DysonWire::PutBoard(board, {4, claim});
  const auto fields = DysonWire::ReadBoard(board, nullptr);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->planet, 4);
  EXPECT_EQ(fields->claim, claim);
  EXPECT_EQ(DysonWire::ReadBoard(Json::object(), nullptr)->planet, 1);
  EXPECT_FALSE(DysonWire::ReadBoard(Json{{"claim", true}}, nullptr));
  EXPECT_FALSE(DysonWire::ReadBoard(Json{{"claim", {{"granted", "yes"}}}}, nullptr));
  Json result = {{"key", "2026-11-03"}};
  DysonWire::PutResultPlanet(result, 7);
  EXPECT_EQ(DysonWire::ReadResultPlanet(result, nullptr), 7);
  EXPECT_EQ(DysonWire::ReadResultPlanet(Json::object(), nullptr), 1);

  Json submit = Json::object();
  DysonWire::PutSubmit(submit, {12.5, 4, "right"});
  const auto read = DysonWire::ReadSubmit(submit, nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->claim, "right");
  EXPECT_DOUBLE_EQ(read->drained, 12.5);
  EXPECT_FALSE(DysonWire::ReadSubmit(Json{{"claim", 1}}, nullptr));

  DysonRingParams ring;
  ring.gap_columns = 3;
  ring.gap_per_planet = 0.5f;
  EXPECT_EQ(DysonWire::ReadRing(DysonWire::RingJson(ring), nullptr), ring);
  DysonPlanetsParams planets;
  planets.heights = {5, 6};
  planets.first_energy = 1e6;
  EXPECT_EQ(DysonWire::ReadPlanets(DysonWire::PlanetsJson(planets), nullptr), planets);
  // Heights received replace the default one; none received keep it.
  EXPECT_EQ(DysonWire::ReadPlanets(Json::object(), nullptr)->heights, std::vector<std::int32_t>{4});
  EXPECT_EQ(DysonWire::ReadPlanets(Json{{"heights", {5, 6}}}, nullptr)->heights, (std::vector<std::int32_t>{5, 6}));
  EXPECT_FALSE(DysonWire::ReadPlanets(Json{{"heights", {5, "6"}}}, nullptr));
  // A growth beyond a float's range is refused, not narrowed.
  EXPECT_FALSE(DysonWire::ReadRing(Json{{"gapPerPlanet", 1e300}}, &bad));
  EXPECT_EQ(bad, "gapPerPlanet");
}

TEST(ExoplanetWire, SeatsAndOrbitsRoundTrip) {
  Json row = Json::object();
  ExoplanetWire::PutSeat(row, {4, 7});
  EXPECT_EQ(ExoplanetWire::ReadSeat(row, nullptr), (ExoplanetSeatRecord{4, 7}));
  EXPECT_EQ(ExoplanetWire::ReadSeat(Json::object(), nullptr)->seat, -1);
  Json body = Json::object();
  ExoplanetWire::PutSubmitOrbits(body, 3);
  EXPECT_EQ(ExoplanetWire::ReadSubmitOrbits(body, nullptr), 3);
  EXPECT_EQ(ExoplanetWire::ReadSubmitOrbits(Json::object(), nullptr), 0);
  std::string bad;
  EXPECT_FALSE(ExoplanetWire::ReadSubmitOrbits(Json{{"orbits", 2.5}}, &bad));
  EXPECT_EQ(bad, "orbits");
  Json result = Json::object();
  ExoplanetWire::PutResultOrbits(result, 5);
  EXPECT_EQ(ExoplanetWire::ReadResultOrbits(result, nullptr), 5);
  EXPECT_EQ(ExoplanetWire::ReadResultOrbits(Json::object(), nullptr), 0);
  EXPECT_FALSE(ExoplanetWire::ReadResultOrbits(Json{{"orbits", "5"}}, nullptr));
}

// Both modes' entries of the shipped schedule, read as the client's windows are made: 72 hours
// from 00:00 UTC on the weekday slot's Tuesday, joins closing 30 minutes before the end.
TEST(EventsConfig, TheShippedDysonAndExoplanetEntries) {
  std::string error;
  const auto c = LoadEventsConfig(std::string(ORV_SOURCE_DIR) + "/assets/server/events.json", &error);
  ASSERT_TRUE(c) << error;
  const std::int64_t tue = *ParseDay("2026-11-03");
  const auto lineup = c->Lineup();
  for (const EventModeId id : {EventModeId::Dyson, EventModeId::Exoplanet}) {
    const ModeConfig& m = c->Of(id);
    EXPECT_TRUE(m.enabled);
    EXPECT_FALSE(m.schedule.rolling);
    EXPECT_EQ(m.schedule.rolling_anchor_date_utc, "2026-10-26");
    EXPECT_EQ(m.bucket_size, 100);
    EXPECT_EQ(m.bands.size(), 7u);
    const EventSchedule s = c->ScheduleOf(id);
    EXPECT_EQ(s.EndsAtForKey("2026-11-03"), tue + 3 * 86400);  // Friday 00:00
    EXPECT_EQ(s.EndsAtForKey("aon-2026-11-03"), tue);
    // Held on its Tuesday (as a joined window is), it runs to Friday and closes joins on Thursday at 23:30.
    const EventWindow w = s.WindowAt(tue + 3600, {false, "2026-11-03", &lineup});
    EXPECT_TRUE(w.IsActive);
    EXPECT_EQ(w.EndsAt, tue + 3 * 86400);
    EXPECT_EQ(w.JoinClosesAt, tue + 3 * 86400 - 1800);
    EXPECT_FALSE(w.JoinOpen(w.JoinClosesAt));
    EXPECT_EQ(s.SlotParam(w), std::string("weekday"));
  }
  // Every weekday slot of the line-up runs one of the two.
  for (int week = 0; week < 4; ++week) {
    const std::int64_t at = tue + week * 7 * 86400 + 3600;
    const bool dyson = c->ScheduleOf(EventModeId::Dyson).WindowAt(at, {false, "", &lineup}).IsActive;
    const bool exo = c->ScheduleOf(EventModeId::Exoplanet).WindowAt(at, {false, "", &lineup}).IsActive;
    EXPECT_NE(dyson, exo) << week;
  }
  // The ring and stars the server sends are those of the file (its built-in values here).
  const Json config = c->ServerConfigJson(EventModeId::Dyson);
  EXPECT_EQ(DysonWire::ReadRing(config.at("ring"), nullptr), c->dyson_ring);
  EXPECT_EQ(DysonWire::ReadPlanets(config.at("planets"), nullptr), c->dyson_planets);
  EXPECT_FALSE(c->ServerConfigJson(EventModeId::Exoplanet).contains("ring"));
}

TEST(EventsConfig, TheRingAndStarsAreReadAndBounded) {
  std::string error;
  const auto c = ParseEventsConfig(
      R"({"dyson": {"ring": {"gapColumns": 3, "gapPerPlanet": 0.5}, "planets": {"firstEnergy": 1000, "heights": [4, 6]}}})",
      &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->dyson_ring.gap_columns, 3);
  EXPECT_FLOAT_EQ(c->dyson_ring.gap_per_planet, 0.5f);
  EXPECT_EQ(c->dyson_ring.home_columns, 6);
  EXPECT_DOUBLE_EQ(c->dyson_planets.first_energy, 1000);
  EXPECT_EQ(c->dyson_planets.heights, (std::vector<std::int32_t>{4, 6}));
  for (const char* bad :
       {R"({"dyson": {"ring": []}})", R"({"dyson": {"ring": {"homeColumns": 0}}})",
        R"({"dyson": {"ring": {"gapColumns": 1000}}})", R"({"dyson": {"planets": {"firstEnergy": 0}}})",
        R"({"dyson": {"planets": {"energyExponent": 0.01}}})", R"({"dyson": {"planets": {"heights": []}}})",
        R"({"dyson": {"planets": {"heights": [4, 0]}}})", R"({"dyson": {"planets": {"heights": "4"}}})"})
    EXPECT_FALSE(ParseEventsConfig(bad, &error)) << bad;
}

}  // namespace
}  // namespace orv::events
