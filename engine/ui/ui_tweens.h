#pragma once
// Tween shortcuts for interface properties, each linked to the lifetime of its target.
#include "engine/anim/tween.h"
#include "engine/render/line_renderer_curve.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"

namespace orv::ui::tween {

anim::Tween AnchorPos(RectTransform* rt, Vec2 end, float duration);
anim::Tween AnchorPosX(RectTransform* rt, float end, float duration);
anim::Tween AnchorPosY(RectTransform* rt, float end, float duration);
anim::Tween SizeDelta(RectTransform* rt, Vec2 end, float duration);
anim::Tween Fade(CanvasGroup* group, float end_alpha, float duration);
// The graphic's colour alpha.
anim::Tween Fade(Graphic* graphic, float end_alpha, float duration);
anim::Tween ColorTo(Graphic* graphic, Color end, float duration);
anim::Tween FillAmount(Image* image, float end, float duration);
anim::Tween FontSize(Label* label, float end, float duration);

// An authored curve as a tween ease (the curve is copied).
anim::EaseCurve CurveEase(const AnimationCurve& curve);

}  // namespace orv::ui::tween
