/*
 * Turns anchors, pivots, screen sizes and child size requests into numbers, keeping no state
 * between calls. The rectangle functions share one chain: the anchor fractions become two corners
 * in the parent's space, the span between them plus the size delta gives the size, and the pivot's
 * spot between them plus the anchored position gives the place. The offset setters run that chain
 * backwards and edit the caller's spec. Group placement takes two steps: GroupSizes or GridSizes
 * says what a group asks for, and once its room is known LayoutMainAxis, LayoutCrossAxis or
 * GridCellOffsets hands that room out.
 */
#include "engine/ui/layout_math.h"

#include <algorithm>
#include <cmath>

namespace orv::ui {
namespace {

// The factor is per axis and not clamped, so a pivot outside 0..1 lands beyond the anchor
// rectangle.
Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

struct Anchors {
  Vec2 min, max;
};
// Anchors are fractions of the parent, measured from its min corner. With a parent from x = -100
// and 200 wide, anchors 0.25 and 0.75 give -50 and 50.
Anchors AnchorCorners(const Rect& parent, const RectSpec& spec) {
  const Vec2 pmin{parent.x, parent.y};
  const Vec2 psize{parent.width, parent.height};
  return {pmin + Vec2::Scale(psize, spec.anchor_min), pmin + Vec2::Scale(psize, spec.anchor_max)};
}

float Log2(float v) { return static_cast<float>(std::log2(static_cast<double>(v))); }
float Exp2(float v) { return static_cast<float>(std::exp2(static_cast<double>(v))); }

}  // namespace

Vec2 AnchorReference(const Rect& parent, const RectSpec& spec) {
  const Anchors a = AnchorCorners(parent, spec);
  return Lerp(a.min, a.max, spec.pivot);
}

// With both anchors at one point the span is 0 and the size is the delta itself. With anchors 0
// and 1 in a 400 wide parent, a delta of -20 gives 380. A delta more negative than the span gives
// a negative size.
Vec2 RectSize(const Rect& parent, const RectSpec& spec) {
  const Anchors a = AnchorCorners(parent, spec);
  return (a.max - a.min) + spec.size_delta;
}

// The pivot is the origin, so a width of 100 with pivot 0.25 runs from -25 to 75.
Rect LocalRect(const Rect& parent, const RectSpec& spec) {
  const Vec2 size = RectSize(parent, spec);
  return Rect(-Vec2::Scale(spec.pivot, size), size);
}

Vec2 PivotPosition(const Rect& parent, const RectSpec& spec) {
  return AnchorReference(parent, spec) + spec.anchored_position;
}

// Inverse of RectSize on one axis: a span of 200 and a wanted size of 150 give -50.
float SizeDeltaFor(const Rect& parent, const RectSpec& spec, Axis axis, float size) {
  const Anchors a = AnchorCorners(parent, spec);
  return size - AxisValue(a.max - a.min, axis);
}

Vec2 OffsetMin(const Rect& parent, const RectSpec& spec) {
  const Anchors a = AnchorCorners(parent, spec);
  const Rect r = LocalRect(parent, spec);
  return PivotPosition(parent, spec) + Vec2{r.x, r.y} - a.min;
}

Vec2 OffsetMax(const Rect& parent, const RectSpec& spec) {
  const Anchors a = AnchorCorners(parent, spec);
  const Rect r = LocalRect(parent, spec);
  return PivotPosition(parent, spec) + Vec2{r.x + r.width, r.y + r.height} - a.max;
}

// Moving the min edge by delta shrinks the size by delta, and the pivot must follow by the share
// on its far side or the max edge would drift. Size 100, pivot 0.25, delta 20: the size becomes 80
// and the pivot moves 15, so the edges go from -25 and 75 to -5 and 75.
void SetOffsetMin(const Rect& parent, RectSpec& spec, Vec2 offset_min) {
  const Vec2 delta = offset_min - OffsetMin(parent, spec);
  spec.size_delta -= delta;
  spec.anchored_position += Vec2::Scale(delta, Vec2::one() - spec.pivot);
}

// Mirror case: size 100, pivot 0.25, delta 20 gives size 120 and moves the pivot by 5, so the min
// edge stays at -25 and the max edge goes from 75 to 95.
void SetOffsetMax(const Rect& parent, RectSpec& spec, Vec2 offset_max) {
  const Vec2 delta = offset_max - OffsetMax(parent, spec);
  spec.size_delta += delta;
  spec.anchored_position += Vec2::Scale(delta, spec.pivot);
}

float ScaleFactor(const ScalerSettings& s, Vec2 screen) {
  float f = 1.0f;
  if (s.mode == ScaleMode::ConstantPixelSize) {
    f = s.scale_factor;
  } else {
    Vec2 ref = s.reference_resolution;
    if (ref.x <= 0) ref.x = kDefaultReferenceResolution.x;
    if (ref.y <= 0) ref.y = kDefaultReferenceResolution.y;
    // A screen side below one pixel counts as 1, which keeps both ratios positive for the
    // logarithms below.
    const float w = std::max(screen.x, 1.0f) / ref.x;
    const float h = std::max(screen.y, 1.0f) / ref.y;
    switch (s.match_mode) {
      case ScreenMatchMode::MatchWidthOrHeight: {
        // Blending in log space makes a 2x wider and 2x taller screen meet halfway at 1x.
        const float m = std::clamp(s.match, 0.0f, 1.0f);
        // With w = 2, h = 0.5 and match 0.5 the logs 1 and -1 blend to 0, so the factor is 1; a
        // linear blend would give 1.25.
        f = Exp2(Log2(w) + (Log2(h) - Log2(w)) * m);
        break;
      }
      // The smaller ratio leaves at least the reference size in canvas units on both axes, the
      // larger one at most that size. A 960x720 screen against 480x720 has ratios 2 and 1: Expand
      // gives 960x720 units, Shrink 480x360.
      case ScreenMatchMode::Expand: f = std::min(w, h); break;
      case ScreenMatchMode::Shrink: f = std::max(w, h); break;
    }
  }
  // A NaN or infinite factor becomes 1, and a zero or negative one is raised to the floor, so the
  // result is always positive.
  return std::isfinite(f) ? std::max(f, 1e-4f) : 1.0f;
}

float AlignmentFraction(Alignment a, Axis axis) {
  const int i = static_cast<int>(a);
  const int k = axis == Axis::Horizontal ? i % 3 : i / 3;
  return 0.5f * static_cast<float>(k);
}

std::vector<Span> LayoutMainAxis(const std::vector<LayoutSizes>& kids, const std::vector<float>& current,
                                 const AxisRules& r) {
  const std::size_t n = kids.size();
  std::vector<Span> out(n);
  // Must come before the gap count, since n - 1 is unsigned and would wrap for an empty list.
  if (n == 0) return out;
  const float gaps = r.spacing * static_cast<float>(n - 1);
  if (r.control) {
    float total_min = gaps, total_pref = gaps, total_flex = 0;
    for (const auto& k : kids) {
      total_min += k.min;
      total_pref += std::max(k.min, k.preferred);
      total_flex += r.expand ? std::max(k.flexible, 1.0f) : k.flexible;
    }
    float used = gaps;
    for (std::size_t i = 0; i < n; ++i) {
      const float mn = kids[i].min, pref = std::max(kids[i].min, kids[i].preferred);
      const float flex = r.expand ? std::max(kids[i].flexible, 1.0f) : kids[i].flexible;
      float size;
      if (r.inner >= total_pref) {
        // Spare room is shared by flexible weight on top of the preferred sizes. Inner 300,
        // spacing 10, preferred 100 and 50, weights 1 and 3: 140 is spare, so the sizes are 135
        // and 155. With no weights the sizes stay preferred and the alignment places the leftover.
        size = pref + (total_flex > 0 ? (r.inner - total_pref) * flex / total_flex : 0.0f);
      } else if (r.inner > total_min && total_pref > total_min) {
        // Between the two totals each child moves from minimum to preferred by the same fraction.
        // Minimums 20 and 40, preferred 100 and 60, spacing 10, inner 120: the totals are 70 and
        // 170, the fraction 0.5, the sizes 60 and 50.
        size = mn + (pref - mn) * ((r.inner - total_min) / (total_pref - total_min));
      } else {
        size = mn;
      }
      out[i].size = size;
      used += size;
    }
    // Negative when the children overflow: 400 used in 300 with alignment 0.5 starts at -50,
    // spilling equally at both ends.
    float pos = (r.inner - used) * r.align;
    for (auto& s : out) {
      s.pos = pos;
      pos += s.size + r.spacing;
    }
    return out;
  }
  float used = gaps;
  for (std::size_t i = 0; i < n; ++i) {
    out[i].size = current[i];
    used += current[i];
  }
  if (r.expand) {
    // Each child gets an equal share of the spare room and sits in its slot by the alignment.
    const float extra = std::max(0.0f, r.inner - used) / static_cast<float>(n);
    float pos = 0;
    for (auto& s : out) {
      // Two children of 100 in 300 without spacing get 50 extra each, so centered they sit at 25
      // and 175. The extra is never negative, so overflowing children start at 0 whatever the
      // alignment.
      s.pos = pos + extra * r.align;
      pos += s.size + extra + r.spacing;
    }
    return out;
  }
  float pos = (r.inner - used) * r.align;
  for (auto& s : out) {
    s.pos = pos;
    pos += s.size + r.spacing;
  }
  return out;
}

std::vector<Span> LayoutCrossAxis(const std::vector<LayoutSizes>& kids, const std::vector<float>& current,
                                  const AxisRules& r) {
  std::vector<Span> out(kids.size());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    float size = current[i];
    if (r.control) {
      const auto& k = kids[i];
      const float pref = std::max(k.min, k.preferred);
      // Expanding or flexible children fill the room; others take their preferred size capped by
      // it. The minimum wins over both: a minimum of 100 in a room of 80 stays 100 and, centered,
      // starts at -10.
      size = (r.expand || k.flexible > 0) ? std::max(k.min, r.inner) : std::max(k.min, std::min(r.inner, pref));
    }
    out[i].size = size;
    out[i].pos = (r.inner - size) * r.align;
  }
  return out;
}

