#pragma once
// Touches, mouse and keys, fed from SDL events by the window host.
//
// Coordinates are screen pixels with the origin at the bottom-left and y growing upwards (the
// convention cameras and UI use): the bottom-left pixel is (0, 0), the top-right pixel is
// (ScreenWidth() - 1, ScreenHeight() - 1). Window points are scaled to drawable pixels on high-DPI
// displays.
//
// Frame protocol (main thread): BeginFrame() once per frame, then HandleEvent() for each pending
// event, then the frame's updates read the state. "Down" and "Up" queries are true for the frame
// whose events contained the press or release.
#include <SDL.h>

#include <cstdint>
#include <span>

#include "engine/base/math_types.h"

namespace orv {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;         // small and reused: the lowest id not held by a live touch
  Vec2 position{};           // pixels, bottom-left origin
  Vec2 rawPosition{};        // where the touch began
  Vec2 deltaPosition{};      // movement since the previous frame
  TouchPhase phase = TouchPhase::Canceled;
  float pressure = 1.f;
};

// Keys carry SDL key codes, so any SDL key can be asked for with static_cast<KeyCode>(SDLK_...).
enum class KeyCode : std::int32_t {
  None = 0,
  Backspace = SDLK_BACKSPACE, Tab = SDLK_TAB, Return = SDLK_RETURN, Escape = SDLK_ESCAPE,
  Space = SDLK_SPACE, Delete = SDLK_DELETE,
  Minus = SDLK_MINUS, Equals = SDLK_EQUALS, Comma = SDLK_COMMA, Period = SDLK_PERIOD, Slash = SDLK_SLASH,
  Alpha0 = SDLK_0, Alpha1 = SDLK_1, Alpha2 = SDLK_2, Alpha3 = SDLK_3, Alpha4 = SDLK_4,
  Alpha5 = SDLK_5, Alpha6 = SDLK_6, Alpha7 = SDLK_7, Alpha8 = SDLK_8, Alpha9 = SDLK_9,
  A = SDLK_a, B = SDLK_b, C = SDLK_c, D = SDLK_d, E = SDLK_e, F = SDLK_f, G = SDLK_g, H = SDLK_h,
  I = SDLK_i, J = SDLK_j, K = SDLK_k, L = SDLK_l, M = SDLK_m, N = SDLK_n, O = SDLK_o, P = SDLK_p,
  Q = SDLK_q, R = SDLK_r, S = SDLK_s, T = SDLK_t, U = SDLK_u, V = SDLK_v, W = SDLK_w, X = SDLK_x,
  Y = SDLK_y, Z = SDLK_z,
  F1 = SDLK_F1, F2 = SDLK_F2, F3 = SDLK_F3, F4 = SDLK_F4, F5 = SDLK_F5, F6 = SDLK_F6,
  F7 = SDLK_F7, F8 = SDLK_F8, F9 = SDLK_F9, F10 = SDLK_F10, F11 = SDLK_F11, F12 = SDLK_F12,
  UpArrow = SDLK_UP, DownArrow = SDLK_DOWN, LeftArrow = SDLK_LEFT, RightArrow = SDLK_RIGHT,
  Home = SDLK_HOME, End = SDLK_END, PageUp = SDLK_PAGEUP, PageDown = SDLK_PAGEDOWN,
  LeftShift = SDLK_LSHIFT, RightShift = SDLK_RSHIFT, LeftControl = SDLK_LCTRL, RightControl = SDLK_RCTRL,
  LeftAlt = SDLK_LALT, RightAlt = SDLK_RALT,
  AndroidBack = SDLK_AC_BACK,  // the phone's back button
};

// Mouse buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
inline constexpr int kMouseButtonCount = 5;

class Input {
 public:
  // Frame protocol, called by the window host.
  static void BeginFrame();
  static void HandleEvent(const SDL_Event& event);
  // Forgets every touch, button, key and display setting (tests, re-created windows).
  static void Reset();

  // Touches (real fingers, and the left mouse button when SimulateTouchesWithMouse is on).
  static int TouchCount();
  static Touch GetTouch(int index);  // a Canceled touch with fingerId -1 when out of range
  static std::span<const Touch> Touches();
  // Off: only the first finger down is reported until it lifts; later fingers are ignored.
  static void SetMultiTouchEnabled(bool enabled);
  static bool MultiTouchEnabled();
  static void SetSimulateTouchesWithMouse(bool enabled);
  static bool SimulateTouchesWithMouse();
  static bool TouchSupported();  // a touch device exists or a real touch has been seen

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 MousePosition();
  static Vec2 MouseScrollDelta();  // this frame's wheel movement; y > 0 scrolls up / away

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();      // any key or mouse button held
  static bool AnyKeyDown();  // any key or mouse button pressed this frame

  // The display. Window events keep the size current; the host sets what SDL cannot tell.
  static int ScreenWidth();
  static int ScreenHeight();
  static float Dpi();  // 160 when unknown
  static Rect SafeArea();  // the whole screen unless a platform reported insets
  static void SetScreenSize(int pixel_width, int pixel_height);
  // Window size in points, when it differs from the drawable pixels (high-DPI).
  static void SetWindowSize(int point_width, int point_height);
  static void SetDpi(float dpi);  // 0 or less: unknown
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea();
  // Reads the window's point and pixel sizes and the display's DPI from SDL.
  static void QueryDisplay(SDL_Window* window);
};

}  // namespace orv
