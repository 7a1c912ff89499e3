#pragma once
// Pointer events of the interface.
//
// The event system turns touches (by finger id) and the mouse (ids -1, -2, -3 for the left, right
// and middle buttons) into events for the topmost graphic under the pointer. An event goes to the
// first object, from the hit object up through its parents, that has a component handling it;
// every handler of that kind on that object hears it.
//
//   press:    PointerDown; the drag handler found from the hit object hears InitializePotentialDrag
//   move:     past the drag threshold BeginDrag, then Drag on every move
//   release:  PointerUp to the pressed object; PointerClick when the release lands on the same
//             click handler and the event is still eligible for a click; EndDrag after a drag
//
// A handler may clear `eligibleForClick` (a hold that became a scroll) and may hand a drag to
// another object by calling its handlers itself (ExecuteEvents::Execute).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

class Graphic;
class Canvas;

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  Camera* camera = nullptr;  // the camera of the canvas (null for overlays)
  Vec3 worldPosition{};
  Vec2 screenPosition{};
  int depth = 0;  // draw order within its canvas
  bool valid() const { return gameObject != nullptr; }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vec2 position{};       // screen pixels, bottom-left origin
  Vec2 delta{};          // movement since the last event
  Vec2 pressPosition{};
  Vec2 scrollDelta{};
  float clickTime = 0;   // unscaled time of the last click
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  bool used = false;
  Ref<GameObject> pointerEnter;       // object under the pointer (the hit's handler chain root)
  Ref<GameObject> pointerPress;       // object that took the press
  Ref<GameObject> rawPointerPress;    // object hit at the press
  Ref<GameObject> pointerDrag;        // object that takes the drag
  Ref<GameObject> lastPress;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Camera* pressEventCamera() const { return pointerPressRaycast.camera; }
  Camera* enterEventCamera() const { return pointerCurrentRaycast.camera; }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
  void Use() { used = true; }
};

// Handler interfaces: components derive from the ones they need.
struct PointerEnterHandler { virtual ~PointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct PointerExitHandler { virtual ~PointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct PointerDownHandler { virtual ~PointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct PointerUpHandler { virtual ~PointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct PointerClickHandler { virtual ~PointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct InitializePotentialDragHandler {
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct BeginDragHandler { virtual ~BeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct DragHandler { virtual ~DragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct EndDragHandler { virtual ~EndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct DropHandler { virtual ~DropHandler() = default; virtual void OnDrop(PointerEventData& e) = 0; };
struct ScrollHandler { virtual ~ScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
// Keyboard focus: a press selects the first handler up from the pressed object and deselects the
// previous one.
struct SelectHandler {
  virtual ~SelectHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};

// Sending events to objects.
namespace ExecuteEvents {

// Calls `fn` on every enabled component of `go` that implements H; returns whether any did.
template <class H>
bool Execute(GameObject* go, const std::function<void(H&)>& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  bool any = false;
  Ref<GameObject> keep = go;
  for (int i = 0; i < go->componentCount() && keep; ++i) {
    Component* c = go->GetComponentAt(i);
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) {
      fn(*h);
      any = true;
    }
  }
  return any;
}

// The first object from `go` up its parents that handles H (null when none).
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    if (!o->activeInHierarchy()) continue;
    for (int i = 0; i < o->componentCount(); ++i) {
      Component* c = o->GetComponentAt(i);
      if (c && c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return o;
    }
  }
  return nullptr;
}

// Execute on the first handler up the hierarchy; returns the object that handled it.
template <class H>
GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(H&)>& fn) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, fn);
  return target;
}

}  // namespace ExecuteEvents

// The per-scene event system. Create one (EventSystem::Ensure) for the interface to receive input.
class EventSystem final : public Component {
 public:
  static EventSystem* current();
  // The current system, or a new one on a new object.
  static EventSystem* Ensure();

  // Pixels (at 160 DPI; scaled by the screen's DPI) a press must move before a drag begins.
  int pixelDragThreshold = 10;
  // Seconds between two clicks that count as a double click.
  float doubleClickTime = 0.3f;
  // Off: Update ignores the input layer (tests drive pointers themselves).
  bool readInput = true;

  // Everything hit at a screen point, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vec2 screen);
  // The topmost hit, or an invalid result.
  static RaycastResult Raycast(Vec2 screen);
  // Whether the pointer (finger id, or -1 for the mouse) is over an interface element. Asked before
  // this system has read the frame's input (a component updated earlier), it looks at the live
  // pointer, so that a touch is judged in the frame it begins.
  bool IsPointerOverGameObject(int pointer_id = -1) const;
  // The object that takes the keyboard (a focused input field).
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go);

  // Feeds one pointer state by hand (what Update does from the input layer): `down` and `up` are
  // this frame's press and release, `held` whether it is pressed now.
  void ProcessPointer(int pointer_id, Vec2 position, bool down, bool held, bool up,
                      PointerButton button = PointerButton::Left);
  // The mouse wheel at a position.
  void ProcessScroll(Vec2 position, Vec2 delta);
  // The pointer's event data, null when the pointer is not known.
  const PointerEventData* PointerData(int pointer_id) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Pointer {
    PointerEventData data;
    bool over_ui = false;
    bool seen = false;
  };
  Pointer& Get(int id);
  void HandleEnterExit(PointerEventData& e, GameObject* new_enter);
  float DragThreshold() const;

  std::vector<Pointer> pointers_;
  Ref<GameObject> selected_;
  std::int64_t input_frame_ = -1;  // frame whose input Update has read
};

// Pointer events of its object as signals, for code that reacts to taps on an object without a
// component of its own there. Connect with an owner (Connect(this, ...)) or through
// Component::Listen, so that a listener destroyed first is never called. It takes no drags, so
// a scroll view above still gets them.
class PointerListener final : public Component,
                              public PointerDownHandler,
                              public PointerUpHandler,
                              public PointerClickHandler,
                              public PointerEnterHandler,
                              public PointerExitHandler {
 public:
  Signal<PointerEventData&> onDown, onUp, onClick, onEnter, onExit;

  void OnPointerDown(PointerEventData& e) override { onDown.Emit(e); }
  void OnPointerUp(PointerEventData& e) override { onUp.Emit(e); }
  void OnPointerClick(PointerEventData& e) override { onClick.Emit(e); }
  void OnPointerEnter(PointerEventData& e) override { onEnter.Emit(e); }
  void OnPointerExit(PointerEventData& e) override { onExit.Emit(e); }
};

// A screen point in the space of a rectangle, through `camera` (null for overlay canvases).
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screen, const Camera* camera, Vec2* local);
// The world point a screen point meets in the rectangle's plane (the first step of the above), for
// callers that keep the rectangle's inverse themselves. `rect` must not be null.
Vec3 ScreenPointToRectanglePlane(const RectTransform& rect, Vec2 screen, const Camera* camera);
// Whether a screen point lies inside a rectangle.
bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screen, const Camera* camera);
// A world point on the screen through `camera` (null: the point itself, as overlays use pixels).
Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);

}  // namespace orv::ui
