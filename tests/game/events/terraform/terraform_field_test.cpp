// The terraform planet on its grid: layouts from art and generated, the icons' pictures, and the
// field whose cells come alive with the stations' levels.
#include "game/events/terraform/terraform_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/events/terraform/planet_art_files.h"
#include "game/events/terraform/planet_icon.h"
#include "game/events/terraform/terraform_layout.h"

namespace orv::terraform {
namespace {

class QuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetSink([this](log::Level, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { log::SetSink(nullptr); }
  std::vector<std::string> lines;
};

// An art planet whose cells all sit on `station` with order values from `order_of`.
template <class F>
PlanetArtPlanet Art(int radius, int stations, F&& fill) {
  PlanetArtPlanet p = PlanetArtPlanet::Blank(radius, stations);
  for (int c = 0; c < p.Cells(); ++c) fill(p, static_cast<std::size_t>(c));
  return p;
}

int CellAt(const TerraformLayout& l, int x, int y) { return x + y * l.Size(); }

TEST(TerraformLayoutArt, PlacesTheTopRowHighest) {
  // Radius 1 on a grid of 9 (c = 4): art cell (row j, column i) lands on x = 3 + i, y = 5 - j.
  const PlanetArtPlanet art = Art(1, 2, [](PlanetArtPlanet& p, std::size_t c) {
    p.station[c] = c < 3 ? 0 : 1;
    p.order[c] = static_cast<std::uint16_t>(100 - c);
    p.alive[c] = Color32(static_cast<std::uint8_t>(c), 0, 0, 255);
    p.dead[c] = Color32(0, static_cast<std::uint8_t>(c), 0, 255);
  });
  const TerraformLayout l = TerraformLayout::FromArt(art, 9, 2);
  EXPECT_EQ(l.Size(), 9);
  EXPECT_FLOAT_EQ(l.Radius(), 1.5f);
  EXPECT_EQ(l.Center(), Vec2(4.5f, 4.5f));
  EXPECT_EQ(l.CenterCellIndex(), 4 + 4 * 9);
  EXPECT_EQ(l.PlanetCells(), 9);
  EXPECT_EQ(l.AliveColor(CellAt(l, 3, 5)).r, 0);  // art cell 0: top left
  EXPECT_EQ(l.AliveColor(CellAt(l, 5, 3)).r, 8);  // art cell 8: bottom right
  EXPECT_EQ(l.DeadColor(CellAt(l, 4, 4)).g, 4);
  EXPECT_EQ(l.StationAt(CellAt(l, 4, 5)), 0);
  EXPECT_EQ(l.StationAt(CellAt(l, 4, 4)), 1);
  EXPECT_FALSE(l.IsPlanet(CellAt(l, 2, 4)));
  EXPECT_EQ(l.AliveColor(CellAt(l, 2, 4)), Color32(0, 0, 0, 0));
  // Lower order values first: station 0 holds art cells 2, 1, 0 (orders 98, 99, 100).
  EXPECT_EQ(l.Order(0), (std::vector<int>{CellAt(l, 5, 5), CellAt(l, 4, 5), CellAt(l, 3, 5)}));
  EXPECT_EQ(l.Order(1).size(), 6u);
}

TEST(TerraformLayoutArt, EqualOrdersKeepTheArtsOrder) {
  // All one order value: each station's list is its cells in disc order, on every build.
  const PlanetArtPlanet art = Art(6, 3, [](PlanetArtPlanet& p, std::size_t c) {
    p.station[c] = static_cast<std::uint8_t>(c % 3);
    p.order[c] = c % 2 == 0 ? 7 : 3;
  });
  const TerraformLayout l = TerraformLayout::FromArt(art, 32, 3);
  for (int s = 0; s < 3; ++s) {
    const auto& order = l.Order(s);
    ASSERT_FALSE(order.empty());
    // Within each order value the cells come in scan order (top row first, left to right): for
    // grid cells that is falling y, then rising x.
    for (std::size_t k = 1; k < order.size(); ++k) {
      const int a = order[k - 1], b = order[k];
      const int ka = art.order[static_cast<std::size_t>(art.At(l.Size() / 2 + 6 - a / 32, a % 32 - (l.Size() / 2 - 6)))];
      const int kb = art.order[static_cast<std::size_t>(art.At(l.Size() / 2 + 6 - b / 32, b % 32 - (l.Size() / 2 - 6)))];
      ASSERT_LE(ka, kb);
      if (ka == kb) {
        EXPECT_TRUE(a / 32 > b / 32 || (a / 32 == b / 32 && a % 32 < b % 32)) << a << " before " << b;
      }
    }
  }
}

TEST(TerraformLayoutArt, StationsBeyondTheListsGoOnTheLast) {
  const PlanetArtPlanet art = Art(2, 3, [](PlanetArtPlanet& p, std::size_t c) { p.station[c] = c == 0 ? 255 : 0; });
  const struct {
    int stations, lists, last;
  } cases[] = {{3, 3, 2}, {1, 1, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stations);
    const TerraformLayout l = TerraformLayout::FromArt(art, 16, c.stations);
    EXPECT_EQ(l.Stations(), c.lists);
    int total = 0;
    for (int s = 0; s < l.Stations(); ++s) total += static_cast<int>(l.Order(s).size());
    EXPECT_EQ(total, 21);
    EXPECT_EQ(l.Order(c.last).size(), c.last == 0 ? 21u : 1u);
  }
}

TEST_F(QuietLog, LayoutUsesArtOnlyWhenItFits) {
  const PlanetArtPlanet r62 = PlanetArtPlanet::Blank(62, 4);
  const PlanetArtPlanet r63 = PlanetArtPlanet::Blank(63, 4);
  PlanetLayoutRequest four;
  four.planet = 3;
  four.grid_size = 128;
  four.caps = {10, 10, 10, 10};
  PlanetLayoutRequest five = four;
  five.caps.push_back(10);
  const struct {
    const char* name;
    const PlanetArtPlanet* art;
    const PlanetLayoutRequest* request;
    bool from_art;
  } cases[] = {
      {"radius 62 on 128 fits (125 <= 126)", &r62, &four, true},
      {"radius 63 on 128 does not (127 > 126)", &r63, &four, false},
      {"another station count", &r62, &five, false},
      {"no art", nullptr, &four, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    bool from_art = !c.from_art;
    const TerraformLayout l = LayoutFor(c.art, *c.request, &from_art);
    EXPECT_EQ(from_art, c.from_art);
    EXPECT_EQ(l.Stations(), static_cast<int>(c.request->caps.size()));
    if (c.from_art) {
      EXPECT_EQ(l.PlanetCells(), c.art->Cells());
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(l.Radius(), 20.5f);  // the default budget's stand-in
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("Planet 3: no planet art for its " + std::to_string(c.request->caps.size()) +
                              " generators"),
                std::string::npos)
          << lines[0];
    }
  }
}

TEST(TerraformLayoutFallback, RadiusFromTheBudget) {
  const struct {
    int grid, budget, radius;
  } cases[] = {{128, 1300, 20}, {128, 10, 3}, {128, 50, 3}, {128, 10029, 56}, {128, 1000000, 62}, {16, 1300, 6}, {3, 1300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.grid) + "/" + std::to_string(c.budget));
    EXPECT_EQ(TerraformLayout::FallbackRadius(c.grid, c.budget), c.radius);
    const TerraformLayout l = TerraformLayout::Fallback(c.grid, std::vector<int>{1}, {}, Color(0.14f, 0.13f, 0.12f, 1), c.budget);
    EXPECT_EQ(l.PlanetCells(), PlanetDiscCells(c.radius));
  }
}

TEST(TerraformLayoutFallback, SlicesFollowTheCaps) {
  const std::vector<int> caps = {10, 10, 20, 20};
  const std::vector<Color> colors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
  const TerraformLayout l = TerraformLayout::Fallback(128, caps, colors, Color(0.14f, 0.13f, 0.12f, 1), 1300);
  const int c = 64;
  // The slices start east and turn counter-clockwise (y up): 60 deg, 60 deg, 120 deg, 120 deg.
  const struct {
    int dx, dy, station;
  } probes[] = {{0, 0, 0},  {10, 1, 0},  {5, 7, 0},   {-3, 10, 1}, {-10, 2, 2},
                {-9, -5, 2}, {3, -10, 3}, {10, -1, 3}, {2, 10, 1}};
  for (const auto& p : probes) {
    SCOPED_TRACE(std::to_string(p.dx) + "," + std::to_string(p.dy));
    EXPECT_EQ(l.StationAt(CellAt(l, c + p.dx, c + p.dy)), p.station);
  }
  // Shares of a sixth, a sixth, a third and a third of the cells, to the slicing of whole cells.
  const double total = l.PlanetCells();
  const double share[] = {1.0 / 6, 1.0 / 6, 1.0 / 3, 1.0 / 3};
  for (int s = 0; s < 4; ++s) EXPECT_NEAR(l.Order(s).size() / total, share[s], 0.01) << s;
  EXPECT_EQ(l.AliveColor(CellAt(l, c, c)), Color32(255, 0, 0, 255));
  EXPECT_EQ(l.AliveColor(CellAt(l, c + 3, c - 10)), Color32(255, 255, 255, 255));  // no colour given
  EXPECT_EQ(l.DeadColor(CellAt(l, c, c)), Color32(36, 33, 31, 255));  // 0.14 * 255 = 35.7, 0.13 * 255 = 33.15
}

TEST(TerraformLayoutFallback, EachSliceWakesFromTheCentreOutwardInRowOrder) {
  const TerraformLayout l = TerraformLayout::Fallback(64, std::vector<int>{1, 1, 1}, {}, Color(0, 0, 0, 1), 400);
  const int c = 32;
  for (int s = 0; s < l.Stations(); ++s) {
    const auto& order = l.Order(s);
    for (std::size_t k = 1; k < order.size(); ++k) {
      auto d2 = [&](int cell) { return (cell % 64 - c) * (cell % 64 - c) + (cell / 64 - c) * (cell / 64 - c); };
      ASSERT_LE(d2(order[k - 1]), d2(order[k]));
      if (d2(order[k - 1]) == d2(order[k])) {
        EXPECT_LT(order[k - 1], order[k]);  // ties in the order visited
      }
    }
  }
  EXPECT_EQ(l.Order(0).front(), l.CenterCellIndex());
}

TEST(TerraformLayoutFallback, NoStationsIsOneWhiteList) {
  const TerraformLayout l = TerraformLayout::Fallback(128, {}, {}, Color(0.14f, 0.13f, 0.12f, 1), 1300);
  EXPECT_EQ(l.Stations(), 1);
  EXPECT_EQ(static_cast<int>(l.Order(0).size()), l.PlanetCells());
  EXPECT_EQ(l.AliveColor(l.CenterCellIndex()), Color32(255, 255, 255, 255));
  EXPECT_TRUE(l.Order(1).empty());
  EXPECT_TRUE(l.Order(-1).empty());
  EXPECT_FALSE(l.IsPlanet(-1));
  EXPECT_FALSE(l.IsPlanet(128 * 128));
}

TEST(TerraformColor, RoundsHalfToEven) {
  // Inputs whose product with 255 is exactly a half: 0.5 goes down to 0, 1.5 up to 2.
  const struct {
    float in;
    int out;
  } cases[] = {{0.00196078443f, 0}, {0.00588235306f, 2}, {0.5f, 128}, {-1, 0}, {2, 255}, {NAN, 0}, {1, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ToColor32Even(Color(c.in, 0, 0, 1)).r, c.out);
  }
}

TEST(PlanetIcon, ArtShowsAliveWithTheTopRowUp) {
  // Radius 1: the top art row red, the bottom blue; 48 pixels over 3 rows is 16 a row.
  const PlanetArtPlanet art = Art(1, 9, [](PlanetArtPlanet& p, std::size_t c) {
    p.alive[c] = c < 3 ? Color32(255, 0, 0, 255) : c >= 6 ? Color32(0, 0, 255, 255) : Color32(0, 255, 0, 255);
  });
  const auto px = PaintPlanetIcon(&art, 2, {});
  ASSERT_EQ(px.size(), 48u * 48u);
  EXPECT_EQ(px[47 * 48 + 24], Color32(255, 0, 0, 255));  // top row of pixels
  EXPECT_EQ(px[0 * 48 + 24], Color32(0, 0, 255, 255));   // bottom row
  EXPECT_EQ(px[24 * 48 + 24], Color32(0, 255, 0, 255));
  // Outside the disc of radius 2 the corners are clear.
  const PlanetArtPlanet r2 = Art(2, 1, [](PlanetArtPlanet& p, std::size_t c) { p.alive[c] = Color32(9, 9, 9, 255); });
  const auto px2 = PaintPlanetIcon(&r2, 1, {});
  EXPECT_EQ(px2[0], Color32(0, 0, 0, 0));
  EXPECT_EQ(px2[47 * 48 + 47], Color32(0, 0, 0, 0));
  EXPECT_EQ(px2[24 * 48 + 24], Color32(9, 9, 9, 255));
}

TEST(PlanetIcon, WithoutArtRingsOfTheStations) {
  const std::vector<Color> colors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1)};
  const auto px = PaintPlanetIcon(nullptr, 3, colors);
  EXPECT_EQ(px[24 * 48 + 24], Color32(255, 0, 0, 255));     // d 0.7: station 0
  EXPECT_EQ(px[24 * 48 + 24 + 10], Color32(0, 255, 0, 255));  // d 10.5: station 1
  EXPECT_EQ(px[24 * 48 + 24 + 20], Color32(255, 255, 255, 255));  // d 20.5: station 2, no colour
  EXPECT_EQ(px[0], Color32(0, 0, 0, 0));                          // beyond 23
  const auto none = PaintPlanetIcon(nullptr, 0, colors);
  EXPECT_EQ(none[24 * 48 + 24 + 20], Color32(255, 0, 0, 255));  // at least one ring
}

