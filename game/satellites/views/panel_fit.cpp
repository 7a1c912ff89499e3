/*
 * Shrinks the object evenly, late in each frame, until it fits inside its parent's rectangle less
 * the padding; it never enlarges past scale 1.
 */
#include "game/satellites/views/panel_fit.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace orv::satellites {

void PanelFit::LateUpdate() {
  auto* rect = gameObject()->GetComponent<ui::RectTransform>();
  if (!rect) return;
  const Rect parent = rect->ParentRect();
  const float own_h = ContentHeight > 0 ? ContentHeight : rect->size().y;
  const float own_w = ContentWidth > 0 ? ContentWidth : rect->size().x;
  const float room_h = parent.height - 2 * Padding, room_w = parent.width - 2 * Padding;
  // Starting at 1 caps the scale: 800 of content in 648 of room gives 0.81.
  float k = 1;
  if (own_h > 0 && room_h > 0) k = std::min(k, room_h / own_h);
  if (own_w > 0 && room_w > 0) k = std::min(k, room_w / own_w);
  const Vec3 s = transform()->localScale();
  if (s.x != k || s.y != k) transform()->setLocalScale({k, k, 1});
}

}  // namespace orv::satellites
