// The astronomy sky: floors and positions, the mesh routines, taps, and the screen's rules for
// the next star, the default selection, what blocks a star and what a purchase selects.
#include <gtest/gtest.h>

#include <cmath>

#include "game/satellites/sky_layout.h"
#include "tests/game/satellites/satellite_fixture.h"

namespace orv::test {
namespace {

using namespace satellites;

SkyConstellation OneStar(const std::string& id, int floor) {
  SkyConstellation c;
  c.Id = id;
  c.Floor = floor;
  c.Stars = {{"only", id + ".only", SkyStarKind::Keystone, 0.5f, 0.5f, 5, SkyStarEffect::Satellite, 0}};
  return c;
}

TEST(SkyLayoutTest, FloorsStackFromTheBottom) {
  SatelliteConfigData one;
  one.Constellations = {OneStar("solo", 1)};
  const SatelliteConfig solo_cfg(one);
  const SkyLayout solo(solo_cfg);
  EXPECT_FLOAT_EQ(solo.Height(), 370);
  const SkyConstellation* c = &solo_cfg.Data().Constellations[0];
  EXPECT_EQ(solo.StarPosition(c, c->Stars[0]), (Vec2{240, 270}));
  EXPECT_EQ(solo.LabelPosition(c), (Vec2{240, 312 - 3.5f}));
  EXPECT_EQ(solo.ZenithPosition(), (Vec2{240, 100}));

  SatelliteConfigData two;
  two.Constellations = {SmallConstellation("l", {}, "", 1), SmallConstellation("r", {}, "", 1)};
  two.Constellations[0].Position = SkyPosition::Left;
  two.Constellations[1].Position = SkyPosition::Right;
  const SatelliteConfig pair_cfg(two);
  const SkyLayout pair(pair_cfg);
  EXPECT_FLOAT_EQ(pair.Height(), 478);
  for (int i = 0; i < 2; ++i) {
    const SkyLayout::Slot* s = pair.SlotOf(&pair_cfg.Data().Constellations[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->Box, 168);
    EXPECT_FLOAT_EQ(s->Cx, i == 0 ? 122 : 358);
    EXPECT_FLOAT_EQ(s->Y0, 234);
    EXPECT_FLOAT_EQ(s->LabelY, 436);
  }
  // A star's unit box maps with Y upwards: (0, 1) is the box's top-left corner.
  const SkyConstellation* l = &pair_cfg.Data().Constellations[0];
  EXPECT_EQ(pair.StarPosition(l, SkyStar{"", "", SkyStarKind::Star, 0, 1}), (Vec2{38, 234}));
  EXPECT_EQ(pair.StarPosition(l, SkyStar{"", "", SkyStarKind::Star, 1, 0}), (Vec2{206, 402}));

  // A floor of one boxed constellation is centred whatever its position; floors in order upwards.
  SatelliteConfigData stacked;
  stacked.Constellations = {SmallConstellation("upper", {}, "", 1), OneStar("lower", 1)};
  stacked.Constellations[0].Floor = 2;
  stacked.Constellations[0].Position = SkyPosition::Left;
  const SatelliteConfig st_cfg(stacked);
  const SkyLayout st(st_cfg);
  EXPECT_FLOAT_EQ(st.Height(), 200 + 170 + 300);
  EXPECT_FLOAT_EQ(st.SlotOf(&st_cfg.Data().Constellations[0])->Cx, 240);
  EXPECT_FLOAT_EQ(st.SlotOf(&st_cfg.Data().Constellations[0])->Box, 190);
  EXPECT_GT(st.StarPosition(&st_cfg.Data().Constellations[1], st_cfg.Data().Constellations[1].Stars[0]).y,
            st.LabelPosition(&st_cfg.Data().Constellations[0]).y);
}

TEST(SkyLayoutTest, LabelsSlideClearOfTheLinksInsideTheSky) {
  // A segment against a box: crossing, touching a corner, beside it, and a vertical one.
  struct Hit { Vec2 a, b; bool hits; } hits[] = {
      {{0, 5}, {20, 5}, true}, {{-5, -5}, {0, 0}, true}, {{11, 0}, {20, 10}, false}, {{5, -20}, {5, -1}, false},
      {{5, -20}, {5, 30}, true}, {{-10, 20}, {20, -10}, true}, {{-10, 31}, {31, -10}, false}};
  for (const Hit& h : hits)
    EXPECT_EQ(SkyLayout::SegmentHitsBox(h.a, h.b, {0, 0}, {10, 10}), h.hits) << h.a.x << "," << h.a.y << " " << h.b.x << "," << h.b.y;

  // The shipped sky: every plate of the width it needs clears every link and stays on the sky.
  const SatelliteConfig shipped = LoadSatelliteConfig(ORV_SOURCE_DIR "/assets");
  const SkyLayout sky(shipped);
  ASSERT_FALSE(sky.Links().empty());
  // Narrow plates always find a clear place; a wide one either does or is reported as crossed,
  // left where it was (the view then breaks it over two lines).
  auto check = [&](Vec2 at, float half, bool must_clear, const std::string& what) {
    const Vec2 p = sky.ClearOfLinks(at, {half, 8});
    EXPECT_FLOAT_EQ(p.y, at.y) << what;
    EXPECT_LE(std::fabs(p.x - at.x), SkyLayout::MaxLabelSlide) << what;
    const bool crossed = sky.HitsLink(p, {half, 8});
    if (must_clear) {
      EXPECT_FALSE(crossed) << what;
    }
    if (crossed) {
      EXPECT_EQ(p, at) << what;
      return;
    }
    EXPECT_GE(p.x - half, 0) << what;
    EXPECT_LE(p.x + half, SkyLayout::Width) << what;
    for (const SkyLayout::Link& l : sky.Links())
      EXPECT_FALSE(SkyLayout::SegmentHitsBox(l.a, l.b, {p.x - half, p.y - 8}, {p.x + half, p.y + 8})) << what;
  };
  for (const SkyConstellation& c : shipped.Data().Constellations) {
    check(sky.LabelPosition(&c), 30, true, c.Id + " narrow");
    check(sky.LabelPosition(&c), 100, false, c.Id + " wide");
  }
  check(sky.ZenithLabelPosition(), 40, true, "zenith");

  // A label no link crosses stays where it is.
  SatelliteConfigData one;
  one.Constellations = {OneStar("solo", 1)};
  const SatelliteConfig solo_cfg(one);
  const SkyLayout solo(solo_cfg);
  const Vec2 at = solo.LabelPosition(&solo_cfg.Data().Constellations[0]);
  EXPECT_EQ(solo.ClearOfLinks(at, {60, 8}), at);
}

TEST(SkyMeshTest, RoutinesEmitTheirQuads) {
  struct Case {
    const char* name;
    std::function<void(SkyMeshData&)> draw;
    std::size_t quads;
  } cases[] = {
      {"ring", [](SkyMeshData& m) { SkyMesh::Ring(m, {0, 0}, 10, 2, {}); }, 4},
      {"ring thicker than its size fills", [](SkyMeshData& m) { SkyMesh::Ring(m, {0, 0}, 4, 4, {}); }, 1},
      {"a point is no line", [](SkyMeshData& m) { SkyMesh::Line(m, {1, 1}, {1, 1}, 2, {}); }, 0},
      {"dashes from the start", [](SkyMeshData& m) { SkyMesh::DashedLine(m, {0, 0}, {20, 0}, 1, 3, 4, {}); }, 3},
      {"shorter than a dash: one piece", [](SkyMeshData& m) { SkyMesh::DashedLine(m, {0, 0}, {2, 0}, 1, 3, 4, {}); }, 1},
      {"no gap: solid", [](SkyMeshData& m) { SkyMesh::DashedLine(m, {0, 0}, {20, 0}, 1, 3, 0, {}); }, 1},
  };
  for (const Case& c : cases) {
    SkyMeshData m;
    c.draw(m);
    EXPECT_EQ(m.vertices.size(), c.quads * 4) << c.name;
    EXPECT_EQ(m.indices.size(), c.quads * 6) << c.name;
  }
  SkyMeshData ring;
  SkyMesh::Ring(ring, {0, 0}, 4, 4, {});
  EXPECT_FLOAT_EQ(ring.vertices[2].p.x - ring.vertices[0].p.x, 8);  // side size + stroke
}

class AstronomyRulesTest : public SatelliteTest {
 protected:
  const SkyConstellation* C(const std::string& id) { return Cfg().GetConstellation(id); }
};

TEST_F(AstronomyRulesTest, NextStarAndDefaultSelection) {
  Unlock();
  // A fresh sky: the first constellation's entry is its only open star.
  EXPECT_EQ(SkyRules::DefaultSelection(Cfg(), SystemSkyStates()), SkySelection::Of(Star("first.entry")));
  ASSERT_TRUE(SatelliteSystem::TryUnlockStar(Star("first.entry")));
  // Open now: the star (cost 10) and the side star (cost 10, but side): the normal star wins.
  EXPECT_EQ(SkyRules::NextIn(C("first"), SystemSkyStates()), Star("first.star"));
  data.Constellations[0].Stars[1].Cost = 50;
  data.Constellations[0].Stars[2].Cost = 5;
  Apply();
  EXPECT_EQ(SkyRules::NextIn(C("first"), SystemSkyStates())->Key, "first.star");
  // Buying the last normal star before the keystone moves on to the keystone.
  ASSERT_TRUE(SatelliteSystem::TryUnlockStar(Star("first.star")));
  EXPECT_EQ(SkyRules::AfterPurchase(Cfg(), SystemSkyStates(), Star("first.star"), nullptr),
            SkySelection::Of(Star("first.key")));
}

TEST_F(AstronomyRulesTest, PurchasesCompletingTheZenithsConstellationSelectTheZenith) {
  Unlock(10000);
  BuyAll("first");
  ASSERT_TRUE(SatelliteSystem::TryUnlockStar(Star("first.side")));
  const SkyConstellation* completed = nullptr;
  EXPECT_EQ(SkyRules::AfterPurchase(Cfg(), SystemSkyStates(), Star("first.key"), C("first")), SkySelection::None());
  for (const char* s : {".entry", ".star", ".side"}) ASSERT_TRUE(SatelliteSystem::TryUnlockStar(Star(std::string("second") + s)));
  ASSERT_TRUE(SatelliteSystem::TryUnlockStar(Star("second.key"), &completed));
  EXPECT_EQ(completed, C("second"));
  EXPECT_EQ(SkyRules::AfterPurchase(Cfg(), SystemSkyStates(), Star("second.key"), completed), SkySelection::ZenithStar());
  EXPECT_EQ(SkyRules::DefaultSelection(Cfg(), SystemSkyStates()), SkySelection::ZenithStar());
}

TEST_F(AstronomyRulesTest, BlockedStarsFlagTheirMissingPaths) {
  Unlock();
  SkyBlocked b;
  // A star of a locked constellation: the wire from its incomplete prerequisite, and its line.
  ASSERT_TRUE(SkyRules::FlagBlocked(Cfg(), SystemSkyStates(), SkySelection::Of(Star("second.star")), b));
  EXPECT_EQ(b.wires_to, C("second"));
  EXPECT_EQ(b.wires_from.count(C("first")), 1u);
  EXPECT_EQ(b.lines.size(), 1u);
  // The zenith before its constellation is complete.
  ASSERT_TRUE(SkyRules::FlagBlocked(Cfg(), SystemSkyStates(), SkySelection::ZenithStar(), b));
  EXPECT_TRUE(b.zenith_wire);
  // An open star has nothing blocking it; nor has an empty selection.
  EXPECT_FALSE(SkyRules::FlagBlocked(Cfg(), SystemSkyStates(), SkySelection::Of(Star("first.entry")), b));
  EXPECT_FALSE(SkyRules::FlagBlocked(Cfg(), SystemSkyStates(), SkySelection::None(), b));
}

TEST_F(AstronomyRulesTest, TapsPickTheNearestStarWithinTheRadius) {
  const SkyLayout layout(Cfg());
  const Vec2 origin{0, 0};
  const float scale = 2;  // a 960-wide graphic
  const SkyConstellation* first = C("first");
  const Vec2 entry = SkyDraw::ToLocal(origin, scale, layout.StarPosition(first, *Star("first.entry")));
  EXPECT_EQ(SkyDraw::HitTest(Cfg(), layout, origin, scale, entry + Vec2{10, 0}), SkySelection::Of(Star("first.entry")));
  EXPECT_TRUE(SkyDraw::HitTest(Cfg(), layout, origin, scale, entry + Vec2{37, 0}).IsNone());
  const Vec2 zenith = SkyDraw::ToLocal(origin, scale, layout.ZenithPosition());
  EXPECT_EQ(SkyDraw::HitTest(Cfg(), layout, origin, scale, zenith), SkySelection::ZenithStar());

  // The whole sky draws every star and line into one mesh.
  SkyMeshData mesh;
  SkyDraw::Build(mesh, Cfg(), layout, origin, scale, SystemSkyStates(), SkySelection::Of(Star("first.entry")), {});
  EXPECT_GT(mesh.vertices.size(), 4u * (2 * 4 + 1));
  EXPECT_EQ(mesh.indices.size() / 6, mesh.vertices.size() / 4);
}

}  // namespace
}  // namespace orv::test
