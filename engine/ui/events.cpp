/*
 * Finds which graphics lie under a screen point and turns each frame's touches, mouse buttons and
 * wheel into handler calls. Update feeds pointers one by one to ProcessPointer, which raycasts,
 * settles enter and exit, then runs press, drag and release in that order. The state between
 * frames is kept per pointer id: touches from 0 up, mouse buttons from -1 down. Only the current
 * event system, held in a static slot, reads input. The functions at the end convert between
 * screen, world and rectangle space.
 */
#include "engine/ui/events.h"

#include <algorithm>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/graphic.h"

namespace orv::ui {
namespace {

Ref<EventSystem>& CurrentSlot() {
  static Ref<EventSystem> s;
  return s;
}

// Higher keys are on top: overlays above camera and world canvases; then by sorting.
using SortKey = std::tuple<int, float, int, int, std::uint64_t>;

// The tuple compares from left to right, so an overlay beats a camera canvas whatever their
// sorting orders, and camera depth counts before the sorting layer. CreationOrder() settles what
// is still equal.
SortKey KeyOf(const Canvas* c) {
  if (c->EffectiveMode() == RenderMode::ScreenSpaceOverlay) {
    return {2, 0.0f, 0, c->sortingOrder(), c->CreationOrder()};
  }
  const Camera* cam = c->EventCamera();
  return {1, cam ? cam->depth : 0.0f, SortingLayers::LayerValue(c->SortingLayerId()), c->sortingOrder(),
          c->CreationOrder()};
}

bool IsDrawRoot(const Canvas* c) { return c->isRootCanvas() || c->overrideSorting(); }

}  // namespace

// The slot answers while its system is active and enabled; otherwise the scene is searched, and an
// enabled system that is found fills the slot. Null when there is none.
EventSystem* EventSystem::current() {
  if (auto* s = CurrentSlot().get(); s && s->isActiveAndEnabled()) return s;
  EventSystem* found = FindObjectOfType<EventSystem>();
  if (found && found->enabled()) CurrentSlot() = found;
  return found && found->enabled() ? found : nullptr;
}

EventSystem* EventSystem::Ensure() {
  if (EventSystem* s = current()) return s;
  GameObject* go = GameObject::Create("EventSystem");
  return go->AddComponent<EventSystem>();
}

// The system enabled last becomes the current one.
void EventSystem::OnEnable() { CurrentSlot() = this; }

void EventSystem::OnDisable() {
  // Disabling an older system must not unseat the newer one that has taken the slot.
  if (CurrentSlot().get() == this) CurrentSlot().reset();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) {
  struct Hit {
    SortKey key;
    RaycastResult r;
  };
  std::vector<Hit> hits;
  std::vector<detail::DrawItem> items;
  std::vector<detail::ClipNode> clips;
  for (Canvas* canvas : Canvas::AllCanvases()) {
    if (!IsDrawRoot(canvas)) continue;
    Camera* cam = canvas->EventCamera();
    // An overlay can be hit without a camera. Other canvases need one, and the point must lie in
    // the part of the screen that camera covers.
    if (canvas->EffectiveMode() != RenderMode::ScreenSpaceOverlay) {
      if (!cam) continue;
      if (!cam->PixelRect().Contains(screen)) continue;
    }
    // Done before the point is projected and the rectangles are read, so the test does not run on
    // an outdated layout.
    canvas->rootCanvas()->UpdateNow();
    Vec3 world;
    if (!canvas->ScreenToWorld(screen, &world)) continue;
    items.clear();
    clips.clear();
    detail::Walk(*canvas, items, clips);
    const SortKey key = KeyOf(canvas);
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
      const detail::DrawItem& it = items[i];
      Graphic* g = it.graphic;
      if (!g->raycastTarget || !it.raycastable || !g->isActiveAndEnabled()) continue;
      const RectTransform* rt = g->rectTransform();
      if (!rt) continue;
      const Vec3 local3 = g->transform()->InverseTransformPoint(world);
      const Vec2 local{local3.x, local3.y};
      // The plain rectangle test comes first, then the masks, then the graphic's own shape test,
      // so most misses end early.
      if (!rt->ContainsLocal(local)) continue;
      if (!detail::InsideClips(clips, it.clip, world)) continue;
      if (!g->HitTestLocal(local)) continue;
      RaycastResult r;
      r.gameObject = g->gameObject();
      r.graphic = g;
      r.canvas = canvas;
      r.camera = cam;
      r.worldPosition = world;
      r.screenPosition = screen;
      // The index in drawing order: a higher one is drawn later and lies on top.
      r.depth = i;
      hits.push_back({key, r});
    }
  }
  // Depths start from 0 on each canvas, so they are compared only when the keys are equal: item 0
  // of an upper canvas comes before item 50 of a lower one.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.r.depth > b.r.depth;
  });
  std::vector<RaycastResult> out;
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(h.r);
  return out;
}

