// The main page's layout on each phone shape: the weapon list between the bars, the minimap clear
// of it, and the run camera drawing only into the area nothing covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/hud/run_layout.h"

namespace orv::gameui {
namespace {

// A laid-out rectangle in canvas units (origin bottom left).
struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 - 0.5f && o.x0 < x1 - 0.5f && y0 < o.y1 - 0.5f && o.y0 < y1 - 0.5f; }
  bool Inside(const Box& o) const { return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f; }
  float height() const { return y1 - y0; }
};

// A rectangle placed by anchors, pivot, position and size delta on the canvas.
Box Placed(Vec2 canvas, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 pos, Vec2 size_delta) {
  const Vec2 size{canvas.x * (anchor_max.x - anchor_min.x) + size_delta.x, canvas.y * (anchor_max.y - anchor_min.y) + size_delta.y};
  const Vec2 ref{canvas.x * (anchor_min.x + (anchor_max.x - anchor_min.x) * pivot.x) + pos.x,
                 canvas.y * (anchor_min.y + (anchor_max.y - anchor_min.y) * pivot.y) + pos.y};
  const float x0 = ref.x - pivot.x * size.x, y0 = ref.y - pivot.y * size.y;
  return {x0, y0, x0 + size.x, y0 + size.y};
}

Box ListBox(const RunLayout& l, Vec2 canvas) {
  return Placed(canvas, l.list_anchor_min, l.list_anchor_max, l.list_pivot, l.list_pos, l.list_size);
}

Box StripBox(const RunLayout& l, Vec2 canvas) {
  return Placed(canvas, l.strip_anchor_min, l.strip_anchor_max, l.strip_pivot, l.strip_pos, l.strip_size);
}

