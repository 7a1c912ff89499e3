#pragma once
// Timed taps and drags for review and tests (--input FILE). One event per line, '#' starts a
// comment; times are seconds of game time since start, points are pixels from the top-left of
// the frame:
//   1.5 tap X Y
//   2.0 drag X1 Y1 X2 Y2 SECONDS
//   2.5 type TEXT          (the rest of the line, into the focused text field)
// The player feeds them to the input layer as the primary pointer (the mouse, which the input
// layer also reports as a touch).
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"

namespace orv {

struct InputEvent {
  enum class Kind { Tap, Drag, Type };
  Kind kind = Kind::Tap;
  double at = 0;
  Vec2 from{}, to{};
  double duration = 0;
  std::string text;  // Type
};

struct InputScript {
  std::vector<InputEvent> events;  // sorted by time
  // False with the first problem ("line 3: ...") in `error`.
  static bool Parse(std::string_view text, InputScript& out, std::string& error);
  static bool Load(const std::string& path, InputScript& out, std::string& error);
};

// Feeds a script's pointer events frame by frame.
class InputPlayer {
 public:
  explicit InputPlayer(InputScript script) : script_(std::move(script)) {}
  // A pointer sample for the frame at game time `now`: where the pointer is and whether it is
  // pressed. Presses and releases fall on separate frames, so every tap is seen.
  struct Sample {
    bool active = false;  // false: no scripted pointer this frame
    bool down = false;
    Vec2 position{};
    std::string text;  // typed this frame (the pointer is then not active)
  };
  Sample Step(double now);
  bool finished() const { return next_ >= script_.events.size() && !current_; }

 private:
  InputScript script_;
  std::size_t next_ = 0;
  const InputEvent* current_ = nullptr;
  bool pressed_ = false;
  int frames_in_event_ = 0;
};

// Sends a sample to the window host as mouse events (no-op without a window).
void FeedPointerSample(const InputPlayer::Sample& sample, bool& was_down);

}  // namespace orv
