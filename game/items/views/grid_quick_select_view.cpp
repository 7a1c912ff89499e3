/*
 * Turns one pointer press at a time into a drag selection over the grid. Update picks the finger
 * or mouse button to follow and passes it to Feed, which converts the screen point into grid and
 * viewport distances, runs Logic.Step on them and applies the outcome to the scroll view and
 * haptics. The scroll view is switched off while a run lasts, so a run has to finish through Feed
 * or Cancel, which put its earlier enabled state back.
 */
#include "game/items/views/grid_quick_select_view.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/events.h"
#include "engine/ui/scroll_view.h"
#include "game/items/views/items_view_hooks.h"
#include "game/items/views/virtual_inventory_grid.h"

namespace orv::items {

GridQuickSelectView* GridQuickSelectView::Attach(GameObject* owner, VirtualInventoryGrid* grid) {
  if (!owner) return nullptr;
  auto* v = owner->GetComponent<GridQuickSelectView>();
  if (!v) v = owner->AddComponent<GridQuickSelectView>();
  v->grid_ = grid;
  const float dpi = Input::Dpi();
  // A drag tolerance of 0.07 inch with a floor of 12 pixels: 300 dpi gives 21, 160 dpi gives 11.2
  // and so 12. An unknown dpi (0 or less) takes 25.
  v->Logic.MoveSlop = dpi > 0 ? std::max(12.0f, 0.07f * dpi) : 25.0f;
  return v;
}

ui::ScrollView* GridQuickSelectView::Scroll() const {
  VirtualInventoryGrid* g = grid_.get();
  return g ? g->gameObject()->GetComponent<ui::ScrollView>() : nullptr;
}

bool GridQuickSelectView::OnGrid(Vec2 screen) const {
  VirtualInventoryGrid* g = grid_.get();
  ui::ScrollView* sv = Scroll();
  if (!g || !sv || !sv->ViewRect()) return false;
  // The topmost element under the press must be the grid or inside it (no popup above it).
  const ui::RaycastResult hit = ui::EventSystem::Raycast(screen);
  if (!hit.valid() || !hit.gameObject->transform()->IsChildOf(g->transform())) return false;
  return ui::RectangleContainsScreenPoint(sv->ViewRect(), screen, hit.camera);
}

void GridQuickSelectView::Feed(bool began, bool held, Vec2 screen, float now, float dt) {
  VirtualInventoryGrid* g = grid_.get();
  ui::ScrollView* sv = Scroll();
  ui::RectTransform* content = sv ? sv->content() : nullptr;
  ui::RectTransform* view = sv ? sv->ViewRect() : nullptr;
  GridQuickSelect::Input in;
  in.frame = Time::frameCount();
  in.now = now;
  in.dt = dt;
  in.ready = g && content && view && g->Count() > 0 && view->rect().width > 1 && view->rect().height > 1;
  in.held = held;
  in.screen = screen;
  if (in.ready) {
    in.began = began && OnGrid(screen);
    const Rect cr = content->rect();
    in.content_y = content->anchoredPosition().y;
    // Content shorter than the viewport has no scroll range, hence the clamp to 0.
    in.max_content_y = std::max(0.0f, cr.height - view->rect().height);
    Vec2 local;
    if (ui::ScreenPointToLocalPointInRectangle(content, screen, nullptr, &local)) {
      // Local points count upwards from the pivot, while the grid wants distances from its left
      // and top edges. With cr.y = -600, height 600 and local.y = -150, y_down is 150.
      const float x = local.x - cr.x, y_down = cr.y + cr.height - local.y;
      in.exact = g->IndexAt(x, y_down);
      in.nearest = g->NearestIndexAt(x, y_down);
    }
    Vec2 vl;
    if (ui::ScreenPointToLocalPointInRectangle(view, screen, nullptr, &vl)) {
      const Rect vr = view->rect();
      in.from_top = vr.y + vr.height - vl.y;
      in.from_bottom = vl.y - vr.y;
      in.view_height = vr.height;
    }
  }
  // Read before the step, so that a change of the current card can be told afterwards.
  const int before = Logic.Current();
  const GridQuickSelect::Output out = Logic.Step(in);
  if (out.selection_began && ItemsViewHooks::DragStartedHaptic) ItemsViewHooks::DragStartedHaptic();
  else if (Logic.state() == GridQuickSelect::State::Selecting && Logic.Current() != before &&
           ItemsViewHooks::DragStepHaptic)
    ItemsViewHooks::DragStepHaptic();
  if (out.selection_began && sv) {
    scroll_was_enabled_ = sv->enabled();
    sv->StopMovement();
    sv->setEnabled(false);
  }
  if (out.content_y && content) {
    // A non-null content implies a non-null g, because Scroll() finds the scroll view through the
    // grid.
    const Vec2 p = content->anchoredPosition();
    content->setAnchoredPosition({p.x, *out.content_y});
    g->Refresh();
  }
  if (out.selection_ended && sv) sv->setEnabled(scroll_was_enabled_);
}

void GridQuickSelectView::Update() {
  // The first touch of the press (by its finger), or the primary mouse button without touches.
  bool began = false, held = false;
  Vec2 at{};
  const auto touches = Input::Touches();
  if (!pressing_) {
    for (const Touch& t : touches)
      if (t.phase == TouchPhase::Began) {
        began = held = true;
        finger_ = t.fingerId;
        at = t.position;
        break;
      }
    // The mouse counts only without touches; finger_ = -1 then marks the press as the mouse's.
    if (!began && touches.empty() && Input::GetMouseButtonDown(0)) {
      began = held = true;
      finger_ = -1;
      at = Input::MousePosition();
    }
    pressing_ = began;
  } else if (finger_ < 0) {
    held = Input::GetMouseButton(0);
    at = Input::MousePosition();
  } else {
    // A finger that is gone from the list leaves held false, which ends the press just as Ended or
    // Canceled does.
    for (const Touch& t : touches)
      if (t.fingerId == finger_) {
        held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        at = t.position;
      }
  }
  if (!held) pressing_ = false;
  Feed(began, held, at, Time::unscaledTime(), Time::unscaledDeltaTime());
  if (Logic.state() == GridQuickSelect::State::Idle && !held) pressing_ = false;
}

void GridQuickSelectView::OnDisable() { Cancel(); }

void GridQuickSelectView::Cancel() {
  // Read before Logic.Cancel changes the state; without a run, scroll_was_enabled_ may be stale
  // and must not be applied.
  const bool running = Logic.state() == GridQuickSelect::State::Selecting;
  Logic.Cancel(Time::frameCount());
  if (running)
    if (ui::ScrollView* sv = Scroll()) sv->setEnabled(scroll_was_enabled_);
  pressing_ = false;
}

bool GridQuickSelectView::SuppressElementClicks() const { return Logic.SuppressElementClicks(Time::frameCount()); }

}  // namespace orv::items