TEST(RunLayoutTest, ListMinimapAndCameraShareEveryShapeWithoutOverlap) {
  struct Case {
    const char* shape;
    Vec2 canvas;  // the HUD canvas of that screen, in canvas units
    bool landscape;
    float min_view_height;  // the run keeps at least this much
    bool side_clear_of_middle;  // portrait: the side widget fits under the minimap
  } cases[] = {
      {"9:16", {720, 1280}, false, 400, true},
      {"9:19.5", {720, 1560}, false, 600, true},
      {"3:4", {720, 960}, false, 250, false},
      {"16:9", {1280, 720}, true, 320, true},
      {"20:9", {1600, 720}, true, 320, true},
      {"4:3 landscape", {1108, 831}, true, 320, true},  // a 1024 x 768 screen's canvas
  };
  const float top_cover = kTopBarHeight + kRunStripHeight;
  for (const Case& c : cases) {
    for (float lift : {0.f, 110.f}) {
      const std::string at = std::string(c.shape) + (lift > 0 ? " with the skill strip" : "");
      const RunLayout l = LayOutRun(c.canvas, lift, true);
      EXPECT_EQ(l.landscape, c.landscape) << at;
      const Box canvas{0, 0, c.canvas.x, c.canvas.y};
      const Box top{0, c.canvas.y - top_cover, c.canvas.x, c.canvas.y};
      const Box foot{0, 0, c.canvas.x, kTabBarHeight};
      const Box list = ListBox(l, c.canvas);
      const Box strip = StripBox(l, c.canvas);
      const Box view{l.camera.x * c.canvas.x, l.camera.y * c.canvas.y, (l.camera.x + l.camera.width) * c.canvas.x,
                     (l.camera.y + l.camera.height) * c.canvas.y};
      const Box map{c.canvas.x + l.minimap_pos.x - RunLayout::kMinimapSize, c.canvas.y + l.minimap_pos.y - RunLayout::kMinimapSize,
                    c.canvas.x + l.minimap_pos.x, c.canvas.y + l.minimap_pos.y};
      EXPECT_TRUE(list.Inside(canvas)) << at;
      EXPECT_GE(list.height(), RunLayout::kListMinHeight - lift) << at << ": at least two rows";
      for (const Box* b : {&top, &foot, &map, &strip}) EXPECT_FALSE(list.Overlaps(*b)) << at;
      for (const Box* b : {&top, &foot, &list, &strip}) EXPECT_FALSE(view.Overlaps(*b)) << at << ": the camera draws under a cover";
      if (lift > 0) {
        EXPECT_NEAR(strip.height(), lift, 0.01f) << at;
        EXPECT_TRUE(strip.Inside(canvas)) << at;
        EXPECT_FALSE(strip.Overlaps(foot)) << at;
      }
      if (c.landscape) {
        // The strip sits under the list, in its column; the planet keeps the left's whole height.
        EXPECT_NEAR(strip.x0, list.x0, 0.5f) << at;
        EXPECT_NEAR(strip.x1, list.x1, 0.5f) << at;
        EXPECT_GE(view.height(), c.min_view_height) << at;
      }
      // The side widget never covers the minimap or the list. A portrait view is wide enough to
      // hold it under the minimap, clear of the middle third where the planet turns; a landscape
      // view is barely wider than tall, so it sits in the top bar between the credits and energy
      // readouts and the run keeps its view.
      const Vec2 sw = RunLayout::kSideWidgetSize;
      const Box side{c.canvas.x + l.side_pos.x - sw.x, c.canvas.y + l.side_pos.y - sw.y, c.canvas.x + l.side_pos.x,
                     c.canvas.y + l.side_pos.y};
      EXPECT_FALSE(side.Overlaps(map)) << at;
      EXPECT_FALSE(side.Overlaps(list)) << at;
      EXPECT_TRUE(side.Inside(canvas)) << at;
      EXPECT_EQ(l.side_in_top_bar, c.landscape) << at;
      if (c.landscape) {
        // The readouts narrow only as far as they still read (4:3); at 16:9 and wider they keep
        // their full width.
        const float k = l.readout_scale;
        EXPECT_GE(k, kSideReadoutMinScale) << at;
        if (c.canvas.x >= 1280) {
          EXPECT_FLOAT_EQ(k, 1) << at;
        }
        const float cy = c.canvas.y - kTopBarHeight / 2;
        const Box credits{(c.canvas.x - k * kCreditReadoutWidth) / 2, cy - 36, (c.canvas.x + k * kCreditReadoutWidth) / 2,
                          cy + 36};
        const Box energy{c.canvas.x - kReadoutEdge - k * kEdgeReadoutWidth, cy - 36, c.canvas.x - kReadoutEdge, cy + 36};
        EXPECT_TRUE(side.Inside(top)) << at;
        EXPECT_FALSE(side.Overlaps(credits) || side.Overlaps(energy)) << at;
        EXPECT_FALSE(side.Overlaps(view)) << at << ": the side widget covers the run";
      } else {
        EXPECT_TRUE(side.Inside(view)) << at;
        const float sixth = (view.x1 - view.x0) / 6;
        if (c.side_clear_of_middle) {
          EXPECT_GE(side.x0, (view.x0 + view.x1) / 2 + sixth - 0.5f) << at << ": the side widget covers the run";
        }
      }
      EXPECT_TRUE(view.Inside(canvas)) << at;
      EXPECT_GE(view.height(), c.min_view_height - lift) << at;
      // However many feature buttons show, the column down the left edge wraps (and if need be
      // shrinks) clear of the list, the bars, the minimap and the side widget.
      const float icon_top = c.canvas.y - top_cover - 16;
      for (int count : {5, 7, 9, 14}) {
        const IconColumnShape fit = FitIconColumn(count, l.icons_right_edge - 16, icon_top - l.icons_bottom_inset, 88, 18);
        const float step = 106 * fit.scale, cell = 88 * fit.scale;
        const Box icons{16, icon_top - (fit.rows - 1) * step - cell, 16 + (fit.columns - 1) * step + cell, icon_top};
        const std::string with = at + ", " + std::to_string(count) + " buttons in " + std::to_string(fit.rows) + " rows";
        EXPECT_GE(fit.rows * fit.columns, count) << with;
        for (const Box* b : {&foot, &list, &top, &map, &side}) EXPECT_FALSE(icons.Overlaps(*b)) << with;
        // The usual few buttons keep their size where the run has the room (not beside the 3:4
        // screen's side widget); many still read as buttons.
        if (count <= 5 && c.canvas.y >= 1280) {
          EXPECT_FLOAT_EQ(fit.scale, 1) << with;
        }
        if (count <= 9) {
          EXPECT_GE(fit.scale, 0.7f) << with;
        }
      }
    }
  }
}

// How far the readouts narrow for the side widget: not at all where it fits, as little as makes
// its room, and never below what still reads (a near-square screen keeps it out of the bar).
TEST(RunLayoutTest, TheReadoutsNarrowOnlyAsFarAsTheSideWidgetNeeds) {
  EXPECT_FLOAT_EQ(SideWidgetReadoutScale({1280, 720}), 1);
  EXPECT_FLOAT_EQ(SideWidgetReadoutScale({720, 1280}), 0) << "portrait keeps it under the minimap";
  const float k = SideWidgetReadoutScale({1108, 831});
  ASSERT_GT(k, kSideReadoutMinScale);
  ASSERT_LT(k, 1);
  const float span = 1108.f / 2 - k * kCreditReadoutWidth / 2 - 2 * kReadoutGap - kReadoutEdge - k * kEdgeReadoutWidth;
  EXPECT_NEAR(span, RunLayout::kSideWidgetSize.x, 0.5f) << "exactly the widget's room";
  const RunLayout near_square = LayOutRun({980, 940}, 0, true);
  EXPECT_FALSE(near_square.side_in_top_bar);
  EXPECT_FLOAT_EQ(near_square.readout_scale, 1);
}

