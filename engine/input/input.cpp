/*
 * Turns SDL events into input state that game code polls, with positions in pixels from the bottom
 * left. HandleEvent writes to the one State behind S(), and the getters read it straight back.
 * BeginFrame clears the one-frame edges and ages the touches, so it must run before the frame's
 * events are handled; run after them, it would wipe their downs, ups and scroll unread. Fingers
 * and the left mouse button share TouchDown, TouchMove and TouchUp. Nothing here locks, so calls
 * have to come from one thread at a time.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <bitset>
#include <unordered_set>
#include <vector>

namespace orv {
namespace {

constexpr float kDefaultDpi = 160.f;
// The key of the touch simulated from the left mouse button; SDL's own touch ids are never -2.
constexpr SDL_TouchID kMouseTouchDevice = -2;

// One finger's contact, matched to SDL events by the pair of device and finger. A record stays for
// the frame that reports its end, and the next BeginFrame drops it.
struct TouchRecord {
  SDL_TouchID device = 0;
  SDL_FingerID finger = 0;
  Touch touch;
  // A touch that began and ended within one frame reports Began first and its end a frame later,
  // so that a quick tap is never lost.
  bool end_pending = false;
  // Has meaning only while end_pending is set.
  TouchPhase pending_phase = TouchPhase::Ended;

  // A touch whose end is pending is not live, so a second tap by the same finger within the frame
  // gets its own record.
  bool Live() const {
    return !end_pending && touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
  }
};

struct State {
  std::vector<TouchRecord> records;
  std::vector<Touch> touches;  // the reported view of records
  // Whatever changes `records` must set this, or Touches() goes on returning the old view.
  bool touches_dirty = true;
  bool multi_touch = true;
  bool simulate_mouse_touch = true;
  bool touch_seen = false;

  // Held is a level; down and up are edges for the current frame. A click that starts and ends
  // within one frame leaves down and up set and held clear.
  std::bitset<kMouseButtonCount> mouse_held, mouse_down, mouse_up;
  Vec2 mouse{};
  Vec2 scroll{};

  std::unordered_set<std::int32_t> keys_held, keys_down, keys_up;

  int pixel_w = 1280, pixel_h = 720;
  int point_w = 1280, point_h = 720;
  // 0 means unknown; Dpi() then answers kDefaultDpi.
  float dpi = 0.f;
  bool has_safe_area = false;
  Rect safe_area{};
};

State& S() {
  static State s;
  return s;
}

// SDL numbers the middle button before the right one; here right is 1 and middle is 2. Other
// buttons give -1, which the caller must not use as an index.
int ButtonIndex(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// Pixels per window point: 2560 pixels across 1280 points give 2.
float ScaleX() { return S().point_w > 0 ? static_cast<float>(S().pixel_w) / S().point_w : 1.f; }
float ScaleY() { return S().point_h > 0 ? static_cast<float>(S().pixel_h) / S().point_h : 1.f; }

// Window points (top-left origin) to pixels (bottom-left origin).
Vec2 FromWindow(float x, float y) {
  // The -1 maps the top row to the last pixel row: with 720 pixels at scale 1, y = 0 gives 719 and
  // y = 719 gives 0.
  return {x * ScaleX(), static_cast<float>(S().pixel_h - 1) - y * ScaleY()};
}

// SDL's normalised touch coordinates (0..1, top-left origin) to pixels.
Vec2 FromNormalised(float x, float y) {
  // On a 1280 by 720 screen (0.5, 0.25) becomes (639.5, 539.25).
  return {x * static_cast<float>(S().pixel_w - 1), (1.f - y) * static_cast<float>(S().pixel_h - 1)};
}

// The pointer leads into the vector, so it must not be kept across a TouchDown, which may move the
// storage.
TouchRecord* FindLive(SDL_TouchID device, SDL_FingerID finger) {
  for (TouchRecord& r : S().records)
    if (r.device == device && r.finger == finger && r.Live()) return &r;
  return nullptr;
}

// Lowest id no record uses: with 0 and 2 taken it gives 1. Ended records still count, so two
// touches reported in the same frame cannot share an id.
int FreeFingerId() {
  for (int id = 0;; ++id) {
    bool used = false;
    for (const TouchRecord& r : S().records) used = used || r.touch.fingerId == id;
    if (!used) return id;
  }
}

void TouchDown(SDL_TouchID device, SDL_FingerID finger, Vec2 pos, float pressure) {
  State& s = S();
  if (FindLive(device, finger)) return;  // a repeated down: keep the touch we have
  if (!s.multi_touch) {
    for (const TouchRecord& r : s.records)
      if (r.Live() || r.end_pending) return;  // one finger at a time
  }
  TouchRecord r;
  r.device = device;
  r.finger = finger;
  r.touch.fingerId = FreeFingerId();
  r.touch.position = pos;
  // Later moves leave rawPosition alone, so it keeps the point where the touch began.
  r.touch.rawPosition = pos;
  r.touch.phase = TouchPhase::Began;
  r.touch.pressure = pressure;
  s.records.push_back(r);
  s.touches_dirty = true;
}

void TouchMove(SDL_TouchID device, SDL_FingerID finger, Vec2 pos, float pressure) {
  TouchRecord* r = FindLive(device, finger);
  if (!r) return;
  // Sums the frame's motions, so it must come before position is overwritten: moves from x = 10 to
  // 14 and then 20 add up to 10.
  r->touch.deltaPosition += pos - r->touch.position;
  r->touch.position = pos;
  r->touch.pressure = pressure;
  // A touch that moves in its first frame stays Began, so its start is still reported.
  if (r->touch.phase == TouchPhase::Stationary) r->touch.phase = TouchPhase::Moved;
  S().touches_dirty = true;
}

void TouchUp(SDL_TouchID device, SDL_FingerID finger, Vec2 pos, TouchPhase phase) {
  TouchRecord* r = FindLive(device, finger);
  if (!r) return;
  r->touch.deltaPosition += pos - r->touch.position;
  r->touch.position = pos;
  if (r->touch.phase == TouchPhase::Began) {
    r->end_pending = true;
    r->pending_phase = phase;
  } else {
    r->touch.phase = phase;
  }
  S().touches_dirty = true;
}

void CancelTouches() {
  // TouchUp edits records in place and neither adds nor removes any, so the loop stays valid.
  // Passing the touch's own position adds no movement.
  for (TouchRecord& r : S().records)
    if (r.Live()) TouchUp(r.device, r.finger, r.touch.position, TouchPhase::Canceled);
}

// Focus went elsewhere: nothing stays held, or keys and buttons would stick until pressed again.
void ReleaseEverything() {
  State& s = S();
  // Held keys get an up edge, as if released. A real key-up arriving later finds nothing held and
  // adds no second edge.
  for (std::int32_t k : s.keys_held) s.keys_up.insert(k);
  s.keys_held.clear();
  s.mouse_up |= s.mouse_held;
  s.mouse_held.reset();
  CancelTouches();
}

void HandleWindowEvent(const SDL_WindowEvent& w) {
  State& s = S();
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
      if (w.data1 <= 0 || w.data2 <= 0) return;
      // Keep the pixel-per-point ratio the host reported.
      const float sx = ScaleX(), sy = ScaleY();
      // The ratios are read before these writes because ScaleX and ScaleY use the same fields. At
      // ratio 2, a resize to 1000 points gives 2000 pixels.
      s.point_w = w.data1;
      s.point_h = w.data2;
      s.pixel_w = std::max(1, static_cast<int>(w.data1 * sx + 0.5f));
      s.pixel_h = std::max(1, static_cast<int>(w.data2 * sy + 0.5f));
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST: ReleaseEverything(); break;
    default: break;
  }
}

}  // namespace

void Input::BeginFrame() {
  State& s = S();
  auto& recs = s.records;
  // Ended touches go before pending ends are applied below; in the other order a quick tap's end
  // would be erased unreported. Such a tap is Began in one frame, Ended in the next and gone in
  // the one after.
  recs.erase(std::remove_if(recs.begin(), recs.end(),
                            [](const TouchRecord& r) {
                              return !r.end_pending && (r.touch.phase == TouchPhase::Ended ||
                                                        r.touch.phase == TouchPhase::Canceled);
                            }),
             recs.end());
  for (TouchRecord& r : recs) {
    r.touch.deltaPosition = {};
    if (r.end_pending) {
      r.touch.phase = r.pending_phase;
      r.end_pending = false;
    } else {
      // TouchMove raises this to Moved if a motion arrives during the frame.
      r.touch.phase = TouchPhase::Stationary;
    }
  }
  s.touches_dirty = true;
  s.mouse_down.reset();
  s.mouse_up.reset();
  s.scroll = {};
  s.keys_down.clear();
  s.keys_up.clear();
}

void Input::HandleEvent(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      // insert reports whether the key was newly held, so a second down without an up gives no new
      // edge.
      if (s.keys_held.insert(e.key.keysym.sym).second) s.keys_down.insert(e.key.keysym.sym);
      break;
    case SDL_KEYUP:
      if (s.keys_held.erase(e.key.keysym.sym)) s.keys_up.insert(e.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      s.mouse = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      const int b = ButtonIndex(e.button.button);
      if (b < 0) break;
      if (down && !s.mouse_held[b]) {
        s.mouse_held[b] = true;
        s.mouse_down[b] = true;
      } else if (!down && s.mouse_held[b]) {
        s.mouse_held[b] = false;
        s.mouse_up[b] = true;
      }
      // SDL also reports fingers as a mouse; those are already touches.
      if (b == 0 && s.simulate_mouse_touch && e.button.which != SDL_TOUCH_MOUSEID) {
        if (down)
          TouchDown(kMouseTouchDevice, 0, s.mouse, 1.f);
        else
          TouchUp(kMouseTouchDevice, 0, s.mouse, TouchPhase::Ended);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      s.mouse = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // Moves the simulated touch if one is live; with the button up there is none, and hovering
      // does nothing.
      if (e.motion.which != SDL_TOUCH_MOUSEID) TouchMove(kMouseTouchDevice, 0, s.mouse, 1.f);
      break;
    case SDL_MOUSEWHEEL: {
      float x = e.wheel.preciseX, y = e.wheel.preciseY;
      // Falls back to whole wheel steps when the precise values are both zero.
      if (x == 0.f && y == 0.f) {
        x = static_cast<float>(e.wheel.x);
        y = static_cast<float>(e.wheel.y);
      }
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
      }
      // Several wheel events in one frame add up until BeginFrame clears them.
      s.scroll += Vec2{x, y};
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches SDL makes up from the mouse would double the simulated one.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      s.touch_seen = true;
      const Vec2 pos = FromNormalised(e.tfinger.x, e.tfinger.y);
      // A finger reported without pressure counts as full pressure, like the mouse.
      const float pressure = e.tfinger.pressure > 0.f ? e.tfinger.pressure : 1.f;
      if (e.type == SDL_FINGERDOWN)
        TouchDown(e.tfinger.touchId, e.tfinger.fingerId, pos, pressure);
      else if (e.type == SDL_FINGERMOTION)
        TouchMove(e.tfinger.touchId, e.tfinger.fingerId, pos, pressure);
      else
        TouchUp(e.tfinger.touchId, e.tfinger.fingerId, pos, TouchPhase::Ended);
      break;
    }
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    case SDL_APP_WILLENTERBACKGROUND: ReleaseEverything(); break;
    default: break;
  }
}

// Also restores default sizes, dpi, safe area and the touch settings, so the host has to supply
// its own again.
void Input::Reset() { S() = State{}; }

// The span views a shared vector that is rebuilt after a touch changes, so use it at once rather
// than keep it across events or frames.
std::span<const Touch> Input::Touches() {
  State& s = S();
  if (s.touches_dirty) {
    s.touches.clear();
    for (const TouchRecord& r : s.records) s.touches.push_back(r.touch);
    s.touches_dirty = false;
  }
  return s.touches;
}

int Input::TouchCount() { return static_cast<int>(Touches().size()); }

// `index` is a place in the current list, not a fingerId. Out of range gives a default Touch.
Touch Input::GetTouch(int index) {
  auto t = Touches();
  if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
  return t[static_cast<std::size_t>(index)];
}

// Turning this off blocks new touches while one is down; touches already live carry on.
void Input::SetMultiTouchEnabled(bool enabled) { S().multi_touch = enabled; }
bool Input::MultiTouchEnabled() { return S().multi_touch; }
void Input::SetSimulateTouchesWithMouse(bool enabled) {
  if (!enabled) {
    // Drop the simulated touch rather than leave it live forever.
    if (FindLive(kMouseTouchDevice, 0)) TouchUp(kMouseTouchDevice, 0, S().mouse, TouchPhase::Canceled);
  }
  S().simulate_mouse_touch = enabled;
}
bool Input::SimulateTouchesWithMouse() { return S().simulate_mouse_touch; }
bool Input::TouchSupported() { return S().touch_seen || SDL_GetNumTouchDevices() > 0; }

// The range check must come first, since bitset's operator[] does not check its index.
bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtonCount && S().mouse_held[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtonCount && S().mouse_down[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtonCount && S().mouse_up[b]; }
Vec2 Input::MousePosition() { return S().mouse; }
Vec2 Input::MouseScrollDelta() { return S().scroll; }

// Keys are stored as SDL keycodes, so KeyCode values have to equal them for the cast to match.
bool Input::GetKey(KeyCode k) { return S().keys_held.contains(static_cast<std::int32_t>(k)); }
bool Input::GetKeyDown(KeyCode k) { return S().keys_down.contains(static_cast<std::int32_t>(k)); }
bool Input::GetKeyUp(KeyCode k) { return S().keys_up.contains(static_cast<std::int32_t>(k)); }
bool Input::AnyKey() { return !S().keys_held.empty() || S().mouse_held.any(); }
bool Input::AnyKeyDown() { return !S().keys_down.empty() || S().mouse_down.any(); }

int Input::ScreenWidth() { return S().pixel_w; }
int Input::ScreenHeight() { return S().pixel_h; }
float Input::Dpi() { return S().dpi > 0.f ? S().dpi : kDefaultDpi; }

Rect Input::SafeArea() {
  const State& s = S();
  // A set area is returned as given and does not follow later resizes; the default covers the
  // current screen.
  if (s.has_safe_area) return s.safe_area;
  return Rect(0.f, 0.f, static_cast<float>(s.pixel_w), static_cast<float>(s.pixel_h));
}

void Input::SetScreenSize(int pixel_width, int pixel_height) {
  State& s = S();
  s.pixel_w = std::max(1, pixel_width);
  s.pixel_h = std::max(1, pixel_height);
  // Resets the ratio to 1, so SetWindowSize must be called after this, not before.
  s.point_w = s.pixel_w;
  s.point_h = s.pixel_h;
}

void Input::SetWindowSize(int point_width, int point_height) {
  S().point_w = std::max(1, point_width);
  S().point_h = std::max(1, point_height);
}

void Input::SetDpi(float dpi) { S().dpi = dpi > 0.f ? dpi : 0.f; }

void Input::SetSafeArea(const Rect& area) {
  S().has_safe_area = true;
  S().safe_area = area;
}
void Input::ClearSafeArea() { S().has_safe_area = false; }

void Input::QueryDisplay(SDL_Window* window) {
  if (!window) return;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &pw, &ph);
  // Without a usable drawable size, one point is taken as one pixel.
  if (pw <= 0 || ph <= 0) {
    pw = w;
    ph = h;
  }
  if (pw > 0 && ph > 0) SetScreenSize(pw, ph);
  if (w > 0 && h > 0) SetWindowSize(w, h);
  float ddpi = 0.f;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.f)
    SetDpi(ddpi);
  else
    SetDpi(0.f);
}

}  // namespace orv
