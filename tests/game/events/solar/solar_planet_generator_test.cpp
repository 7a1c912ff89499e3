// The stop planets: the crater rule, the seeds and hashes the shapes rest on, and that a stop's
// planet is the same every time it is generated.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/events/solar/solar_planet_generator.h"

namespace orv::events {
namespace {

using G = SolarPlanetGenerator;

// The event's stops as the generator reads them: a few named stops, then "Supernova" whose health
// triples per stage.
class FakeStops : public SolarStopSource {
 public:
  std::map<std::int32_t, SolarStopPlanet> Named;
  SolarStopPlanet Supernova;
  const SolarStopPlanet* StopDef(std::int32_t stop) const override {
    auto it = Named.find(stop);
    return it != Named.end() ? &it->second : &Supernova;
  }
  BigDouble StopTotalHp(std::int32_t stop) const override {
    auto it = Named.find(stop);
    if (it != Named.end()) return BigDouble(std::max(1.0, it->second.TotalHp));
    return BigDouble(8.7e11) * BigDouble(std::pow(3.0, std::max(0, stop - 11)));
  }
};

SolarStopPlanet Pluto() {
  SolarStopPlanet p;
  p.Name = "Pluto";
  p.Pattern = SolarPlanetPattern::Craters;
  p.RadiusCells = 20;
  p.TotalHp = 12000;
  p.CoreToEdgeHpRatio = 8;
  p.GoldPercent = 0.6f;
  p.ExplosivePercent = 0.3f;
  p.Shading = 0.07f;
  p.Regions = {{"Plains", {0.17f, 0.12f, 0.07f, 1}, {1, 0.7f, 0.4f, 1}},
               {"Crater Rim", {0.12f, 0.07f, 0.04f, 1}, {1, 0.55f, 0.24f, 1}},
               {"Heart", {0.28f, 0.21f, 0.12f, 1}, {1, 0.87f, 0.6f, 1}}};
  return p;
}

FakeStops Trip() {
  FakeStops s;
  s.Named[1] = Pluto();
  SolarStopPlanet saturn;
  saturn.Name = "Saturn";
  saturn.Pattern = SolarPlanetPattern::Ringed;
  saturn.RadiusCells = 26;
  saturn.TotalHp = 7e7;
  saturn.RingRadii = {1.4f, 2.3f};
  saturn.RingGapAt = 0.6f;
  saturn.RingGapWidth = 0.08f;
  saturn.Regions.resize(5);
  saturn.Regions[3].GoldPercent = 3;
  saturn.Regions[4].GoldPercent = 3;
  s.Named[4] = saturn;
  s.Supernova.Name = "Supernova";
  s.Supernova.Pattern = SolarPlanetPattern::Star;
  s.Supernova.RadiusCells = 60;
  s.Supernova.CoreToEdgeHpRatio = 6;
  s.Supernova.TotalHp = 0;
  s.Supernova.Regions.resize(5);
  return s;
}

TEST(SolarPlanetGenerator, CraterRule) {
  // Two craters at the centre and at (10, 0), each of radius 10: a floor inside 7.2, a rim to 10.
  const std::vector<G::Crater> craters{{0, 0, 10}, {10, 0, 10}};
  struct Case {
    float dx, dy;
    std::int32_t n, region;
    const char* why;
  };
  for (const Case& c : {
           Case{0, 0, 3, 2, "floor of the first crater"},
           Case{0, 0, 2, 0, "a floor needs three regions, and it still ends the search"},
           Case{7.1f, 0, 3, 2, "just inside 0.72 R"},
           Case{-7.3f, 0, 3, 1, "just outside 0.72 R is rim"},
           Case{-9.9f, 0, 2, 1, "rim with two regions"},
           Case{-9.9f, 0, 1, 0, "a rim needs two regions"},
           Case{-10, 0, 3, 0, "R itself is outside"},
           Case{8, 0, 3, 1, "rim of the first crater decides before the second's floor"},
           Case{14, 0, 3, 2, "only the second crater holds it: its floor"},
           Case{19.9f, 0, 3, 1, "the second crater's rim"},
           Case{0, 15, 3, 0, "no crater"},
       }) {
    EXPECT_EQ(G::CraterRegion(c.dx, c.dy, craters, c.n), c.region) << c.why;
  }
  // The first deciding crater ends the search, in list order.
  const std::vector<G::Crater> reversed{{10, 0, 10}, {0, 0, 10}};
  EXPECT_EQ(G::CraterRegion(8, 0, reversed, 3), 2) << "now the floor of (10, 0) comes first";
}

TEST(SolarPlanetGenerator, SeedsAndHashes) {
  struct Case {
    std::int32_t stop;
    const char* name;
    std::int32_t seed;
  };
  for (const Case& c : {Case{1, "Pluto", 1792374548}, Case{4, "Saturn", 235229688}, Case{11, "Supernova", 2123380337},
                        Case{12, "Supernova", 711095394}})
    EXPECT_EQ(G::SeedFor(c.stop, c.name), c.seed) << c.stop << " " << c.name;
  EXPECT_GE(G::SeedFor(-5, "\xC3\xA9toile"), 0) << "the sign bit is cleared";
  EXPECT_FLOAT_EQ(G::Hash01(1, 0, 0), 1339862.0f / 16777215.0f);
  EXPECT_EQ(G::Hash01(0, 0, 0), 0.0f);
}

TEST(SolarPlanetGenerator, AStopIsTheSamePlanetEveryTime) {
  const FakeStops trip = Trip();
  for (std::int32_t stop : {1, 4, 11}) {
    const auto a = G::Generate(&trip, stop, 160, 1.5f);
    const auto b = G::Generate(&trip, stop, 160, 1.5f);
    EXPECT_EQ(a.Hp, b.Hp) << stop;
    EXPECT_EQ(a.Kinds, b.Kinds) << stop;
    EXPECT_EQ(a.Base, b.Base) << stop;
    EXPECT_EQ(a.Flash, b.Flash) << stop;
    EXPECT_EQ(a.OuterRadiusCells, b.OuterRadiusCells) << stop;
    EXPECT_EQ(a.OuterRadiusCells, G::OuterRadiusFor(&trip, stop, 160)) << stop;
  }
  // Supernova stages share a name but not a planet.
  const auto s11 = G::Generate(&trip, 11, 160, 1);
  const auto s12 = G::Generate(&trip, 12, 160, 1);
  EXPECT_NE(s11.Kinds, s12.Kinds);
  EXPECT_NE(s11.Base, s12.Base);
}

TEST(SolarPlanetGenerator, PlutoOnTheDefaultGrid) {
  const FakeStops trip = Trip();
  const auto p = G::Generate(&trip, 1, 128, 1);
  EXPECT_EQ(G::Craters(20, G::SeedFor(1, "Pluto")).size(), 6u);
  const int w = 64;
  double sum = 0;
  int body = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const double hp = p.Hp[static_cast<std::size_t>(x + y * 128)];
      const double d = std::hypot(x - w, y - w);
      EXPECT_EQ(hp > 0, d <= 20.5) << x << "," << y;
      if (hp <= 0) {
        EXPECT_EQ(p.Base[static_cast<std::size_t>(x + y * 128)], Color::clear());
        EXPECT_EQ(p.Kinds[static_cast<std::size_t>(x + y * 128)], 0);
      }
      sum += hp;
      body += hp > 0;
    }
  }
  EXPECT_NEAR(sum, 12000, 1e-6);
  EXPECT_NEAR(p.TotalHp.ToDouble(), 12000, 1e-6);
  EXPECT_NEAR(p.Hp[static_cast<std::size_t>(w + w * 128)] / p.Hp[static_cast<std::size_t>(w + 20 + w * 128)], 8, 1e-9)
      << "the centre weighs the core-to-edge ratio times the edge";
  EXPECT_EQ(p.OuterRadiusCells, 20);
  EXPECT_GT(body, 1000);
}