RaycastResult EventSystem::Raycast(Vec2 screen) {
  auto all = RaycastAll(screen);
  // A miss gives a default result, which callers detect with valid().
  return all.empty() ? RaycastResult{} : all.front();
}

// Adds a record for an id not met before. Records stay after release, so the last press and its
// time are there when a second tap arrives.
EventSystem::Pointer& EventSystem::Get(int id) {
  for (auto& p : pointers_)
    if (p.data.pointerId == id) return p;
  pointers_.push_back({});
  pointers_.back().data.pointerId = id;
  return pointers_.back();
}

const PointerEventData* EventSystem::PointerData(int id) const {
  for (const auto& p : pointers_)
    if (p.data.pointerId == id && p.seen) return &p.data;
  return nullptr;
}

// Asked before this frame's Update, it raycasts afresh for a live touch or for pointer -1. Other
// ids, and later calls, use the recorded answer, which is false for an unknown pointer.
bool EventSystem::IsPointerOverGameObject(int id) const {
  if (readInput && Engine::inFrame() && input_frame_ != Time::frameCount()) {
    // This frame's input is not read yet: what was recorded belongs to the last frame.
    if (id >= 0) {
      for (const Touch& t : Input::Touches())
        if (t.fingerId == id) return Raycast(t.position).valid();
    } else if (id == -1 && !Input::SimulateTouchesWithMouse()) {
      return Raycast(Input::MousePosition()).valid();
    }
  }
  for (const auto& p : pointers_)
    if (p.data.pointerId == id) return p.seen && p.over_ui;
  return false;
}

float EventSystem::DragThreshold() const {
  // An unknown dpi counts as 160, which leaves the threshold as set. A threshold of 10 becomes 20
  // pixels at 320 dpi.
  const float dpi = Input::Dpi() > 0 ? Input::Dpi() : 160.0f;
  return static_cast<float>(pixelDragThreshold) * dpi / 160.0f;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = selected_.get();
  if (old == go) return;
  // Stored before the handlers run, so a handler that reads or changes the selection meets the new
  // state. The old object hears of its loss before the new one is told.
  selected_ = go;
  if (old) ExecuteEvents::Execute<SelectHandler>(old, [](SelectHandler& h) { h.OnDeselect(); });
  if (go) ExecuteEvents::Execute<SelectHandler>(go, [](SelectHandler& h) { h.OnSelect(); });
}