// With the skill strip over the tab bar the list still shares the screen sensibly with the run
// (a 1536 x 2048 tablet's canvas included): never less than a whole row and the top of the next
// (not a sliver under a tall strip on a 3:4 screen), no more than its full height, and the run
// keeps a fifth of the screen.
TEST(RunLayoutTest, TheListKeepsARowUnderTheSkillStripAndTheRunItsShare) {
  const struct {
    const char* shape;
    Vec2 canvas;
  } shapes[] = {{"9:16", {720, 1280}}, {"9:19.5", {720, 1560}}, {"3:4", {720, 960}}, {"1536x2048", {831.4f, 1108.5f}}};
  const float top_cover = kTopBarHeight + kRunStripHeight;
  for (const auto& c : shapes) {
    for (float lift : {0.f, 110.f, 148.f}) {  // 148: the skill bar's height
      const std::string at = std::string(c.shape) + " with a strip of " + std::to_string(int(lift));
      const RunLayout l = LayOutRun(c.canvas, lift, true);
      const Box list = ListBox(l, c.canvas);
      EXPECT_GE(list.height(), RunLayout::kListLeastHeight - 0.5f) << at << ": a row and the next one's top";
      EXPECT_LE(list.height(), std::max(RunLayout::kListHeight - lift, RunLayout::kListLeastHeight) + 0.5f) << at;
      const float view = c.canvas.y - top_cover - list.y1;
      EXPECT_GE(view, 0.2f * c.canvas.y) << at << ": the run keeps its share";
    }
  }
}

TEST(RunLayoutTest, AHiddenListGivesTheWholeScreenBackToTheCamera) {
  for (Vec2 canvas : {Vec2{720, 1280}, Vec2{1280, 720}}) {
    const RunLayout l = LayOutRun(canvas, 0, false);
    EXPECT_FLOAT_EQ(l.camera.y, 0);
    EXPECT_FLOAT_EQ(l.camera.height, 1);
    EXPECT_FLOAT_EQ(l.camera.width, 1);
  }
  // Before the canvas is laid out the camera keeps the whole screen.
  const RunLayout none = LayOutRun({0, 0}, 0, true);
  EXPECT_FLOAT_EQ(none.camera.height, 1);
}

TEST(RunLayoutTest, IconColumnRowsCountWhatFits) {
  struct Case {
    float height;
    int rows;
  } cases[] = {{512, 5}, {511, 4}, {88, 1}, {87, 1}, {0, 1}, {-40, 1}};
  for (const Case& c : cases) EXPECT_EQ(IconColumnRows(c.height, 88, 18), c.rows) << c.height;
}

TEST(RunLayoutTest, TheIconColumnWrapsThenShrinksToItsRoom) {
  struct Case {
    const char* name;
    int count;
    float width, height;
    int rows, columns;
    float scale;
  } cases[] = {
      {"one column", 3, 500, 400, 3, 1, 1},
      {"wraps where the height ends", 5, 500, 300, 3, 2, 1},
      {"a short landscape room: two rows of three, smaller", 5, 230, 172, 2, 3, 230 / 300.f},
      {"shrinks rather than reach the minimap", 14, 308, 316, 4, 4, 308 / 406.f},
      {"no buttons", 0, 100, 100, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const IconColumnShape fit = FitIconColumn(c.count, c.width, c.height, 88, 18);
    EXPECT_EQ(fit.rows, c.rows) << c.name;
    EXPECT_EQ(fit.columns, c.columns) << c.name;
    EXPECT_NEAR(fit.scale, c.scale, 1e-3f) << c.name;
  }
  EXPECT_FLOAT_EQ(FitIconColumn(40, 100, 100, 88, 18).scale, 0.5f) << "never below its floor";
}

TEST(RunLayoutTest, WalletReadoutsNarrowTogetherOnANarrowCanvas) {
  const float widths[] = {196, 252, 196};
  struct Case {
    const char* shape;
    float bar_width, scale;
  } cases[] = {
      {"9:16 reference", 720, 1},
      {"landscape", 1280, 1},
      {"9:19.5 canvas", 652, (652 - 40 - 24) / 644.f},
      {"absurdly narrow: floor", 200, 0.6f},
      {"not laid out", 0, 1},
  };
  for (const Case& c : cases) {
    const float k = ReadoutScale(c.bar_width, widths);
    EXPECT_NEAR(k, c.scale, 1e-4) << c.shape;
    if (k < 1 && k > 0.6f) {
      EXPECT_LE(2 * kReadoutEdge + 2 * kReadoutGap + 644 * k, c.bar_width + 0.01f) << c.shape << ": no overlap";
    }
  }
}

}  // namespace
}  // namespace orv::gameui
