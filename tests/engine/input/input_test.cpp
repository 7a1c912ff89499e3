/*
 * These tests drive the static Input class with hand-built SDL events and check what it reports
 * for touches, mouse, wheel, keys and screen geometry. A frame begins with BeginFrame, which ages
 * what the last frame left behind, and the events fed after it add to that frame's state. Checks
 * therefore read the state after the events and before the next BeginFrame. SDL measures y
 * downwards from the top while Input reports pixel rows upwards from the bottom, so many of the
 * expected positions are flipped. Input's state is shared by the whole process, which is why the
 * fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace orv {
namespace {

// Touch coordinates are fractions of the window from 0 to 1, with y growing downwards. The default
// device differs from SDL_MOUSE_TOUCHID, so these events count as real fingers unless a test
// passes that id.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1.f;
  return e;
}

// Mouse coordinates are in window points, not fractions. Leaving which at 0 means an ordinary
// mouse; passing SDL_TOUCH_MOUSEID marks the event as one SDL made up from a finger.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// Only the keycode is filled in and the scancode stays 0, so these tests find a key by its symbol
// alone.
SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// For SDL_WINDOWEVENT_SIZE_CHANGED the two data fields carry the new width and height; a focus
// event needs neither.
SDL_Event Window(Uint8 event, int d1 = 0, int d2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = d1;
  e.window.data2 = d2;
  return e;
}

class InputTest : public testing::Test {
 protected:
  // The odd sizes keep the arithmetic whole: a fraction is scaled by size minus one, so 0.5 lands
  // on column 50 and row 100. BeginFrame comes last so that a test's first Feed falls into an open
  // frame.
  void SetUp() override {
    Input::Reset();
    Input::SetScreenSize(101, 201);  // pixel rows 0..200, columns 0..100
    Input::BeginFrame();
  }
  void TearDown() override { Input::Reset(); }
  // Adds events to the frame that is already open, whereas Frame closes that one and starts the
  // next.
  static void Feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) Input::HandleEvent(e);
  }
  static void Frame(std::initializer_list<SDL_Event> events = {}) {
    Input::BeginFrame();
    Feed(events);
  }
};

TEST_F(InputTest, TouchPhasesFollowTheFingerAcrossFrames) {
  Feed({Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f)});
  ASSERT_EQ(Input::TouchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, Vec2(50.f, 100.f));

  // An empty frame still moves the phase on: Began lasts for a single frame.
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  Frame({Finger(SDL_FINGERMOTION, 11, 0.6f, 0.5f), Finger(SDL_FINGERMOTION, 11, 0.7f, 0.25f)});
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // From x 0.5 to 0.7 is 50 to 70 pixels, and from y 0.25 instead of 0.5 is row 150 instead of
  // 100. The delta is measured from the previous frame's position, not from the last event.
  EXPECT_NEAR(t.deltaPosition.x, 20.f, 1e-4);  // two moves in one frame add up
  EXPECT_NEAR(t.deltaPosition.y, 50.f, 1e-4);
  // The raw position stays where the finger first came down.
  EXPECT_EQ(t.rawPosition, Vec2(50.f, 100.f));

  Frame({Finger(SDL_FINGERUP, 11, 0.7f, 0.25f)});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The finger lifts where it already was, so the movement of the frame before must not linger in
  // the delta.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2());
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, -1);  // out of range
}

// Both phases have to be seen by code that polls once per frame, so the release is held back until
// the next frame. The motion in between updates the position but leaves the phase at Began.
TEST_F(InputTest, ATapWithinOneFrameReportsBeganThenEnded) {
  Feed({Finger(SDL_FINGERDOWN, 3, 0.f, 0.f), Finger(SDL_FINGERMOTION, 3, 1.f, 1.f),
        Finger(SDL_FINGERUP, 3, 1.f, 1.f)});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(100.f, 0.f));  // the corners map to the edge pixels
  EXPECT_EQ(Input::GetTouch(0).rawPosition, Vec2(0.f, 200.f));
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FingerIdsAreSmallAndReused) {
  // The third finger has SDL id 0 on another device. The reported ids are handed out in order of
  // arrival and do not depend on SDL's values.
  Feed({Finger(SDL_FINGERDOWN, 1000, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2000, 0.2f, 0.2f),
        Finger(SDL_FINGERDOWN, 0, 0.3f, 0.3f, /*device*/ 8)});
  ASSERT_EQ(Input::TouchCount(), 3);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(2).fingerId, 2);
  Frame({Finger(SDL_FINGERUP, 1000, 0.1f, 0.1f)});
  // The lifted finger is dropped when this frame begins, which frees id 0 before the new finger
  // asks for one. Touches stay in order of arrival, so the newcomer sits at index 2 although its
  // id is 0.
  Frame({Finger(SDL_FINGERDOWN, 3000, 0.5f, 0.5f)});
  ASSERT_EQ(Input::TouchCount(), 3);
  EXPECT_EQ(Input::GetTouch(2).fingerId, 0);  // the lowest free id
  EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::Began);
  // A second down for a finger already down changes nothing; an up for an unknown finger neither.
  Frame({Finger(SDL_FINGERDOWN, 2000, 0.9f, 0.9f), Finger(SDL_FINGERUP, 4242, 0.f, 0.f)});
  EXPECT_EQ(Input::TouchCount(), 3);
  for (const Touch& t : Input::Touches()) EXPECT_EQ(t.phase, TouchPhase::Stationary);
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstFinger) {
  Input::SetMultiTouchEnabled(false);
  Feed({Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f)});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).rawPosition.x, 10.f);
  // The second finger was never taken up, so its motion and release must not disturb the first
  // touch.
  Frame({Finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f), Finger(SDL_FINGERUP, 2, 0.5f, 0.5f)});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Frame({Finger(SDL_FINGERUP, 1, 0.1f, 0.1f)});
  // With the first finger gone the single place is free again, and a new finger may take it.
  Frame({Finger(SDL_FINGERDOWN, 3, 0.4f, 0.4f)});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(InputTest, MouseButtonsPositionAndSimulatedTouch) {
  struct Case {
    Uint8 sdl_button;
    int index;
    // Whether the button also produces a simulated touch; only the left one does.
    bool touches;
  };
  const Case cases[] = {{SDL_BUTTON_LEFT, 0, true}, {SDL_BUTTON_RIGHT, 1, false}, {SDL_BUTTON_MIDDLE, 2, false},
                        {SDL_BUTTON_X1, 3, false},  {SDL_BUTTON_X2, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Frame({Button(SDL_MOUSEBUTTONDOWN, c.sdl_button, 10, 20)});
    EXPECT_TRUE(Input::GetMouseButtonDown(c.index));
    EXPECT_TRUE(Input::GetMouseButton(c.index));
    EXPECT_FALSE(Input::GetMouseButtonUp(c.index));
    EXPECT_EQ(Input::MousePosition(), Vec2(10.f, 180.f));  // y flipped: window row 20 is pixel row 180
    EXPECT_EQ(Input::TouchCount(), c.touches ? 1 : 0);
    Frame({Motion(30, 40)});
    EXPECT_FALSE(Input::GetMouseButtonDown(c.index));
    EXPECT_TRUE(Input::GetMouseButton(c.index));
    if (c.touches) {
      EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
      // The pointer goes from window (10, 20) to (30, 40), which is pixel (10, 180) to (30, 160),
      // so moving down the window gives a negative y.
      EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(20.f, -20.f));
    }
    Frame({Button(SDL_MOUSEBUTTONUP, c.sdl_button, 30, 40)});
    EXPECT_TRUE(Input::GetMouseButtonUp(c.index));
    EXPECT_FALSE(Input::GetMouseButton(c.index));
    if (c.touches) {
      EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    }
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(c.index));
    EXPECT_EQ(Input::TouchCount(), 0);
  }
  // Indices outside the button range, below and one past the end, read as not pressed.
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetMouseButtonDown(kMouseButtonCount));

  // A click inside one frame: down and up both this frame, nothing held.
  Frame({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1)});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The simulated touch follows the same rule as a quick finger tap: Began now, Ended a frame
  // later.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, MouseMadeUpFromFingersAndFingersMadeUpFromTheMouseAreNotDoubled) {
  // SDL reports a finger as a mouse (which == SDL_TOUCH_MOUSEID) and may report the mouse as a
  // finger (touchId == SDL_MOUSE_TOUCHID): each must appear once.
  Feed({Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 100, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The release arrives with the mouse event first, the reverse of the press, so the pairing is
  // exercised in both orders.
  Frame({Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 100, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERUP, 5, 0.5f, 0.5f)});
  Frame({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5), Finger(SDL_FINGERDOWN, 0, 0.05f, 0.05f, SDL_MOUSE_TOUCHID)});
  EXPECT_EQ(Input::TouchCount(), 1);

  // With simulation off the mouse makes no touch, and a live simulated touch is cancelled.
  Input::SetSimulateTouchesWithMouse(false);
  // The touch began in this very frame, so its cancellation waits, just as a release would.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);  // ended next frame
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  // The button was still held from before, so it is released and pressed again to show that a
  // fresh press makes no touch while the button itself still works.
  Frame({Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5)});
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, WheelAddsUpPerFrame) {
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 1;
  w.wheel.preciseY = 1.f;
  SDL_Event coarse{};  // no precise values: the whole steps count
  coarse.type = SDL_MOUSEWHEEL;
  coarse.wheel.x = -2;
  SDL_Event flipped = w;
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  flipped.wheel.preciseY = 0.5f;
  Feed({w, w, coarse, flipped});
  // Two steps of 1 and a flipped 0.5, which counts as negative, give 1.5 vertically; the coarse
  // event supplies the -2 horizontally.
  EXPECT_EQ(Input::MouseScrollDelta(), Vec2(-2.f, 1.5f));
  Frame();
  EXPECT_EQ(Input::MouseScrollDelta(), Vec2());
}

