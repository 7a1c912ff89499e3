#pragma once
// The starter scene's loading screen: a bar that creeps towards full while the boot gate waits
// (0 to 0.9 in 2 s, to 0.95 in 2 s, to 0.99 in 4 s) and jumps to its end when the gate opens.
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv {

namespace ui {
class RectTransform;
}

class LoadingUI final : public Component {
 public:
  static constexpr float kBarWidth = 359.06f;
  static constexpr float kBarHeight = 33.4f;

  // Builds the loading screen (backdrop, title, bar) on its own canvas in the current scene.
  static LoadingUI* Create();

  Ref<ui::RectTransform> loadingBar;

  void UpdateLoadingBar(float fill_amount);
  void OnGameReady();
  void LoadingCompleted() { OnGameReady(); }
  float fill() const { return fill_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  anim::Sequence sequence_;
  Connection ready_;
  float fill_ = 0;
};

}  // namespace orv