// Compares the two parent chains, deepest object first. Moving between two buttons of one panel
// exits the first and enters the second, while the panel hears nothing because it is in both
// chains.
void EventSystem::HandleEnterExit(PointerEventData& e, GameObject* target) {
  GameObject* old = e.pointerEnter.get();
  if (old == target) return;
  auto chain = [](GameObject* go) {
    std::vector<GameObject*> v;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) v.push_back(t->gameObject());
    return v;
  };
  const auto old_chain = chain(old);
  const auto new_chain = chain(target);
  auto in = [](const std::vector<GameObject*>& v, GameObject* g) { return std::find(v.begin(), v.end(), g) != v.end(); };
  e.pointerEnter = target;
  for (GameObject* g : old_chain) {
    // Once one ancestor is shared, so are all those above it, and the walk can stop.
    if (in(new_chain, g)) break;
    ExecuteEvents::Execute<PointerExitHandler>(g, [&](PointerExitHandler& h) { h.OnPointerExit(e); });
  }
  for (GameObject* g : new_chain) {
    if (in(old_chain, g)) break;
    ExecuteEvents::Execute<PointerEnterHandler>(g, [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
  }
}

void EventSystem::ProcessPointer(int id, Vec2 position, bool down, bool held, bool up, PointerButton button) {
  Pointer& p = Get(id);
  PointerEventData& e = p.data;
  // A pointer seen for the first time has no earlier position, so its movement is zero and not a
  // jump from the origin.
  e.delta = p.seen ? position - e.position : Vec2{};
  e.position = position;
  e.button = button;
  e.used = false;
  p.seen = true;
  const RaycastResult hit = Raycast(position);
  e.pointerCurrentRaycast = hit;
  p.over_ui = hit.valid();
  GameObject* current = hit.gameObject;
  const bool touch = id >= 0;
  // Touches enter while pressed; the mouse hovers.
  if (!touch || down || held) HandleEnterExit(e, current);

  using namespace ExecuteEvents;
  if (down) {
    e.eligibleForClick = true;
    // A finger may land far from where the last one with its id was lifted; that distance is not a
    // drag.
    e.delta = {};
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = position;
    e.pointerPressRaycast = hit;
    // Pressing where nothing can be selected clears the selection, which is how a press outside an
    // input field ends its editing.
    SetSelectedGameObject(GetEventHandler<SelectHandler>(current));
    GameObject* pressed = ExecuteHierarchy<PointerDownHandler>(current, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that takes clicks but not presses must still be remembered, or the release would
    // have nothing to click.
    if (!pressed) pressed = GetEventHandler<PointerClickHandler>(current);
    const float now = Time::unscaledTime();
    // Counts from press to press: the same object must be pressed again in less than
    // doubleClickTime, otherwise the count starts over at 1.
    if (pressed && pressed == e.lastPress.get() && now - e.clickTime < doubleClickTime) {
      ++e.clickCount;
    } else {
      e.clickCount = 1;
    }
    e.clickTime = now;
    e.pointerPress = pressed;
    e.rawPointerPress = current;
    e.pointerDrag = GetEventHandler<DragHandler>(current);
    if (GameObject* d = e.pointerDrag.get()) {
      Execute<InitializePotentialDragHandler>(d, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }
  }

  if ((held || down || up) && e.pointerDrag) {
    GameObject* drag = e.pointerDrag.get();
    if (drag && !e.dragging) {
      const float th = DragThreshold();
      // Squares are compared to avoid a root: with threshold 10, a move of (6, 8) gives 100 >= 100
      // and starts the drag. Measuring from the press position lets a slow drag add up over
      // frames.
      if (!e.useDragThreshold || (position - e.pressPosition).sqrMagnitude() >= th * th) {
        e.dragging = true;
        Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
      }
    }
    // Read again because OnBeginDrag may have destroyed or cleared the target.
    drag = e.pointerDrag.get();
    if (drag && e.dragging && (e.delta.x != 0 || e.delta.y != 0)) {
      // A drag ends the press of another object: releasing will not click it.
      if (GameObject* press = e.pointerPress.get(); press && press != drag) {
        Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress.reset();
        e.rawPointerPress.reset();
      }
      Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(e); });
    }
  }

  if (up) {
    if (GameObject* press = e.pointerPress.get()) {
      Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
      GameObject* click = GetEventHandler<PointerClickHandler>(current);
      // A click needs the release to find the same object that took the press. The press is tested
      // again because OnPointerUp may have removed it.
      if (press == click && e.eligibleForClick && e.pointerPress) {
        Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
      }
    }
    // The drop target is told before the drag ends, while pointerDrag and dragging are still set.
    if (e.dragging && current) ExecuteHierarchy<DropHandler>(current, [&](DropHandler& h) { h.OnDrop(e); });
    if (GameObject* drag = e.pointerDrag.get(); drag && e.dragging) {
      Execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(e); });
    }
    // Must be copied before the reset below, since the next press compares with it. A press that a
    // drag took away leaves null here, so the next press counts as a first one.
    e.lastPress = e.pointerPress;
    e.eligibleForClick = false;
    e.pointerPress.reset();
    e.rawPointerPress.reset();
    e.pointerDrag.reset();
    e.dragging = false;
    // A lifted finger hovers over nothing, so everything it had entered is exited.
    if (touch) HandleEnterExit(e, nullptr);
  }
}

