#pragma once
// Keeps a popup's panel inside the room its popup has (the visible area of the popup canvas): a
// panel authored for a tall portrait screen gets shorter on a 3:4 or landscape screen, so its
// title, close button and footer stay on screen; whatever sits between them (a scrolled list)
// takes the loss. Type keeps its size; only when even the floor height does not fit does the
// panel scale down as a whole.
#include <limits>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/ui/kit/kit.h"

namespace orv::ui {
class RectTransform;
}

namespace orv::gameui {

// The panel's laid-out size and scale for its authored size in a room, `margin` kept clear on
// each side: the height gives way down to `min_height`, never grows past the authored one, and
// what still does not fit (the width, or the floor height) is made up by scaling. A panel whose rows
// stretch may let its width give way too, down to `min_width`.
struct PanelFit {
  Vec2 size;
  float scale = 1;
};
PanelFit FitPanel(Vec2 authored, Vec2 room, float margin, float min_height,
                  float min_width = std::numeric_limits<float>::infinity());

class PopupPanelFit final : public Component {
 public:
  Ref<ui::RectTransform> Panel;
  Vec2 Authored{};
  float Margin = 24;
  // Below this the panel's fixed parts (title, tabs, footer) would meet: it scales instead.
  float MinHeight = 560;

  // Fits now (also done every late frame, so a rotation or a resize follows).
  void Apply();
  void LateUpdate() override { Apply(); }
};

// The scale (at most 1) for a popup scaling about its pivot whose panel's bounds, relative to
// that pivot, are `panel` in its room `room` (the same space): 1 while the panel is inside the
// room, else the scale that brings it inside with `margin` kept clear on each side. Never below
// `min_scale`.
float RoomScale(const Rect& panel, const Rect& room, float margin, float min_scale = 0.5f);

// The safety net of popups without a fit of their own: the whole popup scales down so that its
// panel, at whatever size it is laid out, stays inside the room (a panel authored for a tall
// portrait screen, shown on a landscape one). `Popup::Show` adds it to every popup whose root
// covers its canvas, has a child "Panel" and no PopupPanelFit; a popup that scales itself (the
// event popups' own fit) is left to that once its scale differs from the net's.
class PopupRoomScale final : public Component {
 public:
  Ref<ui::RectTransform> Panel;
  float Margin = 24;

  void Apply();
  void LateUpdate() override { Apply(); }

 private:
  float set_ = -1;  // the scale it last set
};

// A vertical scroll list over a panel's middle: from `top` under the panel's top edge down to
// `bottom` over its foot, `side` in from each side. What goes into the returned column stacks from
// the top, `spacing` apart and stretched across; with the panel's fit its height gives way on a
// short screen and the rows scroll, so their type keeps its size; a fade at the foot says when
// rows lie below.
ui::kit::GroupElement ScrollingRows(ui::kit::Parent panel, float top, float bottom, float side, float spacing);

// Lays a popup's rows in two columns when its room is too short for the one column but wide
// enough for two (a landscape screen): the panel widens to `WideWidth`, the left list takes the
// left half, and the second half of the rows moves to the right list; back in one column
// otherwise. Works with the panel's fit on the same root (it hands the fit the size to keep).
class TwoColumnRows final : public Component {
 public:
  Ref<ui::RectTransform> Left, Right;  // the two scroll lists (the right one hidden in one column)
  Vec2 Tall{};                         // the panel's size with one column
  float WideWidth = 0;
  float RowStep = 0;  // a row's height and the gap below it
  // The first row of the right column (-1: the second half), and the panel's height with two
  // columns (0: the one column's less the rows that moved, by RowStep).
  int FirstRight = -1;
  float WideHeight = 0;
  // A row of the left column that heads it when wide (-1: none moves), so that rows compared side
  // by side (this one and the right column's first) stand level; it goes back in one column.
  int LeftHead = -1;
  float Gap = 16;     // between the columns
  float Margin = 24;  // kept clear of the room's edges

  // Whether two columns are in use (after the last Apply).
  bool Wide() const { return wide_ == 1; }
  void Apply();
  void LateUpdate() override { Apply(); }

 private:
  int wide_ = -1;
  bool head_moved_ = false;
  float left_right_ = 0;  // the left list's right offset in one column
};

// Rows that stand in two columns on a landscape screen: two `ScrollingRows` over `panel` (the right
// one hidden in one column) and their `TwoColumnRows` on `root`, which widens the panel to
// `wide_width`; rows go into `left`. Add the panel's fit to `root` first.
struct TwoColumnLists {
  ui::kit::GroupElement left, right;
  TwoColumnRows* columns = nullptr;
};
TwoColumnLists TwoColumnScrollingRows(GameObject* root, ui::kit::Parent panel, float top, float bottom, float side,
                                      float spacing, Vec2 tall, float row_step, float wide_width);

// Adds the fit to a popup root whose panel was built at `authored` size.
PopupPanelFit* FitPanelToRoom(GameObject* root, ui::RectTransform* panel, Vec2 authored);

}  // namespace orv::gameui
