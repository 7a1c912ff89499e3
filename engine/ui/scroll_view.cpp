/*
 * Scrolls a content rectangle inside a view by writing its anchored position, in answer to drags,
 * the wheel, leftover speed and normalized positions. These moves end in
 * SetContentAnchoredPosition, which holds still an axis that does not scroll and notifies
 * listeners. CalculateOffset supplies the correction that brings content back into range. A drag
 * records its start in OnBeginDrag and OnDrag places the content from there, while LateUpdate
 * measures the speed and spends it after release. Bounds are only meaningful with a current
 * layout, so the normalized accessors and LateUpdate call EnsureLayout first.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/math.h"
#include "engine/ui/canvas.h"

namespace orv::ui {

RectTransform* ScrollView::ViewRect() const {
  if (RectTransform* v = viewport_.get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollView::ViewBounds() const {
  const RectTransform* v = ViewRect();
  return v ? v->rect() : Rect{};
}

// Takes the content's world corners into the view's space and boxes them, so scale or rotation
// between the two is accounted for. Empty when there is no content or view.
Rect ScrollView::ContentBounds() const {
  const RectTransform* c = content_.get();
  const RectTransform* v = ViewRect();
  if (!c || !v) return {};
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  const Matrix4x4 to_view = v->transform()->worldToLocalMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec3& w : corners) {
    const Vec3 l = to_view.MultiplyPoint3x4(w);
    x0 = std::min(x0, l.x);
    y0 = std::min(y0, l.y);
    x1 = std::max(x1, l.x);
    y1 = std::max(y1, l.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Returns the move to add after `delta` to bring the content back into range. An axis that is
// switched off, or already in range, gets 0.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
  Vec2 offset{};
  if (movementType == Movement::Unrestricted) return offset;
  Rect content = ContentBounds();
  const Rect view = ViewBounds();
  content.x += delta.x;
  content.y += delta.y;
  // Content smaller than the view keeps its pivot side in place (it cannot scroll).
  const RectTransform* c = content_.get();
  const Vec2 pivot = c ? c->pivot() : Vec2{0.5f, 0.5f};
  auto axis = [&](float cmin, float cmax, float vmin, float vmax, float piv) {
    const float csize = cmax - cmin, vsize = vmax - vmin;
    if (csize < vsize) {
      // Align as the pivot says: pivot 1 keeps the top (right) edge at the view's top.
      const float target_min = vmin + (vsize - csize) * piv;
      return target_min - cmin;
    }
    // Content at least as large as the view must cover it: a low edge at 10 in a view starting at
    // 0 gives -10.
    if (cmin > vmin) return vmin - cmin;
    if (cmax < vmax) return vmax - cmax;
    return 0.0f;
  };
  if (horizontal) offset.x = axis(content.xMin(), content.xMax(), view.xMin(), view.xMax(), pivot.x);
  if (vertical) offset.y = axis(content.yMin(), content.yMax(), view.yMin(), view.yMax(), pivot.y);
  return offset;
}

// Turns an overshoot into the part that is shown, with the same sign and always short of view_size
// in theory. An overshoot of 100 in a view of 100 gives about 35.5.
float ScrollView::RubberDelta(float over, float view_size) {
  if (view_size <= 0) return 0;
  return (1.0f - 1.0f / ((std::abs(over) * 0.55f / view_size) + 1.0f)) * view_size * (over < 0 ? -1.0f : 1.0f);
}

void ScrollView::EnsureLayout() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  Canvas* cv = rt ? rt->canvas() : nullptr;
  if (cv && cv->rootCanvas()->layoutDirty()) cv->rootCanvas()->UpdateNow();
}

Vec2 ScrollView::normalizedPosition() const {
  EnsureLayout();
  const Rect content = ContentBounds();
  const Rect view = ViewBounds();
  auto n = [](float cmin, float csize, float vmin, float vsize) {
    // Content that fits has no range to divide by, so the answer is 1 when its low edge lies below
    // the view's and 0 otherwise.
    if (csize <= vsize) return vmin > cmin ? 1.0f : 0.0f;
    // 0 means the low edges meet, 1 the high ones. Content 300 wide starting at -50 in a view from
    // 0 to 100 gives 50 / 200 = 0.25.
    return (vmin - cmin) / (csize - vsize);
  };
  return {n(content.xMin(), content.width, view.xMin(), view.width),
          n(content.yMin(), content.height, view.yMin(), view.height)};
}

void ScrollView::setNormalizedPosition(Vec2 p) {
  setHorizontalNormalizedPosition(p.x);
  setVerticalNormalizedPosition(p.y);
}

void ScrollView::setHorizontalNormalizedPosition(float v) {
  RectTransform* c = content_.get();
  if (!c) return;
  EnsureLayout();
  const Rect content = ContentBounds();
  const Rect view = ViewBounds();
  const float hidden = content.width - view.width;
  // Inverse of the getter: 0.25 with 200 hidden puts the content's left edge 50 before the view's.
  // The position then moves by the difference from the present edge. `v` is not clamped here.
  const float target_min = view.xMin() - v * hidden;
  Vec2 p = c->anchoredPosition();
  p.x += target_min - content.xMin();
  SetContentAnchoredPosition(p);
}

void ScrollView::setVerticalNormalizedPosition(float v) {
  RectTransform* c = content_.get();
  if (!c) return;
  EnsureLayout();
  const Rect content = ContentBounds();
  const Rect view = ViewBounds();
  const float hidden = content.height - view.height;
  const float target_min = view.yMin() - v * hidden;
  Vec2 p = c->anchoredPosition();
  p.y += target_min - content.yMin();
  SetContentAnchoredPosition(p);
}

void ScrollView::SetContentAnchoredPosition(Vec2 p) {
  RectTransform* c = content_.get();
  if (!c) return;
  Vec2 cur = c->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  // An unchanged position returns early, so listeners are not told of moves that did nothing.
  if (p == cur) return;
  c->setAnchoredPosition(p);
  Notify();
}

void ScrollView::Notify() {
  const Vec2 n = normalizedPosition();
  // Stored before the emit: a listener that moves the content stores a newer value through a
  // nested call, and this one must not overwrite it.
  last_normalized_ = n;
  onValueChanged.Emit(n);
}

void ScrollView::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  velocity_ = {};
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content_) return;
  // The layout must be current before the start point and position are taken, or the drag would be
  // measured from a stale place.
  if (Canvas* cv = GetComponent<RectTransform>()->canvas()) cv->rootCanvas()->UpdateNow();
  // From the press point: the content stays under the finger, the drag threshold included.
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(ViewRect(), e.pressPosition, e.pressEventCamera(), &local)) return;
  pointer_start_local_ = local;
  content_start_ = content_->anchoredPosition();
  // Set only once both start values are recorded; OnDrag ignores a drag that never got this far.
  dragging_ = true;
}

void ScrollView::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !content_) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(ViewRect(), e.position, e.pressEventCamera(), &local)) return;
  // Pointer movement in the view's space, converted into the content's parent space.
  const RectTransform* parent = content_->parentRect();
  // Both points pass through world space, so their difference can be turned into the parent's
  // space whatever the scale between them.
  const Vec3 w0 = ViewRect()->transform()->TransformPoint({pointer_start_local_.x, pointer_start_local_.y, 0});
  const Vec3 w1 = ViewRect()->transform()->TransformPoint({local.x, local.y, 0});
  Vec3 d = w1 - w0;
  if (parent) d = parent->transform()->InverseTransformVector(d);
  Vec2 position = content_start_ + Vec2{d.x, d.y};
  // Past an elastic edge the content follows the pointer less and less.
  const Vec2 offset = CalculateOffset(position - content_->anchoredPosition());
  position += offset;
  // The offset has already pulled the content back to its edge; this lets part of the overshoot
  // out again. Dragged 100 past the edge of a view of 100, it shows about 35.5 past.
  if (movementType == Movement::Elastic) {
    const Rect view = ViewBounds();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // The velocity is kept, so LateUpdate can coast or spring back from here.
  dragging_ = false;
}

void ScrollView::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content_) return;
  Vec2 delta = e.scrollDelta;
  // A vertical-only view takes the wheel's sideways motion too, and the other way round.
  delta.y *= -1;
  if (vertical && !horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 position = content_->anchoredPosition() + delta * scrollSensitivity * 20.0f;
  // Only clamped movement is corrected at once; elastic content may pass its edge here and is
  // drawn back by LateUpdate.
  if (movementType == Movement::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
  SetContentAnchoredPosition(position);
  velocity_ = {};
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {};
  // Forgetting the previous position keeps a move made while disabled from being taken for drag
  // speed later.
  has_prev_ = false;
  rest_ = {};
}

// Collects the inputs that decide whether resting content stays at rest. LateUpdate compares two
// of these to skip the bounds work.
ScrollView::Rest ScrollView::RestOf(const RectTransform& content) const {
  const RectTransform* v = ViewRect();
  // A change counts only on a transform whose matrix was read since its last one: read both.
  (void)content.transform()->localToWorldMatrix();
  if (v) (void)v->transform()->localToWorldMatrix();
  Rest r;
  r.content = &content;
  r.view = v;
  r.content_changes = content.transform()->worldChanges();
  r.view_changes = v ? v->transform()->worldChanges() : 0;
  r.content_rect = content.rect();
  r.view_rect = v ? v->rect() : Rect{};
  r.horizontal = horizontal;
  r.vertical = vertical;
  r.movement = movementType;
  return r;
}

void ScrollView::LateUpdate() {
  RectTransform* c = content_.get();
  if (!c) return;
  EnsureLayout();
  // Nothing has changed since the content was found at rest. The previous position is still
  // updated, so a drag that starts later measures its speed from the right place.
  if (rest_.content && !dragging_ && velocity_ == Vec2{} && rest_ == RestOf(*c)) {
    prev_position_ = c->anchoredPosition();
    has_prev_ = true;
    return;
  }
  rest_ = {};
  const float dt = Time::unscaledDeltaTime();
  const Vec2 offset = CalculateOffset({});
  const bool at_rest = !dragging_ && offset == Vec2{} && velocity_ == Vec2{};
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{}) && dt > 0) {
    Vec2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity_.x : velocity_.y;
      float& p = axis == 0 ? position.x : position.y;
      const float off = axis == 0 ? offset.x : offset.y;
      // An axis that does not scroll drops its speed, otherwise the view could not come to rest.
      if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) {
        v = 0;
        continue;
      }
      if (movementType == Movement::Elastic && off != 0) {
        // p + off is the nearest in-range position, so the content is eased towards it, starting
        // from its present speed.
        p = math::SmoothDamp(p, p + off, v, elasticity, math::kInfinity, dt);
        if (std::abs(v) < 1.0f) v = 0;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second, whatever the frame rate: a
        // rate of 0.25 over half a second leaves half.
        v *= static_cast<float>(std::pow(static_cast<double>(decelerationRate), static_cast<double>(dt)));
        // The decay alone would only approach zero, so a speed under 1 is cut off to let the
        // content settle.
        if (std::abs(v) < 1.0f) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == Movement::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    const Vec2 now = c->anchoredPosition();
    if (has_prev_) {
      const Vec2 v = (now - prev_position_) / dt;
      // Blends the measured speed in gradually, so one uneven frame does not decide the release
      // speed. At 0.02 seconds a frame it moves a fifth of the way.
      velocity_ = Vec2::Lerp(velocity_, v, dt * 10.0f);
    }
  }
  prev_position_ = c->anchoredPosition();
  has_prev_ = true;
  // Content moved or resized by others (a layout pass) also reports.
  const Vec2 n = normalizedPosition();
  // Taken after the bounds were read (their transforms are current, so a later move counts) and
  // before the notice, whose listeners may move the content.
  if (at_rest) rest_ = RestOf(*c);
  if (n != last_normalized_) Notify();
}

}  // namespace orv::ui
