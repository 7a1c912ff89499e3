#pragma once
// The game's HUD icon column while the gates scene lives. Its layout keeps only the settings and
// the event's buttons, and the column's place under the run's (hidden) bars stands over the
// lobby's first row of prizes on a portrait screen: there it rises into the top-left corner and
// the lobby's header starts right of it. Its place comes back when the scene goes. A component of
// the scene's root object.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/events/gates/screens/gates_lobby_ui.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::gates {

class GatesIconColumnPlace final : public Component {
 public:
  static constexpr float kTop = 8;  // the lobby header's own top margin
  Ref<GatesLobbyUI> lobby;

  void LateUpdate() override {
    gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
    ui::RectTransform* column = hud && hud->Icons ? ui::RectTransform::On(hud->Icons->gameObject()) : nullptr;
    auto* canvas = hud ? ui::RectTransform::On(hud->gameObject()) : nullptr;
    if (!column || !canvas) return;
    if (!saved_) {
      saved_ = true;
      column_ = column;
      home_ = column->anchoredPosition();
    }
    const Rect r = canvas->rect();
    const bool portrait = r.height > r.width;
    const Vec2 want = portrait ? Vec2{home_.x, -kTop} : home_;
    if (column->anchoredPosition() != want) column->setAnchoredPosition(want);
    float right = 0;
    if (portrait)
      for (int i = 0; i < column->transform()->childCount(); ++i) {
        GameObject* b = column->transform()->GetChild(i)->gameObject();
        auto* br = b->activeSelf() ? ui::RectTransform::On(b) : nullptr;
        if (!br) continue;
        Vec3 c[4];
        br->GetWorldCorners(c);
        right = std::max(right, c[2].x);
      }
    if (GatesLobbyUI* l = lobby.get()) l->SetHeaderLeftPixels(right);
  }
  void OnDestroy() override {
    if (ui::RectTransform* column = column_.get(); column && saved_) column->setAnchoredPosition(home_);
  }

 private:
  Ref<ui::RectTransform> column_;
  Vec2 home_;
  bool saved_ = false;
};

}  // namespace orv::gates
