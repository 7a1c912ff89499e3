#pragma once
// A scroll view: a content rectangle dragged inside a viewport, with inertia, elastic or clamped
// edges and the wheel. The normalised position runs from 0 (left / bottom) to 1 (right / top).
#include <cstdint>

#include "engine/core/signal.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

class ScrollView final : public Component,
                         public InitializePotentialDragHandler,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler,
                         public ScrollHandler {
 public:
  enum class Movement { Unrestricted, Elastic, Clamped };

  RectTransform* content() const { return content_.get(); }
  void setContent(RectTransform* r) { content_ = r; }
  // Null: the scroll view's own rectangle.
  RectTransform* viewport() const { return viewport_.get(); }
  void setViewport(RectTransform* r) { viewport_ = r; }
  RectTransform* ViewRect() const;

  bool horizontal = true;
  bool vertical = true;
  Movement movementType = Movement::Elastic;
  float elasticity = 0.1f;       // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  float scrollSensitivity = 1.0f;

  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool isDragging() const { return dragging_; }

  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setHorizontalNormalizedPosition(float v);
  void setVerticalNormalizedPosition(float v);

  // The normalised position whenever the content moves.
  Signal<Vec2> onValueChanged;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

  // Content bounds in the viewport's space, and the view's rectangle.
  Rect ContentBounds() const;
  Rect ViewBounds() const;
  // How far the content must move to respect the edges after moving by `delta`.
  Vec2 CalculateOffset(Vec2 delta) const;
  // Rubber-band distance for an overstretch, as the drag shows it.
  static float RubberDelta(float over, float view_size);

 private:
  void SetContentAnchoredPosition(Vec2 p);
  void Notify();
  // Runs the canvas's pending layout pass, so that bounds read now see content added since.
  void EnsureLayout() const;

  // What a frame at rest (nothing dragged or moving, no edge to return from) saw: while all of it
  // holds, the next frame is at rest too and its bounds need not be read again. Empty (no content)
  // when the last frame was not at rest, so nothing matches it.
  struct Rest {
    const RectTransform* content = nullptr;
    const RectTransform* view = nullptr;
    std::uint32_t content_changes = 0, view_changes = 0;
    Rect content_rect, view_rect;
    bool horizontal = false, vertical = false;
    Movement movement = Movement::Elastic;
    bool operator==(const Rest&) const = default;
  };
  Rest RestOf(const RectTransform& content) const;

  Ref<RectTransform> content_, viewport_;
  Rest rest_{};
  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 pointer_start_local_{};
  Vec2 content_start_{};
  Vec2 prev_position_{};
  Vec2 last_normalized_{-1, -1};
  bool has_prev_ = false;
};

}  // namespace orv::ui