// Sums the children along the main axis and takes the largest across it. Flexible weights count
// even when the group does not control sizes, and expand lifts each to at least 1.
LayoutSizes GroupSizes(const std::vector<LayoutSizes>& kids, const std::vector<float>& current, bool main_axis,
                       float spacing, float padding, bool control, bool expand) {
  LayoutSizes g;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const float mn = control ? kids[i].min : current[i];
    const float pref = control ? std::max(kids[i].min, kids[i].preferred) : current[i];
    const float flex = expand ? std::max(kids[i].flexible, 1.0f) : kids[i].flexible;
    if (main_axis) {
      g.min += mn;
      g.preferred += pref;
      g.flexible += flex;
    } else {
      g.min = std::max(g.min, mn);
      g.preferred = std::max(g.preferred, pref);
      g.flexible = std::max(g.flexible, flex);
    }
  }
  if (main_axis && kids.size() > 1) {
    g.min += spacing * static_cast<float>(kids.size() - 1);
    g.preferred += spacing * static_cast<float>(kids.size() - 1);
  }
  g.min += padding;
  g.preferred += padding;
  return g;
}

GridShape GridLayoutShape(const GridRules& r, int count, Vec2 inner) {
  GridShape s;
  const int n = std::max(count, 0);
  auto fit = [](float room, float cell, float gap) {
    const float pitch = cell + gap;
    if (pitch <= 0) return 1;
    // n cells need n - 1 gaps, so adding one gap to the room makes it a whole number of pitches:
    // 320 with cells of 100 and gaps of 10 is 330 / 110 = 3. The small constant keeps rounding
    // error from losing a cell that just fits.
    return std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / pitch)));
  };
  auto ceil_div = [](int a, int b) { return b > 0 ? (a + b - 1) / b : 0; };
  switch (r.constraint) {
    case GridConstraint::FixedColumnCount:
      s.columns = std::max(1, r.constraint_count);
      s.rows = std::max(1, ceil_div(n, s.columns));
      break;
    case GridConstraint::FixedRowCount:
      s.rows = std::max(1, r.constraint_count);
      s.columns = std::max(1, ceil_div(n, s.rows));
      break;
    case GridConstraint::Flexible:
      if (r.start_axis == Axis::Horizontal) {
        s.columns = fit(inner.x, r.cell.x, r.spacing.x);
        s.rows = std::max(1, ceil_div(n, s.columns));
      } else {
        s.rows = fit(inner.y, r.cell.y, r.spacing.y);
        s.columns = std::max(1, ceil_div(n, s.rows));
      }
      break;
  }
  // Both counts are at least 1, even for no cells, so GridCellOffsets can divide by them.
  return s;
}

