#pragma once
// Where the main page's parts sit on the HUD canvas of any phone shape, and the part of the screen
// the run camera draws into: the area the bars, the weapon list and the bottom strip leave open.
// Portrait keeps the list across the foot of the screen with the bottom strip under it, shorter on
// a 3:4 screen so the planet keeps its room; landscape moves the list and the strip under it to
// the right-hand side, so the planet keeps the whole height of the left, with the minimap down its
// right edge. The side widget (the boost button) goes under the minimap only where the view is
// wide enough around the planet (portrait); a landscape view is barely wider than tall, so there
// it sits in the top bar's free span.
#include <span>

#include "engine/base/math_types.h"

namespace orv::gameui {

// The HUD's bars in canvas units.
inline constexpr float kTopBarHeight = 132;
inline constexpr float kRunStripHeight = 96;
inline constexpr float kTabBarHeight = 148;
// A tab's hint pointer: its size and its centre's height over the tab's top edge (below it). With
// its 6 px halo it ends under the strip and the list laid over the bar (kTabBarHeight + 8), and
// its arrow tip reaches into the tab's icon.
inline constexpr float kTabPointerSize = 40;
inline constexpr float kTabPointerLift = -10;

struct RunLayout {
  bool landscape = false;
  // The weapon list's area: anchored at the canvas's bottom (portrait, full width) or its bottom
  // right corner (landscape); pivot at its foot.
  Vec2 list_anchor_min{}, list_anchor_max{}, list_pivot{}, list_pos{}, list_size{};
  // The bottom strip's area, above the tab bar: across the canvas (portrait) or under the list
  // (landscape); pivot at its foot.
  Vec2 strip_anchor_min{}, strip_anchor_max{}, strip_pivot{}, strip_pos{}, strip_size{};
  // The minimap's position from the canvas's top-right corner, and the side widget's (both with
  // their pivot at their top-right corner): under the minimap where the planet's view leaves it
  // room, else in the top bar between the credits and energy readouts when that span holds it.
  Vec2 minimap_pos{}, side_pos{};
  bool side_in_top_bar = false;
  // The factor (at most 1) the top bar's readouts narrow by to leave the side widget its span
  // (a 4:3 landscape screen); 1 where it fits beside them at full width or sits elsewhere.
  float readout_scale = 1;
  // What the icon column must keep clear at the canvas's foot (the list in portrait, the bars),
  // and the canvas x (from the left) its buttons end before: the minimap and the side widget.
  float icons_bottom_inset = 0;
  float icons_right_edge = 0;
  // The run camera's viewport as fractions of the screen (origin bottom left).
  Rect camera{0, 0, 1, 1};

  static constexpr float kListBottom = kTabBarHeight + 8;
  static constexpr float kListHeight = 470;
  // Below this the list shows less than two rows.
  static constexpr float kListMinHeight = 300;
  // One whole row and the top of the next: the least the list keeps however tall the strip under
  // it (a 3:4 screen with the skill strip), so it never shrinks to a sliver.
  static constexpr float kListLeastHeight = 210;
  // The share of a portrait canvas's height the run keeps before the list gives way.
  static constexpr float kRunShare = 0.33f;
  static constexpr float kMinimapSize = 176;
  // The side widget's size (the boost button's card).
  static constexpr Vec2 kSideWidgetSize{224, 112};
  // The rows are laid out for the portrait width.
  static constexpr float kLandscapeListWidth = 696;
  static constexpr float kMargin = 12;
};

// The top bar's readouts: their margin to the canvas edges and the least gap between two, and the
// reference widths of the gems and energy pills (at the edges) and the credits pill (centred).
inline constexpr float kReadoutEdge = 20;
inline constexpr float kReadoutGap = 12;
inline constexpr float kEdgeReadoutWidth = 196;
inline constexpr float kCreditReadoutWidth = 252;
// The factor (at most 1, at least 0.6) by which readouts of these reference widths narrow to share
// a bar of `bar_width` with their edges and gaps.
float ReadoutScale(float bar_width, std::span<const float> widths);

// The least factor the readouts narrow by to make room for the side widget in a landscape top bar;
// a canvas that would need more keeps the widget out of the bar.
inline constexpr float kSideReadoutMinScale = 0.8f;
// The factor the readouts narrow by so that the side widget fits in the top bar's span between the
// credits and the energy readouts on a landscape `canvas`: 1 where it fits at full width, 0 where it
// would need them narrower than kSideReadoutMinScale, and on a portrait canvas.
float SideWidgetReadoutScale(Vec2 canvas);

// How many feature buttons of `cell` (with `gap` between) fit one above another in a column of
// `height`; the rest go into further columns. Never below 1.
int IconColumnRows(float height, float cell, float gap);

// The icon column's shape for `count` buttons of `cell` (with `gap` between) in a room of
// `width` x `height`: the rows it fills top to bottom before the next column, and the scale (at
// most 1, at least `min_scale`) that keeps every button inside the room.
struct IconColumnShape {
  int rows = 1;
  int columns = 1;
  float scale = 1;
};
IconColumnShape FitIconColumn(int count, float width, float height, float cell, float gap, float min_scale = 0.5f);

// `canvas` in canvas units; `strip_lift` is the height the bottom strip takes above the tab bar
// (0 when hidden); `list_shown` is false while the main page is hidden or covered, and the camera
// then keeps the whole screen.
RunLayout LayOutRun(Vec2 canvas, float strip_lift, bool list_shown);

}  // namespace orv::gameui