TEST(TerraformField, ShownCellsFollowTheLevel) {
  const struct {
    int share, cap;
    std::int64_t level;
    int shown;
  } cases[] = {
      {100, 25, 0, 0},   {100, 25, 1, 4}, {100, 25, 24, 96}, {100, 25, 25, 100}, {100, 25, 40, 100},
      {7, 10, 1, 0},     {7, 10, 2, 1},   {7, 10, 9, 6},     {7, 10, 10, 7},     {7, 10, -3, 0},
      {7, 0, 1, 7},      {0, 10, 5, 0},   {50000, 1000000, 999999, 49999},
      {50000, 2000000000, 1999999999, 49999},  // level x share past 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.share) + "/" + std::to_string(c.cap) + "@" + std::to_string(c.level));
    EXPECT_EQ(TerraformField::BlocksAt(c.share, c.cap, c.level), c.shown);
  }
}

// Two stations on a small fallback planet: station 0 a quarter, station 1 the rest.
class FieldTest : public QuietLog {
 protected:
  TerraformLayout Layout() {
    return TerraformLayout::Fallback(32, caps, std::vector<Color>{Color(1, 0, 0, 1), Color(0, 0, 1, 1)},
                                     Color(0.1f, 0.1f, 0.1f, 1), 300);
  }
  std::vector<int> caps = {10, 30};
};

