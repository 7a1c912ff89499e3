#pragma once
// The HUD's wallet row while a mode's scene lives: on a landscape screen its place under the run's
// (hidden) bars sits on the scene, so it rises to the top edge between the mode's panel and the
// minimap; its place comes back when the scene goes. A component of the scene's root object.
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/hud/gameplay_ui.h"

namespace orv::events {

class EventWalletPlace final : public Component {
 public:
  void LateUpdate() override {
    gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
    ui::RectTransform* row = hud ? hud->ModeWalletRow.get() : nullptr;
    auto* canvas = hud ? ui::RectTransform::On(hud->gameObject()) : nullptr;
    if (!row || !canvas) return;
    if (!saved_) {
      saved_ = true;
      row_ = row;
      home_ = row->anchoredPosition();
    }
    const Rect r = canvas->rect();
    const Vec2 want = r.width > r.height ? Vec2{home_.x, -(16 + row->sizeDelta().y / 2)} : home_;
    if (row->anchoredPosition() != want) row->setAnchoredPosition(want);
  }
  void OnDestroy() override {
    if (ui::RectTransform* row = row_.get(); row && saved_) row->setAnchoredPosition(home_);
  }

 private:
  Ref<ui::RectTransform> row_;
  Vec2 home_;
  bool saved_ = false;
};

}  // namespace orv::events
