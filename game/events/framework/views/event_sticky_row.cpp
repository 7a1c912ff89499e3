/*
 * Decides each frame whether the player's row shows in place or as a pinned copy, and how large
 * that copy is. Bind or Unbind sets the state and clears any pin; Update then picks the edge and
 * advances the time that scale reads.
 */
#include "game/events/framework/views/event_sticky_row.h"

#include <algorithm>

namespace orv::events {

void EventStickyRow::Bind(int rank) {
  bound_ = true;
  rank_ = std::max(rank, 0);
  GoIdle();
}

void EventStickyRow::Unbind() {
  bound_ = false;
  rank_ = 0;
  GoIdle();
}

void EventStickyRow::GoIdle() {
  edge_ = StickyEdge::None;
  tween_ = 0;
}

StickyEdge EventStickyRow::EdgeFor(int rank, float row_top, float row_height, float viewport_height) {
  if (rank < 1) return StickyEdge::Bottom;
  // In a viewport of 600, a row 80 high still fits at 520 and pins to the bottom from just beyond.
  if (row_top < 0) return StickyEdge::Top;
  if (viewport_height < row_top + row_height) return StickyEdge::Bottom;
  return StickyEdge::None;
}

StickyEdge EventStickyRow::Update(float row_top, float row_height, float viewport_height, float dt) {
  if (!bound_) {
    GoIdle();
    return edge_;
  }
  const StickyEdge edge = EdgeFor(rank_, row_top, row_height, viewport_height);
  if (edge == StickyEdge::None) {
    GoIdle();
  } else {
    // The scale tween starts on entering the pinned state, not on switching edges.
    if (pinned()) tween_ += std::max(dt, 0.0f);
    edge_ = edge;
  }
  return edge_;
}

float EventStickyRow::scale() const {
  if (!pinned()) return 1;
  const float t = std::clamp(tween_ / kScaleSeconds, 0.0f, 1.0f);
  // Halfway through the tween t is 0.5 and eased is 0.75, giving a scale of 1.015.
  const float eased = t * (2 - t);  // out-quad
  return 1 + (kPinnedScale - 1) * eased;
}

float EventStickyRow::CentredScroll(float row_top_offset, float row_height, float viewport_height,
                                    float content_height) {
  // A row 80 high at 1000 in a viewport of 600 asks for 740; content of 1200 limits that to 600.
  const float y = row_top_offset - (viewport_height - row_height) / 2;
  return std::clamp(y, 0.0f, std::max(0.0f, content_height - viewport_height));
}

}  // namespace orv::events