TEST_F(FieldTest, ALevelJumpLandsEveryCellOnceInOrder) {
  auto field = TerraformField::Build(4, Layout(), caps, std::vector<int>{0, 0});
  const TerraformLayout& l = field->Layout();
  EXPECT_EQ(field->AliveCount(), 0);
  EXPECT_EQ(field->Grid().SolidCount(), l.PlanetCells());
  std::vector<std::pair<int, Vec2>> landed;
  field->BlockLanded.Connect([&](int s, Vec2 at) { landed.emplace_back(s, at); });
  field->Step(4, std::vector<int>{10, 0});
  const auto& order = l.Order(0);
  ASSERT_EQ(landed.size(), order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    EXPECT_EQ(landed[k].first, 0);
    EXPECT_EQ(landed[k].second, field->CellToWorld(order[k]));
    EXPECT_TRUE(field->IsAlive(order[k]));
  }
  EXPECT_EQ(field->TakePainted(), order);
  EXPECT_TRUE(field->TakePainted().empty());
  EXPECT_EQ(field->AliveCount(), static_cast<int>(order.size()));
  // The same level again lands nothing; a lower one kills nothing.
  field->Step(4, std::vector<int>{10, 0});
  field->Step(4, std::vector<int>{3, 0});
  EXPECT_EQ(landed.size(), order.size());
  EXPECT_EQ(field->Shown(0), static_cast<int>(order.size()));
  // Station 1 a third of the way: floor(10 x cells / 30).
  field->Step(4, std::vector<int>{10, 10});
  EXPECT_EQ(field->Shown(1), static_cast<int>(l.Order(1).size()) * 10 / 30);
  EXPECT_EQ(field->AliveCount(), field->Shown(0) + field->Shown(1));
  EXPECT_FLOAT_EQ(field->AliveFraction(), static_cast<float>(field->AliveCount()) / static_cast<float>(l.PlanetCells()));
}

