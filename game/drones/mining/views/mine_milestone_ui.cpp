/*
 * Shows a reward text and plays scale clips on the badge's content. Play resets the content,
 * applies the clip's first scale and starts one tween; since the reset kills the previous tween,
 * two clips do not fight over the scale.
 */
#include "game/drones/mining/views/mine_milestone_ui.h"

#include "game/localization/localization.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::drones {

void MineMilestoneUI::Show(std::int32_t amount, std::int32_t level) {
  ui::Label* l = AmountText.get();
  if (!l) return;
  const std::string reward = "+" + std::to_string(amount);
  Loc::SetText(*l, level > 0 ? Loc::Get("Common.LevelDot", level) + "  " + reward : reward);
}

void MineMilestoneUI::SetScale(float s) {
  if (ui::RectTransform* c = Content.get()) c->transform()->setLocalScale({s, s, 1});
}

float MineMilestoneUI::ContentScale() const {
  const ui::RectTransform* c = Content.get();
  return c ? c->transform()->localScale().x : 1.0f;
}

void MineMilestoneUI::Restart() {
  tween_.Kill();
  SetScale(1);
}

void MineMilestoneUI::Play(MilestoneBadgeMotion::Clip clip) {
  Restart();
  // A clip of no length lands on its end value here.
  SetScale(Motion.ScaleAt(clip, 0));
  const float d = Motion.Duration(clip);
  if (d <= 0) return;
  Ref<MineMilestoneUI> self(this);
  // The value runs from 0 to d over d seconds, so t is the elapsed time. It stays linear because
  // ScaleAt already applies the clip's own easing. The Ref keeps a late step from using a
  // destroyed badge.
  tween_ = anim::Value(0.0f, d, d,
                       [self, clip](float t) {
                         if (MineMilestoneUI* b = self.get()) b->SetScale(b->Motion.ScaleAt(clip, t));
                       })
               .SetEase(anim::Ease::Linear)
               .SetUpdate(true)
               .SetTarget(this);
}

Vec2 MineMilestoneUI::FlyOriginScreen() const {
  if (const ui::RectTransform* icon = Icon.get()) return widgets::GemFlyFx::ScreenPosOf(icon);
  if (const ui::Label* l = AmountText.get()) return widgets::GemFlyFx::ScreenPosOf(l->rectTransform());
  return widgets::GemFlyFx::ScreenPosOf(GetComponent<ui::RectTransform>());
}

Rect MineMilestoneUI::Box() const {
  if (const ui::Label* l = AmountText.get()) return l->rectTransform()->rect();
  const auto* r = GetComponent<ui::RectTransform>();
  return r ? r->rect() : Rect{};
}

void MineMilestoneUI::OnDisable() {
  tween_.Kill(true);
  // A Collected clip ends at scale 0, so without this the content would still be invisible when
  // the badge is enabled again.
  SetScale(1);
}

void MineMilestoneUI::OnDestroy() { tween_.Kill(); }

}  // namespace orv::drones
