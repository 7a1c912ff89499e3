#include "game/ui/popup_panel_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "game/ui/popup.h"

namespace orv::gameui {

PanelFit FitPanel(Vec2 authored, Vec2 room, float margin, float min_height, float min_width) {
  PanelFit fit{authored, 1};
  const float w = room.x - 2 * margin, h = room.y - 2 * margin;
  if (w <= 1 || h <= 1 || authored.x <= 0 || authored.y <= 0) return fit;  // not laid out yet
  const float floor_h = std::min(authored.y, std::max(min_height, 0.f));
  fit.size.y = std::clamp(h, floor_h, authored.y);
  fit.size.x = std::clamp(w, std::min(authored.x, std::max(min_width, 0.f)), authored.x);
  // Rows are laid out for the width kept, so a narrower room or too little height even for the
  // floor shrinks the whole panel instead.
  fit.scale = std::min({1.f, h / fit.size.y, w / fit.size.x});
  return fit;
}

void PopupPanelFit::Apply() {
  auto* own = ui::RectTransform::On(gameObject());
  ui::RectTransform* panel = Panel.get();
  if (!own || !panel) return;
  const Rect r = own->rect();
  const PanelFit fit = FitPanel(Authored, {r.width, r.height}, Margin, MinHeight);
  const Vec2 now = panel->sizeDelta();
  if (std::abs(now.x - fit.size.x) > 0.5f || std::abs(now.y - fit.size.y) > 0.5f) panel->setSizeDelta(fit.size);
  // The panel's own scale belongs to the show motion; a hidden popup keeps the stack's scale of 0.
  auto* popup = GetComponent<Popup>();
  if (popup && popup->hidden()) return;
  if (std::abs(transform()->localScale().x - fit.scale) > 0.001f) transform()->setLocalScale({fit.scale, fit.scale, 1});
}

PopupPanelFit* FitPanelToRoom(GameObject* root, ui::RectTransform* panel, Vec2 authored) {
  if (!root || !panel) return nullptr;
  auto* fit = root->AddComponent<PopupPanelFit>();
  fit->Panel = panel;
  fit->Authored = authored;
  return fit;
}

}  // namespace orv::gameui
