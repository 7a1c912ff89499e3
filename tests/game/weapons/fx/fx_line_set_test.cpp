// The glow lines a weapon's view draws by slot: a slot serves a different part from frame to
// frame, so it takes that part's shape each time; and the mitred joints smooth curves use draw
// the same ribbon as rounded ones at their bends.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fx_fixture.h"
#include "game/weapons/fx/weapon_line_set.h"

namespace orv::test {
namespace {

using namespace weapons;

class FxLineSetTest : public FxTest {};

TEST_F(FxLineSetTest, ASlotTakesEachUsesJointsLoopAndPoints) {
  GameObject* host = GameObject::Create("Ship");
  WeaponLineSet set;
  const Color lime{0.6f, 1, 0.2f, 1};
  struct Use {
    int points;
    bool loop, smooth;
    int corners;
  };
  // A ring, then a sharp polygon in the same slot, then a ring again.
  const Use uses[] = {{48, true, true, 0}, {4, true, false, RuntimeFx::kRoundCornerVertices}, {2, false, false, 2},
                      {40, true, true, 0}};
  for (const Use& u : uses) {
    LineRenderer* line = set.At(host->transform(), "Line", 0, lime, lime, 0.1f, u.points, u.loop, u.smooth);
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->PositionCount(), u.points);
    EXPECT_EQ(line->Loop(), u.loop);
    EXPECT_EQ(line->style.numCornerVertices, u.corners) << u.points << " points";
  }
  set.HideFrom(0);
  EXPECT_EQ(set.Visible(), 0);
}

// A slot keeps the colours it was given last, whether they change, repeat or come back, and
// takes both ends on its first use.
TEST_F(FxLineSetTest, ASlotShowsTheColoursOfEachUse) {
  GameObject* host = GameObject::Create("Ship");
  WeaponLineSet set;
  const Color lime{0.6f, 1, 0.2f, 1}, red{1, 0.1f, 0.1f, 0.5f}, clear{0.6f, 1, 0.2f, 0};
  struct Use {
    Color start, end;
  };
  const Use uses[] = {{lime, red}, {lime, red}, {red, red}, {red, lime}, {red, lime}, {lime, lime}, {lime, clear}, {lime, red}};
  LineRenderer* line = nullptr;
  for (const Use& u : uses) {
    line = set.At(host->transform(), "Line", 0, u.start, u.end, 0.1f, 2, false);
    const Gradient& g = line->style.colorGradient;
    ASSERT_EQ(g.ColorKeys().size(), 2u);
    ASSERT_EQ(g.AlphaKeys().size(), 2u);
    EXPECT_EQ(g.ColorKeys()[0].color, u.start);
    EXPECT_EQ(g.ColorKeys()[1].color, u.end);
    EXPECT_EQ(g.AlphaKeys()[0].alpha, u.start.a);
    EXPECT_EQ(g.AlphaKeys()[1].alpha, u.end.a);
  }
  // A line destroyed under the set is made again with the colours asked for.
  DestroyImmediate(line->gameObject());
  LineRenderer* again = set.At(host->transform(), "Line", 0, lime, red, 0.1f, 2, false);
  EXPECT_EQ(again->style.colorGradient.ColorKeys()[1].color, red);
}

// Frames use more, fewer or as many slots as the one before: after each frame's hide exactly the
// slots it used are on, whatever the earlier frames left.
TEST_F(FxLineSetTest, HidingLeavesOnlyTheSlotsOfTheFrame) {
  GameObject* host = GameObject::Create("Ship");
  WeaponLineSet set;
  const Color lime{0.6f, 1, 0.2f, 1};
  std::vector<LineRenderer*> made;
  for (const std::size_t used : {5u, 2u, 2u, 0u, 4u, 6u, 1u, 6u, 3u}) {
    for (std::size_t slot = 0; slot < used; ++slot) {
      LineRenderer* line = set.At(host->transform(), "Line", slot, lime, lime, 0.1f, 2, false);
      if (slot >= made.size()) made.push_back(line);
      ASSERT_EQ(line, made[slot]) << "a slot keeps its line";
    }
    set.HideFrom(used);
    EXPECT_EQ(set.Visible(), static_cast<int>(used));
    for (std::size_t slot = 0; slot < made.size(); ++slot)
      EXPECT_EQ(made[slot]->enabled(), slot < used) << "slot " << slot << " after a frame of " << used;
  }
  // A hide from inside the used slots hides the rest of them too.
  for (std::size_t slot = 0; slot < 4; ++slot) set.At(host->transform(), "Line", slot, lime, lime, 0.1f, 2, false);
  set.HideFrom(1);
  EXPECT_EQ(set.Visible(), 1);
  set.DestroyAll();
  EXPECT_EQ(set.Visible(), 0);
}

// The rings, rims and arcs drawn smooth bend by at most 9 degrees a point; there a mitred joint's
// outer and inner edges lie within 1 % of the line's width of the rounded joint's.
TEST_F(FxLineSetTest, MitredRingsDrawTheRoundedRingsOutline) {
  struct Ring {
    int points;
    float radius, width;
  };
  const Ring rings[] = {{40, 0.5f, 0.27f}, {40, 6.0f, 0.27f}, {48, 1.0f, 0.48f}, {64, 0.3f, 0.3f}, {64, 8.0f, 0.9f}};
  for (const Ring& r : rings) {
    std::vector<Vec3> points;
    for (int k = 0; k < r.points; ++k) {
      const float t = 6.2831853f * static_cast<float>(k) / static_cast<float>(r.points);
      points.push_back({r.radius * std::cos(t), r.radius * std::sin(t), 0});
    }
    auto edges = [&](int corners) {
      LineStyle style;
      style.widthMultiplier = r.width;
      style.numCornerVertices = corners;
      style.loop = true;
      LineGeometry g;
      BuildLineGeometry(points, style, g);
      float lo = 1e9f, hi = 0;
      for (const LineVertex& v : g.vertices) {
        const float d = std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
      return std::pair{lo, hi};
    };
    const auto [round_in, round_out] = edges(RuntimeFx::kRoundCornerVertices);
    const auto [mitre_in, mitre_out] = edges(0);
    EXPECT_NEAR(mitre_out, round_out, 0.01f * r.width) << r.points << " points, radius " << r.radius;
    EXPECT_NEAR(mitre_in, round_in, 0.01f * r.width) << r.points << " points, radius " << r.radius;
  }
}

}  // namespace
}  // namespace orv::test
