// The window host's event translation: system events become the Engine's notifications.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/gl_util.h"
#include "engine/render/window.h"

namespace orv {
namespace {

// Feeds hand-built SDL events to Window::HandleEvent and checks the result at both ends: the state
// that Application reports and the callbacks that reach a component. The listener logs each
// callback as a word, so an event that changes nothing shows as a missing entry. Quit events are
// checked through Engine::quit_requested instead. The event tests reset the engine afterwards, so
// pause, focus and quit state do not carry over.
class Listener : public Component {
 public:
  std::vector<std::string> seen;
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

SDL_Event WindowEvent(Uint8 which) {
  // The braces zero the whole union, so fields a test does not set have a known value.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

class WindowEventsTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(WindowEventsTest, SystemEventsBecomeNotifications) {
  auto* l = GameObject::Create("L")->AddComponent<Listener>();
  struct Step {
    SDL_Event event;
    bool paused, focused;
  };
  // Pause and focus are tracked apart: minimising changes only paused, and going to the background
  // pauses while focused stays true. Each row's expected state follows from the rows before it.
  const Step steps[] = {
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false, false},
      {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), true, false},
      {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), true, false},  // repeats are ignored
      {WindowEvent(SDL_WINDOWEVENT_RESTORED), false, false},
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false, true},
      {AppEvent(SDL_APP_DIDENTERBACKGROUND), true, true},
      {AppEvent(SDL_APP_DIDENTERFOREGROUND), false, true},
  };
  for (const Step& s : steps) {
    Window::HandleEvent(s.event);
    EXPECT_EQ(Application::isPaused(), s.paused);
    EXPECT_EQ(Application::isFocused(), s.focused);
  }
  // Seven events give six entries, because the second minimise finds the engine already paused.
  EXPECT_EQ(l->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "pause", "resume"}));
  EXPECT_FALSE(Engine::quit_requested());
}

TEST_F(WindowEventsTest, QuitEventsAskTheEngineToStop) {
  for (Uint32 type : {static_cast<Uint32>(SDL_QUIT), static_cast<Uint32>(SDL_APP_TERMINATING)}) {
    // Clears the request left by the previous event type, so each type has to raise it by itself.
    Engine::Reset();
    EXPECT_FALSE(Engine::quit_requested());
    Window::HandleEvent(AppEvent(type));
    EXPECT_TRUE(Engine::quit_requested());
  }
}

// Runs without a window (the benchmarks) ask every frame, at each texture upload; SDL's own answer
// then sets an error, formatting its message each time.
TEST(GlContextTest, WithoutAWindowNoneIsCurrentAndSdlIsNotAsked) {
  // SDL keeps its last error until it is cleared. Starting from an empty message, the final check
  // shows that HasContext set none.
  SDL_ClearError();
  EXPECT_FALSE(gl::HasContext());
  EXPECT_STREQ(SDL_GetError(), "");
}

}  // namespace
}  // namespace orv
