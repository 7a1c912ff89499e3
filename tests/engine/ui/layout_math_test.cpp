// Rectangles from anchors and pivots, the canvas scale factor and the placement arithmetic of
// layout groups, as tables of cases.
#include <gtest/gtest.h>

#include "engine/ui/layout_math.h"

namespace orv::ui {
namespace {

// The expected values in the tables are worked out by hand from a few rules: anchors and pivots
// place a rectangle, the scaler compares the screen with a reference size, and groups and grids
// share out room among children. Each test runs its table through the layout functions, which work
// on plain values without any scene objects, and compares every number within this tolerance.
// Single checks after a table cover totals and empty groups.
constexpr float kTol = 1e-4f;

// The do-while makes the macro a single statement. Both arguments are evaluated twice, once for
// each component, so they must have no side effects.
#define EXPECT_VEC2(a, b)             \
  do {                                \
    EXPECT_NEAR((a).x, (b).x, kTol);  \
    EXPECT_NEAR((a).y, (b).y, kTol);  \
  } while (0)

// A 100 x 200 parent with its pivot in the middle.
const Rect kParent(-50, -100, 100, 200);

TEST(RectMath, AnchorsPivotsAndSizes) {
  struct Case {
    const char* what;
    // The values are the two anchors, the anchored position, the size delta and the pivot. The
    // size is the anchor span plus the delta: with insets, 100 - 20 = 80 by 200 - 40 = 160.
    RectSpec spec;
    Vec2 size;
    // Where the pivot lands in the parent's coordinates. For the top-left case the anchor is the
    // parent's corner (-50, 100), and adding (10, -20) gives (-40, 80).
    Vec2 pivot_pos;
    // Relative to the rectangle's own pivot, not to the parent: a pivot of (0, 1) in a 30 x 40
    // rectangle puts the lower-left corner at (0, -40).
    Rect local;
  } cases[] = {
      {"centred default", {}, {100, 100}, {0, 0}, Rect(-50, -50, 100, 100)},
      {"stretched", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, {100, 200}, {0, 0}, Rect(-50, -100, 100, 200)},
      {"stretched with insets", {{0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0.5f, 0.5f}}, {80, 160}, {0, 0},
       Rect(-40, -80, 80, 160)},
      {"top-left corner", {{0, 1}, {0, 1}, {10, -20}, {30, 40}, {0, 1}}, {30, 40}, {-40, 80}, Rect(0, -40, 30, 40)},
      {"top edge stretched", {{0, 1}, {1, 1}, {0, -8}, {0, 150}, {0.5f, 1}}, {100, 150}, {0, 92},
       Rect(-50, -150, 100, 150)},
      {"bottom-right corner", {{1, 0}, {1, 0}, {-5, 5}, {20, 20}, {1, 0}}, {20, 20}, {45, -95}, Rect(-20, 0, 20, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_VEC2(RectSize(kParent, c.spec), c.size);
    EXPECT_VEC2(PivotPosition(kParent, c.spec), c.pivot_pos);
    const Rect r = LocalRect(kParent, c.spec);
    EXPECT_VEC2(r.position(), c.local.position());
    EXPECT_VEC2(r.size(), c.local.size());
  }
}

TEST(RectMath, SizeAlongOneAxisAndOffsets) {
  RectSpec stretched{{0, 0}, {1, 0}, {0, 0}, {0, 30}, {0.5f, 0.5f}};
  // The anchors span the parent's 100 horizontally, so a width of 60 needs a delta of -40.
  // Vertically they coincide and the delta is the size itself.
  EXPECT_NEAR(SizeDeltaFor(kParent, stretched, Axis::Horizontal, 60), -40, kTol);
  EXPECT_NEAR(SizeDeltaFor(kParent, stretched, Axis::Vertical, 60), 60, kTol);

  RectSpec corner{{0, 1}, {0, 1}, {10, -20}, {30, 40}, {0, 1}};
  // Offsets run from the anchors to the lower-left and upper-right corners. The pivot is the
  // top-left corner at (10, -20), so a size of 30 x 40 reaches down to -60 and right to 40.
  EXPECT_VEC2(OffsetMin(kParent, corner), Vec2(10, -60));
  EXPECT_VEC2(OffsetMax(kParent, corner), Vec2(40, -20));
  // Moving the left edge onto the anchor keeps the right edge where it was.
  SetOffsetMin(kParent, corner, {0, -60});
  // The left edge moved by 10 while the right one stayed at 40, so the width grows from 30 to 40
  // and the pivot moves with the left edge.
  EXPECT_VEC2(corner.size_delta, Vec2(40, 40));
  EXPECT_VEC2(corner.anchored_position, Vec2(0, -20));
  EXPECT_VEC2(OffsetMax(kParent, corner), Vec2(40, -20));
  // The reverse: the lower-left corner stays at (0, -60), and the new upper-right corner (50, 0)
  // makes the size 50 x 60.
  SetOffsetMax(kParent, corner, {50, 0});
  EXPECT_VEC2(OffsetMin(kParent, corner), Vec2(0, -60));
  EXPECT_VEC2(RectSize(kParent, corner), Vec2(50, 60));
}

TEST(CanvasScaler, ScaleFactor) {
  // On a 1080 x 1920 screen the ratios to 480 x 720 are 2.25 in width and 2.667 in height. A match
  // of 0 takes the width's, 1 the height's, and 0.5 their geometric mean, the square root of 6.
  // Expand takes the smaller ratio and Shrink the larger.
  struct Case {
    ScalerSettings s;
    Vec2 screen;
    float factor;
  } cases[] = {
      {{}, {480, 720}, 1.0f},
      {{}, {960, 1440}, 2.0f},
      {{}, {1080, 1920}, 2.25f},
      {{ScaleMode::ScaleWithScreenSize, {480, 720}, ScreenMatchMode::MatchWidthOrHeight, 1.0f}, {1080, 1920}, 1920.0f / 720.0f},
      {{ScaleMode::ScaleWithScreenSize, {480, 720}, ScreenMatchMode::MatchWidthOrHeight, 0.5f}, {1080, 1920}, 2.4494897f},
      {{ScaleMode::ScaleWithScreenSize, {480, 720}, ScreenMatchMode::Expand}, {1080, 1920}, 2.25f},
      {{ScaleMode::ScaleWithScreenSize, {480, 720}, ScreenMatchMode::Shrink}, {1080, 1920}, 1920.0f / 720.0f},
      {{ScaleMode::ScaleWithScreenSize, {0, 0}}, {960, 1440}, 2.0f},  // unset reference: 480 x 720
      {{ScaleMode::ConstantPixelSize, {480, 720}, ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f}, {1080, 1920}, 1.5f},
      {{ScaleMode::ConstantPixelSize, {480, 720}, ScreenMatchMode::MatchWidthOrHeight, 0, 0.0f}, {1080, 1920}, 1e-4f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ScaleFactor(c.s, c.screen), c.factor, 1e-4f) << c.screen.x << "x" << c.screen.y;
  }
}

TEST(LayoutGroupMath, MainAxis) {
  // A: min 10, preferred 50; B: min 10, preferred 30, flexible; C: preferred 20. Spacing 5.
  const std::vector<LayoutSizes> kids{{10, 50, 0}, {10, 30, 1}, {0, 20, 0}};
  // Present sizes, which count in the cases where the group does not control its children's sizes.
  const std::vector<float> current{40, 40, 40};
  struct Case {
    const char* what;
    // Room, spacing, alignment from 0 to 1, whether the group sets the sizes, and whether children
    // expand. In a room of 60, spacing leaves 50 between the minimum total 20 and the preferred
    // 100, so each child goes 30/80 of the way: A gets 10 + 0.375 * 40 = 25. With expand in 200,
    // the spare 90 is split into 30 for each child.
    AxisRules rules;
    std::vector<Span> spans;
  } cases[] = {
      {"spare room to the flexible child", {200, 5, 0, true, false}, {{0, 50}, {55, 120}, {180, 20}}},
      {"short of preferred: between min and preferred", {60, 5, 0, true, false}, {{0, 25}, {30, 17.5f}, {52.5f, 7.5f}}},
      {"short of min: min", {20, 5, 0, true, false}, {{0, 10}, {15, 10}, {30, 0}}},
      {"expand shares the room", {200, 5, 0, true, true}, {{0, 80}, {85, 60}, {150, 50}}},
      {"sizes kept, centred", {200, 5, 0.5f, false, false}, {{35, 40}, {80, 40}, {125, 40}}},
      {"sizes kept, right", {200, 5, 1.0f, false, false}, {{70, 40}, {115, 40}, {160, 40}}},
      {"sizes kept, slots expanded", {200, 5, 0.0f, false, true}, {{0, 40}, {68.333336f, 40}, {136.66667f, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto spans = LayoutMainAxis(kids, current, c.rules);
    ASSERT_EQ(spans.size(), c.spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_NEAR(spans[i].pos, c.spans[i].pos, kTol) << i;
      EXPECT_NEAR(spans[i].size, c.spans[i].size, kTol) << i;
    }
  }
  // Without flexible children the controlled block is aligned as a whole.
  const std::vector<LayoutSizes> rigid{{10, 50, 0}, {0, 20, 0}};
  // The block is 50 + 5 + 20 = 75 long, and aligned to the end of 200 it starts at 125.
  const auto spans = LayoutMainAxis(rigid, {0, 0}, {200, 5, 1.0f, true, false});
  EXPECT_NEAR(spans[0].pos, 125, kTol);
  EXPECT_TRUE(LayoutMainAxis({}, {}, {200, 5, 0, true, true}).empty());
}

TEST(LayoutGroupMath, CrossAxisAndGroupSizes) {
  const std::vector<LayoutSizes> kids{{10, 50, 0}, {10, 30, 1}};
  const std::vector<float> current{20, 20};
  struct Case {
    // Across the axis children do not share room; each is sized and aligned alone. In a room of
    // 100 the first keeps its preferred 50 and is centred at 25, while the flexible second fills
    // all 100.
    AxisRules rules;
    std::vector<Span> spans;
  } cases[] = {
      {{40, 0, 0, true, false}, {{0, 40}, {0, 40}}},
      {{100, 0, 0.5f, true, false}, {{25, 50}, {0, 100}}},
      {{100, 0, 0.5f, true, true}, {{0, 100}, {0, 100}}},
      {{5, 0, 0.5f, true, false}, {{-2.5f, 10}, {-2.5f, 10}}},  // min wins over the room
      {{100, 0, 0.5f, false, true}, {{40, 20}, {40, 20}}},
  };
  for (const auto& c : cases) {
    const auto spans = LayoutCrossAxis(kids, current, c.rules);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_NEAR(spans[i].pos, c.spans[i].pos, kTol) << c.rules.inner << " " << i;
      EXPECT_NEAR(spans[i].size, c.spans[i].size, kTol) << c.rules.inner << " " << i;
    }
  }
  const std::vector<LayoutSizes> three{{10, 50, 0}, {10, 30, 1}, {0, 20, 0}};
  // Along the axis sizes add up, with two gaps of 5 and a padding of 10: the minimum is 20 + 10 +
  // 10 = 40, the preferred size 100 + 10 + 10 = 120.
  auto g = GroupSizes(three, {40, 40, 40}, true, 5, 10, true, false);
  EXPECT_NEAR(g.min, 40, kTol);
  EXPECT_NEAR(g.preferred, 120, kTol);
  EXPECT_NEAR(g.flexible, 1, kTol);
  // Across the axis the largest child counts and spacing does not: 10 + 10 = 20 and 50 + 10 = 60.
  g = GroupSizes(three, {40, 40, 40}, false, 5, 10, true, false);
  EXPECT_NEAR(g.min, 20, kTol);
  EXPECT_NEAR(g.preferred, 60, kTol);
  // Uncontrolled children count with their present sizes.
  g = GroupSizes(three, {40, 40, 40}, true, 5, 0, false, false);
  EXPECT_NEAR(g.preferred, 130, kTol);
}

TEST(LayoutGroupMath, Grid) {
  struct Case {
    const char* what;
    GridRules rules;
    int count;
    Vec2 inner;
    GridShape shape;
    // Selected cells by child index, with offsets from the top left of the room and y growing
    // downwards. One step is cell plus spacing, 110 by 60, so child 6 in three columns is at (0,
    // 120). The centred block is 210 x 50 in 330 x 500 and so starts at (60, 225).
    std::vector<std::pair<int, Vec2>> cells;
  } cases[] = {
      {"flexible columns from the width", {{100, 50}, {10, 10}}, 7, {330, 500}, {3, 3},
       {{0, {0, 0}}, {1, {110, 0}}, {3, {0, 60}}, {6, {0, 120}}}},
      {"fixed columns from the upper right",
       {{100, 50}, {10, 10}, Corner::UpperRight, Axis::Horizontal, Alignment::UpperLeft, GridConstraint::FixedColumnCount, 2},
       5, {330, 500}, {2, 3}, {{0, {110, 0}}, {1, {0, 0}}, {4, {110, 120}}}},
      {"fixed columns from the lower left",
       {{100, 50}, {10, 10}, Corner::LowerLeft, Axis::Horizontal, Alignment::UpperLeft, GridConstraint::FixedColumnCount, 2},
       5, {330, 500}, {2, 3}, {{0, {0, 120}}, {4, {0, 0}}}},
      {"centred block",
       {{100, 50}, {10, 10}, Corner::UpperLeft, Axis::Horizontal, Alignment::MiddleCenter, GridConstraint::FixedColumnCount, 2},
       2, {330, 500}, {2, 1}, {{0, {60, 225}}, {1, {170, 225}}}},
      {"vertical first with fixed rows",
       {{100, 50}, {10, 10}, Corner::UpperLeft, Axis::Vertical, Alignment::UpperLeft, GridConstraint::FixedRowCount, 2},
       5, {330, 500}, {3, 2}, {{1, {0, 60}}, {2, {110, 0}}, {4, {220, 0}}}},
      {"a cell wider than the room still makes one column", {{500, 50}, {10, 10}}, 3, {330, 500}, {1, 3},
       {{2, {0, 120}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The last cell needs no spacing after it, so 330 holds three columns: 3 * 100 + 2 * 10 = 320.
    const GridShape shape = GridLayoutShape(c.rules, c.count, c.inner);
    EXPECT_EQ(shape.columns, c.shape.columns);
    EXPECT_EQ(shape.rows, c.shape.rows);
    const auto offsets = GridCellOffsets(c.rules, c.count, c.inner);
    ASSERT_EQ(static_cast<int>(offsets.size()), c.count);
    for (const auto& [i, pos] : c.cells) EXPECT_VEC2(offsets[i], pos);
  }
  GridRules fixed{{100, 50}, {10, 10}, Corner::UpperLeft, Axis::Horizontal, Alignment::UpperLeft,
                  GridConstraint::FixedColumnCount, 3};
  auto w = GridSizes(fixed, 7, Axis::Horizontal, 20, {0, 0});
  // Three columns, two gaps and the padding: 300 + 20 + 20. With a fixed column count the minimum
  // equals the preferred width.
  EXPECT_NEAR(w.preferred, 340, kTol);
  EXPECT_NEAR(w.min, 340, kTol);
  auto h = GridSizes(fixed, 7, Axis::Vertical, 20, {320, 0});
  // Seven children in three columns need three rows: 150 + 20 + 20 = 190.
  EXPECT_NEAR(h.preferred, 190, kTol);
  // An empty grid is just its padding; no gap is subtracted for the missing rows.
  EXPECT_NEAR(GridSizes(fixed, 0, Axis::Vertical, 20, {320, 0}).preferred, 20, kTol);
}

}  // namespace
}  // namespace orv::ui
