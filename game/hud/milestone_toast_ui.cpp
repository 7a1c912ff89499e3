/*
 * Runs the toast as a small timer: Show restarts it, Update advances it and sets the alpha from
 * the elapsed seconds, and Finish ends it by hiding the box. The wired parts may be absent, so
 * they are checked before use. The gem label redraws itself from the player's balance when enabled
 * and on each change.
 */
#include "game/hud/milestone_toast_ui.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::gameui {

float MilestoneToastUI::TotalDuration() const {
  return FadeInDuration + std::max(0.0f, HoldDuration) + FadeOutDuration;
}

void MilestoneToastUI::HideImmediate() {
  running_ = false;
  if (CanvasGroup) CanvasGroup->setAlpha(0);
  if (MessageRectTransform) MessageRectTransform->gameObject()->SetActive(false);
}

void MilestoneToastUI::Show(const std::string& message, bool strip_shown) {
  if (Text) Loc::SetText(*Text, message);
  // Finish switches the box off, so it has to run before the box is switched on below; the other
  // way round, a toast replacing a running one would stay hidden.
  if (running_) Finish();
  if (MessageRectTransform) MessageRectTransform->gameObject()->SetActive(true);
  ui::RectTransform* box = MessageRectTransform ? MessageRectTransform.get() : GetComponent<ui::RectTransform>();
  if (box) {
    Vec2 at = box->anchoredPosition();
    at.y = strip_shown ? YWhenStripShown : YWhenStripHidden;
    box->setAnchoredPosition(at);
  }
  if (!CanvasGroup) return;  // shown as it is, no fade
  CanvasGroup->setAlpha(0);
  running_ = true;
  elapsed_ = 0;
}

void MilestoneToastUI::ApplyAlpha() {
  if (!CanvasGroup) return;
  const float t = elapsed_;
  // With the default times the hold ends at 1.5 s: at 0.15 s alpha is 0.5, and at 1.675 s it is 1
  // - 0.175 / 0.35 = 0.5 again. A fade time of zero skips its division.
  const float hold_end = FadeInDuration + std::max(0.0f, HoldDuration);
  float a = 1;
  if (t < FadeInDuration) a = FadeInDuration > 0 ? t / FadeInDuration : 1;
  else if (t >= hold_end) a = FadeOutDuration > 0 ? 1 - (t - hold_end) / FadeOutDuration : 0;
  CanvasGroup->setAlpha(std::clamp(a, 0.0f, 1.0f));
}

void MilestoneToastUI::Update() {
  if (!running_) return;
  elapsed_ += Time::deltaTime();
  if (elapsed_ >= TotalDuration()) return Finish();
  ApplyAlpha();
}

void MilestoneToastUI::Finish() {
  running_ = false;
  elapsed_ = TotalDuration();
  if (CanvasGroup) CanvasGroup->setAlpha(0);
  if (MessageRectTransform) MessageRectTransform->gameObject()->SetActive(false);
}

void MilestoneToastUI::OnDisable() {
  // Cut where it is: no completion.
  running_ = false;
  if (CanvasGroup) CanvasGroup->setAlpha(0);
}

void GemCurrencyText::OnEnable() {
  if (!Label) Label = GetComponent<ui::Label>();
  Listen(PlayerData::GemsChanged, [this](std::int64_t) { Refresh(); });
  // The signal reports changes only, so the current balance is drawn here at once.
  Refresh();
}

void GemCurrencyText::Refresh() {
  if (!Label) return;
  Label->setText(ui::kit::SpriteTag(kIconGem) + GameUtilities::FormatCount(PlayerData::Gems()));
}

}  // namespace orv::gameui
