#pragma once
// Long-press drag selection over a card grid: a press held still on a selectable card starts a
// run, the finger then sweeps a range (anchor to the card under it), the list scrolls by itself
// near the top and bottom edges, and the release ends the run. Plain state fed one frame at a
// time; the view reads the pointer and applies what a step asks of the scroll view. The meaning
// of a range is the owner's.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/base/math_types.h"

namespace orv::items {

class GridQuickSelect {
 public:
  enum class State { Idle = 0, Pressed = 1, Selecting = 2 };

  float HoldDuration = 0.4f;
  float EdgeBandHeight = 120;
  float MinScrollSpeed = 250;   // layout units of content offset per second
  float MaxScrollSpeed = 1300;
  float MoveSlop = 25;          // screen pixels

  std::function<bool(int index)> CanStartOn;
  std::function<void(int anchor)> OnStarted;
  std::function<void(int anchor, int current)> OnRangeChanged;
  std::function<void()> OnEnded;

  struct Input {
    std::int64_t frame = 0;
    float now = 0;          // unscaled seconds
    float dt = 0;           // unscaled frame time
    bool ready = true;      // the grid has entries and a laid-out size
    bool began = false;     // a press began this frame on the grid, inside its viewport
    bool held = false;      // the pointer of the press (or the run) is still down
    Vec2 screen{};          // where it is, screen pixels
    int exact = -1;         // the entry exactly under it (-1 on a gap or outside)
    int nearest = -1;       // the nearest entry
    float content_y = 0;    // the content's vertical offset (0 at the top)
    float max_content_y = 0;
    // Distances from the viewport's top and bottom edges to the pointer (negative beyond them)
    // and the viewport's height, for the edge scroll.
    float from_top = 1e9f, from_bottom = 1e9f, view_height = 0;
  };
  struct Output {
    bool selection_began = false;  // stop the scroll view's motion and switch it off
    bool selection_ended = false;  // give the scroll view its enabled state back
    std::optional<float> content_y;  // move the content there (clamped), then place cards
  };

  Output Step(const Input& in);
  // Ends a running run (its end callback runs) and drops a pending press.
  void Cancel(std::int64_t frame);

  State state() const { return state_; }
  int Anchor() const { return anchor_; }
  int Current() const { return current_; }
  // Card taps are ignored while selecting and in the frame a run ended.
  bool SuppressElementClicks(std::int64_t frame) const { return state_ == State::Selecting || frame == end_frame_; }
  // The edge scroll's speed at `depth` into a band of `band` (quadratic, full at and beyond the edge).
  float EdgeSpeed(float depth, float band) const;

 private:
  void End(std::int64_t frame);
  State state_ = State::Idle;
  Vec2 press_screen_{};
  float press_time_ = 0;
  float press_content_y_ = 0;
  int anchor_ = -1, current_ = -1;
  std::int64_t end_frame_ = -1;
};

}  // namespace orv::items
