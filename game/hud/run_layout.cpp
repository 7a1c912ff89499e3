#include "game/hud/run_layout.h"

#include <algorithm>
#include <cmath>

namespace orv::gameui {

float ReadoutScale(float bar_width, std::span<const float> widths) {
  float sum = 0;
  for (float w : widths) sum += std::max(0.f, w);
  if (sum <= 0 || bar_width <= 0) return 1;
  const float gaps = kReadoutGap * static_cast<float>(widths.size() > 1 ? widths.size() - 1 : 0);
  return std::clamp((bar_width - 2 * kReadoutEdge - gaps) / sum, 0.6f, 1.f);
}

float SideWidgetReadoutScale(Vec2 canvas) {
  if (!(canvas.x > canvas.y) || canvas.y < RunLayout::kSideWidgetSize.y) return 0;
  // The span between the centred credits readout and the energy readout at the right edge, both
  // narrowed by s: canvas.x / 2 - s * credits / 2 - gap - (edge + s * energy + gap).
  const float room = canvas.x / 2 - 2 * kReadoutGap - kReadoutEdge - RunLayout::kSideWidgetSize.x;
  const float s = room / (kCreditReadoutWidth / 2 + kEdgeReadoutWidth);
  if (s >= 1) return 1;
  return s >= kSideReadoutMinScale ? s : 0;
}

int IconColumnRows(float height, float cell, float gap) {
  if (!(cell > 0) || !(height > 0)) return 1;
  return std::max(1, static_cast<int>(std::floor((height + std::max(0.f, gap)) / (cell + std::max(0.f, gap)))));
}

IconColumnShape FitIconColumn(int count, float width, float height, float cell, float gap, float min_scale) {
  IconColumnShape best;
  if (count <= 0 || !(cell > 0) || !(width > 0) || !(height > 0)) return best;
  gap = std::max(0.f, gap);
  best.scale = -1;
  // Each column count gives the rows it needs and the scale both extents allow; the largest scale
  // wins, the fewer columns on a tie (the column keeps to the left edge).
  for (int cols = 1; cols <= count; ++cols) {
    const int rows = (count + cols - 1) / cols;
    const float s = std::min({1.f, height / (rows * (cell + gap) - gap), width / (cols * (cell + gap) - gap)});
    if (s > best.scale + 1e-4f) best = {rows, cols, s};
  }
  best.scale = std::max(best.scale, min_scale);
  return best;
}

RunLayout LayOutRun(Vec2 canvas, float strip_lift, bool list_shown) {
  using L = RunLayout;
  RunLayout out;
  if (canvas.x <= 0 || canvas.y <= 0) return out;
  const float top_cover = kTopBarHeight + kRunStripHeight;
  const float lift = std::max(0.f, strip_lift);
  const float bottom = L::kListBottom + lift;
  const float side_y = -(top_cover + 16 + L::kMinimapSize + 16);
  out.landscape = canvas.x > canvas.y;
  float view_left = 0, view_right = canvas.x, view_bottom = kTabBarHeight + lift;
  if (out.landscape) {
    // The list runs from the run strip down to the bottom strip along the right edge; the strip
    // sits under it, above the tab bar, so the planet keeps the whole height on the left.
    const float width = std::min(L::kLandscapeListWidth, canvas.x * 0.56f);
    out.list_anchor_min = out.list_anchor_max = {1, 0};
    out.list_pivot = {1, 0};
    out.list_pos = {-L::kMargin, bottom};
    out.list_size = {width, std::max(0.f, canvas.y - top_cover - L::kMargin - bottom)};
    out.strip_anchor_min = out.strip_anchor_max = {1, 0};
    out.strip_pivot = {1, 0};
    out.strip_pos = {-L::kMargin, L::kListBottom};
    out.strip_size = {width, lift};
    out.minimap_pos = {-(width + 2 * L::kMargin), -(top_cover + 16)};
    out.side_pos = {out.minimap_pos.x, side_y};
    if (list_shown) {
      view_right = canvas.x - width - L::kMargin;
      view_bottom = kTabBarHeight;
    }
    out.icons_bottom_inset = view_bottom + L::kMargin;
  } else {
    // The list gives way to the planet on a short (3:4) canvas, never below two rows; the bottom
    // strip takes its height from the list, as on the reference screen, but leaves it at least
    // a row and the top of the next.
    const float room = canvas.y - top_cover - bottom - canvas.y * L::kRunShare;
    const float least = std::max(L::kListMinHeight - lift, L::kListLeastHeight);
    const float height = std::min(std::max(L::kListHeight - lift, least), std::max(room, least));
    out.list_anchor_min = {0, 0};
    out.list_anchor_max = {1, 0};
    out.list_pivot = {0.5f, 0};
    out.list_pos = {0, bottom};
    out.list_size = {-2 * L::kMargin, height};
    out.strip_anchor_min = {0, 0};
    out.strip_anchor_max = {1, 0};
    out.strip_pivot = {0.5f, 0};
    out.strip_pos = {0, L::kListBottom};
    out.strip_size = {0, lift};
    out.minimap_pos = {-16, -(top_cover + 16)};
    out.side_pos = {-16, side_y};
    if (list_shown) view_bottom = bottom + height;
    out.icons_bottom_inset = view_bottom + L::kMargin;
  }
  // The top bar's span between the credits and the energy readouts, narrowed where that makes the
  // room (a 4:3 landscape screen, whose view has none to spare beside the planet).
  const float k = SideWidgetReadoutScale(canvas);
  const float span_left = canvas.x / 2 + k * kCreditReadoutWidth / 2 + kReadoutGap;
  const float span_right = canvas.x - kReadoutEdge - k * kEdgeReadoutWidth - kReadoutGap;
  if (out.landscape && k > 0 && kTopBarHeight >= L::kSideWidgetSize.y) {
    // Centred in that span: the run's view keeps its whole width.
    out.side_in_top_bar = true;
    out.readout_scale = k;
    out.side_pos = {-(canvas.x - (span_left + span_right + L::kSideWidgetSize.x) / 2),
                    -(kTopBarHeight - L::kSideWidgetSize.y) / 2};
  } else if (canvas.y + side_y - L::kSideWidgetSize.y < view_bottom + L::kMargin) {
    // Where the planet view is too short for the side widget under the minimap (a 3:4 screen), it
    // moves beside the minimap instead of over the list.
    out.side_pos = {out.minimap_pos.x - L::kMinimapSize - 16, out.minimap_pos.y};
  }
  // The icon column ends before the minimap and the side widget (when it is in the view),
  // whichever reaches further left.
  const float side_left = out.side_in_top_bar ? canvas.x : canvas.x + out.side_pos.x - L::kSideWidgetSize.x;
  out.icons_right_edge = std::min(canvas.x + out.minimap_pos.x - L::kMinimapSize, side_left) - L::kMargin;
  // Without the list (an event layout, a hidden main page) the camera keeps the whole screen, as
  // the event modes' own layouts expect.
  if (!list_shown) return out;
  const float view_top = canvas.y - top_cover;
  if (view_top - view_bottom < 1 || view_right - view_left < 1) return out;
  out.camera = Rect{view_left / canvas.x, view_bottom / canvas.y, (view_right - view_left) / canvas.x,
                    (view_top - view_bottom) / canvas.y};
  return out;
}

}  // namespace orv::gameui