TEST_F(FieldTest, SavedLevelsShowAtOnceWithoutLandings) {
  auto field = TerraformField::Build(2, Layout(), caps, std::vector<int>{5, 30});
  const TerraformLayout& l = field->Layout();
  int landed = 0;
  field->BlockLanded.Connect([&](int, Vec2) { ++landed; });
  const int s0 = static_cast<int>(l.Order(0).size()) * 5 / 10;
  EXPECT_EQ(field->Shown(0), s0);
  EXPECT_EQ(field->Shown(1), static_cast<int>(l.Order(1).size()));
  EXPECT_EQ(field->AliveCount(), s0 + static_cast<int>(l.Order(1).size()));
  EXPECT_TRUE(field->IsAlive(l.Order(0)[static_cast<std::size_t>(s0 - 1)]));
  EXPECT_FALSE(field->IsAlive(l.Order(0)[static_cast<std::size_t>(s0)]));
  EXPECT_EQ(field->Grid().SolidCount(), l.PlanetCells() - field->AliveCount());
  field->Step(2, std::vector<int>{5, 30});
  EXPECT_EQ(landed, 0);
  EXPECT_TRUE(field->TakePainted().empty());
  // Another planet's turn: the field keeps what it shows and wakes nothing.
  field->Step(3, std::vector<int>{10, 30});
  EXPECT_EQ(landed, 0);
  EXPECT_EQ(field->Shown(0), s0);
}

