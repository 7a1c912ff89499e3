/*
 * Shows one warning toast at a time on its object. Show sets the text, activates the message panel
 * and starts one of two tween sequences; both end in Finish, which runs the caller's callback and
 * then Release. The running animation lives in sequence_, and starting another kills the old one
 * without completion, so on_complete runs only for an animation that plays to its end.
 * MakeTemplate builds the object tree with the panel hidden until Show.
 */
#include "game/ui/warning_ui.h"

#include "engine/anim/pool.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/ui_tweens.h"
#include "game/localization/localization.h"

namespace orv::gameui {

namespace kit = ui::kit;

void WarningUI::Awake() {
  if (messageRectTransform) messageRectTransform->gameObject()->SetActive(false);
}

void WarningUI::OnDisable() {
  // Replaced by a newer toast: the old animation ends without its completion.
  if (sequence_.IsActive()) sequence_.Kill(false);
  sequence_ = {};
}

void WarningUI::Show(const std::string& message, std::function<void()> on_complete, AnimationType type) {
  if (text) Loc::SetText(*text, message);
  if (messageRectTransform) messageRectTransform->gameObject()->SetActive(true);
  if (type == AnimationType::ScalePop) {
    PlayScalePopAnimation(std::move(on_complete));
  } else {
    PlayAnchorMoveAnimation(std::move(on_complete));
  }
}

void WarningUI::PlayAnchorMoveAnimation(std::function<void()> on_complete) {
  if (sequence_.IsActive()) sequence_.Kill(false);
  if (canvasGroup) canvasGroup->setAlpha(0);
  ui::RectTransform* panel = messageRectTransform.get();
  if (panel) {
    // The panel starts at one height and slides to the other while it fades in; with the
    // template's values it rises from -40 to 0.
    panel->setAnchoredPosition({0, animationStartAnchoredPosition});
    panel->transform()->setLocalScale({1, 1, 1});
  }
  sequence_ = anim::NewSequence();
  sequence_.Insert(0, ui::tween::Fade(canvasGroup.get(), 1, animationDuration));
  if (panel) sequence_.Insert(0, ui::tween::AnchorPosY(panel, animationEndAnchoredPosition, animationDuration));
  // The 1.5 seconds of hold count from the end of the slide. With a duration of 0.5 the fade-out
  // starts at 2.0 s and the callback comes at about 2.3 s.
  sequence_.Insert(animationDuration + 1.5f, ui::tween::Fade(canvasGroup.get(), 0, 0.3f));
  sequence_.AppendCallback(this, [this, on_complete = std::move(on_complete)] { Finish(on_complete); });
  sequence_.SetLink(anim::LinkBehaviour::KillOnInactive);
}

void WarningUI::PlayScalePopAnimation(std::function<void()> on_complete) {
  if (sequence_.IsActive()) sequence_.Kill(false);
  if (canvasGroup) canvasGroup->setAlpha(0);
  // The pop has no slide, so the panel goes straight to the height where the slide would have
  // ended.
  if (messageRectTransform) messageRectTransform->setAnchoredPosition({0, animationEndAnchoredPosition});
  Transform* label = text ? text->transform() : nullptr;
  // Only the label is scaled: it starts slightly large, at 1.1 by default, and settles to 1 during
  // the fade-in.
  if (label) label->setLocalScale({textScaleStart, textScaleStart, 1});
  sequence_ = anim::NewSequence();
  sequence_.Insert(0, ui::tween::Fade(canvasGroup.get(), 1, scalePopFadeInDuration));
  if (label) sequence_.Insert(0, anim::Scale(label, 1.0f, textScaleDuration));
  // With the defaults the fade-out starts at 0.3 + 1.5 = 1.8 s and ends at 2.1 s.
  sequence_.Insert(scalePopFadeInDuration + scalePopHoldDuration,
                   ui::tween::Fade(canvasGroup.get(), 0, scalePopFadeOutDuration));
  sequence_.AppendCallback(this, [this, on_complete = std::move(on_complete)] { Finish(on_complete); });
  sequence_.SetLink(anim::LinkBehaviour::KillOnInactive);
}

void WarningUI::Finish(const std::function<void()>& on_complete) {
  // This runs from the sequence's own callback, so the handle is dropped first and Release finds
  // nothing to kill. The caller's callback comes before Release, while the toast has not yet been
  // despawned or destroyed.
  sequence_ = {};
  if (on_complete) on_complete();
  Release();
}

void WarningUI::Release() {
  if (sequence_.IsActive()) sequence_.Kill(false);
  sequence_ = {};
  // A false result from Despawn falls through to Destroy, as does having no pool.
  if (pool && pool->Despawn(gameObject())) return;
  orv::Destroy(gameObject());
}

Template WarningUI::MakeTemplate() {
  return [] {
    GameObject* root = ui::CreateUiObject("WarningUI");
    kit::Element(root).Fill(0);
    auto* toast = root->AddComponent<WarningUI>();
    toast->canvasGroup = root->AddComponent<ui::CanvasGroup>();
    toast->canvasGroup->blocksRaycasts = false;
    auto panel = kit::Panel(root, "Message").Anchor({0.5f, 0.75f}).Size(620, 110);
    panel.Get<ui::RectTransform>()->setAnchors({0.5f, 0.75f}, {0.5f, 0.75f});
    toast->messageRectTransform = panel.rect();
    toast->animationStartAnchoredPosition = -40;
    // Replaces the class default of 40, so the slide ends right on the anchor.
    toast->animationEndAnchoredPosition = 0;
    auto label = kit::Label(panel, "").Fill(ui::Padding{24, 24, 12, 12}).Wrap().AutoSize().Align(ui::HAlign::Center);
    label.Color(kit::Theme::Current().palette.warning);
    toast->text = label.label();
    panel.Active(false);
    return root;
  };
}

}  // namespace orv::gameui