TEST(SolarPlanetGenerator, EdgeCases) {
  FakeStops trip = Trip();
  // Radii clipped to the grid and raised to 4.
  trip.Named[2].RadiusCells = 500;
  trip.Named[3].RadiusCells = 1;
  EXPECT_EQ(G::Generate(&trip, 2, 64, 1).OuterRadiusCells, 31);
  EXPECT_EQ(G::Generate(&trip, 3, 64, 1).OuterRadiusCells, 4);
  EXPECT_EQ(G::OuterRadiusFor(&trip, 3, 64), 4);

  // Saturn has rings beyond its body; with two regions it has none.
  const auto saturn = G::Generate(&trip, 4, 160, 1);
  EXPECT_GT(saturn.OuterRadiusCells, 26);
  auto& bare = trip.Named[4];
  bare.Regions.resize(2);
  const auto ringless = G::Generate(&trip, 4, 160, 1);
  EXPECT_EQ(ringless.OuterRadiusCells, 26);
  EXPECT_EQ(G::OuterRadiusFor(&trip, 4, 160), 26);

  // A moon of an out-of-range region takes the last region; one beyond the edge is pulled in.
  SolarStopPlanet moon = Pluto();
  moon.Name = "Moon";
  moon.Pattern = SolarPlanetPattern::Plain;
  moon.Satellites = {{500, 0, 3, 9}};
  trip.Named[5] = moon;
  const auto m = G::Generate(&trip, 5, 64, 1);
  EXPECT_EQ(m.OuterRadiusCells, 31);
  const std::size_t moon_cell = static_cast<std::size_t>(32 + 27 + 32 * 64);  // dist = 31 - 3 - 1
  EXPECT_GT(m.Hp[moon_cell], 0);
  EXPECT_EQ(m.Flash[moon_cell], moon.Regions[2].Flash);

  // Gold frequency 0 leaves only explosives; a huge stage caps cell HP at 1e300.
  const auto nogold = G::Generate(&trip, 1, 128, 0);
  int gold = 0, expl = 0;
  for (auto k : nogold.Kinds) gold += k == 3, expl += k == 1;
  EXPECT_EQ(gold, 0);
  EXPECT_GT(expl, 0);
  const auto deep = G::Generate(&trip, 700, 128, 1);
  double top = 0;
  for (double hp : deep.Hp) top = std::max(top, hp);
  EXPECT_LE(top, 1e300);
  EXPECT_GT(top, 1e299);

  // Without a configuration: the record defaults, 10000 HP.
  const auto plain = G::Generate(nullptr, 3, 128, 1);
  EXPECT_NEAR(plain.TotalHp.ToDouble(), 10000, 1e-6);
  EXPECT_EQ(plain.OuterRadiusCells, G::OuterRadiusFor(nullptr, 3, 128));
}

}  // namespace
}  // namespace orv::events
