/*
 * Keeps interface trees fitted to the screen or a camera, laid out, and submitted for drawing.
 * Mode, scale and layout state are taken from the topmost canvas of a tree, so nested canvases
 * forward to it. UpdateNow is the centre: it fits the root rectangle, then runs either a whole
 * layout pass or just the queued subtrees. It runs from LateUpdate and again from Submit, which
 * then walks the tree into draw items and clip nodes. Overlay canvases share one lazily made
 * camera whose world units are screen pixels.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"

namespace orv::ui {

// ---- overlay camera -----------------------------------------------------------------------------

namespace {

// Screen-overlay canvases are drawn by a camera of their own that sees the screen in pixels and
// draws after every other camera; it only sees the overlay layer.
class OverlayDriver final : public Component {
 public:
  // Repeated each frame because the screen size and the presence of other on-screen cameras can
  // change at any time.
  void LateUpdate() override { detail::ConfigureOverlayCamera(); }
};

Ref<Camera>& OverlaySlot() {
  static Ref<Camera> cam;
  return cam;
}

// Each side is at least 1, so a screen reported as 0 x 0 still gives a positive canvas size.
Vec2 ScreenSize() {
  return {static_cast<float>(std::max(1, Input::ScreenWidth())), static_cast<float>(std::max(1, Input::ScreenHeight()))};
}

}  // namespace

namespace detail {

int OverlayLayer() { return RenderLayers::Add("UI Overlay"); }

// With create false this only looks, and returns null while no overlay camera exists.
Camera* OverlayCamera(bool create) {
  Ref<Camera>& slot = OverlaySlot();
  if (!slot && create) {
    GameObject* go = GameObject::Create("[UI Overlay Camera]");
    DontDestroyOnLoad(go);
    slot = go->AddComponent<Camera>();
    go->AddComponent<OverlayDriver>();
    // Set up at once, so the camera is usable before its driver's first LateUpdate.
    ConfigureOverlayCamera();
  }
  return slot.get();
}

void ConfigureOverlayCamera() {
  Camera* cam = OverlaySlot().get();
  if (!cam) return;
  const Vec2 screen = ScreenSize();
  // Half the height in pixels makes one world unit one pixel. On a 720 x 1280 screen the size is
  // 640 and the camera sits at (360, 640), so world (0, 0) is the lower left corner of the screen.
  cam->orthographicSize = screen.y * 0.5f;
  cam->nearClipPlane = 0.3f;
  cam->farClipPlane = 1000.0f;
  cam->depth = 1e9f;
  const int layer = OverlayLayer();
  // Without a layer the mask is empty and the camera draws nothing, rather than drawing the world
  // a second time.
  cam->cullingMask = layer >= 0 ? RenderLayers::Bit(layer) : 0u;
  cam->transform()->setPosition({screen.x * 0.5f, screen.y * 0.5f, -500.0f});
  cam->transform()->setRotationZ(0);
  // Alone it clears the screen; after world cameras it draws over them.
  cam->clearFlags = Camera::AnyOtherOnScreen(cam) ? CameraClearFlags::Nothing : CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
}

}  // namespace detail

// ---- canvas -------------------------------------------------------------------------------------

namespace {
// A root canvas coming up lays out its whole tree; a nested one is laid out as part of its root's
// tree, so only the subtree its rectangle belongs to is laid out again (a whole pass of a large
// interface for every panel with its own canvas shown would cost a frame).
void MarkOwnLayoutDirty(Canvas& canvas) {
  if (canvas.isRootCanvas()) {
    canvas.MarkLayoutDirty();
  } else if (auto* rt = canvas.GetComponent<RectTransform>()) {
    rt->MarkLayoutDirty();
  }
}
}  // namespace

void Canvas::Awake() {
  RectTransform::On(gameObject());
  // Passing the current mode through the setter applies its side effects, since a mode that was
  // never set has not yet put the object on its layer.
  setRenderMode(mode_);
}

void Canvas::OnEnable() {
  MarkOwnLayoutDirty(*this);
  if (EffectiveMode() == RenderMode::ScreenSpaceOverlay && isRootCanvas()) detail::OverlayCamera(true);
}

void Canvas::OnDisable() {}

void Canvas::setRenderMode(RenderMode mode) {
  mode_ = mode;
  // Overlays live on the overlay camera's layer; the others on the interface layer.
  if (EffectiveMode() == RenderMode::ScreenSpaceOverlay) {
    const int layer = detail::OverlayLayer();
    if (layer >= 0) gameObject()->setLayer(layer);
    if (isActiveAndEnabled() && isRootCanvas()) detail::OverlayCamera(true);
  } else if (gameObject()->layer() == detail::OverlayLayer()) {
    // Only an object still on the overlay layer is moved; a layer chosen by hand is kept.
    gameObject()->setLayer(RenderLayers::kUI);
  }
  // No real size equals -1 x -1, so the next FitRoot sets the size again and requests a whole
  // layout pass.
  fitted_size_ = {-1, -1};
  MarkOwnLayoutDirty(*this);
}

void Canvas::setWorldCamera(Camera* camera) {
  camera_ = camera;
  // Gaining or losing a camera can change the effective mode, and with it the layer, so the setter
  // runs again.
  setRenderMode(mode_);
}

void Canvas::setSortingOrder(int order) { SetSortingOrder(std::clamp(order, kMinSortingOrder, kMaxSortingOrder)); }

void Canvas::setOverrideSorting(bool v) { override_sorting_ = v; }

bool Canvas::isRootCanvas() const {
  Transform* p = transform()->parent();
  return !p || p->gameObject()->GetComponentInParent<Canvas>(true) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // Goes on to the top instead of stopping at the first canvas: with A over B over C, C gets A.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

// A nested canvas's own mode is ignored; the recursion is one step deep, as a root is its own
// root.
RenderMode Canvas::EffectiveMode() const {
  const Canvas* root = rootCanvas();
  if (root != this) return root->EffectiveMode();
  if (mode_ == RenderMode::ScreenSpaceCamera && !camera_) return RenderMode::ScreenSpaceOverlay;
  return mode_;
}

Camera* Canvas::EventCamera() const {
  const Canvas* root = rootCanvas();
  switch (root->EffectiveMode()) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root->camera_.get();
    case RenderMode::WorldSpace: return root->camera_ ? root->camera_.get() : Camera::Main();
  }
  return nullptr;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root->EffectiveMode() == RenderMode::WorldSpace) return 1.0f;
  if (auto* s = root->GetComponent<CanvasScaler>(); s && s->enabled()) return s->Factor();
  return 1.0f;
}

// Unlike scaleFactor, this heeds the scaler of a world canvas too.
float Canvas::referencePixelsPerUnit() const {
  const Canvas* root = rootCanvas();
  if (auto* s = root->GetComponent<CanvasScaler>(); s && s->enabled()) return s->settings.reference_pixels_per_unit;
  return 100.0f;
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

void Canvas::MarkLayoutDirty() { rootCanvas()->layout_dirty_ = true; }

// Size times scale always covers the view. With a factor of 1.5, a 720 x 1280 overlay gets a 480 x
// 853.3 rectangle at scale 1.5. For a camera of orthographic size 5 over the same pixels, one
// pixel is 10 / 1280 = 0.0078 world units, so the scale is 0.0117 and the rectangle stands 10
// units high.
void Canvas::FitRoot() {
  if (!isRootCanvas()) return;
  RectTransform* rt = RectTransform::On(gameObject());
  const RenderMode mode = EffectiveMode();
  if (mode == RenderMode::WorldSpace) return;
  const float s = scaleFactor();
  Vec2 pixels;
  Vec3 position;
  float scale = s;
  float rotation = 0;
  if (mode == RenderMode::ScreenSpaceOverlay) {
    pixels = ScreenSize();
    position = {pixels.x * 0.5f, pixels.y * 0.5f, 0};
  } else {
    // Not null here: EffectiveMode reports a camera canvas only while its camera is set.
    Camera* cam = camera_.get();
    const Rect pr = cam->PixelRect();
    pixels = {std::max(1.0f, pr.width), std::max(1.0f, pr.height)};
    const float world_per_pixel = 2.0f * cam->orthographicSize / pixels.y;
    scale = s * world_per_pixel;
    const Vec3 c = cam->transform()->position();
    position = {c.x, c.y, c.z + planeDistance};
    rotation = cam->transform()->rotationZ();
  }
  const Vec2 size = pixels / s;
  Transform* t = transform();
  // Each value is compared before it is written, so a steady frame, which comes through here more
  // than once, changes nothing.
  if (t->localScale() != Vec3(scale, scale, 1)) t->setLocalScale({scale, scale, 1});
  if (t->localRotationZ() != rotation) t->setLocalRotationZ(rotation);
  if (rt->anchorMin() != Vec2(0.5f, 0.5f) || rt->anchorMax() != Vec2(0.5f, 0.5f)) rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  if (rt->pivot() != Vec2(0.5f, 0.5f)) rt->setPivot({0.5f, 0.5f});
  if (rt->anchoredPosition() != Vec2(position.x, position.y)) rt->setAnchoredPosition({position.x, position.y});
  if (t->localPosition().z != position.z) t->setLocalPosition({position.x, position.y, position.z});
  if (size != fitted_size_) {
    RectTransform::BeginBatch();
    rt->setSizeDelta(size);
    RectTransform::EndBatch();
    rt->Apply(true);
    fitted_size_ = size;
    layout_dirty_ = true;
  }
}

void Canvas::UpdateNow() {
  Canvas* root = rootCanvas();
  if (root != this) {
    root->UpdateNow();
    return;
  }
  // Must come before the dirty check: a new size sets layout_dirty_, and the pass then runs in
  // this same call.
  FitRoot();
  if (layout_dirty_) {
    // Cleared before the rebuild, so a mark made during it survives for the next pass. The whole
    // pass covers every queued subtree, so the queue and its flags are dropped together.
    layout_dirty_ = false;
    for (const Ref<RectTransform>& r : dirty_roots_)
      if (RectTransform* rt = r.get()) rt->layout_root_queued_ = false;
    dirty_roots_.clear();
    LayoutRebuilder::Rebuild(GetComponent<RectTransform>());
    return;
  }
  if (dirty_roots_.empty()) return;
  // Roots under another queued root are laid out with it. The list is taken first: a pass may
  // queue roots again (it does not today, as it runs batched), and those wait for the next pass.
  std::vector<Ref<RectTransform>> roots;
  roots.swap(dirty_roots_);
  std::vector<RectTransform*> live;
  for (const Ref<RectTransform>& r : roots)
    if (RectTransform* rt = r.get()) live.push_back(rt);
  // The queued flags stay set until the loop ends, because they are how a root finds a queued
  // ancestor. If a panel and a row inside it are both queued, only the panel is rebuilt, whichever
  // comes first. Inactive roots leave the queue without a layout.
  for (RectTransform* rt : live) {
    bool nested = false;
    for (RectTransform* p = rt->parentRect(); p && !nested; p = p->parentRect()) nested = p->layout_root_queued_;
    if (!nested && rt->gameObject()->activeInHierarchy()) LayoutRebuilder::Rebuild(rt);
  }
  for (RectTransform* rt : live) rt->layout_root_queued_ = false;
  roots.clear();
  if (dirty_roots_.empty()) dirty_roots_.swap(roots);  // keeps the capacity
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : FindObjectsOfType<Canvas>(false))
    if (c->isRootCanvas() && c->enabled()) c->UpdateNow();
}

std::vector<Canvas*> Canvas::AllCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : FindObjectsOfType<Canvas>(false))
    if (c->enabled()) out.push_back(c);
  return out;
}

void Canvas::LateUpdate() {
  if (isRootCanvas()) UpdateNow();
}

bool Canvas::ScreenToWorld(Vec2 screen, Vec3* world) const {
  Camera* cam = EventCamera();
  const float plane_z = transform()->position().z;
  if (!cam) {
    *world = {screen.x, screen.y, plane_z};
    return true;
  }
  // The depth handed over is the distance from the camera to the canvas plane along z; z is then
  // set to the plane's exact value.
  Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, plane_z - cam->transform()->position().z});
  w.z = plane_z;
  *world = w;
  return true;
}

// The overlay pointer is null while no such camera exists; it then matches no camera, so overlays
// draw nowhere and world canvases draw for every camera.
bool Canvas::DrawsFor(const Camera& camera) const {
  if (!isRootCanvas() && !override_sorting_) return false;
  const Camera* overlay = detail::OverlayCamera(false);
  switch (EffectiveMode()) {
    case RenderMode::ScreenSpaceOverlay: return &camera == overlay;
    case RenderMode::ScreenSpaceCamera: return &camera == rootCanvas()->camera_.get();
    case RenderMode::WorldSpace: return &camera != overlay;
  }
  return false;
}

Bounds Canvas::WorldBounds() const {
  if (EffectiveMode() == RenderMode::ScreenSpaceOverlay) {
    const Vec2 s = ScreenSize();
    return Bounds{Vec3{s.x * 0.5f, s.y * 0.5f, 0}, Vec3{s.x * 0.5f, s.y * 0.5f, 1}};
  }
  Vec3 c[4];
  GetComponent<RectTransform>()->GetWorldCorners(c);
  Bounds b = Bounds::FromMinMax(c[0], c[0]);
  for (int i = 1; i < 4; ++i) b.Encapsulate(c[i]);
  // A flat canvas has no depth of its own, so the box is kept at least one unit thick.
  b.extents.z = std::max(b.extents.z, 0.5f);
  return b;
}

// Appends to the list without clearing it. It walks afresh and leaves the kept walk alone, runs no
// layout pass, and omits disabled graphics and elements culled by masks.
void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  std::vector<detail::DrawItem> items;
  std::vector<detail::ClipNode> clips;
  detail::Walk(*this, items, clips);
  for (const auto& it : items) out.push_back(it.graphic);
}

void Canvas::Submit(DrawContext& context) {
  if (!DrawsFor(context.GetCamera())) return;
  // Catches layout changes made after LateUpdate; the walk below reads rectangles and masks, so it
  // has to follow.
  rootCanvas()->UpdateNow();
  SyncAtlasTextures();
  // Reused across submits (none runs inside another) so a steady frame allocates nothing.
  thread_local std::vector<detail::DrawItem> items;
  thread_local std::vector<detail::ClipNode> clips;
  items.clear();
  clips.clear();
  detail::WalkKept(*this, kept_, items, clips);
  // The clip generation is taken after the walk has filled the clip list; while it stays the same,
  // masked graphics can reuse their last submission.
  last_drawn_ = detail::DrawItems(context, items, clips, detail::ClipGeneration(kept_, clips));
}

// ---- scaler -------------------------------------------------------------------------------------

float CanvasScaler::Factor() const {
  // A camera canvas scales by its camera's pixel rectangle, which may be only part of the screen.
  const Canvas* canvas = GetComponent<Canvas>();
  Vec2 screen = ScreenSize();
  if (canvas && canvas->EffectiveMode() == RenderMode::ScreenSpaceCamera) {
    if (Camera* cam = canvas->worldCamera()) {
      const Rect pr = cam->PixelRect();
      screen = {std::max(1.0f, pr.width), std::max(1.0f, pr.height)};
    }
  }
  return ScaleFactor(settings, screen);
}

// A changed factor would be noticed by FitRoot through the new size, but reference pixels per unit
// leave the size as it was, so the layout has to be marked here.
void CanvasScaler::Changed() {
  if (auto* c = GetComponent<Canvas>()) c->MarkLayoutDirty();
}

}  // namespace orv::ui
