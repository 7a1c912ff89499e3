#include "game/ui/popup_panel_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/ui/popup.h"
#include "game/ui/scroll_cue.h"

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

float RoomScale(const Rect& panel, const Rect& room, float margin, float min_scale) {
  // Each edge of the panel beyond the pivot must stay inside the room's edge on its side.
  auto scale_within = [&](float m) {
    float s = 1;
    auto keep = [&](float edge, float limit) {
      if (edge > 0.5f && limit > 0) s = std::min(s, limit / edge);
    };
    keep(panel.xMax(), room.xMax() - m);
    keep(-panel.xMin(), -(room.xMin() + m));
    keep(panel.yMax(), room.yMax() - m);
    keep(-panel.yMin(), -(room.yMin() + m));
    return s;
  };
  // A panel on screen stays as authored (its type keeps its size); one that leaves it shrinks to
  // the margins.
  if (scale_within(0) >= 1) return 1;
  return std::max(scale_within(margin), min_scale);
}

void PopupRoomScale::Apply() {
  ui::RectTransform* panel = Panel.get();
  Transform* parent = transform()->parent();
  auto* canvas = parent ? ui::RectTransform::On(parent->gameObject()) : nullptr;
  // Scale 0 is a hidden popup (the stack's); the show motion owns the panel's own scale.
  const float now = transform()->localScale().x;
  if (!panel || !canvas || now <= 0) return;
  // A popup that fits itself (scales its own root) is left to it: the net steps aside as soon as
  // the scale is not the one it set, nor the 1 a show starts from.
  if (set_ > 0 && std::abs(now - set_) > 0.001f && std::abs(now - 1) > 0.001f) {
    setEnabled(false);
    return;
  }
  // The popup covers its canvas (Popup::Show adds this only then), so its room is the canvas's
  // rectangle about the popup's pivot, its centre.
  const Rect c = canvas->rect();
  if (c.width <= 1 || c.height <= 1) return;
  const Rect room{-c.width / 2, -c.height / 2, c.width, c.height};
  // The panel's box in the root's unscaled space: its own rectangle about its local position
  // (the panel's scale-in is left out, so the fit does not follow the motion).
  const Rect r = panel->rect();
  const Vec3 at = panel->transform()->localPosition();
  const Rect box{r.x + at.x, r.y + at.y, r.width, r.height};
  const float s = RoomScale(box, room, Margin);
  set_ = s;
  if (std::abs(now - s) > 0.001f) transform()->setLocalScale({s, s, 1});
}

ui::kit::GroupElement ScrollingRows(ui::kit::Parent panel, float top, float bottom, float side, float spacing) {
  ui::kit::ScrollListElement list = ui::kit::ScrollList(panel).Name("Rows");
  list.Fill(ui::Padding{side, side, top, bottom});
  ui::kit::GroupElement content = list.content();
  content.Spacing(spacing);
  AddScrollCue(list.object());
  return content;
}

TwoColumnLists TwoColumnScrollingRows(GameObject* root, ui::kit::Parent panel, float top, float bottom, float side,
                                      float spacing, Vec2 tall, float row_step, float wide_width) {
  TwoColumnLists out{ScrollingRows(panel, top, bottom, side, spacing), ScrollingRows(panel, top, bottom, side, spacing)};
  auto list_of = [](const ui::kit::GroupElement& g) { return ui::RectTransform::On(g.transform()->parent()->gameObject()); };
  out.right.transform()->parent()->gameObject()->SetActive(false);
  out.columns = root->AddComponent<TwoColumnRows>();
  out.columns->Left = list_of(out.left);
  out.columns->Right = list_of(out.right);
  out.columns->Tall = tall;
  out.columns->RowStep = row_step;
  out.columns->WideWidth = wide_width;
  return out;
}

void TwoColumnRows::Apply() {
  auto* own = ui::RectTransform::On(gameObject());
  ui::RectTransform *left = Left.get(), *right = Right.get();
  auto content_of = [](ui::RectTransform* list) {
    auto* scroll = list ? list->GetComponent<ui::ScrollView>() : nullptr;
    return scroll ? scroll->content() : nullptr;
  };
  ui::RectTransform *from = content_of(left), *to = content_of(right);
  if (!own || !from || !to || (RowStep <= 0 && WideHeight <= 0)) return;
  const Rect r = own->rect();
  if (r.width <= 1 || r.height <= 1) return;  // not laid out yet
  const int wide = r.height - 2 * Margin < Tall.y && r.width - 2 * Margin >= WideWidth ? 1 : 0;
  if (wide == wide_) return;
  if (wide_ < 0) left_right_ = left->offsetMax().x;
  wide_ = wide;
  // Every row back in the left list, then the second half over to the right one.
  while (to->transform()->childCount() > 0) to->transform()->GetChild(0)->SetParent(from->transform(), false);
  if (head_moved_) {
    from->transform()->GetChild(0)->SetSiblingIndex(LeftHead);
    head_moved_ = false;
  }
  const int rows = from->transform()->childCount();
  const int first_right = FirstRight >= 0 ? std::min(FirstRight, rows) : (rows + 1) / 2;
  if (wide) {
    while (from->transform()->childCount() > first_right)
      from->transform()->GetChild(first_right)->SetParent(to->transform(), false);
    if (LeftHead > 0 && LeftHead < first_right) {
      from->transform()->GetChild(LeftHead)->SetSiblingIndex(0);
      head_moved_ = true;
    }
  }
  right->gameObject()->SetActive(wide == 1);
  left->setAnchors(left->anchorMin(), {wide ? 0.5f : 1.f, left->anchorMax().y});
  left->setOffsetMax({wide ? -Gap / 2 : left_right_, left->offsetMax().y});
  right->setAnchors({0.5f, right->anchorMin().y}, right->anchorMax());
  right->setOffsetMin({Gap / 2, right->offsetMin().y});
  const float wide_h = WideHeight > 0 ? WideHeight : Tall.y - (rows - first_right) * RowStep;
  const Vec2 size = wide ? Vec2{WideWidth, wide_h} : Tall;
  if (auto* fit = GetComponent<PopupPanelFit>()) {
    fit->Authored = size;
    fit->Apply();
  }
}

PopupPanelFit* FitPanelToRoom(GameObject* root, ui::RectTransform* panel, Vec2 authored) {
  if (!root || !panel) return nullptr;
  auto* fit = root->AddComponent<PopupPanelFit>();
  fit->Panel = panel;
  fit->Authored = authored;
  return fit;
}

}  // namespace orv::gameui
