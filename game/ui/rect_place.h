#pragma once
// Places a rectangle in one call, for views that move their parts between layouts.
#include "engine/ui/rect_transform.h"

namespace orv::gameui {

// Anchors, pivot, size and position of `r` at once; a missing part is left alone.
inline void PlaceRect(ui::RectTransform* r, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 size, Vec2 position) {
  if (!r) return;
  r->setAnchors(anchor_min, anchor_max);
  r->setPivot(pivot);
  r->setSizeDelta(size);
  r->setAnchoredPosition(position);
}

}  // namespace orv::gameui