// Shares the record of pointer -1. The wheel movement is cleared afterwards, so later events of
// that pointer do not carry it.
void EventSystem::ProcessScroll(Vec2 position, Vec2 delta) {
  Pointer& p = Get(-1);
  PointerEventData& e = p.data;
  e.position = position;
  e.scrollDelta = delta;
  const RaycastResult hit = Raycast(position);
  e.pointerCurrentRaycast = hit;
  p.seen = true;
  p.over_ui = hit.valid();
  ExecuteEvents::ExecuteHierarchy<ScrollHandler>(hit.gameObject, [&](ScrollHandler& h) { h.OnScroll(e); });
  e.scrollDelta = {};
}

void EventSystem::Update() {
  if (!readInput) return;
  if (current() != this) return;
  // From here on IsPointerOverGameObject answers from the records, also for handlers called below.
  input_frame_ = Time::frameCount();
  for (const Touch& t : Input::Touches()) {
    const bool down = t.phase == TouchPhase::Began;
    const bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // A touch that has just begun is passed as both down and held, and an ended one only as up.
    ProcessPointer(t.fingerId, t.position, down, !up, up);
  }
  // While the mouse stands in for touches, reading it here as well would handle each press twice.
  if (!Input::SimulateTouchesWithMouse()) {
    const Vec2 mouse = Input::MousePosition();
    // The buttons become pointers -1, -2 and -3; the last two are processed only in frames where
    // their button does something.
    for (int b = 0; b < 3; ++b) {
      const bool down = Input::GetMouseButtonDown(b), held = Input::GetMouseButton(b), up = Input::GetMouseButtonUp(b);
      // The left button's pointer also carries hovering.
      if (b == 0 || down || held || up) ProcessPointer(-1 - b, mouse, down, held, up, static_cast<PointerButton>(b));
    }
    const Vec2 wheel = Input::MouseScrollDelta();
    if (wheel.x != 0 || wheel.y != 0) ProcessScroll(mouse, wheel);
  }
}

// The plane is the one at the rectangle's z. With the camera at z -10 and the rectangle at 5, the
// point is taken 15 in front of the camera. Without a camera, screen pixels serve as world units.
Vec3 ScreenPointToRectanglePlane(const RectTransform& rect, Vec2 screen, const Camera* camera) {
  const float z = rect.transform()->position().z;
  Vec3 world{screen.x, screen.y, z};
  if (camera) {
    world = camera->ScreenToWorldPoint({screen.x, screen.y, z - camera->transform()->position().z});
    world.z = z;
  }
  return world;
}

// Fails only for a null rectangle. A point outside still converts, which lets a slider follow a
// pointer dragged past its ends.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screen, const Camera* camera, Vec2* local) {
  if (!rect) return false;
  const Vec3 l = rect->transform()->InverseTransformPoint(ScreenPointToRectanglePlane(*rect, screen, camera));
  if (local) *local = {l.x, l.y};
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screen, const Camera* camera) {
  Vec2 local;
  return ScreenPointToLocalPointInRectangle(rect, screen, camera, &local) && rect->ContainsLocal(local);
}

// Only x and y are returned, so the result does not tell how far away the point is.
Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world) {
  if (!camera) return {world.x, world.y};
  const Vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

}  // namespace orv::ui
