/*
 * Turns a text script into time-sorted events and plays them back, one pointer sample or one typed
 * text per frame. Load reads a file and hands it to Parse; InputPlayer::Step walks the sorted list
 * with a single current event, and FeedPointerSample turns the samples into synthetic SDL mouse
 * events for Window, or into text for ui::InputField. An event that falls due while another is
 * playing waits until that one has released.
 */
#include "game/shell/input_script.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/render/window.h"
#include "engine/ui/controls.h"

namespace orv {

// After a false return `out` holds the unsorted events of the lines before the bad one, so use it
// only after true.
bool InputScript::Parse(std::string_view text, InputScript& out, std::string& error) {
  out.events.clear();
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    auto bad = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    InputEvent e;
    try {
      std::size_t used = 0;
      e.at = std::stod(first, &used);
      // stod stops at the first character it cannot use: "1.5x" gives 1.5 with `used` = 3 of 4 and
      // is refused here.
      if (used != first.size()) return bad("the time must be a number");
    } catch (const std::exception&) {
      return bad("the time must be a number");
    }
    // stod also accepts "inf" and "nan"; a NaN time would break the ordering the sort below relies
    // on.
    if (!std::isfinite(e.at) || e.at < 0) return bad("the time must be 0 or more");
    std::string kind;
    words >> kind;
    double d[5] = {};
    int wanted = 0;
    if (kind == "tap") {
      e.kind = InputEvent::Kind::Tap;
      wanted = 2;
    } else if (kind == "drag") {
      e.kind = InputEvent::Kind::Drag;
      wanted = 5;
    } else if (kind == "type") {
      e.kind = InputEvent::Kind::Type;
      // The text keeps its inner spaces but can hold no '#', since the comment was cut from the
      // line beforehand.
      std::getline(words >> std::ws, e.text);
      while (!e.text.empty() && (e.text.back() == ' ' || e.text.back() == '\t' || e.text.back() == '\r')) e.text.pop_back();
      if (e.text.empty()) return bad("type needs a text");
      out.events.push_back(e);
      continue;
    } else {
      return bad("unknown event \"" + kind + "\" (tap, drag or type)");
    }
    for (int i = 0; i < wanted; ++i)
      if (!(words >> d[i]) || !std::isfinite(d[i])) return bad(kind + " needs " + std::to_string(wanted) + " numbers");
    // Points become floats: past this no frame has a pixel, and past a float's range the point
    // would be infinite.
    constexpr double kMaxPixel = 1e6;
    // The fifth number is a drag's duration in seconds, so the pixel limit stops at index 3.
    for (int i = 0; i < 4 && i < wanted; ++i)
      if (std::abs(d[i]) > kMaxPixel) return bad("a point must lie within 1000000 pixels of the frame");
    std::string extra;
    if (words >> extra) return bad("unexpected \"" + extra + "\"");
    e.from = {static_cast<float>(d[0]), static_cast<float>(d[1])};
    e.to = e.from;
    if (e.kind == InputEvent::Kind::Drag) {
      e.to = {static_cast<float>(d[2]), static_cast<float>(d[3])};
      e.duration = d[4];
      if (e.duration < 0) return bad("a drag's duration must be 0 or more");
    }
    out.events.push_back(e);
  }
  // Events with equal times keep their order in the script.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
  return true;
}

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return Parse(ss.str(), out, error);
}

InputPlayer::Sample InputPlayer::Step(double now) {
  // The tolerance lets an event start on its intended frame when summed frame times land a hair
  // below `at`.
  if (!current_ && next_ < script_.events.size() && script_.events[next_].at <= now + 1e-9) {
    current_ = &script_.events[next_++];
    pressed_ = false;
    frames_in_event_ = 0;
  }
  if (!current_) return {};
  const InputEvent& e = *current_;
  if (e.kind == InputEvent::Kind::Type) {
    current_ = nullptr;
    Sample typed;
    typed.text = e.text;
    return typed;
  }
  ++frames_in_event_;
  if (!pressed_) {
    pressed_ = true;
    return {true, true, e.from, {}};
  }
  // Progress counts from the scheduled time, not from the press: a drag at 2.0 lasting 1 s is a
  // quarter of the way at now = 2.25. Taps and zero-length drags get 1.0, so they release on the
  // step after the press.
  const double t = e.kind == InputEvent::Kind::Drag && e.duration > 0 ? (now - e.at) / e.duration : 1.0;
  if (t < 1.0) {
    const float u = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {true, true, Vec2::LerpUnclamped(e.from, e.to, u), {}};
  }
  // The last sample releases at the end point.
  current_ = nullptr;
  return {true, false, e.to, {}};
}

void FeedPointerSample(const InputPlayer::Sample& s, bool& was_down) {
  if (!s.text.empty()) ui::InputField::FeedText(s.text);
  if (!s.active || !Window::Handle()) return;
  const Uint32 window = SDL_GetWindowID(Window::Handle());
  const int x = static_cast<int>(std::lround(s.position.x)), y = static_cast<int>(std::lround(s.position.y));
  // The motion goes first so that a press or release happens where the pointer already is; its
  // button state is the one from before this sample.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = window;
  motion.motion.x = x;
  motion.motion.y = y;
  motion.motion.state = was_down ? SDL_BUTTON_LMASK : 0;
  Window::HandleEvent(motion);
  if (s.down != was_down) {
    SDL_Event b{};
    b.type = s.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    b.button.windowID = window;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.state = s.down ? SDL_PRESSED : SDL_RELEASED;
    b.button.clicks = 1;
    b.button.x = x;
    b.button.y = y;
    Window::HandleEvent(b);
    was_down = s.down;
  }
}

}  // namespace orv
