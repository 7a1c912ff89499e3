#include "game/ui/popup.h"

#include <exception>

#include "engine/anim/tween.h"
#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/theme.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::gameui {

ui::CanvasGroup* Popup::Group() {
  if (!canvas_group_) canvas_group_ = GetComponent<ui::CanvasGroup>();
  return canvas_group_.get();
}

void Popup::Show(bool) {
  // A popup parked by a close without destroy opens again: its fits read this flag.
  hidden_ = false;
  if (auto* g = Group()) g->setAlpha(1);
  transform()->setLocalScale({1, 1, 1});
  // A kit popup carries its own dimming layer; on the stack the shared backdrop dims instead.
  if (Transform* own_dim = transform()->Find("Backdrop")) own_dim->gameObject()->SetActive(false);
  if (Transform* panel = transform()->Find("Panel")) {
    const ui::kit::Motion& m = ui::kit::Theme::Current().motion;
    anim::Tweens::Kill(panel->gameObject());
    panel->setLocalScale({m.popup_from_scale, m.popup_from_scale, 1});
    anim::Scale(panel, 1.0f, m.popup_in)
        .SetEase(anim::Ease::OutBack)
        .SetUpdate(true)
        .SetLink(anim::LinkBehaviour::KillOnInactive);
    // A popup without its own fit still keeps its panel on screen: it scales to the room.
    auto* root = ui::RectTransform::On(gameObject());
    auto* rect = ui::RectTransform::On(panel->gameObject());
    const bool covers = root && root->anchorMin() == Vec2{0, 0} && root->anchorMax() == Vec2{1, 1} &&
                        root->sizeDelta() == Vec2{0, 0} && root->anchoredPosition() == Vec2{0, 0} &&
                        root->pivot() == Vec2{0.5f, 0.5f};
    if (covers && rect && !GetComponent<PopupPanelFit>()) {
      auto* fit = GetComponent<PopupRoomScale>();
      if (!fit) fit = gameObject()->AddComponent<PopupRoomScale>();
      fit->Panel = rect;
      if (fit->enabled()) fit->Apply();
    }
  }
}

void Popup::Hide(Action on_complete, bool destroy) {
  hidden_ = true;
  if (auto* g = Group()) g->setAlpha(0);
  transform()->setLocalScale({0, 0, 1});
  Ref<GameObject> self(gameObject());
  try {
    OnHide();
  } catch (const std::exception& e) {
    log::Error("Popup", std::string("OnHide failed: ") + e.what());
  } catch (...) {
    log::Error("Popup", "OnHide failed");
  }
  if (on_complete) on_complete();
  if (destroy && self) orv::Destroy(self.get());
}

void Popup::Kill() {
  hidden_ = true;
  if (auto* g = Group()) g->setAlpha(0);
  orv::Destroy(gameObject());
}

}  // namespace orv::gameui