TEST_F(FieldTest, PositionsOfLivingCells) {
  auto field = TerraformField::Build(1, Layout(), caps, std::vector<int>{0, 0});
  const Vec2 centre = field->WorldCenter();
  EXPECT_EQ(centre, Vec2(0.5f, 0.5f));  // cell (16, 16) of 32, one world unit a cell
  EXPECT_FLOAT_EQ(field->WorldHalfSide(), field->Radius() + 1.0f);
  for (int s : {-1, 0, 1, 2}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(field->NewestBlockWorld(s), centre);
    EXPECT_FALSE(field->RandomAliveCell(s).has_value());
  }
  field->Step(1, std::vector<int>{3, 0});
  const auto& order = field->Layout().Order(0);
  const int shown = field->Shown(0);
  ASSERT_GT(shown, 1);
  EXPECT_EQ(field->NewestBlockWorld(0), field->CellToWorld(order[static_cast<std::size_t>(shown - 1)]));
  EngineRandom::InitState(5);
  std::set<std::pair<float, float>> seen;
  for (int k = 0; k < 200; ++k) {
    const auto at = field->RandomAliveCell(0);
    ASSERT_TRUE(at.has_value());
    seen.insert({at->x, at->y});
  }
  std::set<std::pair<float, float>> alive;
  for (int k = 0; k < shown; ++k) {
    const Vec2 w = field->CellToWorld(order[static_cast<std::size_t>(k)]);
    alive.insert({w.x, w.y});
  }
  EXPECT_EQ(seen, alive);  // every living cell drawn, and nothing else
}

TEST_F(FieldTest, PlanetWithoutStations) {
  auto field = TerraformField::Build(1, TerraformLayout::Fallback(2, {}, {}, Color(0, 0, 0, 1), 10), {}, {});
  EXPECT_EQ(field->Layout().Stations(), 1);
  EXPECT_EQ(field->TotalCells(), 1);  // a grid of 2 holds its centre cell alone
  EXPECT_FLOAT_EQ(field->AliveFraction(), 0.0f);
  // No levels: the lone station stays at 0; a level shows its cap's worth (a missing cap is 1).
  field->Step(1, {});
  EXPECT_EQ(field->AliveCount(), 0);
  field->Step(1, std::vector<int>{1});
  EXPECT_EQ(field->AliveCount(), 1);
  EXPECT_FLOAT_EQ(field->AliveFraction(), 1.0f);
}

TEST_F(QuietLog, ShippedArtFitsItsRoute) {
  // Every planet of the shipped art is drawn from its art on the default grid.
  const auto file = PlanetArtFiles::Load(PlanetArtFiles::BuildTreePath());
  ASSERT_FALSE(file.refused);
  for (int k = 1; k <= file.art.Count(); ++k) {
    SCOPED_TRACE(k);
    const PlanetArtPlanet* p = file.art.Get(k);
    PlanetLayoutRequest request;
    request.planet = k;
    request.caps.assign(static_cast<std::size_t>(p->stations), 100);
    bool from_art = false;
    const TerraformLayout l = LayoutFor(p, request, &from_art);
    EXPECT_TRUE(from_art);
    for (int s = 0; s < l.Stations(); ++s) EXPECT_FALSE(l.Order(s).empty()) << "station " << s;
  }
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace orv::terraform
