#pragma once
// The arithmetic of interface layout as plain functions: rectangles from anchors and pivots, the
// canvas scale factor, and the placement done by linear and grid layout groups.
#include <vector>

#include "engine/base/math_types.h"

namespace orv::ui {

enum class Axis : int { Horizontal = 0, Vertical = 1 };

inline float AxisValue(Vec2 v, Axis a) { return a == Axis::Horizontal ? v.x : v.y; }
inline void SetAxisValue(Vec2& v, Axis a, float value) { (a == Axis::Horizontal ? v.x : v.y) = value; }

// How a rectangle sits in its parent's rectangle.
struct RectSpec {
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 anchored_position{};  // pivot relative to the anchor reference point
  Vec2 size_delta{100, 100}; // size minus the size of the anchor rectangle
  Vec2 pivot{0.5f, 0.5f};
};

// The anchor reference point in the parent's space: the pivot's spot in the anchor rectangle.
Vec2 AnchorReference(const Rect& parent, const RectSpec& spec);
// Size of the rectangle given its parent.
Vec2 RectSize(const Rect& parent, const RectSpec& spec);
// The rectangle in its own space (origin at its pivot).
Rect LocalRect(const Rect& parent, const RectSpec& spec);
// Position of the pivot in the parent's space.
Vec2 PivotPosition(const Rect& parent, const RectSpec& spec);
// The size delta component that makes the size along `axis` equal `size` with the current anchors.
float SizeDeltaFor(const Rect& parent, const RectSpec& spec, Axis axis, float size);
// Edges of the rectangle relative to its anchor corners.
Vec2 OffsetMin(const Rect& parent, const RectSpec& spec);
Vec2 OffsetMax(const Rect& parent, const RectSpec& spec);
// Moves one edge pair keeping the other: adjusts size delta and anchored position.
void SetOffsetMin(const Rect& parent, RectSpec& spec, Vec2 offset_min);
void SetOffsetMax(const Rect& parent, RectSpec& spec, Vec2 offset_max);

// The canvas scaler.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

inline constexpr Vec2 kDefaultReferenceResolution{480, 720};

struct ScalerSettings {
  ScaleMode mode = ScaleMode::ScaleWithScreenSize;
  Vec2 reference_resolution = kDefaultReferenceResolution;  // a non-positive axis means the default
  ScreenMatchMode match_mode = ScreenMatchMode::MatchWidthOrHeight;
  float match = 0.0f;  // 0: match width, 1: match height, blended in log space between
  float scale_factor = 1.0f;  // ConstantPixelSize
  float reference_pixels_per_unit = 100.0f;
};

// Canvas units per screen pixel inverse: screen pixels per canvas unit. Never below 1e-4.
float ScaleFactor(const ScalerSettings& s, Vec2 screen_size);

// Linear layout groups.
struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const Padding&) const = default;
};

// Nine placements inside a rectangle.
enum class Alignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// Fraction along an axis measured from the left (horizontal) or from the top (vertical).
float AlignmentFraction(Alignment a, Axis axis);

struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

// A child's place along one axis: offset from the start edge (left, or top) and size.
struct Span {
  float pos = 0, size = 0;
};

struct AxisRules {
  float inner = 0;       // room inside the padding
  float spacing = 0;     // between children (main axis only)
  float align = 0;       // alignment fraction
  bool control = false;  // the group sets the children's sizes
  bool expand = false;   // children take the spare room
};

// Children laid out one after the other along the axis. `current` holds their present sizes, used
// when the group does not control them.
std::vector<Span> LayoutMainAxis(const std::vector<LayoutSizes>& kids, const std::vector<float>& current,
                                 const AxisRules& rules);
// Children laid out side by side across the axis.
std::vector<Span> LayoutCrossAxis(const std::vector<LayoutSizes>& kids, const std::vector<float>& current,
                                  const AxisRules& rules);
// What the group itself asks for along an axis, padding included (`padding` is the sum of both
// sides).
LayoutSizes GroupSizes(const std::vector<LayoutSizes>& kids, const std::vector<float>& current, bool main_axis,
                       float spacing, float padding, bool control, bool expand);

// Grid layout groups.
enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

struct GridRules {
  Vec2 cell{100, 100};
  Vec2 spacing{};
  Corner start_corner = Corner::UpperLeft;
  Axis start_axis = Axis::Horizontal;
  Alignment alignment = Alignment::UpperLeft;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraint_count = 2;
};

struct GridShape {
  int columns = 1, rows = 1;
};

// Columns and rows used for `count` cells in a room of `inner` size.
GridShape GridLayoutShape(const GridRules& rules, int count, Vec2 inner);
// Top-left corner of every cell, offsets from the inner rectangle's top-left (x right, y down).
std::vector<Vec2> GridCellOffsets(const GridRules& rules, int count, Vec2 inner);
// Minimum and preferred size of the grid along an axis, padding included.
LayoutSizes GridSizes(const GridRules& rules, int count, Axis axis, float padding, Vec2 inner);

}  // namespace orv::ui