std::vector<Vec2> GridCellOffsets(const GridRules& r, int count, Vec2 inner) {
  const int n = std::max(count, 0);
  std::vector<Vec2> out(n);
  if (n == 0) return out;
  const GridShape shape = GridLayoutShape(r, n, inner);
  // Cells actually occupied along each axis.
  int used_x, used_y;
  if (r.start_axis == Axis::Horizontal) {
    used_x = std::min(shape.columns, n);
    used_y = std::min(shape.rows, (n + shape.columns - 1) / shape.columns);
  } else {
    used_y = std::min(shape.rows, n);
    // The start axis can differ from the constrained one, so fewer columns may fill than the shape
    // has: four cells in three fixed columns make two rows, and filled downwards they occupy two
    // columns. Aligning the occupied block keeps empty columns from shifting it.
    used_x = std::min(shape.columns, (n + shape.rows - 1) / shape.rows);
  }
  const Vec2 block{used_x * r.cell.x + (used_x - 1) * r.spacing.x, used_y * r.cell.y + (used_y - 1) * r.spacing.y};
  const Vec2 start{(inner.x - block.x) * AlignmentFraction(r.alignment, Axis::Horizontal),
                   (inner.y - block.y) * AlignmentFraction(r.alignment, Axis::Vertical)};
  const bool flip_x = r.start_corner == Corner::UpperRight || r.start_corner == Corner::LowerRight;
  const bool flip_y = r.start_corner == Corner::LowerLeft || r.start_corner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (r.start_axis == Axis::Horizontal) {
      x = i % shape.columns;
      y = i / shape.columns;
    } else {
      y = i % shape.rows;
      x = i / shape.rows;
    }
    // Mirrors inside the occupied block, so the block's own alignment does not change.
    if (flip_x) x = used_x - 1 - x;
    if (flip_y) y = used_y - 1 - y;
    out[i] = start + Vec2{x * (r.cell.x + r.spacing.x), y * (r.cell.y + r.spacing.y)};
  }
  return out;
}

