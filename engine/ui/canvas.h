#pragma once
// Canvases: the roots of interface trees. A screen-overlay canvas covers the screen in pixels and
// draws above every camera; a camera canvas sits in front of its camera and sorts with the world
// by its sorting layer and order; a world canvas is an ordinary object in the scene.
//
// Per frame a root canvas fits its rectangle to the screen (through its scaler), runs a layout
// pass when something changed, and draws its graphics in hierarchy order (a parent before its
// children, siblings by index), clipped by rectangle masks and faded by canvas groups. Nested
// canvases draw with their parent unless they override the sorting.
#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/renderer_component.h"
#include "engine/ui/canvas_parts.h"
#include "engine/ui/layout_math.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

class Graphic;

namespace detail {
// The draw walk of a root canvas kept across frames: the tree's elements in draw order (a parent
// before its children, siblings by index; each with where its subtree ends)
// and the graphics, group, mask and nested canvas of each. What a frame reads live (activity,
// enabled state, group alpha and flags, masks' rectangles and placement, nested canvases'
// switches) is applied to it each frame, skipping inactive subtrees as a walk does; it is walked
// again only when the tree's shape changes: components made or destroyed, children added, removed
// or reordered, an element reparented or woken (TreeEpoch).
struct KeptWalk {
  struct Node {
    const GameObject* object;
    const Canvas* nested;  // a nested canvas: its subtree draws while it is on and does not sort on its own
    const CanvasGroup* group;
    const RectMask* mask;
    const MaskCull* cull;
    const RectTransform* rect;
    int parent;  // -1 for the root
    int end;     // one past its subtree
    // Hidden when walked (inactive, or under a nested canvas that did not draw inline): its
    // subtree is not in the list, and the list is walked again once it shows.
    bool unexplored;
    int graphics_begin, graphics_end;
  };
  std::vector<Node> nodes;
  std::vector<Graphic*> graphics;
  std::uint64_t component_epoch = 0, tree_epoch = 0;
  bool kept = false;      // the lists hold the tree as it is now
  bool keepable = false;  // the last walk met no element without a rectangle (its children are not watched)
  std::uint64_t walks = 0;
  // One frame's state per element, as its children inherit it.
  std::vector<float> alpha;
  std::vector<char> raycast;
  std::vector<int> clip;
  // The masks of the last draw, as bits, and the generation they were given: a new one whenever
  // they differ, so a masked graphic keeps its submission while its masks stand.
  std::vector<std::uint32_t> clip_bits;
  std::uint64_t clip_generation = 0;
};
}  // namespace detail

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public CanvasBase {
 public:
  Canvas() { detail::BumpComponentEpoch(); }
  ~Canvas() override { detail::BumpComponentEpoch(); }
  static constexpr int kMinSortingOrder = -32768;
  static constexpr int kMaxSortingOrder = 32767;

  RenderMode renderMode() const { return mode_; }
  void setRenderMode(RenderMode mode);
  // The camera of a camera canvas (a camera canvas without one draws as an overlay) and the camera
  // pointer events of a world canvas are cast from (the main camera when unset).
  Camera* worldCamera() const { return camera_.get(); }
  void setWorldCamera(Camera* camera);
  float planeDistance = 100.0f;

  int sortingOrder() const { return SortingOrder(); }
  // Clamped to [-32768, 32767].
  void setSortingOrder(int order);
  // A nested canvas with this set draws on its own, by its own sorting order.
  bool overrideSorting() const { return override_sorting_; }
  void setOverrideSorting(bool v);

  // Screen pixels per canvas unit (the scaler's factor; 1 without a scaler).
  float scaleFactor() const;
  float referencePixelsPerUnit() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The mode actually used (a camera canvas without a camera acts as an overlay).
  RenderMode EffectiveMode() const;
  // The camera that sees this canvas (null for overlays).
  Camera* EventCamera() const;

  // A layout pass over the whole tree runs before the next use.
  void MarkLayoutDirty();
  bool layoutDirty() const { return layout_dirty_ || !dirty_roots_.empty(); }
  // Fits the root rectangle and runs a pending layout pass now.
  void UpdateNow();
  // Every root canvas, now.
  static void ForceUpdateCanvases();
  // Every enabled canvas on an active object, in creation order.
  static std::vector<Canvas*> AllCanvases();

  // Converts a screen point into the world space of this canvas's plane.
  bool ScreenToWorld(Vec2 screen, Vec3* world) const;

  // Draw order of the graphics of a draw root: preorder, skipping canvases that draw on their own.
  void CollectGraphics(std::vector<Graphic*>& out) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;

  // Graphics drawn in the last Submit (tests and benchmarks).
  int lastDrawnGraphics() const { return last_drawn_; }
  // Walks over the whole tree the draws of this canvas made so far: a steady tree is walked
  // once and its list kept (tests and benchmarks).
  std::uint64_t treeWalks() const { return kept_.walks; }

 private:
  bool DrawsFor(const Camera& camera) const;
  void FitRoot();

  RenderMode mode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> camera_;
  bool override_sorting_ = false;
  int last_drawn_ = 0;
  Vec2 fitted_size_{-1, -1};
  detail::KeptWalk kept_;
};

// Scales a canvas with the screen: reference resolution (480 x 720 unless set), width/height
// match and reference pixels per unit.
class CanvasScaler final : public Component {
 public:
  CanvasScaler() { detail::BumpComponentEpoch(); }
  ~CanvasScaler() override { detail::BumpComponentEpoch(); }
  ScalerSettings settings;
  // The factor in use (screen pixels per canvas unit).
  float Factor() const;
  void setReferenceResolution(Vec2 r) { settings.reference_resolution = r; Changed(); }
  void setMatchWidthOrHeight(float m) { settings.match = m; Changed(); }
  void setScaleMode(ScaleMode m) { settings.mode = m; Changed(); }
  void setScreenMatchMode(ScreenMatchMode m) { settings.match_mode = m; Changed(); }
  void setReferencePixelsPerUnit(float ppu) { settings.reference_pixels_per_unit = ppu; Changed(); }
  void setScaleFactor(float f) { settings.scale_factor = f; Changed(); }

 private:
  void Changed();
};

}  // namespace orv::ui