TEST_F(InputTest, KeysDownHeldUp) {
  const std::pair<KeyCode, SDL_Keycode> keys[] = {
      {KeyCode::F1, SDLK_F1},         {KeyCode::F12, SDLK_F12}, {KeyCode::Escape, SDLK_ESCAPE},
      {KeyCode::A, SDLK_a},           {KeyCode::Alpha7, SDLK_7}, {KeyCode::AndroidBack, SDLK_AC_BACK},
      {KeyCode::Space, SDLK_SPACE},   {KeyCode::LeftArrow, SDLK_LEFT}};
  // Each pass ends with the key up and an empty frame, so AnyKey in the next pass answers for that
  // pass's key alone.
  for (auto [code, sym] : keys) {
    SCOPED_TRACE(sym);
    Frame({Key(SDL_KEYDOWN, sym)});
    EXPECT_TRUE(Input::GetKeyDown(code));
    EXPECT_TRUE(Input::GetKey(code));
    EXPECT_TRUE(Input::AnyKeyDown());
    Frame({Key(SDL_KEYDOWN, sym, /*repeat*/ true)});
    EXPECT_FALSE(Input::GetKeyDown(code));  // auto-repeat is not a new press
    EXPECT_TRUE(Input::GetKey(code));
    EXPECT_TRUE(Input::AnyKey());
    Frame({Key(SDL_KEYUP, sym)});
    EXPECT_TRUE(Input::GetKeyUp(code));
    EXPECT_FALSE(Input::GetKey(code));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(code));
    EXPECT_FALSE(Input::AnyKey());
  }
  Frame({Key(SDL_KEYUP, SDLK_b)});  // an up without a down
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::B));
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
  Feed({Key(SDL_KEYDOWN, SDLK_w), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1),
        Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
  // The extra frame takes both fingers past their Began frame or into a later one than the focus
  // loss, so each can report Canceled at once.
  Frame({Finger(SDL_FINGERDOWN, 2, 0.2f, 0.2f)});
  Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  ASSERT_EQ(Input::TouchCount(), 2);
  for (const Touch& t : Input::Touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ScreenSizeDpiAndSafeArea) {
  // Drops the screen size set by the fixture, so the defaults can be seen.
  Input::Reset();
  EXPECT_EQ(Input::Dpi(), 160.f);
  Input::SetDpi(326.f);
  EXPECT_EQ(Input::Dpi(), 326.f);
  // A density of zero is not stored; the default of 160 returns.
  Input::SetDpi(0.f);
  EXPECT_EQ(Input::Dpi(), 160.f);

  // A high-DPI window: 200x100 points on 400x200 pixels.
  Input::SetScreenSize(400, 200);
  Input::SetWindowSize(200, 100);
  Input::BeginFrame();
  Input::HandleEvent(Motion(50, 25));
  // Each point is two pixels: x is 50 * 2 = 100, and y is 200 - 1 - 25 * 2 = 149.
  EXPECT_EQ(Input::MousePosition(), Vec2(100.f, 149.f));
  EXPECT_EQ(Input::SafeArea(), Rect(0, 0, 400, 200));
  // A resize keeps the pixel ratio.
  Input::HandleEvent(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150));
  // At two pixels per point, 300x150 points become 600x300 pixels, and the default safe area grows
  // with them.
  EXPECT_EQ(Input::ScreenWidth(), 600);
  EXPECT_EQ(Input::ScreenHeight(), 300);
  EXPECT_EQ(Input::SafeArea(), Rect(0, 0, 600, 300));
  Input::HandleEvent(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0));  // nonsense is ignored
  EXPECT_EQ(Input::ScreenWidth(), 600);

  Input::SetSafeArea(Rect(0, 40, 600, 220));
  EXPECT_EQ(Input::SafeArea(), Rect(0, 40, 600, 220));
  // Clearing goes back to the full screen rather than to an earlier override.
  Input::ClearSafeArea();
  EXPECT_EQ(Input::SafeArea(), Rect(0, 0, 600, 300));
}

TEST_F(InputTest, QueryDisplayReadsAnOffscreenWindow) {
  // The last argument 0 keeps a driver already set in the environment.
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);  // headless unless a display is chosen
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("input", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << SDL_GetError();
  }
  Input::SetDpi(99.f);
  Input::QueryDisplay(window);
  EXPECT_EQ(Input::ScreenWidth(), 320);
  EXPECT_EQ(Input::ScreenHeight(), 240);
  EXPECT_GT(Input::Dpi(), 0.f);  // what the display reports, or 160 when it cannot tell
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace orv
