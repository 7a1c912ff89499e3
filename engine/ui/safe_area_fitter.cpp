/*
 * Pins a rectangle to the safe area by turning the area's edges into anchor fractions of the
 * screen. Refresh reads the current screen, records what it used and writes the anchors.
 * LateUpdate compares that record with the present values and calls Refresh again only when one
 * differs.
 */
#include "engine/ui/safe_area_fitter.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

void SafeAreaFitter::AnchorsFor(const Rect& safe, float screen_w, float screen_h, bool left, bool right, bool top,
                                bool bottom, Vec2& anchor_min, Vec2& anchor_max) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  // Without a usable screen or area the full-screen anchors set above stand, and the divisions
  // below never see zero.
  if (screen_w <= 0 || screen_h <= 0 || safe.width <= 0 || safe.height <= 0) return;
  // A platform may report an area that pokes outside the screen; the anchors stay within it.
  auto frac = [](float v, float total) { return std::clamp(v / total, 0.0f, 1.0f); };
  if (left) anchor_min.x = frac(safe.xMin(), screen_w);
  if (bottom) anchor_min.y = frac(safe.yMin(), screen_h);
  // An area from x 100 to 1800 on a screen 2000 wide gives anchors 0.05 and 0.9. The max keeps the
  // right anchor from crossing the left one.
  if (right) anchor_max.x = std::max(anchor_min.x, frac(safe.xMax(), screen_w));
  if (top) anchor_max.y = std::max(anchor_min.y, frac(safe.yMax(), screen_h));
}

void SafeAreaFitter::Refresh() {
  RectTransform* rt = GetComponent<RectTransform>();
  // Leaving before the record is stored keeps the initial flags of ~0u, which no packed value
  // equals, so LateUpdate tries again.
  if (!rt) return;
  const Rect safe = Input::SafeArea();
  const int w = Input::ScreenWidth(), h = Input::ScreenHeight();
  const unsigned flags = (fitLeft ? 1u : 0u) | (fitRight ? 2u : 0u) | (fitTop ? 4u : 0u) | (fitBottom ? 8u : 0u);
  last_safe_ = safe;
  last_w_ = w;
  last_h_ = h;
  last_flags_ = flags;
  Vec2 amin, amax;
  AnchorsFor(safe, static_cast<float>(w), static_cast<float>(h), fitLeft, fitRight, fitTop, fitBottom, amin, amax);
  rt->setAnchors(amin, amax);
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
}

void SafeAreaFitter::OnEnable() { Refresh(); }

void SafeAreaFitter::LateUpdate() {
  // A cheap test each frame; the anchors change only when the screen or its insets do.
  const Rect safe = Input::SafeArea();
  const unsigned flags = (fitLeft ? 1u : 0u) | (fitRight ? 2u : 0u) | (fitTop ? 4u : 0u) | (fitBottom ? 8u : 0u);
  if (safe == last_safe_ && Input::ScreenWidth() == last_w_ && Input::ScreenHeight() == last_h_ && flags == last_flags_)
    return;
  Refresh();
}

}  // namespace orv::ui
