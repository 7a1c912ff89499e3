/*
 * Turns a long press on a grid into a range selection that follows the finger and scrolls near the
 * edges. The caller feeds Step one input per frame; it moves from Idle through Pressed to
 * Selecting and returns the wanted scroll offset instead of applying it. Callbacks run inside
 * Step, or inside Cancel when that ends a selection.
 */
#include "game/items/grid_quick_select.h"

#include <algorithm>
#include <cmath>

namespace orv::items {

// Speed falls off with the square of the distance from the edge. In a band of 80, a depth of 40
// gives 0.5 squared, a quarter of the way from minimum to maximum; a finger past the edge has
// negative depth and gets the maximum.
float GridQuickSelect::EdgeSpeed(float depth, float band) const {
  if (!(band > 0)) return MinScrollSpeed;
  const float t = depth / band;
  const float e = t < 0 ? 1.0f : 1.0f - std::min(t, 1.0f);
  return MinScrollSpeed + std::min(e * e, 1.0f) * (MaxScrollSpeed - MinScrollSpeed);
}

void GridQuickSelect::End(std::int64_t frame) {
  // Set before the callback, so OnEnded already finds the selector idle.
  state_ = State::Idle;
  end_frame_ = frame;
  if (OnEnded) OnEnded();
}

void GridQuickSelect::Cancel(std::int64_t frame) {
  if (state_ == State::Selecting) End(frame);
  state_ = State::Idle;
}

GridQuickSelect::Output GridQuickSelect::Step(const Input& in) {
  Output out;
  if (!in.ready) {
    if (state_ == State::Selecting) {
      End(in.frame);
      out.selection_ended = true;
    }
    state_ = State::Idle;
    return out;
  }
  switch (state_) {
    case State::Idle:
      if (in.began && in.exact >= 0 && (!CanStartOn || CanStartOn(in.exact))) {
        state_ = State::Pressed;
        press_screen_ = in.screen;
        press_time_ = in.now;
        press_content_y_ = in.content_y;
        anchor_ = in.exact;
      }
      break;
    case State::Pressed: {
      const float moved = std::hypot(in.screen.x - press_screen_.x, in.screen.y - press_screen_.y);
      // A release, a finger that wandered or a list that scrolled under it is no long press.
      if (!in.held || moved > MoveSlop || std::fabs(in.content_y - press_content_y_) > MoveSlop) {
        state_ = State::Idle;
        break;
      }
      if (in.now - press_time_ < HoldDuration) break;
      state_ = State::Selecting;
      current_ = anchor_;
      out.selection_began = true;
      // Returns the list to where the press began, undoing any drift within the slop.
      out.content_y = press_content_y_;
      if (OnStarted) OnStarted(anchor_);
      if (OnRangeChanged) OnRangeChanged(anchor_, anchor_);
      break;
    }
    case State::Selecting: {
      if (!in.held) {
        End(in.frame);
        out.selection_ended = true;
        break;
      }
      // Capping the band at a quarter of the view keeps the two bands apart in a short one: a
      // height of 200 allows at most 50 each.
      const float band = std::min(EdgeBandHeight, 0.25f * in.view_height);
      float dir = 0, depth = 0;
      if (in.from_top < band) dir = -1, depth = in.from_top;
      else if (in.from_bottom < band) dir = 1, depth = in.from_bottom;
      if (dir != 0) {
        // The capped frame time stops a long hitch from making the list leap.
        const float y = in.content_y + dir * EdgeSpeed(depth, band) * std::min(in.dt, 0.05f);
        out.content_y = std::clamp(y, 0.0f, std::max(0.0f, in.max_content_y));
      }
      // The range follows the nearest cell, and a negative index leaves it unchanged. The callback
      // runs only when the cell changes, not every frame.
      if (in.nearest >= 0 && in.nearest != current_) {
        current_ = in.nearest;
        if (OnRangeChanged) OnRangeChanged(anchor_, current_);
      }
      break;
    }
  }
  if (out.content_y) out.content_y = std::clamp(*out.content_y, 0.0f, std::max(0.0f, in.max_content_y));
  return out;
}

}  // namespace orv::items
