#pragma once
// Scene changes behind a full-screen cover: the cover goes up at once, the next scene loads with
// its activation held until it is ready, and after activation the cover fades out over 2.5 s of
// real time. A second path goes through an empty bridge scene so a step can run while no game
// scene exists (the cloud save replaces the local save there). A request made while a transition
// runs is kept (the latest wins) and opened once the running one has finished.
#include <functional>
#include <optional>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv {

namespace ui {
class CanvasGroup;
class Image;
class Label;
}  // namespace ui

enum class SceneTransition { White = 0, Black = 1 };

class SceneLoadingController final : public Component {
  struct Pending {
    std::string scene;
    SceneTransition transition;
    std::string text;
  };

 public:
  static inline Signal<> OnSceneTransitionStarted;
  static inline Signal<> OnSceneTransitionComplete;

  // Builds the cover (an overlay canvas drawn above everything) and the controller on it.
  static SceneLoadingController* Create(Transform* parent = nullptr);

  Ref<ui::CanvasGroup> transitionCanvasGroup;  // required
  Ref<ui::Image> darkImage;
  Ref<ui::Label> transitionText;
  Color whiteColor{1, 1, 1, 0};
  Color darkColor{0, 0, 0, 0};
  float fadeOutSpeed = 2.5f;

  // Checks the cover and hides it; false (logged, component disabled) without a cover.
  bool Setup();
  bool isLoading() const { return is_loading_; }
  // The request kept for after the running transition, if any.
  std::optional<std::string> pendingScene() const {
    return pending_ ? std::optional<std::string>(pending_->scene) : std::nullopt;
  }

  void OpenScene(const std::string& scene_name, SceneTransition transition = SceneTransition::Black,
                 const std::string& transition_text = {});
  void OpenSceneThroughBridge(const std::string& scene_name, std::function<void()> between_scenes);

  void Start() override;
  void OnDestroy() override;

 private:
  void BeginTransition(SceneTransition transition, const std::string& text);
  Routine LoadAsync(std::string scene_name);
  Routine Bridge(std::string scene_name, std::function<void()> between_scenes);
  Routine FadeOut();
  void OnActiveSceneChanged();
  void FinishTransition();

  bool set_up_ = false;
  bool is_loading_ = false;
  std::optional<Pending> pending_;
  anim::Tween fade_;
  RoutineHandle load_routine_, fade_routine_;
  Connection scene_changed_;
};

}  // namespace orv
