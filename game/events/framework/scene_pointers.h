#pragma once
// What every event scene with a camera of its own reads of the pointers each frame: the fingers
// and the mouse, whether the UI takes each, the wheel and the screen in pixels; and the multi-touch
// its pinch needs, held while the scene lives and given back as it was.
#include <functional>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "game/events/framework/scene_touch.h"

namespace orv::events {

class ScenePointers {
 public:
  void Hold() {
    before_ = Input::MultiTouchEnabled();
    Input::SetMultiTouchEnabled(true);
    held_ = true;
  }
  void Release() {
    if (held_) Input::SetMultiTouchEnabled(before_);
    held_ = false;
  }

  // Fills the pointer members of a scene's input frame; its touches stay valid until the next read.
  // `over_ui` answers for a pointer (-1: the mouse) instead of the current event system when set.
  template <class Frame>
  void Read(Frame& in, const std::function<bool(int pointer)>& over_ui, const Camera* camera) {
    touches_.clear();
    ui::EventSystem* events = ui::EventSystem::current();
    const auto over = [&](int id) {
      if (over_ui) return over_ui(id);
      return events != nullptr && events->IsPointerOverGameObject(id);
    };
    for (const Touch& t : Input::Touches()) touches_.push_back({t.fingerId, t.position, t.phase, over(t.fingerId)});
    in.touches = touches_;
    in.mouse_pressed = Input::GetMouseButtonDown(0);
    in.mouse_held = Input::GetMouseButton(0);
    in.mouse = Input::MousePosition();
    in.mouse_over_ui = over(-1);
    in.scroll_y = Input::MouseScrollDelta().y;
    in.screen_width = camera ? camera->PixelWidth() : Input::ScreenWidth();
    in.screen_height = camera ? camera->PixelHeight() : Input::ScreenHeight();
  }

 private:
  std::vector<SceneTouch> touches_;
  bool before_ = false, held_ = false;
};

}  // namespace orv::events
