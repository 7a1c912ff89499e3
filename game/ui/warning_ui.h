#pragma once
// The short warning toast: a message panel that slides in (or pops) above everything, holds and
// fades. The popup stack spawns it from a pool and tracks the one on screen.
#include <functional>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"

namespace orv::ui {
class CanvasGroup;
class Label;
class RectTransform;
}  // namespace orv::ui

namespace orv::anim {
class ObjectPool;
}

namespace orv::gameui {

class WarningUI final : public Component {
 public:
  enum class AnimationType { AnchorMove = 0, ScalePop = 1 };

  Ref<ui::RectTransform> messageRectTransform;
  Ref<ui::CanvasGroup> canvasGroup;
  Ref<ui::Label> text;
  float animationStartAnchoredPosition = -40;
  float animationEndAnchoredPosition = 40;
  float animationDuration = 0.5f;
  float scalePopFadeInDuration = 0.3f;
  float scalePopHoldDuration = 1.5f;
  float scalePopFadeOutDuration = 0.3f;
  float textScaleDuration = 0.3f;
  float textScaleStart = 1.1f;
  // The pool it returns to at the end of its animation (none: it is destroyed).
  anim::ObjectPool* pool = nullptr;

  // The message is already localised.
  void Show(const std::string& message, std::function<void()> on_complete, AnimationType type);
  void PlayAnchorMoveAnimation(std::function<void()> on_complete);
  void PlayScalePopAnimation(std::function<void()> on_complete);
  // Back to the pool (or gone) at once; a running animation stops without completing.
  void Release();

  void Awake() override;
  void OnDisable() override;

  // The kit-built toast: a panel near the top of the screen with one line of text.
  static Template MakeTemplate();

 private:
  void Finish(const std::function<void()>& on_complete);
  anim::Sequence sequence_;
};

}  // namespace orv::gameui