LayoutSizes GridSizes(const GridRules& r, int count, Axis axis, float padding, Vec2 inner) {
  const int n = std::max(count, 0);
  LayoutSizes s;
  auto extent = [](int cells, float cell, float gap) {
    return cells > 0 ? cells * cell + (cells - 1) * gap : 0.0f;
  };
  if (axis == Axis::Horizontal) {
    int min_cols = 1, pref_cols;
    if (r.constraint == GridConstraint::FixedColumnCount) {
      min_cols = pref_cols = std::max(1, r.constraint_count);
    } else if (r.constraint == GridConstraint::FixedRowCount) {
      min_cols = pref_cols = std::max(1, (n + std::max(1, r.constraint_count) - 1) / std::max(1, r.constraint_count));
    } else {
      // Without a constraint the grid prefers to be about square: 10 cells ask for 4 columns,
      // while the minimum stays at one.
      pref_cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    }
    s.min = padding + extent(min_cols, r.cell.x, r.spacing.x);
    s.preferred = padding + extent(pref_cols, r.cell.x, r.spacing.x);
  } else {
    // Rows can depend on the inner width, so the width must be settled before the height is asked
    // for.
    const GridShape shape = GridLayoutShape(r, n, inner);
    // An empty grid asks for no height beyond its padding, though its width still counts at least
    // one column.
    const float h = padding + extent(n > 0 ? shape.rows : 0, r.cell.y, r.spacing.y);
    s.min = s.preferred = h;
  }
  return s;
}

}  // namespace orv::ui
