/*
 * Builds tweens from a getter and setter pair over one interface property and hands them back to
 * the caller. The lambdas hold the target as a raw pointer, so the SetTarget call that ends each
 * builder is what ties the tween to the target's lifetime; without it a setter could run on a
 * destroyed object. A null target gives a default-constructed tween instead.
 */
#include "engine/ui/ui_tweens.h"

namespace orv::ui::tween {

anim::Tween AnchorPos(RectTransform* rt, Vec2 end, float duration) {
  if (!rt) return {};
  return anim::To([rt] { return rt->anchoredPosition(); }, [rt](Vec2 v) { rt->setAnchoredPosition(v); }, end, duration)
      .SetTarget(rt);
}

// Each write reads y afresh, so an AnchorPosY tween can run on the same target: if y has reached
// 40, writing x = 100 stores (100, 40).
anim::Tween AnchorPosX(RectTransform* rt, float end, float duration) {
  if (!rt) return {};
  return anim::To([rt] { return rt->anchoredPosition().x; },
                  [rt](float v) { rt->setAnchoredPosition({v, rt->anchoredPosition().y}); }, end, duration)
      .SetTarget(rt);
}

anim::Tween AnchorPosY(RectTransform* rt, float end, float duration) {
  if (!rt) return {};
  return anim::To([rt] { return rt->anchoredPosition().y; },
                  [rt](float v) { rt->setAnchoredPosition({rt->anchoredPosition().x, v}); }, end, duration)
      .SetTarget(rt);
}

anim::Tween SizeDelta(RectTransform* rt, Vec2 end, float duration) {
  if (!rt) return {};
  return anim::To([rt] { return rt->sizeDelta(); }, [rt](Vec2 v) { rt->setSizeDelta(v); }, end, duration).SetTarget(rt);
}

anim::Tween Fade(CanvasGroup* group, float end_alpha, float duration) {
  if (!group) return {};
  return anim::To([group] { return group->alpha(); }, [group](float v) { group->setAlpha(v); }, end_alpha, duration)
      .SetTarget(group);
}

// Only alpha is replaced, on the colour current at that moment, so red, green and blue set
// meanwhile survive.
anim::Tween Fade(Graphic* graphic, float end_alpha, float duration) {
  if (!graphic) return {};
  return anim::To([graphic] { return graphic->color().a; },
                  [graphic](float v) { graphic->setColor(graphic->color().WithAlpha(v)); }, end_alpha, duration)
      .SetTarget(graphic);
}

// Writes all four channels, alpha included, so it competes with a Fade running on the same
// graphic.
anim::Tween ColorTo(Graphic* graphic, Color end, float duration) {
  if (!graphic) return {};
  return anim::To([graphic] { return graphic->color(); }, [graphic](Color c) { graphic->setColor(c); }, end, duration)
      .SetTarget(graphic);
}

anim::Tween FillAmount(Image* image, float end, float duration) {
  if (!image) return {};
  return anim::To([image] { return image->fillAmount(); }, [image](float v) { image->setFillAmount(v); }, end, duration)
      .SetTarget(image);
}

anim::Tween FontSize(Label* label, float end, float duration) {
  if (!label) return {};
  return anim::To([label] { return label->fontSize(); }, [label](float v) { label->setFontSize(v); }, end, duration)
      .SetTarget(label);
}

// The curve's output is returned unclamped, so keys above 1 or below 0 reach the tween as
// overshoot.
anim::EaseCurve CurveEase(const AnimationCurve& curve) {
  return [curve](float t) { return curve.Evaluate(t); };
}

}  // namespace orv::ui::tween
